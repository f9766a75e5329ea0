/*
 * Windows front end for clips: a modal selector that picks a clip to paste, a caption editor, and
 * the Clip Explorer for sorting categories and clips. Both windows map tree nodes (through the
 * node's lParam) and list rows (through the recent_ and listItems_ vectors) to TMultiClipboard
 * pointers into the store, so these are rebuilt after every change to the store, and each deletion
 * is told to the viewer before items are freed. The selector defers filling the tree and showing
 * the preview to posted messages that carry runNumber_, so messages left over from an earlier run
 * are dropped. Bounds, the preview switch, splitter sizes and column widths are kept per process
 * in two TMultiClipbrdUIState objects; each window reads them when it opens and writes them back
 * when it closes, with sizes in 96-dpi layout units.
 */
#include "ui/clips/clip_windows_win.h"

#include <commctrl.h>

#include <algorithm>

#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"
#include "input/keystrokes_win.h"
#include "input/shortcut_code.h"
#include "ui/clips/category_editor_win.h"
#include "ui/message_box_win.h"
#include "ui/ole_drag_win.h"

namespace quillora {
namespace {

// Every character up to and including the space counts as a blank, control characters included.
WideString Trimmed(const WideString& text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

// The node's lParam holds the item pointer given when AddNodes or AddLevel made the node; null for
// no node or when the query fails.
TMultiClipboard* ItemOfNode(const TTreeView& tree, HTREEITEM node) {
  if (!node) return nullptr;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = node;
  if (!SendMessageW(tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return nullptr;
  return reinterpret_cast<TMultiClipboard*>(data.lParam);
}

HTREEITEM FocusedNode(const TTreeView& tree) {
  // The caret node is the one with keyboard focus, used when nothing is selected.
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree.Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// The node showing the object, searched below a node (the whole tree for none).
HTREEITEM FindNode(const TTreeView& tree, HTREEITEM parent, const TMultiClipboard* object) {
  // Searches depth first, node by node; the first node in tree order whose item pointer matches
  // wins.
  HTREEITEM child = reinterpret_cast<HTREEITEM>(
      SendMessageW(tree.Handle(), TVM_GETNEXTITEM, parent ? TVGN_CHILD : TVGN_ROOT, reinterpret_cast<LPARAM>(parent)));
  for (; child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree.Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child)))) {
    if (ItemOfNode(tree, child) == object) return child;
    if (const HTREEITEM found = FindNode(tree, child, object)) return found;
  }
  return nullptr;
}

// Deleting TVI_ROOT removes every node.
void ClearTree(TTreeView& tree) { SendMessageW(tree.Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

// Adds the list's items (categories only when asked) below the parent node.
void AddNodes(TTreeView& tree, HTREEITEM parent, TMultiClipboardList& list, bool categoriesOnly) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TMultiClipboard& item = list.Item(i);
    if (categoriesOnly && !item.IsCategory()) continue;
    const HTREEITEM node = tree.AddItem(parent, item.GetCaption(), reinterpret_cast<LPARAM>(&item));
    if (item.IsCategory()) AddNodes(tree, node, static_cast<TMultiClipboardCategory&>(item).List(), categoriesOnly);
  }
}

// Adds one level of the list's items from `first` on, at most `count` of them; a category's own
// items follow when it is expanded. Answers where it stopped.
size_t AddLevel(TTreeView& tree, HTREEITEM parent, TMultiClipboardList& list, size_t first = 0,
                size_t count = SIZE_MAX) {
  // end is first+count when more than count items remain, else the list's end. With 1000 items,
  // first 80 and count 400 it is 480; with 10 items and first 0 it is 10. A start past the end
  // adds nothing and returns Count().
  const size_t end = list.Count() - std::min(list.Count(), first) > count ? first + count : list.Count();
  for (size_t i = first; i < end; ++i) {
    TMultiClipboard& item = list.Item(i);
    const auto data = reinterpret_cast<LPARAM>(&item);
    // A category with items is added lazily: its own level is added only when it is expanded (see
    // OnExpanding). An empty one is added as a plain node.
    if (item.IsCategory() && static_cast<TMultiClipboardCategory&>(item).List().Count() > 0)
      tree.AddLazyItem(parent, item.GetCaption(), data);
    else
      tree.AddItem(parent, item.GetCaption(), data);
  }
  return end;
}

UINT DragFormat() {
  // Registered once per process; the same name gives the same format in every process, and it
  // serves both the clipboard copy and drag and drop.
  static const UINT format = RegisterClipboardFormatW(L"_EV_CLIPBOARD_");
  return format;
}

// Pixels to 96-dpi units: 300 pixels at 144 dpi give 200.
int ToLayout(int pixels, int dpi) { return MulDiv(pixels, 96, dpi); }

int ColumnCount(const TReportList& list) {
  // Counts the columns through the header control; 0 when there is none.
  const auto header = reinterpret_cast<HWND>(SendMessageW(list.Handle(), LVM_GETHEADER, 0, 0));
  return header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

WideString ColumnCaption(const TReportList& list, int column) {
  // Captions longer than 63 characters are cut to fit the buffer.
  wchar_t caption[64] = {};
  LVCOLUMNW data{};
  data.mask = LVCF_TEXT;
  data.pszText = caption;
  data.cchTextMax = 64;
  SendMessageW(list.Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&data));
  return FromWin(caption);
}

// The remembered widths onto the list's columns, by caption; widths that can't be meant
// (none, or wider than any screen) are passed over.
void ApplyColumnWidths(TReportList& list, const TStringList& widths, int dpi) {
  for (const TStringListItem& stored : widths) {
    // Object holds the width in 96-dpi units. Every column whose caption equals the stored text
    // gets the width, scaled to the window's dpi.
    if (stored.Object <= 0 || stored.Object > 4000) continue;
    for (int column = 0; column < ColumnCount(list); ++column)
      if (WideToUtf8(ColumnCaption(list, column)) == stored.Text)
        SendMessageW(list.Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MulDiv(stored.Object, dpi, 96));
  }
}

// Widths are stored in layout units, so they come back right at another dpi.
TStringList CapturedColumnWidths(const TReportList& list, int dpi) {
  TStringList widths;
  for (int column = 0; column < ColumnCount(list); ++column)
    widths.push_back({WideToUtf8(ColumnCaption(list, column)),
                      ToLayout(static_cast<int>(SendMessageW(list.Handle(), LVM_GETCOLUMNWIDTH, column, 0)), dpi)});
  return widths;
}

}  // namespace

// Function-level statics: each is made on first use and outlives the window, so the values carry
// from one run to the next.
TMultiClipbrdUIState& SelectorUIState() {
  static TMultiClipbrdUIState state;
  return state;
}

TMultiClipbrdUIState& ExplorerUIState() {
  static TMultiClipbrdUIState state;
  return state;
}

// Column 2 reads CaptureTime as a FILETIME (low and high 32 bits), turns it into local time and
// formats it with the user's short date and time; categories, a zero time or a failed conversion
// give an empty text. Column 3 is the owner file's name after its last slash or backslash.
WideString ClipColumnText(TMultiClipboard& item, int column) {
  switch (column) {
    case 0: return item.GetCaption();
    case 1: return Utf8ToWide(item.ContentTypeName());
    case 2: {
      if (item.IsCategory() || item.CaptureTime() == 0) return {};
      FILETIME utc{static_cast<DWORD>(item.CaptureTime()), static_cast<DWORD>(item.CaptureTime() >> 32)};
      FILETIME local{};
      SYSTEMTIME time{};
      if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time)) return {};
      wchar_t date[64] = {}, clock[64] = {};
      GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, date, 64);
      GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &time, nullptr, clock, 64);
      return FromWin(date) + u" " + FromWin(clock);
    }
    case 3: {
      const WideString& owner = item.OwnerFile();
      const size_t slash = owner.find_last_of(u"\\/");
      return slash == WideString::npos ? owner : owner.substr(slash + 1);
    }
    default: return {};
  }
}

// ---------------------------------------------------------------- selector

namespace {
// Posted when the selector loses activation, so the check runs after the switch is done.
constexpr UINT kCheckActivation = WM_APP + 0x3F1;
// The rest of the tree page, and the preview, follow once the selector is on screen.
constexpr UINT kFillTree = WM_APP + 0x3F2;
// The pending preview; its wParam carries the run number.
constexpr UINT kShowPreview = WM_APP + 0x3F3;
// Items added before the selector shows (more than a tall page holds), then per message.
constexpr size_t kFirstTreeItems = 80;
constexpr size_t kTreeItemsPerStep = 400;
// Layout units at 96 dpi, as are all the positions below.
constexpr int kSelectorWidth = 460;
constexpr int kSelectorHeight = 420;
// The splitters' thickness, and the smallest panes they leave (the preview's is the least
// Arrange shows; the others leave room for a few rows).
constexpr int kSplitterBar = 4;
// The splitters keep these minimums on both sides of the bar.
constexpr int kMinimumPreview = 40;
constexpr int kMinimumSelectorPages = 118;
}  // namespace

// Makes all the controls and the commands once; Run fills them for each use. The tree and the list
// share one place inside the tab control, and LoadPage shows one of the two.
TFormMultiClipbrdSelector::TFormMultiClipbrdSelector()
    : TForm({u"Quillora - Clips", kSelectorWidth, kSelectorHeight, true}) {
  CreateForm(nullptr);
  // No task bar button: the selector opens over the user's program.
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & ~WS_EX_APPWINDOW);
  PageControl = &Add<TTabControl>({4, 4, kSelectorWidth - 8, 200}, u"");
  PageControl->SetTabs({u"Categories", u"Recent clips"});
  TreeView = &Add<TTreeView>({10, 30, kSelectorWidth - 20, 168}, u"");
  TreeView->Hint = u"Enter pastes the selected clip; Ctrl+Tab shows the recent clips";
  ListView = &Add<TReportList>({10, 30, kSelectorWidth - 20, 168}, u"");
  ListView->AddColumn(u"Clip", 200);
  ListView->AddColumn(u"Type", 70);
  ListView->AddColumn(u"Time", 120);
  ListView->AddColumn(u"Program", 90);
  ListView->Hint = u"Enter pastes the selected clip; Ctrl+Tab shows the categories";
  SendMessageW(ListView->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  SetWindowLongPtrW(ListView->Handle(), GWL_STYLE, GetWindowLongPtrW(ListView->Handle(), GWL_STYLE) | LVS_SINGLESEL);
  // The list is virtual: each row's text is asked from recent_ by index, and a row outside it gets
  // an empty text.
  ListView->OnGetText = [this](int item, int column) {
    return item >= 0 && item < static_cast<int>(recent_.size()) ? ClipColumnText(*recent_[static_cast<size_t>(item)], column)
                                                               : WideString();
  };
  ListView->OnSelectionChanged = [this] { SelectionChanged(); };
  ListView->OnDoubleClick = [this] { Commands().Execute(kCommandOk); };
  TreeView->OnSelectionChanged = [this] { SelectionChanged(); };
  // As Enter: a clip is pasted; on a category OK is not possible and the branch opens.
  TreeView->OnDoubleClick = [this] { Commands().Execute(kCommandOk); };
  // Adds one level of the expanding category's items. This is why LoadPage adds non-empty
  // categories lazily.
  TreeView->OnExpanding = [this](HTREEITEM node, LPARAM data) {
    auto* item = reinterpret_cast<TMultiClipboard*>(data);
    if (!store_ || !item || !item->IsCategory()) return;
    const TTreeView::TFillScope fill(*TreeView);
    AddLevel(*TreeView, node, static_cast<TMultiClipboardCategory*>(item)->List());
  };
  PageControl->OnChange = [this] {
    LoadPage();
    (ActivePage() == 0 ? static_cast<TControl*>(TreeView) : ListView)->Focus();
  };
  // The tab control goes behind the tree and the list placed over it.
  PageControl->SendToBack();
  Viewer = std::make_unique<TFrameMultiClipbrdFormatViewer>(*this, TLayoutRect{4, 208, kSelectorWidth - 8, 170});
  PreviewSplitter = &Add<TSplitter>({4, 204, kSelectorWidth - 8, kSplitterBar}, u"", TSplitter::TOrientation::Horizontal);
  PreviewSplitter->SetMinimums(kMinimumSelectorPages, kMinimumPreview);
  // The bar's position is in pixels. BottomHeight is what stays below the bar and its 4-unit gap:
  // with the buttons at 390 and the bar at 204, the preview gets 390-204-8=178.
  PreviewSplitter->OnMoving = [this](int position) {
    // The bar's top is the pages' bottom; the preview takes the rest above the buttons.
    RECT client{};
    GetClientRect(Handle(), &client);
    const int buttonsTop = ToLayout(client.bottom, Dpi()) - 30;
    SelectorUIState().BottomHeight = buttonsTop - ToLayout(position, Dpi()) - 8;
    Arrange();
  };
  ChkBoxPreview = &Add<TCheckBox>({4, 388, 90, 24}, u"&Preview");
  ChkBoxPreview->SetChecked(true);
  // Hiding the preview gives its space to the pages; SelectionChanged then shows the clip again
  // when the preview comes back.
  ChkBoxPreview->OnClick = [this] {
    Viewer->SetVisible(ChkBoxPreview->Checked());
    Arrange();
    SelectionChanged();
  };
  BtnClipExplorer = &Add<TButton>({100, 388, 100, 24}, u"Clip &Explorer...");
  BtnClipExplorer->OnClick = [this] {
    // Closes with its own result; ShowClipSelector then opens the Clip Explorer on the same store.
    if (store_) Close(kResultClipExplorer);
  };
  BtnOK = &Add<TButton>({kSelectorWidth - 164, 388, 78, 24}, u"OK", TButton::TRole::Default);
  BtnOK->CommandId = kCommandOk;
  BtnCancel = &Add<TButton>({kSelectorWidth - 82, 388, 78, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);

  // OK needs a clip: a category as selection disables it.
  Commands().Add({.Id = kCommandOk, .Caption = u"OK", .Hint = u"Pastes the selected clip",
                  .Execute = [this] { Close(mrOk); }, .EnabledRule = [this] { return SelectedClip() != nullptr; }});
  Commands().Add({.Id = kCommandDelete, .Caption = u"&Delete", .ShortCut = VK_DELETE,
                  .Hint = u"Moves the selected clip into the trash can",
                  .Execute = [this] { DeleteSelected(); },
                  .EnabledRule = [this] { return ActivePage() == 0 ? SelectedItem() != nullptr : SelectedClip() != nullptr; }});
  Commands().Add({.Id = kCommandCopyContent, .Caption = u"&Copy content", .ShortCut = static_cast<uint16_t>('C' | kMenuCtrl),
                  .Hint = u"Puts the selected clip on the clipboard",
                  .Execute = [this] {
                    // The clip's data is loaded only for the write and unloaded right after.
                    TMultiClipboard* clip = SelectedClip();
                    clip->EnsureDataLoaded();
                    WriteToClipboard(*clip, TClipboardWriteKind::UserContent);
                    clip->UnloadData();
                  },
                  .EnabledRule = [this] { return SelectedClip() != nullptr; }});
  // With two pages, Ctrl+Tab and Ctrl+Shift+Tab both switch to the other page.
  Commands().Add({.Id = kCommandNextPage, .ShortCut = static_cast<uint16_t>(VK_TAB | kMenuCtrl),
                  .Execute = [this] { ShowPage(1 - ActivePage()); }});
  Commands().Add({.Id = kCommandPreviousPage, .ShortCut = static_cast<uint16_t>(VK_TAB | kMenuCtrl | kMenuShift),
                  .Execute = [this] { ShowPage(1 - ActivePage()); }});
}

TFormMultiClipbrdSelector::~TFormMultiClipbrdSelector() = default;

// Null outside a run. On the tree the first selected node counts, or the focused one when none is
// selected; a list row outside recent_ gives null.
TMultiClipboard* TFormMultiClipbrdSelector::SelectedItem() const {
  if (!store_) return nullptr;
  if (ActivePage() == 0) {
    const std::vector<HTREEITEM> selected = TreeView->Selected();
    return ItemOfNode(*TreeView, selected.empty() ? FocusedNode(*TreeView) : selected.front());
  }
  const std::vector<int> selected = ListView->Selected();
  if (selected.empty() || selected.front() >= static_cast<int>(recent_.size())) return nullptr;
  return recent_[static_cast<size_t>(selected.front())];
}

TMultiClipboard* TFormMultiClipbrdSelector::SelectedClip() const {
  TMultiClipboard* item = SelectedItem();
  return item && !item->IsCategory() ? item : nullptr;
}

void TFormMultiClipbrdSelector::ShowPage(int index) {
  SendMessageW(PageControl->Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  LoadPage();
  (index == 0 ? static_cast<TControl*>(TreeView) : ListView)->Focus();
}

// Shows the active page's view, fills it, and schedules the preview.
void TFormMultiClipbrdSelector::LoadPage() {
  const bool tree = ActivePage() == 0;
  TreeView->SetVisible(tree);
  ListView->SetVisible(!tree);
  if (tree) {
    // Filled once a run (again after a change): switching pages keeps it as it was.
    if (!treeLoaded_) {
      const TTreeView::TFillScope fill(*TreeView);
      ClearTree(*TreeView);
      treeFilled_ = AddLevel(*TreeView, nullptr, store_->RootCategory().List(), 0, kFirstTreeItems);
      if (treeFilled_ < store_->RootCategory().List().Count()) PostMessageW(Handle(), kFillTree, runNumber_, 0);
      treeLoaded_ = true;
      if (const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(TreeView->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0)))
        TreeView->SelectOnly({first});
    }
  } else {
    // The recent list is rebuilt each time from the store, so its pointers match the store's
    // current items.
    TMultiClipboardMRUList& recent = store_->RecentClips();
    recent_.clear();
    for (size_t i = 0; i < recent.Count(); ++i) recent_.push_back(&recent.Item(i));
    ListView->SetItemCount(static_cast<int>(recent_.size()));
    InvalidateRect(ListView->Handle(), nullptr, TRUE);
    if (!recent_.empty()) ListView->Select({0}, 0);
  }
  SelectionChanged();
}

void TFormMultiClipbrdSelector::SelectionChanged() {
  // A big clip's preview never holds up the window or the keys: it follows the last move.
  if (Viewer->Visible() && !previewPending_) previewPending_ = PostMessageW(Handle(), kShowPreview, runNumber_, 0) != 0;
  UpdateCommands();
}

// Continues from where the last step stopped, reading the root's count afresh; it stops once the
// tree is marked unloaded.
void TFormMultiClipbrdSelector::FillTreeStep() {
  if (!store_ || !treeLoaded_) return;
  TMultiClipboardList& root = store_->RootCategory().List();
  if (treeFilled_ >= root.Count()) return;
  {
    const TTreeView::TFillScope fill(*TreeView);
    treeFilled_ = AddLevel(*TreeView, nullptr, root, treeFilled_, kTreeItemsPerStep);
  }
  if (treeFilled_ < root.Count()) PostMessageW(Handle(), kFillTree, runNumber_, 0);
}

void TFormMultiClipbrdSelector::DeleteSelected() {
  TMultiClipboard* item = SelectedItem();
  if (!item || !store_) return;
  // The recent row is remembered so that a nearby row can be selected after the delete.
  const int index = ActivePage() == 1 ? ListView->Selected().front() : -1;
  // The virtual list is emptied before the delete, so it cannot ask for the text of a freed clip.
  recent_.clear();
  ListView->SetItemCount(0);
  const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const TScopeExit restore([cursor] { SetCursor(cursor); });
  // The viewer forgets each item freed during the delete, then the selected item itself.
  DeleteClipItems(*store_, {item}, ActivePage() == 1, [this](const TMultiClipboard& freed) { Viewer->Forget(freed); });
  Viewer->Forget(*item);
  // Tree nodes may point at deleted items, so the tree is rebuilt.
  treeLoaded_ = false;
  LoadPage();
  // Selects the same row again, or the last one when the list got shorter.
  if (index >= 0 && !recent_.empty()) ListView->Select({std::min<int>(index, static_cast<int>(recent_.size()) - 1)},
                                                       std::min<int>(index, static_cast<int>(recent_.size()) - 1));
  SelectionChanged();
}

// Lays out in 96-dpi units. The preview height is the remembered one if it is above 38, else 45%
// of the height minus 40, clamped between 40 and height-160. A 420-unit height gives 171, and the
// pages end at 390-171-8=211; without the preview the pages reach down to the buttons.
void TFormMultiClipbrdSelector::Arrange() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = ToLayout(client.right, Dpi()), height = ToLayout(client.bottom, Dpi());
  const bool preview = Viewer->Visible();
  const int buttonsTop = height - 30;
  int previewHeight = SelectorUIState().BottomHeight > 38 ? SelectorUIState().BottomHeight : (height - 40) * 45 / 100;
  previewHeight = std::max(40, std::min(previewHeight, height - 160));
  const int pagesBottom = preview ? buttonsTop - previewHeight - 8 : buttonsTop - 4;
  PageControl->SetLayout({4, 4, width - 8, pagesBottom - 4});
  TreeView->SetLayout({10, 30, width - 20, pagesBottom - 36});
  ListView->SetLayout({10, 30, width - 20, pagesBottom - 36});
  Viewer->SetPlace({4, pagesBottom + 4, width - 8, previewHeight});
  PreviewSplitter->SetLayout({4, pagesBottom, width - 8, kSplitterBar});
  PreviewSplitter->SetVisible(preview);
  // The splitter's span is in pixels, hence Scale.
  PreviewSplitter->SetSpan(Scale(4), Scale(buttonsTop - 4));
  ChkBoxPreview->SetLayout({6, buttonsTop + 2, 90, 24});
  BtnClipExplorer->SetLayout({100, buttonsTop + 2, 100, 24});
  BtnOK->SetLayout({width - 164, buttonsTop + 2, 78, 24});
  BtnCancel->SetLayout({width - 82, buttonsTop + 2, 78, 24});
}

void TFormMultiClipbrdSelector::FormResize() { Arrange(); }

void TFormMultiClipbrdSelector::FormShow() {
  // In front of the program the user typed in.
  TKeystrokeSender::ForceForegroundWindow(Handle());
  (ActivePage() == 0 ? static_cast<TControl*>(TreeView) : ListView)->Focus();
  SelectionChanged();
}

LRESULT TFormMultiClipbrdSelector::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
      // Non-zero wParam means this program is being activated.
      if (wParam) {
        // Back in front: the page shows what was captured meanwhile.
        if (store_ && IsWindowVisible(Handle()) && store_->Changed()) {
          store_->SetChanged(false);
          treeLoaded_ = false;
          LoadPage();
        }
      } else if (IsModal()) {
        // The first deactivation of a run comes from the switch that brought the selector up, so
        // it does not cancel.
        if (ignoreFirstDeactivation_) {
          ignoreFirstDeactivation_ = false;
        } else {
          Close(mrCancel);
        }
      }
      return 0;
    case WM_NCACTIVATE:
      // Losing the activation cancels the choice, once it is clear that another window has
      // it (the check runs after the switch is done).
      if (!wParam && IsModal()) PostMessageW(Handle(), kCheckActivation, 0, 0);
      return DefaultHandling(message, wParam, lParam);
    // Left over from an earlier run: not for this one.
    case kFillTree:
      // A message from an earlier run carries an older number and is dropped.
      if (wParam == runNumber_) FillTreeStep();
      return 0;
    case kShowPreview:
      if (wParam != runNumber_) return 0;
      previewPending_ = false;
      // The selection may differ from the one that posted the message; the current one is shown.
      if (store_ && Viewer->Visible()) Viewer->ShowClip(SelectedItem());
      return 0;
    case kCheckActivation: {
      const HWND active = GetForegroundWindow();
      // Cancels when the foreground window is neither the selector nor a window it owns. The one
      // exception: while the first deactivation is still awaited, the previous window of another
      // program coming back to the front does not cancel.
      if (IsModal() && active != Handle() && GetWindow(active, GW_OWNER) != Handle()) {
        DWORD process = 0;
        GetWindowThreadProcessId(active, &process);
        // Another program in front: the user switched away.
        if (!(ignoreFirstDeactivation_ && process != GetCurrentProcessId() && active == previousForeground_))
          Close(mrCancel);
      }
      return 0;
    }
    default:
      return TForm::FormMessage(message, wParam, lParam);
  }
}

// Shows the selector modally on the store and returns the modal result; Chosen() then gives the
// picked clip.
int TFormMultiClipbrdSelector::Run(TMultiClipboardFilter& store) {
  store_ = &store;
  // Runs when Run ends, by return or exception: every pointer into the store is dropped, so none
  // survives between runs.
  const TScopeExit forget([this] {
    Viewer->ResetViewer();
    recent_.clear();
    ListView->SetItemCount(0);
    ClearTree(*TreeView);
    treeLoaded_ = false;
    treeFilled_ = 0;
    store_ = nullptr;
  });
  TMultiClipbrdUIState& state = SelectorUIState();
  // The bounds are only set once they have been saved, which first happens when a run ends.
  if (state.Bounds.right > state.Bounds.left)
    MoveWindow(Handle(), state.Bounds.left, state.Bounds.top, state.Bounds.right - state.Bounds.left,
               state.Bounds.bottom - state.Bounds.top, FALSE);
  ChkBoxPreview->SetChecked(state.EnablePreview);
  Viewer->SetVisible(state.EnablePreview);
  ApplyColumnWidths(*ListView, state.ColumnWidth, Dpi());
  Arrange();
  SendMessageW(PageControl->Handle(), TCM_SETCURSEL, state.ActivePageIndex == 1 ? 1 : 0, 0);
  // Only changes made during this run trigger the reload on activation.
  store_->SetChanged(false);
  treeLoaded_ = false;
  previewPending_ = false;
  // A new number turns away kFillTree and kShowPreview messages still queued from earlier runs.
  ++runNumber_;
  LoadPage();
  // When another program was active, the switch that brings the selector up deactivates
  // that one first: that deactivation is not the user's.
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  // True when the foreground window belongs to another process, whose deactivation comes first.
  ignoreFirstDeactivation_ = process != GetCurrentProcessId();
  chosen_ = nullptr;
  previousForeground_ = GetForegroundWindow();
  const int result = ShowModal();
  // Read before the scope exit clears store_, which SelectedClip needs.
  chosen_ = result == mrOk ? SelectedClip() : nullptr;
  GetWindowRect(Handle(), &state.Bounds);
  state.EnablePreview = ChkBoxPreview->Checked();
  state.ActivePageIndex = ActivePage();
  state.ColumnWidth = CapturedColumnWidths(*ListView, Dpi());
  return result;
}

// Returns the chosen clip, or null when the user cancels or goes to the Clip Explorer.
TMultiClipboard* ShowClipSelector(TMultiClipboardFilter& store) {
  // One selector for the process, made on first use.
  static std::unique_ptr<TFormMultiClipbrdSelector> form;
  // The window is made again when it no longer exists.
  if (!form || !IsWindow(form->Handle())) form = std::make_unique<TFormMultiClipbrdSelector>();
  const int result = form->Run(store);
  if (result == mrOk) return form->Chosen();
  // Opened only after the selector has closed.
  if (result == TFormMultiClipbrdSelector::kResultClipExplorer) ShowClipExplorer(store);
  return nullptr;
}

// ---------------------------------------------------------------- clip editor

namespace {

// A small modal dialog asking for a clip's caption.
class TFormMultiClipbrdClipEditor : public TForm {
 public:
  explicit TFormMultiClipbrdClipEditor(HWND owner) : TForm({u"Clip caption", 360, 72}) {
    CreateForm(owner);
    Add<TLabel>({8, 11, 56, 16}, u"&Caption:");
    EditCaption = &Add<TEdit>({66, 8, 286, 22}, u"");
    Add<TButton>({196, 40, 75, 24}, u"OK", TButton::TRole::Default, mrOk).OnClick = [this] {
      // A caption of only blanks counts as empty, as it is trimmed first.
      if (Trimmed(EditCaption->Text()).empty()) {
        EditCaption->Focus();
        throw Exception(u"Caption can't be empty.");
      }
    };
    Add<TButton>({277, 40, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  }
  TEdit* EditCaption = nullptr;
};

}  // namespace

// False when cancelled; otherwise the trimmed caption is stored and the clip is marked modified.
bool EditClipCaption(TMultiClipboard& clip, HWND owner) {
  TFormMultiClipbrdClipEditor form(owner);
  form.EditCaption->SetText(clip.GetCaption());
  form.EditCaption->SelectAll();
  if (form.ShowModal() != mrOk) return false;
  clip.SetCaption(Trimmed(form.EditCaption->Text()));
  clip.MarkModified();
  return true;
}

// ---------------------------------------------------------------- explorer

namespace {
constexpr int kExplorerWidth = 640;
constexpr int kExplorerHeight = 460;
constexpr int kMinimumExplorerTree = 24;
constexpr int kMinimumExplorerRight = 156;
constexpr int kMinimumExplorerList = 148;
}  // namespace

// Builds the Explorer on the store: the category tree on the left, the shown category's items on
// the right, with the preview below them. Clears the store's changed flag, loads the tree and
// registers both views as drop targets.
TFormMultiClipbrdEditor::TFormMultiClipbrdEditor(TMultiClipboardFilter& store, HWND owner)
    : TForm({u"Quillora - Clip Explorer", kExplorerWidth, kExplorerHeight, true}), store_(store) {
  CreateForm(owner);
  TreeView = &Add<TTreeView>({4, 4, 180, kExplorerHeight - 8}, u"");
  TreeView->Hint = u"Categories: Insert makes one, F2 edits, Del moves into the trash can";
  ListView = &Add<TReportList>({188, 4, kExplorerWidth - 192, 250}, u"");
  ListView->AddColumn(u"Clip", 220);
  ListView->AddColumn(u"Type", 80);
  ListView->AddColumn(u"Time", 130);
  ListView->AddColumn(u"Program", 100);
  ListView->Hint = u"Clips: drag onto a category to move them (Ctrl: copy), also into another window; F2 renames, Del deletes";
  SendMessageW(ListView->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // A virtual list like the selector's, reading from listItems_.
  ListView->OnGetText = [this](int item, int column) {
    return item >= 0 && item < static_cast<int>(listItems_.size())
               ? ClipColumnText(*listItems_[static_cast<size_t>(item)], column)
               : WideString();
  };
  ListView->OnSelectionChanged = [this] { ListSelectionChanged(); };
  ListView->OnBeginDrag = [this] { BeginDrag(); };
  ListView->OnDoubleClick = [this] { Commands().Execute(kEdit); };
  TreeView->OnSelectionChanged = [this] { TreeSelectionChanged(); };
  Viewer = std::make_unique<TFrameMultiClipbrdFormatViewer>(*this, TLayoutRect{188, 258, kExplorerWidth - 192, 180});
  TreeSplitter = &Add<TSplitter>({184, 4, kSplitterBar, kExplorerHeight - 8}, u"", TSplitter::TOrientation::Vertical);
  TreeSplitter->SetMinimums(kMinimumExplorerTree, kMinimumExplorerRight);
  // The tree starts 4 units in, so its width is the bar's position less 4.
  TreeSplitter->OnMoving = [this](int position) {
    // The bar sits right of the tree, which starts 4 units in.
    ExplorerUIState().LeftWidth = ToLayout(position, Dpi()) - 4;
    Arrange();
  };
  PreviewSplitter = &Add<TSplitter>({188, 254, kExplorerWidth - 192, kSplitterBar}, u"", TSplitter::TOrientation::Horizontal);
  PreviewSplitter->SetMinimums(kMinimumExplorerList, kMinimumPreview);
  // With a 440-unit height and the bar at 254, the preview gets 440-4-(254+4)=178.
  PreviewSplitter->OnMoving = [this](int position) {
    RECT client{};
    GetClientRect(Handle(), &client);
    const int height = ToLayout(client.bottom - StatusBarHeight(), Dpi());
    // The list runs from 4 to the bar; the preview from the bar's end to 4 above the bottom.
    ExplorerUIState().BottomHeight = height - 4 - (ToLayout(position, Dpi()) + kSplitterBar);
    Arrange();
  };
  Add<TStatusBar>({}, u"");

  // Only from the tree, on a category that is neither the trash can nor inside it.
  Commands().Add({.Id = kNewCategory, .Caption = u"&New category...", .ShortCut = VK_INSERT,
                  .Hint = u"Makes a category inside the selected one", .Execute = [this] { NewCategory(); },
                  .EnabledRule = [this] { return TreeFocused() && SelectedCategory() && !SelectedCategory()->IsTrashCan() &&
                                                 TopCategoryOf(*SelectedCategory()) != &store_.TrashCan(); }});
  Commands().Add({.Id = kEdit, .Caption = u"&Edit...", .ShortCut = VK_F2,
                  .Hint = u"Edits the selected category's rules or the selected clip's caption",
                  .Execute = [this] { EditSelected(); },
                  .EnabledRule = [this] {
                    if (TreeFocused()) return SelectedCategory() != nullptr && !SelectedCategory()->IsTrashCan();
                    return ListFocused() && SelectedItems().size() == 1;
                  }});
  // Neither the root nor the trash can can be emptied this way.
  Commands().Add({.Id = kDeleteAllContent, .Caption = u"Delete &all content", .Hint = u"Deletes everything in the category for good",
                  .Execute = [this] { DeleteAllContent(); },
                  .EnabledRule = [this] {
                    TMultiClipboardCategory* category = TreeFocused() ? SelectedCategory() : nullptr;
                    return category && category != &store_.RootCategory() && category != &store_.TrashCan();
                  }});
  Commands().Add({.Id = kDelete, .Caption = u"&Delete", .ShortCut = VK_DELETE,
                  .Hint = u"Moves the selection into the trash can (inside it: deletes it for good)",
                  .Execute = [this] { DeleteSelected(); },
                  .EnabledRule = [this] {
                    if (TreeFocused()) {
                      TMultiClipboardCategory* category = SelectedCategory();
                      return category && category != &store_.RootCategory() && category != &store_.TrashCan();
                    }
                    return ListFocused() && !SelectedItems().empty();
                  }});
  // Moving is off when the selection holds the first row (up) or the last row (down), so no item
  // runs past an end.
  const auto moveRule = [this](bool up) {
    if (!ListFocused() || listItems_.empty()) return false;
    const std::vector<int> selected = ListView->Selected();
    if (selected.empty()) return false;
    const int edge = up ? 0 : static_cast<int>(listItems_.size()) - 1;
    return std::find(selected.begin(), selected.end(), edge) == selected.end();
  };
  Commands().Add({.Id = kMoveUp, .Caption = u"Move &up", .ShortCut = static_cast<uint16_t>(VK_UP | kMenuCtrl),
                  .Execute = [this] { Move(true); }, .EnabledRule = [moveRule] { return moveRule(true); }});
  Commands().Add({.Id = kMoveDown, .Caption = u"Move do&wn", .ShortCut = static_cast<uint16_t>(VK_DOWN | kMenuCtrl),
                  .Execute = [this] { Move(false); }, .EnabledRule = [moveRule] { return moveRule(false); }});
  Commands().Add({.Id = kCopyContent, .Caption = u"Copy c&ontent", .Hint = u"Puts the selected clip on the clipboard",
                  .Execute = [this] { CopyContent(); },
                  .EnabledRule = [this] {
                    const auto items = SelectedItems();
                    return ListFocused() && items.size() == 1 && !items[0]->IsCategory();
                  }});
  Commands().Add({.Id = kCopy, .Caption = u"&Copy", .ShortCut = static_cast<uint16_t>('C' | kMenuCtrl),
                  .Hint = u"Copies the selected items for pasting into a category",
                  .Execute = [this] { CopyToClipboard(false); },
                  .EnabledRule = [this] { return ListFocused() && !SelectedItems().empty(); }});
  Commands().Add({.Id = kCut, .Caption = u"Cu&t", .ShortCut = static_cast<uint16_t>('X' | kMenuCtrl),
                  .Hint = u"Cuts the selected items for pasting into a category",
                  .Execute = [this] { CopyToClipboard(true); },
                  .EnabledRule = [this] { return ListFocused() && !SelectedItems().empty(); }});
  Commands().Add({.Id = kPaste, .Caption = u"&Paste", .ShortCut = static_cast<uint16_t>('V' | kMenuCtrl),
                  .Hint = u"Pastes copied items into the selected category",
                  .Execute = [this] { Paste(); },
                  .EnabledRule = [this] { return SelectedCategory() != nullptr && IsClipboardFormatAvailable(DragFormat()); }});
  Commands().Add({.Id = kPreview, .Caption = u"&Preview", .Hint = u"Shows or hides the preview",
                  .Execute = [this] {
                    Viewer->SetVisible(!Viewer->Visible());
                    Arrange();
                    ListSelectionChanged();
                  },
                  .CheckedRule = [this] { return Viewer->Visible(); }});
  Commands().Add({.Id = kClose, .Caption = u"&Close", .Execute = [this] { Close(mrCancel); }});
  SetMenuBar({TMenuEntry::Submenu(u"&File", {{kClose}}),
              TMenuEntry::Submenu(u"&Edit", {{kNewCategory}, {kEdit}, {kDelete}, {kDeleteAllContent}, TMenuEntry::Separator(),
                                             {kMoveUp}, {kMoveDown}, TMenuEntry::Separator(), {kCut}, {kCopy}, {kPaste},
                                             {kCopyContent}}),
              TMenuEntry::Submenu(u"&View", {{kPreview}})});
  store_.SetChanged(false);
  LoadTree();
  Arrange();
  AcceptDrops(TreeView->Handle());
  AcceptDrops(ListView->Handle());
}

TFormMultiClipbrdEditor::~TFormMultiClipbrdEditor() = default;

// Commands depend on which control has keyboard focus.
bool TFormMultiClipbrdEditor::TreeFocused() const { return GetFocus() == TreeView->Handle(); }
bool TFormMultiClipbrdEditor::ListFocused() const { return GetFocus() == ListView->Handle(); }

// The first selected node, or the focused one when none is selected; null unless it holds a
// category.
TMultiClipboardCategory* TFormMultiClipbrdEditor::SelectedCategory() const {
  const std::vector<HTREEITEM> selected = TreeView->Selected();
  TMultiClipboard* item = ItemOfNode(*TreeView, selected.empty() ? FocusedNode(*TreeView) : selected.front());
  return item && item->IsCategory() ? static_cast<TMultiClipboardCategory*>(item) : nullptr;
}

std::vector<TMultiClipboard*> TFormMultiClipbrdEditor::SelectedItems() const {
  std::vector<TMultiClipboard*> items;
  for (const int index : ListView->Selected())
    if (index >= 0 && index < static_cast<int>(listItems_.size())) items.push_back(listItems_[static_cast<size_t>(index)]);
  return items;
}

// Finds the node by pointer; nothing happens when the category has no node.
void TFormMultiClipbrdEditor::SelectCategory(const TMultiClipboardCategory& category) {
  if (const HTREEITEM node = FindNode(*TreeView, nullptr, &category)) {
    TreeView->SelectOnly({node});
    TreeSelectionChanged();
  }
}

void TFormMultiClipbrdEditor::SelectItems(const std::vector<int>& indices) {
  ListView->Select(indices, indices.empty() ? std::nullopt : std::optional<int>(indices.front()));
  ListSelectionChanged();
}

// Rebuilds the tree with categories only, clips showing in the list. The root and the trash can
// sit at the top, expanded. The selection is found again by pointer, or else falls back to the
// first top node.
void TFormMultiClipbrdEditor::LoadTree() {
  const TMultiClipboardCategory* selected = SelectedCategory();
  ClearTree(*TreeView);
  for (TMultiClipboardCategory* top : {static_cast<TMultiClipboardCategory*>(&store_.RootCategory()),
                                       static_cast<TMultiClipboardCategory*>(&store_.TrashCan())}) {
    const HTREEITEM node = TreeView->AddItem(nullptr, top->GetCaption(), reinterpret_cast<LPARAM>(top));
    AddNodes(*TreeView, node, top->List(), true);
    TreeView->Expand(node);
  }
  const HTREEITEM keep = selected ? FindNode(*TreeView, nullptr, selected) : nullptr;
  const HTREEITEM first = reinterpret_cast<HTREEITEM>(SendMessageW(TreeView->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  TreeView->SelectOnly({keep ? keep : first});
  TreeSelectionChanged();
}

// Snapshots the shown category's items; after any change to that list this must run again before
// rows are read.
void TFormMultiClipbrdEditor::LoadList() {
  TMultiClipboardCategory* category = SelectedCategory();
  shown_ = category ? &category->List() : nullptr;
  listItems_.clear();
  if (shown_)
    for (size_t i = 0; i < shown_->Count(); ++i) listItems_.push_back(&shown_->Item(i));
  ListView->SetItemCount(static_cast<int>(listItems_.size()));
  InvalidateRect(ListView->Handle(), nullptr, TRUE);
}

void TFormMultiClipbrdEditor::Reload() {
  LoadTree();
  store_.SetChanged(false);
}

// A new category shows its items with none selected, which clears the preview.
void TFormMultiClipbrdEditor::TreeSelectionChanged() {
  LoadList();
  ListView->Select({});
  ListSelectionChanged();
}

void TFormMultiClipbrdEditor::ListSelectionChanged() {
  const std::vector<TMultiClipboard*> items = SelectedItems();
  // The preview shows only a single selection; otherwise it is cleared.
  if (Viewer->Visible()) Viewer->ShowClip(items.size() == 1 ? items[0] : nullptr);
  UpdateCommands();
}

void TFormMultiClipbrdEditor::ForgetItem(const TMultiClipboard& item) { Viewer->Forget(item); }

void TFormMultiClipbrdEditor::NewCategory() {
  TMultiClipboardCategory* parent = SelectedCategory();
  if (!parent) return;
  auto category = std::make_unique<TMultiClipboardCategory>();
  // The new category starts from its parent's rules and takes only what the parent takes.
  TMultiClipboardList& settings = category->List();
  settings.SetOptions(parent->List().Options());
  settings.SetContentTypes(parent->List().ContentTypes());
  settings.SetPurgeType(parent->List().PurgeType());
  settings.SetMaxCount(parent->List().MaxCount());
  settings.SetMaxAgeMinutes(parent->List().MaxAgeMinutes());
  settings.SetMaxDiskUsageKb(parent->List().MaxDiskUsageKb());
  const std::optional<WideString> caption =
      EditCategory(Handle(), u"Create new category", u"Category", settings, parent->List().ContentTypes());
  if (!caption) return;
  // An empty caption becomes "Category".
  category->SetCaption(caption->empty() ? WideString(u"Category") : *caption);
  category->SetCaptureTime(store_.Clock().NowUtc());
  TMultiClipboardCategory& added =
      static_cast<TMultiClipboardCategory&>(parent->List().Insert(0, std::move(category)));
  added.MarkModified();
  LoadTree();
  // Selecting the parent shows the new category at the top of its list.
  SelectCategory(*parent);
}

void TFormMultiClipbrdEditor::EditSelected() {
  if (ListFocused()) {
    const std::vector<TMultiClipboard*> items = SelectedItems();
    if (items.size() != 1) return;
    if (!items[0]->IsCategory()) {
      if (EditClipCaption(*items[0], Handle())) InvalidateRect(ListView->Handle(), nullptr, TRUE);
      return;
    }
    // A category in the list: the category itself is edited.
    SelectCategory(static_cast<TMultiClipboardCategory&>(*items[0]));
  }
  TMultiClipboardCategory* category = SelectedCategory();
  if (!category || category->IsTrashCan()) return;
  const TMultiClipboardList* holder = category->OwnerList();
  // A category inside another may take only its holder's content types; one directly at the top
  // may take all.
  const uint8_t allowed = holder && holder->OwnerCategory() ? holder->ContentTypes() : kAllContentTypes;
  const std::optional<WideString> caption =
      EditCategory(Handle(), u"Edit category", category->GetCaption(), category->List(), allowed);
  if (!caption) return;
  if (!caption->empty()) category->SetCaption(*caption);
  category->MarkModified();
  LoadTree();
  // Forgetting makes the preview show the category's changed rules, as the same object would
  // otherwise be skipped.
  Viewer->Forget(*category);
  ListSelectionChanged();
}

void TFormMultiClipbrdEditor::DeleteSelected() {
  const HCURSOR cursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const TScopeExit restore([cursor] { SetCursor(cursor); });
  const auto freeing = [this](const TMultiClipboard& item) { ForgetItem(item); };
  // From the tree the selected category goes; from the list, every selected item.
  if (TreeFocused()) {
    TMultiClipboardCategory* category = SelectedCategory();
    if (!category) return;
    Viewer->Forget(*category);
    // The parent is found before the delete, so it can be selected afterwards.
    const TMultiClipboard* parent = category->OwnerList() ? category->OwnerList()->OwnerCategory() : nullptr;
    DeleteClipItems(store_, {category}, false, freeing);
    LoadTree();
    if (parent) SelectCategory(static_cast<const TMultiClipboardCategory&>(*parent));
    return;
  }
  const std::vector<int> selected = ListView->Selected();
  if (selected.empty()) return;
  const std::vector<TMultiClipboard*> items = SelectedItems();
  for (TMultiClipboard* item : items) Viewer->Forget(*item);
  DeleteClipItems(store_, items, true, freeing);
  const bool hadCategory = std::any_of(items.begin(), items.end(), [](TMultiClipboard* item) { return item->IsCategory(); });
  // Deleting a category changes the tree, so the whole tree reloads; otherwise the list alone
  // does.
  if (hadCategory) {
    LoadTree();
  } else {
    LoadList();
  }
  // Selects the row at the lowest deleted index: deleting rows 3 and 5 of 6 leaves 4 rows, so row
  // 3 is selected.
  const int lowest = *std::min_element(selected.begin(), selected.end());
  if (!listItems_.empty()) SelectItems({std::min<int>(lowest, static_cast<int>(listItems_.size()) - 1)});
  else ListSelectionChanged();
}

void TFormMultiClipbrdEditor::DeleteAllContent() {
  TMultiClipboardCategory* category = SelectedCategory();
  if (!category) return;
  // Asks first, as this delete does not go through the trash can.
  if (MessageBoxW(Handle(), L"All contents will be deleted and can't be recovered\r\nDo you want to continue deleting?",
                  L"Warning", MB_YESNO | MB_ICONWARNING) != IDYES)
    return;
  // The viewer lets go before the items are freed.
  Viewer->Forget(*category);
  Viewer->ResetViewer();
  category->List().DeleteAll();
  LoadTree();
}

void TFormMultiClipbrdEditor::Move(bool up) {
  if (!shown_) return;
  // MoveItems returns the moved items' new rows, which are selected again once the list reloads.
  const std::vector<int> moved = MoveItems(*shown_, ListView->Selected(), up);
  LoadList();
  ListView->Select(moved, moved.empty() ? std::nullopt : std::optional<int>(moved.front()));
  UpdateCommands();
}

void TFormMultiClipbrdEditor::CopyContent() {
  const std::vector<TMultiClipboard*> items = SelectedItems();
  if (items.size() != 1 || items[0]->IsCategory()) return;
  items[0]->EnsureDataLoaded();
  WriteToClipboard(*items[0], TClipboardWriteKind::UserContent);
  items[0]->UnloadData();
}

// A cut keeps its tokens in cutTokens_ so a later paste here can find and move the originals; a
// copy's tokens are thrown away on return, so its paste only makes copies.
void TFormMultiClipbrdEditor::CopyToClipboard(bool cut) {
  const std::vector<TMultiClipboard*> items = SelectedItems();
  if (items.empty()) return;
  cutTokens_.Clear();
  TClipDragTokens copyTokens;
  const std::vector<uint8_t> block = EncodeClipDrag(items, cut ? cutTokens_ : copyTokens);
  if (!OpenClipboard(Handle())) throw Exception(u"The clipboard is in use: the clips were not copied.");
  const TScopeExit close([] { CloseClipboard(); });
  EmptyClipboard();
  // Once SetClipboardData succeeds the clipboard owns the memory; on failure it is freed here.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (!memory) throw Exception(u"Not enough memory to copy the clips.");
  std::copy(block.begin(), block.end(), static_cast<uint8_t*>(GlobalLock(memory)));
  GlobalUnlock(memory);
  if (!SetClipboardData(DragFormat(), memory)) {
    GlobalFree(memory);
    throw Exception(u"The clips could not be put on the clipboard.");
  }
  MarkClipboardAsProgramOwn();
}

void TFormMultiClipbrdEditor::Paste() {
  TMultiClipboardCategory* target = SelectedCategory();
  if (!target) return;
  std::vector<uint8_t> block;
  {
    // The clipboard is closed before the drop is handled.
    if (!OpenClipboard(Handle())) throw Exception(u"The clipboard is in use: nothing was pasted.");
    const TScopeExit close([] { CloseClipboard(); });
    const std::optional<std::vector<uint8_t>> bytes = ReadOpenClipboardFormat(DragFormat());
    if (!bytes) return;
    block = *bytes;
  }
  // Asks for a move, but only items whose cut tokens resolve are moved.
  DropBlock(block, *target, true);
}

void TFormMultiClipbrdEditor::DropBlock(const std::vector<uint8_t>& block, TMultiClipboardCategory& target, bool move) {
  DropBlockWith(block, target, move, cutTokens_);
  // Tokens are cleared after each drop, so a cut moves once; pasting the same block again finds no
  // tokens and copies.
  cutTokens_.Clear();
}

void TFormMultiClipbrdEditor::DropBlockWith(const std::vector<uint8_t>& block, TMultiClipboardCategory& target,
                                            bool move, const TClipDragTokens& tokens) {
  // The decoded items are new copies; the tokens name their originals for a move.
  TDecodedClipDrag decoded = DecodeClipDrag(block.data(), block.size(), store_.DataCache());
  // Only items this window handed out (a cut or a drag here) are moved; a copy stays a copy.
  std::vector<TMultiClipboard*> originals;
  for (const uint32_t token : decoded.Tokens)
    if (TMultiClipboard* original = tokens.Resolve(token)) originals.push_back(original);
  // Moves only when every item resolves to an original; otherwise all are copied.
  const bool moving = move && !originals.empty() && originals.size() == decoded.Tokens.size();
  if (moving) {
    // A category can't go into itself or below itself; into its own list is no move.
    for (TMultiClipboard* item : originals) {
      for (TMultiClipboard* at = &target; at; at = at->OwnerList() ? at->OwnerList()->OwnerCategory() : nullptr)
        if (at == item) return;
      if (item->OwnerList() == &target.List()) return;
    }
  }
  // The copies go in at the end of the target first; only then are the originals taken out of
  // their lists.
  InsertCopies(target.List(), std::move(decoded.Items), -1);
  if (moving) {
    for (TMultiClipboard* original : originals) {
      // The viewer forgets each original before it is deleted.
      ForgetItem(*original);
      if (TMultiClipboardList* owner = original->OwnerList()) {
        const int index = owner->IndexOf(*original);
        if (index >= 0) owner->DeleteItem(static_cast<size_t>(index));
      }
    }
  }
  LoadTree();
  SelectCategory(target);
}

// Drops known items into a category by encoding them just as a copy or cut would, so the same
// checks and insertion path apply.
void TFormMultiClipbrdEditor::DropItems(const std::vector<TMultiClipboard*>& items, TMultiClipboardCategory& target,
                                        bool move) {
  if (items.empty()) return;
  // A category can't be dropped into itself or below itself; into its own list is no move.
  for (TMultiClipboard* item : items) {
    for (TMultiClipboard* at = &target; at; at = at->OwnerList() ? at->OwnerList()->OwnerCategory() : nullptr)
      if (at == item) return;
    if (item->OwnerList() == &target.List()) return;
  }
  cutTokens_.Clear();
  TClipDragTokens copyTokens;
  const std::vector<uint8_t> block = EncodeClipDrag(items, move ? cutTokens_ : copyTokens);
  DropBlock(block, target, move);
}

// Encodes the selection with its tokens in dragTokens_, which a drop into this window uses to move
// the originals. droppedHere_ tells whether that happened.
void TFormMultiClipbrdEditor::BeginDrag() {
  const std::vector<TMultiClipboard*> items = SelectedItems();
  if (items.empty()) return;
  dragTokens_.Clear();
  droppedHere_ = false;
  const TScopeExit forget([this] { dragTokens_.Clear(); });
  const TDropEffect effect =
      RunDrag({{DragFormat(), EncodeClipDrag(items, dragTokens_)}}, {TDropEffect::Copy, TDropEffect::Move});
  // A drop into this window moved the items itself. Another window of ours only copied them
  // (it can't name them): a move then ends here, with the originals deleted.
  if (effect != TDropEffect::Move || droppedHere_) return;
  for (TMultiClipboard* original : items) {
    ForgetItem(*original);
    if (TMultiClipboardList* owner = original->OwnerList()) {
      const int index = owner->IndexOf(*original);
      if (index >= 0) owner->DeleteItem(static_cast<size_t>(index));
    }
  }
  LoadTree();
}

// On the tree only a category node counts, and only when the point is on its item.
TMultiClipboardCategory* TFormMultiClipbrdEditor::DropTargetAt(HWND window, POINT point) const {
  if (window == TreeView->Handle()) {
    TVHITTESTINFO hit{};
    hit.pt = point;
    const auto node = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    TMultiClipboard* item = (hit.flags & TVHT_ONITEM) ? ItemOfNode(*TreeView, node) : nullptr;
    return item && item->IsCategory() ? static_cast<TMultiClipboardCategory*>(item) : nullptr;
  }
  // On the list: onto a category row, into it; elsewhere into the category shown.
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int row = static_cast<int>(SendMessageW(window, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row >= 0 && row < static_cast<int>(listItems_.size()) && listItems_[static_cast<size_t>(row)]->IsCategory())
    return static_cast<TMultiClipboardCategory*>(listItems_[static_cast<size_t>(row)]);
  return shown_ ? shown_->OwnerCategory() : nullptr;
}

void TFormMultiClipbrdEditor::AcceptDrops(HWND window) {
  TDropTarget::TCallbacks callbacks;
  callbacks.OnOver = [this, window](const TDragOver& over) {
    // Refuses data without this program's format, or a point with no category under it.
    if (!OffersBlock(over.Data, DragFormat()) || !DropTargetAt(window, over.Point)) return TDropEffect::None;
    // Dragging moves, with Ctrl it copies.
    return over.Control() ? TDropEffect::Copy : TDropEffect::Move;
  };
  callbacks.OnDrop = [this, window](const TDragOver& over, TDropEffect effect) {
    TMultiClipboardCategory* target = DropTargetAt(window, over.Point);
    if (!target) return;
    const std::optional<std::vector<uint8_t>> block = ReadBlock(over.Data, DragFormat());
    if (!block) throw Exception(u"The dropped clips could not be read.");
    // dragTokens_ holds tokens only during this window's own drag, so a drop from elsewhere is not
    // marked as done here.
    const bool ours = !dragTokens_.Empty();
    DropBlockWith(*block, *target, effect == TDropEffect::Move, dragTokens_);
    droppedHere_ = ours;
  };
  dropTargets_.push_back(std::make_unique<TDropTarget>(window, std::move(callbacks)));
}

// 0 when no status bar is found.
int TFormMultiClipbrdEditor::StatusBarHeight() const {
  RECT status{};
  if (const HWND bar = FindWindowExW(Handle(), nullptr, STATUSCLASSNAMEW, nullptr)) GetWindowRect(bar, &status);
  return status.bottom - status.top;
}

// The tree is the remembered width if above 20, else 180, capped at width-160 but at least 60. The
// preview is the remembered height if above 38, else 40% of the height less 8, clamped between 40
// and height-160; a 640-unit width caps the tree at 480.
void TFormMultiClipbrdEditor::Arrange() {
  RECT client{};
  GetClientRect(Handle(), &client);
  const int width = ToLayout(client.right, Dpi());
  const int height = ToLayout(client.bottom - StatusBarHeight(), Dpi());
  TMultiClipbrdUIState& state = ExplorerUIState();
  const int left = std::min(state.LeftWidth > 20 ? state.LeftWidth : 180, std::max(60, width - 160));
  const bool preview = Viewer->Visible();
  int previewHeight = state.BottomHeight > 38 ? state.BottomHeight : (height - 8) * 40 / 100;
  previewHeight = std::max(40, std::min(previewHeight, height - 160));
  TreeView->SetLayout({4, 4, left, height - 8});
  // The tree starts at 4 and the 4-unit bar follows it.
  const int right = left + 8;
  const int listHeight = preview ? height - 8 - previewHeight - 4 : height - 8;
  ListView->SetLayout({right, 4, width - right - 4, listHeight});
  Viewer->SetPlace({right, 4 + listHeight + 4, width - right - 4, previewHeight});
  TreeSplitter->SetLayout({4 + left, 4, kSplitterBar, height - 8});
  TreeSplitter->SetSpan(Scale(4), Scale(width - 4));
  PreviewSplitter->SetLayout({right, 4 + listHeight, width - right - 4, kSplitterBar});
  PreviewSplitter->SetVisible(preview);
  PreviewSplitter->SetSpan(Scale(4), Scale(height - 4));
}

void TFormMultiClipbrdEditor::FormResize() { Arrange(); }

LRESULT TFormMultiClipbrdEditor::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATEAPP:
      // A clip captured meanwhile shows when the user comes back.
      if (wParam && store_.Changed()) Reload();
      return 0;
    default:
      return TForm::FormMessage(message, wParam, lParam);
  }
}

// Opens the Explorer modally, restoring the saved state before it shows and saving it after it
// closes.
void ShowClipExplorer(TMultiClipboardFilter& store, HWND owner) {
  TFormMultiClipbrdEditor form(store, owner);
  TMultiClipbrdUIState& state = ExplorerUIState();
  if (state.Bounds.right > state.Bounds.left)
    MoveWindow(form.Handle(), state.Bounds.left, state.Bounds.top, state.Bounds.right - state.Bounds.left,
               state.Bounds.bottom - state.Bounds.top, FALSE);
  form.Viewer->SetVisible(state.EnablePreview);
  ApplyColumnWidths(*form.ListView, state.ColumnWidth, form.Dpi());
  form.ShowModal();
  GetWindowRect(form.Handle(), &state.Bounds);
  state.EnablePreview = form.Viewer->Visible();
  state.ColumnWidth = CapturedColumnWidths(*form.ListView, form.Dpi());
  // The viewer is reset before the window and its controls go away.
  form.Viewer->ResetViewer();
}

}  // namespace quillora
