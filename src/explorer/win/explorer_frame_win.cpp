/*
 * Shows the action tree as a tree of categories on the left, a virtual list of the chosen node's
 * actions on the right and a read-only info box under the list, with two splitters whose sizes are
 * kept in the settings. Commands from the shared table are enabled and run for whichever of the
 * tree or list has the focus. Every edit changes the action lists first, then the mirrors of them:
 * nodes_ maps each category action to its tree item, and rows_ points into the shown list. Copy,
 * cut, paste and drag move actions as an encoded block in a registered clipboard format; a drop
 * copies the block into the target node's list, and a move then deletes the originals.
 */
#include "explorer/win/explorer_frame_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "actions/action_types.h"
#include "actions/win/action_icons_win.h"
#include "framework/exception.h"
#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"
#include "input/key_names.h"
#include "input/shortcut_code.h"
#include "ui/message_box_win.h"

namespace quillora {
namespace {

// The commands' ids in the frame's table: the number plus this (1 and 2 are Enter and Esc).
constexpr int kCommandBase = 100;
// Id 150. It stays apart from the table's commands, whose ids run from 100 upward, only while
// there are fewer than 50 explorer commands.
constexpr int kSelectAllCommand = kCommandBase + 50;
// The actions' own context-menu entries: above every command.
constexpr UINT kExtraItemBase = 0xE000;
// Designed sizes at 96 DPI.
constexpr int kDesignedLeftWidth = 200;
constexpr int kDesignedInfoHeight = 90;
constexpr int kSplitter = 4;
// The room, before scaling, that Arrange leaves to the list side and to the list above the info
// box when the other pane grows.
constexpr int kMinimumPane = 160;
// The least size of a pane in raw pixels: Arrange clamps with it unscaled, and stored sizes are
// only used when they are above 10.
constexpr int kSmallestPane = 10;

// A list column's caption, which is also its key among the stored column widths, and its default
// width.
struct TColumn {
  const char16_t* Caption;
  int Width;
};
// The order fixes the column numbers RowText switches on: 0 description, 1 command, 2 type, 3
// shortcut.
constexpr TColumn kColumns[] = {{u"Description", 240}, {u"Command", 110}, {u"Type", 120}, {u"Shortcut", 90}};

}  // namespace

// The list of actions: a virtual report list that also reports double clicks and drags.
class TExplorerListControl : public TReportList {
 public:
  // Set by the frame to run Edit on the list.
  std::function<void()> OnDoubleClick;

 protected:
  // Takes the double click before the base class sees it; every other notification goes on to
  // TReportList.
  LRESULT Notify(NMHDR& header) override {
    if (header.code == NM_DBLCLK) {
      Raise(OnDoubleClick);
      return 0;
    }
    return TReportList::Notify(header);
  }
};

// The read-only text of the selected action's info.
class TInfoMemo : public TControl {
 public:
  TInfoMemo()
      : TControl({L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE}) {}
};

// Places the controls at their designed 96-DPI positions, which Arrange replaces at the first
// resize. It wires the list as a virtual list fed from rows_, and registers one table command for
// each explorer command plus Select all. Last, it loads the stored pane sizes.
TFrameQAExplorer::TFrameQAExplorer(HWND parent, TExplorerSettings settings)
    : TForm({u"Action explorer", 600, 400, false, 0, true}), settings_(std::move(settings)) {
  // Registered by name, so every window using the same name gets the same id. ClipboardHasActions
  // treats an id of 0 as no actions.
  clipFormat_ = RegisterClipboardFormatW(AsWin(WideString(kActionListClipFormatName)));
  CreateForm(parent);
  tree_ = &Add<TTreeView>({0, 0, kDesignedLeftWidth, 400}, u"");
  list_ = &Add<TExplorerListControl>({kDesignedLeftWidth + kSplitter, 0, 400, 300}, u"");
  info_ = &Add<TInfoMemo>({kDesignedLeftWidth + kSplitter, 300, 400, kDesignedInfoHeight}, u"");
  leftSplitter_ = &Add<TSplitter>({kDesignedLeftWidth, 0, kSplitter, 400}, u"", TSplitter::TOrientation::Vertical);
  leftSplitter_->SetMinimums(kSmallestPane, kMinimumPane);
  // The position is the splitter's left edge, which is the new tree width. Arrange clamps it and
  // moves the panes while the drag goes on.
  leftSplitter_->OnMoving = [this](int position) {
    leftWidth_ = position;
    Arrange();
  };
  infoSplitter_ = &Add<TSplitter>({kDesignedLeftWidth + kSplitter, 300 - kSplitter, 400, kSplitter}, u"",
                                  TSplitter::TOrientation::Horizontal);
  infoSplitter_->SetMinimums(kMinimumPane, kSmallestPane);
  // The position is the splitter's top edge, and the info box takes what lies below the splitter.
  // Example at 96 DPI: with a client 500 high and the splitter at 380, the height is 500 - 380 - 4
  // = 116.
  infoSplitter_->OnMoving = [this](int position) {
    RECT client;
    GetClientRect(Handle(), &client);
    infoHeight_ = client.bottom - position - Scale(kSplitter);
    Arrange();
  };
  // Writes each size only into the setting slots that exist. It runs on OnMoved, so a drag stores
  // the sizes once, when it ends, rather than at every step.
  const auto remember = [this] {
    if (settings_.LeftPanelWidth) *settings_.LeftPanelWidth = leftWidth_;
    if (settings_.ItemInfoHeight) *settings_.ItemInfoHeight = infoHeight_;
    if (settings_.MarkChanged) settings_.MarkChanged();
  };
  leftSplitter_->OnMoved = remember;
  infoSplitter_->OnMoved = remember;
  // Default widths; ApplyColumnWidths replaces them with stored widths at the end of the
  // constructor.
  for (const TColumn& column : kColumns) list_->AddColumn(column.Caption, column.Width);
  list_->OnGetText = [this](int row, int column) { return RowText(row, column); };
  list_->OnGetImage = [this](int row) { return RowImage(row); };
  list_->OnSelectionChanged = [this] { UpdateInfo(); };
  // Routed through RunCommand, so a double click does nothing unless Edit is enabled and visible
  // for the list.
  list_->OnDoubleClick = [this] { RunCommand(TFocusView::List, ecnEdit); };
  tree_->OnSelectionChanged = [this] { TreeSelectionChanged(); };
  tree_->Hint = u"Categories: drag actions onto one to move them (Shift: copy)";
  list_->OnBeginDrag = [this] { StartDrag(TFocusView::List); };
  tree_->OnBeginDrag = [this] { StartDrag(TFocusView::Tree); };
  // Only the tree accepts drops. The callbacks give the effect while hovering, perform the drop,
  // and forget the read block when the drag leaves.
  dropTarget_ = std::make_unique<TDropTarget>(
      tree_->Handle(), TDropTarget::TCallbacks{[this](const TDragOver& over) { return DropEffectAt(over); },
                                               [this](const TDragOver& over, TDropEffect) { DropOnto(over); },
                                               [this] { ForgetReceived(); }});

  const auto& texts = ExplorerCommandTexts();
  // Tag n becomes command id 100 + n, so tag 3 is id 103. Each rule looks at the focus at the
  // moment it is asked, not when it was registered.
  for (int tag = 0; tag < kExplorerCommandCount; ++tag) {
    TCommand command;
    command.Id = kCommandBase + tag;
    command.Caption = texts[static_cast<size_t>(tag)].Caption;
    command.ShortCut = texts[static_cast<size_t>(tag)].ShortCut;
    command.ImageIndex = texts[static_cast<size_t>(tag)].Image;
    command.Hint = texts[static_cast<size_t>(tag)].Hint;
    command.Execute = [this, tag] { ExecuteCommand(tag); };
    command.EnabledRule = [this, tag] { return IsCommandEnabled(tag); };
    // With neither view focused, visibility is judged as for the list.
    command.VisibleRule = [this, tag] {
      const TFocusView view = FocusedView();
      return ExplorerCommandVisible(view == TFocusView::Tree ? TExplorerView::Tree : TExplorerView::List, tag);
    };
    Commands().Add(std::move(command));
  }
  TCommand selectAll;
  selectAll.Id = kSelectAllCommand;
  selectAll.Caption = u"Select &all";
  selectAll.ShortCut = static_cast<uint16_t>(kMenuCtrl | 'A');
  selectAll.Execute = [this] { SelectAllRows(); };
  selectAll.EnabledRule = [this] { return FocusedView() == TFocusView::List && shownList_; };
  Commands().Add(std::move(selectAll));

  // The defaults are scaled to the DPI. A stored value is used as is, because it was saved from an
  // already scaled size. Stored values of 10 or less, such as 0, are ignored.
  leftWidth_ = Scale(kDesignedLeftWidth);
  infoHeight_ = Scale(kDesignedInfoHeight);
  if (settings_.LeftPanelWidth && *settings_.LeftPanelWidth > 10) leftWidth_ = *settings_.LeftPanelWidth;
  // Writes the size in use back, so the setting always holds the real size, even when the stored
  // one was ignored.
  if (settings_.LeftPanelWidth) *settings_.LeftPanelWidth = leftWidth_;
  if (settings_.ItemInfoHeight && *settings_.ItemInfoHeight > 10) infoHeight_ = *settings_.ItemInfoHeight;
  if (settings_.ItemInfoHeight) *settings_.ItemInfoHeight = infoHeight_;
  ApplyColumnWidths();
}

TFrameQAExplorer::~TFrameQAExplorer() {
  // Revoked while the tree still exists.
  dropTarget_.reset();
}

// For a child window, MoveWindow takes the bounds in the parent's client coordinates; TRUE
// repaints the frame.
void TFrameQAExplorer::SetBounds(const RECT& bounds) {
  MoveWindow(Handle(), bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
}

void TFrameQAExplorer::FormResize() { Arrange(); }

// Lays out the panes from leftWidth_ and infoHeight_. Example with an 800×600 client at 96 DPI, a
// width of 200 and a height of 90: the tree is 0..200, the splitter 200..204, and the list is at x
// 204, 596 wide and 600 - 90 - 4 = 506 high. The info splitter sits at y 506 and the info box at y
// 510, 90 high.
void TFrameQAExplorer::Arrange() {
  RECT client;
  GetClientRect(Handle(), &client);
  const int width = client.right, height = client.bottom;
  // While minimized or not yet sized, the stored sizes are left untouched instead of being clamped
  // to nothing.
  if (width <= 0 || height <= 0) return;
  const int splitter = Scale(kSplitter);
  // Neither pane takes the whole room: the other keeps at least its minimum.
  leftWidth_ = std::clamp(leftWidth_, kSmallestPane, std::max(kSmallestPane, width - Scale(kMinimumPane)));
  infoHeight_ = std::clamp(infoHeight_, kSmallestPane, std::max(kSmallestPane, height - Scale(kMinimumPane)));
  const int right = leftWidth_ + splitter;
  // A height smaller than the info box plus splitter gives an empty list, not a negative size.
  const int listHeight = std::max(0, height - infoHeight_ - splitter);
  MoveWindow(tree_->Handle(), 0, 0, leftWidth_, height, TRUE);
  MoveWindow(leftSplitter_->Handle(), leftWidth_, 0, splitter, height, TRUE);
  MoveWindow(list_->Handle(), right, 0, std::max(0, width - right), listHeight, TRUE);
  MoveWindow(infoSplitter_->Handle(), right, listHeight, std::max(0, width - right), splitter, TRUE);
  MoveWindow(info_->Handle(), right, height - infoHeight_, std::max(0, width - right), infoHeight_, TRUE);
}

// ---- the settings ----

void TFrameQAExplorer::ApplyColumnWidths() {
  // No setting slot, or nothing stored yet: the default widths stay.
  if (!settings_.ColumnWidth || settings_.ColumnWidth->empty()) return;
  const TStringList& stored = *settings_.ColumnWidth;
  // A list with a zero width was never captured from a shown list.
  if (std::any_of(stored.begin(), stored.end(), [](const TStringListItem& item) { return item.Object <= 0; })) return;
  for (const TStringListItem& item : stored) {
    for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
      if (WideToUtf8(kColumns[column].Caption) == item.Text)
        SendMessageW(list_->Handle(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), item.Object);
  }
}

// Reads each column's width in table order. It stores them and calls MarkChanged only when they
// differ from what is stored, so unchanged widths never mark the settings.
void TFrameQAExplorer::CaptureColumnWidths() {
  if (!settings_.ColumnWidth) return;
  TStringList widths;
  for (int column = 0; column < static_cast<int>(std::size(kColumns)); ++column)
    widths.push_back({WideToUtf8(kColumns[column].Caption),
                      static_cast<int32_t>(SendMessageW(list_->Handle(), LVM_GETCOLUMNWIDTH, column, 0))});
  if (widths == *settings_.ColumnWidth) return;
  *settings_.ColumnWidth = std::move(widths);
  if (settings_.MarkChanged) settings_.MarkChanged();
}

// ---- commands ----

TFrameQAExplorer::TFocusView TFrameQAExplorer::FocusedView() const {
  // The keyboard focus decides; focus in the info box or outside the frame gives None, which
  // disables every command.
  const HWND focus = GetFocus();
  if (focus && focus == tree_->Handle()) return TFocusView::Tree;
  if (focus && focus == list_->Handle()) return TFocusView::List;
  return TFocusView::None;
}

bool TFrameQAExplorer::IsCommandEnabled(int tag) { return CommandEnabledIn(FocusedView(), tag); }

void TFrameQAExplorer::ExecuteCommand(int tag) { RunCommand(FocusedView(), tag); }

// New, New category and Edit need an editor. The rest are decided by ListCommandEnabled or
// TreeCommandEnabled from a snapshot of the focused view's state.
bool TFrameQAExplorer::CommandEnabledIn(TFocusView view, int tag) {
  if (!editor_ && (tag == ecnNew || tag == ecnNewCategory || tag == ecnEdit)) return false;
  if (view == TFocusView::List) {
    TListViewState state;
    state.HasList = shownList_ != nullptr;
    state.RowCount = static_cast<int>(rows_.size());
    state.Selected = list_->Selected();
    // The first selected index is checked against rows_ before it is used.
    state.FirstSelectedTriggered = !state.Selected.empty() &&
                                   static_cast<size_t>(state.Selected.front()) < rows_.size() &&
                                   (rows_[static_cast<size_t>(state.Selected.front())]->Capabilities() & kTriggered);
    // The clipboard is asked about only for Paste, not each time any command's state is checked.
    state.ClipboardHasActions = tag == ecnPaste && ClipboardHasActions();
    return ListCommandEnabled(tag, state);
  }
  if (view == TFocusView::Tree) {
    TTreeViewState state;
    state.HasList = root_ != nullptr;
    const std::vector<HTREEITEM> selected = tree_->Selected();
    // The root node carries no action, so it alone never counts as another node.
    state.NodeOtherThanRootSelected = std::any_of(selected.begin(), selected.end(),
                                                  [this](HTREEITEM item) { return NodeAction(item) != nullptr; });
    state.ListNewEnabled = shownList_ != nullptr;
    state.ClipboardHasActions = tag == ecnPaste && ClipboardHasActions();
    return TreeCommandEnabled(tag, state);
  }
  return false;
}

// Checks again that the command is enabled and visible, because double click, Enter and Cut reach
// here without the table's rules. The scope guard calls OnChanged after every command except Copy
// and Execute, even when the command did nothing or threw.
void TFrameQAExplorer::RunCommand(TFocusView view, int tag) {
  if (view == TFocusView::None || !CommandEnabledIn(view, tag)) return;
  if (!ExplorerCommandVisible(view == TFocusView::Tree ? TExplorerView::Tree : TExplorerView::List, tag)) return;
  const bool list = view == TFocusView::List;
  const TScopeExit told([this, tag] {
    if (tag != ecnCopy && tag != ecnExecute && OnChanged) OnChanged();
  });
  switch (tag) {
    case ecnNew: ListNew(); break;
    // The same tag means different work for each view; New, Move, Execute and New category act on
    // the list's or the caret node's list.
    case ecnDelete: list ? ListDelete() : TreeDelete(); break;
    case ecnEdit: list ? ListEdit() : TreeEdit(); break;
    case ecnMoveUp: ListMove(-1); break;
    case ecnMoveDown: ListMove(1); break;
    case ecnCopy: Copy(view); break;
    case entCut: Cut(view); break;
    case ecnPaste: Paste(view); break;
    case ecnNewCategory: list ? ListNewCategory() : TreeNewCategory(); break;
    case ecnExecute: ListExecute(); break;
    default: break;
  }
}

// Enter edits only in the list; in the tree it does nothing.
void TFrameQAExplorer::EnterPressed() {
  if (FocusedView() == TFocusView::List) RunCommand(TFocusView::List, ecnEdit);
}

// Without extra entries, the frame's own popup shows the layout. With extras, the menu is built
// here so that the extras can follow with ids from 0xE000. With two extras, those are 0xE000 and
// 0xE001.
void TFrameQAExplorer::ShowContextMenu(TFocusView view, POINT screen) {
  const std::vector<uint8_t> layout =
      ExplorerMenuLayout(view == TFocusView::Tree ? TExplorerView::Tree : TExplorerView::List);
  std::vector<TMenuEntry> entries;
  for (uint8_t entry : layout)
    entries.push_back(entry == kMenuSeparator ? TMenuEntry::Separator() : TMenuEntry{kCommandBase + entry});
  // The selected action's own entries follow, after a separator (the list's one row's).
  const TExplorerView shown = view == TFocusView::Tree ? TExplorerView::Tree : TExplorerView::List;
  // The extras are asked of the same selection the commands will act on.
  const std::vector<TAction*> selected = view == TFocusView::List ? SelectedRowActions() : SelectedNodeActions();
  const std::vector<TExplorerMenuItem> extras = ExplorerExtraMenuItems(shown, selected);
  if (extras.empty()) {
    PopupMenu(entries, screen);
    return;
  }
  // Brings the table's states up to date before the menu is built from it.
  Commands().Update();
  const TUniqueHandle<TMenuTraits> menu(CreateCommandMenu(Commands(), entries, false));
  AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < extras.size(); ++i) {
    WideString caption = extras[i].Caption;
    AppendMenuW(menu.Get(), MF_STRING, kExtraItemBase + i, AsWin(caption));
  }
  // TPM_RETURNCMD returns the chosen id instead of posting it. Dismissing the menu returns 0.
  const auto chosen = static_cast<UINT>(
      TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, Handle(), nullptr));
  if (chosen >= kExtraItemBase && chosen < kExtraItemBase + extras.size()) {
    // The entry belongs to the action that offered it.
    if (extras[chosen - kExtraItemBase].Entry == TExplorerItemEntry::ClipExplorer && OpenClipExplorer)
      if (auto* clips = dynamic_cast<TActionMultipleClipboard*>(selected.front())) OpenClipExplorer(*clips);
  } else if (chosen != 0 && Commands().Find(static_cast<int>(chosen))) {
    Commands().Execute(static_cast<int>(chosen));
  }
  // The command may have changed the selection or the lists, so the states are refreshed.
  UpdateCommands();
}

// Handles WM_CONTEXTMENU, where wParam is the window the menu was asked in. Only the tree and the
// list get a menu; the rest goes to TForm.
LRESULT TFrameQAExplorer::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU: {
      const auto window = reinterpret_cast<HWND>(wParam);
      const TFocusView view = window == tree_->Handle() ? TFocusView::Tree
                              : window == list_->Handle() ? TFocusView::List
                                                          : TFocusView::None;
      if (view == TFocusView::None) break;
      // The focus moves first, so FocusedView and the commands' rules see the view that was
      // clicked.
      SetFocus(window);
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Windows reports a menu asked for from the keyboard with both coordinates at -1.
      if (point.x == -1 && point.y == -1) {
        // From the keyboard: at the control's top-left corner.
        point = {Scale(8), Scale(8)};
        ClientToScreen(window, &point);
      } else if (view == TFocusView::Tree) {
        // A right click selects the node under it first.
        TVHITTESTINFO hit{};
        hit.pt = point;
        // TVM_HITTEST wants client coordinates, while the message carries screen ones.
        ScreenToClient(window, &hit.pt);
        const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(window, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
        if (item && !tree_->IsSelected(item)) {
          tree_->SelectOnly({item});
          TreeSelectionChanged();
        }
      }
      ShowContextMenu(view, point);
      return 0;
    }
    default:
      break;
  }
  return TForm::FormMessage(message, wParam, lParam);
}

// ---- the shown tree ----

void TFrameQAExplorer::SetManager(TActionList* root) {
  ShowList(nullptr);
  root_ = root;
  RebuildTree();
}

void TFrameQAExplorer::FocusList() { SetFocus(list_->Handle()); }

// ---- the list view ----

void TFrameQAExplorer::ShowList(TActionList* list) {
  shownList_ = list;
  RefreshList();
}

// Rebuilds rows_ from the shown list and keeps one row selected near the old first selection.
// Example: with row 7 selected before and 5 rows now, row 4 is selected. The focus moves with it
// only if some row had the focus. An empty list leaves nothing selected.
void TFrameQAExplorer::RefreshList() {
  const std::vector<int> selected = list_->Selected();
  const int noted = selected.empty() ? 0 : selected.front();
  rows_.clear();
  if (shownList_) {
    rows_.reserve(shownList_->Count());
    for (size_t i = 0; i < shownList_->Count(); ++i) rows_.push_back(&(*shownList_)[i]);
  }
  list_->SetItemCount(static_cast<int>(rows_.size()));
  if (!rows_.empty()) {
    const int row = std::min(noted, static_cast<int>(rows_.size()) - 1);
    const int focused = list_->FocusedItem();
    list_->Select({row}, focused >= 0 ? std::optional<int>(row) : std::nullopt);
  }
  InvalidateRect(list_->Handle(), nullptr, FALSE);
  UpdateInfo();
}

// Rows outside rows_ give empty text, since the control may ask while the count is changing.
WideString TFrameQAExplorer::RowText(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return {};
  const TAction& action = *rows_[static_cast<size_t>(row)];
  switch (column) {
    case 0: return FirstLineOf(ExplorerCaption(action.ShortDescription()));
    case 1: return AnsiToWide(action.Command());
    // Categories show a fixed type name instead of their type's.
    case 2: return action.IsContainer() ? WideString(u"Category") : AnsiToWide(action.TypeName());
    case 3: return action.Shortcut() ? ShortcutText(action.Shortcut()) : WideString();
    default: return {};
  }
}

// The first row whose icon has a list makes that list the control's small image list. Icons from
// any other list then show no image (-1).
int TFrameQAExplorer::RowImage(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= rows_.size()) return -1;
  const TIconEntry icon = ResolveActionIcons(*rows_[static_cast<size_t>(row)], nullptr).Small;
  // The list holds one image list: the program's own, taken from the first row that has it.
  const auto shown = reinterpret_cast<HIMAGELIST>(SendMessageW(list_->Handle(), LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  if (!shown && icon.List) list_->SetImageList(icon.List);
  return icon.List && (!shown || icon.List == shown) ? icon.Index : -1;
}

// Selected indices beyond rows_ are dropped, not dereferenced.
std::vector<TAction*> TFrameQAExplorer::SelectedRowActions() const {
  std::vector<TAction*> actions;
  for (int row : list_->Selected())
    if (static_cast<size_t>(row) < rows_.size()) actions.push_back(rows_[static_cast<size_t>(row)]);
  return actions;
}

// Shows the first selected row's info. While infoHold_ is above zero nothing is shown, so bulk
// selection changes produce one update at the end. Pieces that end a line get CRLF, which the
// multi-line edit control needs to break lines.
void TFrameQAExplorer::UpdateInfo() {
  if (infoHold_ > 0) return;
  const std::vector<int> selected = list_->Selected();
  TAction* action =
      !selected.empty() && static_cast<size_t>(selected.front()) < rows_.size() ? rows_[selected.front()] : nullptr;
  WideString text;
  if (action) {
    try {
      action->GetInfo([&text](const WideString& piece, bool endsLine) {
        text += piece;
        if (endsLine) text += u"\r\n";
      });
    } catch (const std::exception&) {
      // What was produced before the error is still worth showing.
    }
  }
  info_->SetText(text);
}

// The editor returns nothing when the user cancels, and then nothing changes. The new action goes
// to the end of the shown list, and that last row is selected and focused.
void TFrameQAExplorer::ListNew() {
  if (!editor_ || !shownList_) return;
  std::unique_ptr<TAction> action = editor_->NewAction();
  if (!action) return;
  shownList_->Add(std::move(action));
  RefreshList();
  list_->Select({static_cast<int>(rows_.size()) - 1}, static_cast<int>(rows_.size()) - 1);
  UpdateInfo();
  changed_ = true;
}

void TFrameQAExplorer::ListNewCategory() { TreeNewCategory(); }

// Only the first selected action is edited. If it has a tree node (only categories do), the node's
// caption is refreshed as well.
void TFrameQAExplorer::ListEdit() {
  const std::vector<TAction*> selected = SelectedRowActions();
  if (!editor_ || selected.empty()) return;
  if (!editor_->EditAction(*selected.front())) return;
  if (const auto found = nodes_.find(selected.front()); found != nodes_.end()) {
    WideString text = TreeNodeText(ExplorerCaption(selected.front()->ShortDescription()));
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = found->second;
    item.pszText = AsWin(text);
    SendMessageW(tree_->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  InvalidateRect(list_->Handle(), nullptr, FALSE);
  UpdateInfo();
  changed_ = true;
}

// Asks once, naming the first selected row and the count. It then deletes from the last selected
// index back, so the indices still to do stay valid: for rows 2 and 5, row 5 goes first. Each
// category's node leaves nodes_ before its action is deleted.
void TFrameQAExplorer::ListDelete() {
  const std::vector<int> selected = list_->Selected();
  if (selected.empty() || !shownList_) return;
  if (!ConfirmDelete(*rows_[static_cast<size_t>(selected.front())], selected.size())) return;
  bool containers = false;
  {
    // The info hold and the list guard keep the info box and the list from reacting to each single
    // removal. Both end with the block, before the new selection is made.
    ++infoHold_;
    const TScopeExit release([this] { --infoHold_; });
    const auto guard = list_->Guard();
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    const TScopeExit cursor([previous] { SetCursor(previous); });
    shownList_->BeginUpdate();
    const TScopeExit endUpdate([this] { shownList_->EndUpdate(); });
    // The selection is cleared before rows go, so no selected index points past rows_.
    list_->Select({});
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
      TAction* action = rows_[static_cast<size_t>(*row)];
      containers = containers || action->IsContainer();
      if (const auto found = nodes_.find(action); found != nodes_.end()) RemoveNode(found->second);
      shownList_->DeleteAction(shownList_->IndexOf(*action));
      rows_.erase(rows_.begin() + *row);
    }
  }
  list_->SetItemCount(static_cast<int>(rows_.size()));
  // RowAfterDelete picks the row to select from the deleted indices and the new count; it picks
  // none when it yields no row.
  if (const std::optional<int> row = RowAfterDelete(selected, static_cast<int>(rows_.size())))
    list_->Select({*row}, *row);
  else
    list_->Select({});
  RefreshList();
  changed_ = true;
}

// MoveRows turns the selection, focus and direction into steps, which are applied to the list in
// order. Steps whose source and target are the same are skipped.
void TFrameQAExplorer::ListMove(int direction) {
  if (!shownList_) return;
  const int focused = list_->FocusedItem();
  const TRowMove move = MoveRows(static_cast<int>(rows_.size()), list_->Selected(),
                                 focused >= 0 ? std::optional<int>(focused) : std::nullopt, direction);
  bool containers = false;
  for (const TRowMove::TStep& step : move.Steps) {
    if (step.From == step.To) continue;
    containers = containers || (*shownList_)[static_cast<size_t>(step.From)].IsContainer();
    shownList_->Move(static_cast<size_t>(step.From), static_cast<size_t>(step.To));
  }
  // rows_ is rebuilt because the moves reordered the list's entries.
  rows_.clear();
  for (size_t i = 0; i < shownList_->Count(); ++i) rows_.push_back(&(*shownList_)[i]);
  list_->Select(move.Selected, move.Focus);
  // The tree shows categories in list order, so moving one rebuilds the focused node's children.
  if (containers) ListChangedCategories();
  InvalidateRect(list_->Handle(), nullptr, FALSE);
  UpdateInfo();
  changed_ = true;
}

// Runs only the first selected action, and only when a runner is set.
void TFrameQAExplorer::ListExecute() {
  const std::vector<TAction*> selected = SelectedRowActions();
  if (!selected.empty() && run_) run_(*selected.front());
}

// Appends copies of the received actions at the end of the shown list. The update bracket closes
// even if CopyFrom throws. Only the appended entries from first onward are checked for categories.
void TFrameQAExplorer::ListPaste(TActionList& received) {
  if (!shownList_) return;
  bool containers = false;
  const size_t first = shownList_->Count();
  shownList_->BeginUpdate();
  {
    const TScopeExit endUpdate([this] { shownList_->EndUpdate(); });
    shownList_->CopyFrom(received);
  }
  for (size_t i = first; i < shownList_->Count(); ++i) containers = containers || (*shownList_)[i].IsContainer();
  RefreshList();
  if (containers) ListChangedCategories();
}

// The hold keeps the info box from updating for each row; it is filled once at the end, for the
// first row. The focused row stays where it is.
void TFrameQAExplorer::SelectAllRows() {
  ++infoHold_;
  std::vector<int> all(rows_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  list_->Select(all, list_->FocusedItem() >= 0 ? std::optional<int>(list_->FocusedItem()) : std::nullopt);
  --infoHold_;
  UpdateInfo();
}

// ---- the tree view ----

HTREEITEM TFrameQAExplorer::RootNode() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree_->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

// The caret node can differ from the selected set, since the tree allows more than one selected
// node.
HTREEITEM TFrameQAExplorer::TreeCurrent() const {
  return reinterpret_cast<HTREEITEM>(SendMessageW(tree_->Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
}

// Reads the action pointer AddNode stored as the item's data. The root node was added with 0, so
// it gives null.
TAction* TFrameQAExplorer::NodeAction(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  SendMessageW(tree_->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  return reinterpret_cast<TAction*>(data.lParam);
}

// No item gives no list, the root node gives root_, and a category gives its children.
TActionList* TFrameQAExplorer::NodeList(HTREEITEM item) const {
  if (!item) return nullptr;
  if (TAction* action = NodeAction(item)) return &action->Children();
  return root_;
}

// Clears the shown list first, so no row outlives the nodes. It rebuilds with redraw off and
// empties nodes_ along with the items. Without a root the tree stays empty, and
// TreeSelectionChanged then shows no list.
void TFrameQAExplorer::RebuildTree() {
  shownList_ = nullptr;
  {
    SendMessageW(tree_->Handle(), WM_SETREDRAW, FALSE, 0);
    SendMessageW(tree_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    nodes_.clear();
    if (root_) {
      SendMessageW(tree_->Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(ProgramSmallImageList()));
      const HTREEITEM root = tree_->AddItem(nullptr, u"Categories", 0);
      SetNodeImages(root, ExplorerNodeImages(TExplorerView::Tree, true, -1));
      AddChildren(root, *root_);
      tree_->Expand(root);
      // Selecting the root makes TreeSelectionChanged below show root_'s own list.
      tree_->SelectOnly({root});
    }
    SendMessageW(tree_->Handle(), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(tree_->Handle(), nullptr, TRUE);
  }
  TreeSelectionChanged();
}

// Only containers get nodes; the other actions are seen only in the list view.
void TFrameQAExplorer::AddChildren(HTREEITEM parent, TActionList& list) {
  for (size_t i = 0; i < list.Count(); ++i)
    if (list[i].IsContainer()) AddNode(parent, list[i]);
}

// Adds the node, records it in nodes_ and recurses into the category's children, so every category
// below gets a node too.
HTREEITEM TFrameQAExplorer::AddNode(HTREEITEM parent, TAction& action) {
  const HTREEITEM item =
      tree_->AddItem(parent, TreeNodeText(ExplorerCaption(action.ShortDescription())), reinterpret_cast<LPARAM>(&action));
  nodes_[&action] = item;
  SetNodeImages(item, ExplorerNodeImages(TExplorerView::Tree, false, ExplorerOwnIcon(action)));
  if (TActionList* children = action.ChildrenIfAny()) AddChildren(item, *children);
  return item;
}

void TFrameQAExplorer::SetNodeImages(HTREEITEM item, const TTreeNodeImages& images) {
  TVITEMW data{};
  data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  data.hItem = item;
  data.iImage = images.Image;
  data.iSelectedImage = images.SelectedImage;
  SendMessageW(tree_->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
}

// TVM_DELETEITEM removes the whole subtree. So the walk first drops from nodes_ the action of this
// node and of every descendant, first child then its siblings.
void TFrameQAExplorer::RemoveNode(HTREEITEM item) {
  // The node data goes in one place: with the node and its descendants.
  std::function<void(HTREEITEM)> forget = [&](HTREEITEM node) {
    if (TAction* action = NodeAction(node)) nodes_.erase(action);
    for (auto child = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree_->Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(node)));
         child; child = reinterpret_cast<HTREEITEM>(
                    SendMessageW(tree_->Handle(), TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(child))))
      forget(child);
  };
  forget(item);
  SendMessageW(tree_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item));
}

// Replaces a node's children with fresh nodes from its list. Whether it was expanded is read
// before the children go and applied after they are added again.
void TFrameQAExplorer::RebuildChildren(HTREEITEM item) {
  if (!item) return;
  const bool expanded =
      (SendMessageW(tree_->Handle(), TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  while (const auto child = reinterpret_cast<HTREEITEM>(
             SendMessageW(tree_->Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))))
    RemoveNode(child);
  if (TActionList* list = NodeList(item)) AddChildren(item, *list);
  if (expanded) tree_->Expand(item);
}

void TFrameQAExplorer::ListChangedCategories() {
  // The list shown is always the one of the tree's focused node.
  RebuildChildren(TreeCurrent());
}

// Shows the caret node's list only when that node is also selected; otherwise no list is shown.
void TFrameQAExplorer::TreeSelectionChanged() {
  const HTREEITEM current = TreeCurrent();
  ShowList(current && tree_->IsSelected(current) ? NodeList(current) : nullptr);
}

// Only nodes with an action count, so the root is never returned.
std::vector<TAction*> TFrameQAExplorer::SelectedNodeActions() const {
  std::vector<TAction*> actions;
  for (HTREEITEM item : tree_->Selected())
    if (TAction* action = NodeAction(item)) actions.push_back(action);
  return WithoutContained(actions);
}

// Adds the editor's new category to the caret node's list (root_ for the root node), gives it a
// node under the caret, expands it and shows that list. Without a caret node nothing happens.
void TFrameQAExplorer::TreeNewCategory() {
  const HTREEITEM current = TreeCurrent();
  TActionList* list = NodeList(current);
  if (!editor_ || !list) return;
  std::unique_ptr<TActionCategory> category = editor_->NewCategory();
  if (!category) return;
  TAction& added = list->Add(std::move(category));
  AddNode(current, added);
  tree_->Expand(current);
  ShowList(list);
  changed_ = true;
}

// The root has no action, so it cannot be edited; a cancelled edit changes nothing.
void TFrameQAExplorer::TreeEdit() {
  const HTREEITEM current = TreeCurrent();
  TAction* action = NodeAction(current);
  if (!editor_ || !action || !editor_->EditAction(*action)) return;
  WideString text = TreeNodeText(ExplorerCaption(action->ShortDescription()));
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = current;
  item.pszText = AsWin(text);
  SendMessageW(tree_->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  ShowList(NodeList(current));
  changed_ = true;
}

// The confirmation names the caret node's action, or the first selected one when the caret is on
// the root. Actions are deleted from the last back, each node before its action. If the deletions
// leave nothing selected, the new caret node is selected, so that TreeSelectionChanged shows a
// list.
void TFrameQAExplorer::TreeDelete() {
  const std::vector<TAction*> actions = SelectedNodeActions();
  if (actions.empty()) return;
  const TAction* first = NodeAction(TreeCurrent());
  if (!ConfirmDelete(first ? *first : *actions.front(), actions.size())) return;
  // The list view must never show a list that is about to go.
  ShowList(nullptr);
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  const TScopeExit cursor([previous] { SetCursor(previous); });
  if (root_) root_->BeginUpdate();
  const TScopeExit endUpdate([this] {
    if (root_) root_->EndUpdate();
  });
  for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
    if (const auto found = nodes_.find(*action); found != nodes_.end()) RemoveNode(found->second);
    TActionList* owner = (*action)->OwnerList();
    if (owner) owner->DeleteAction(owner->IndexOf(**action));
  }
  changed_ = true;
  if (tree_->Selected().empty()) {
    if (const HTREEITEM current = TreeCurrent()) tree_->SelectOnly({current});
  }
  TreeSelectionChanged();
}

// Copies the received actions into the caret node's list, and gives every new category a node
// under the caret.
void TFrameQAExplorer::TreePaste(TActionList& received) {
  const HTREEITEM current = TreeCurrent();
  TActionList* list = NodeList(current);
  if (!list) return;
  const size_t first = list->Count();
  list->BeginUpdate();
  {
    const TScopeExit endUpdate([list] { list->EndUpdate(); });
    list->CopyFrom(received);
  }
  for (size_t i = first; i < list->Count(); ++i)
    if ((*list)[i].IsContainer()) AddNode(current, (*list)[i]);
  ShowList(list);
  tree_->Expand(current);
}

// Without a caret node the root is selected first, so the paste lands in root_.
void TFrameQAExplorer::PasteIntoSelectedNode(TActionList& actions) {
  if (!root_) return;
  if (!TreeCurrent()) tree_->SelectOnly({RootNode()});
  TreePaste(actions);
  changed_ = true;
}

// ---- both views ----

bool TFrameQAExplorer::ConfirmDelete(const TAction& first, size_t count) const {
  if (deleteWithoutAsking_) return true;
  return TCustomizeMessageBox::ShowChoice(DeleteConfirmationText(first.IsContainer(), count), u"Confirm delete",
                                          {u"Yes", u"No"}, 0, 1, TMessageIcon::None, GetAncestor(Handle(), GA_ROOT)) == 0;
}

bool TFrameQAExplorer::ClipboardHasActions() const { return clipFormat_ && IsClipboardFormatAvailable(clipFormat_); }

// The block is encoded from references to the selected actions, not copies, along with tokens
// issued for them. Opening the clipboard is tried up to 10 times, 20 ms apart. On success the
// clipboard takes the memory; when opening or setting fails, the memory is freed here.
void TFrameQAExplorer::Copy(TFocusView view) {
  const std::vector<TAction*> actions = view == TFocusView::List ? SelectedRowActions() : SelectedNodeActions();
  if (actions.empty()) return;
  TActionList dragged(nullptr, false);
  for (TAction* action : actions) dragged.AddReference(*action);
  const std::vector<uint8_t> block = EncodeActionListBlock(tokens_.Issue(actions), dragged);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, block.size());
  if (!memory) throw Exception(u"Not enough memory to copy the actions to the clipboard.");
  if (void* bytes = GlobalLock(memory)) {
    std::copy(block.begin(), block.end(), static_cast<uint8_t*>(bytes));
    GlobalUnlock(memory);
  }
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    opened = OpenClipboard(Handle()) != FALSE;
    if (!opened) Sleep(20);
  }
  if (!opened) {
    GlobalFree(memory);
    throw Exception(u"The clipboard is in use by another program: the actions were not copied.");
  }
  EmptyClipboard();
  if (!SetClipboardData(clipFormat_, memory)) GlobalFree(memory);
  CloseClipboard();
}

// If the copy throws, nothing is deleted. The delete runs without asking, and the flag is cleared
// by the guard even if the delete throws.
void TFrameQAExplorer::Cut(TFocusView view) {
  RunCommand(view, ecnCopy);
  deleteWithoutAsking_ = true;
  const TScopeExit clear([this] { deleteWithoutAsking_ = false; });
  RunCommand(view, ecnDelete);
  changed_ = true;
}

// Copies the block out while the clipboard is open; the guard closes it before decoding. Missing
// or unlockable data returns without pasting. The received list gets root_'s manager and owns the
// decoded copies.
void TFrameQAExplorer::Paste(TFocusView view) {
  if (!ClipboardHasActions()) return;
  std::vector<uint8_t> block;
  bool opened = false;
  for (int attempt = 0; attempt < 10 && !opened; ++attempt) {
    opened = OpenClipboard(Handle()) != FALSE;
    if (!opened) Sleep(20);
  }
  if (!opened) throw Exception(u"The clipboard is in use by another program: nothing was pasted.");
  {
    const TScopeExit close([] { CloseClipboard(); });
    HGLOBAL memory = GetClipboardData(clipFormat_);
    if (!memory) return;
    const SIZE_T size = GlobalSize(memory);
    const void* bytes = GlobalLock(memory);
    if (!bytes) return;
    block.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    GlobalUnlock(memory);
  }
  TActionList received(root_ ? root_->Manager() : nullptr, true);
  DecodeActionListBlock(block, received);
  if (view == TFocusView::List)
    ListPaste(received);
  else
    TreePaste(received);
  changed_ = true;
}

// ---- drag and drop ----

void TFrameQAExplorer::StartDrag(TFocusView view) {
  if (!root_) return;
  if (view == TFocusView::Tree && tree_->IsSelected(RootNode())) return;
  const std::vector<TAction*> actions = view == TFocusView::List ? SelectedRowActions() : SelectedNodeActions();
  if (actions.empty()) return;
  TActionList dragged(nullptr, false);
  for (TAction* action : actions) dragged.AddReference(*action);
  std::vector<uint8_t> block = EncodeActionListBlock(tokens_.Issue(actions), dragged);
  const std::vector<const TAction*> identities(actions.begin(), actions.end());
  const TDropEffect effect = RunDrag({TDragBlock{clipFormat_, std::move(block)}}, {TDropEffect::Copy, TDropEffect::Move});
  ForgetReceived();
  if (effect == TDropEffect::Move) DeleteMoved(identities);
  if (effect != TDropEffect::None && OnChanged) OnChanged();
}

// Clears the read block, tokens and error, so that the next drag entering the tree reads its own
// data.
void TFrameQAExplorer::ForgetReceived() {
  receivedRead_ = false;
  received_.reset();
  receivedTokens_.clear();
  receivedError_ = nullptr;
}

// Counts only hits on an item itself, so a point in the indent or right of the text gives no node.
HTREEITEM TFrameQAExplorer::NodeAt(POINT client) const {
  TVHITTESTINFO hit{};
  hit.pt = client;
  const auto item =
      reinterpret_cast<HTREEITEM>(SendMessageW(tree_->Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  return item && (hit.flags & TVHT_ONITEM) ? item : nullptr;
}

// The block is decoded once for each drag entry, and a decode error is kept for the drop. A
// missing block also marks the entry read, so later calls in the same entry skip reading and act
// with no received list. The tokens tell whether the node under the pointer lies inside a dragged
// action. ExplorerDropEffect then decides from that, the selection and Shift and Ctrl.
TDropEffect TFrameQAExplorer::DropEffectAt(const TDragOver& over) {
  if (!root_ || !OffersBlock(over.Data, clipFormat_)) return TDropEffect::None;
  if (!receivedRead_) {
    // Read once per entry: the copies are made now, the tokens say what is dragged.
    receivedRead_ = true;
    auto received = std::make_unique<TActionList>(root_->Manager(), true);
    try {
      const std::optional<std::vector<uint8_t>> block = ReadBlock(over.Data, clipFormat_);
      if (!block) return TDropEffect::None;
      receivedTokens_ = DecodeActionListBlock(*block, *received);
      received_ = std::move(received);
    } catch (const std::exception&) {
      // Told when it is dropped: a message box in the middle of a drag helps nobody.
      receivedError_ = std::current_exception();
    }
  }
  const HTREEITEM node = NodeAt(over.Point);
  TDropSpot spot;
  spot.OverNode = node != nullptr;
  spot.NodeSelected = node && (tree_->IsSelected(node) || node == TreeCurrent());
  const TAction* action = NodeAction(node);
  spot.InsideDragged = action && tokens_.AnyInside(*action, receivedTokens_);
  switch (ExplorerDropEffect(spot, over.Shift(), over.Control())) {
    case TExplorerDrop::Copy: return TDropEffect::Copy;
    case TExplorerDrop::Move: return TDropEffect::Move;
    case TExplorerDrop::None: break;
  }
  return TDropEffect::None;
}

// The guard forgets the received state on every exit, including the rethrow. A drop outside any
// node, or with nothing decoded, changes nothing. The root node takes copies into root_.
void TFrameQAExplorer::DropOnto(const TDragOver& over) {
  const TScopeExit forget([this] { ForgetReceived(); });
  if (receivedError_) std::rethrow_exception(receivedError_);
  const HTREEITEM node = NodeAt(over.Point);
  TActionList* list = NodeList(node);
  if (!list || !received_) return;
  const size_t first = list->Count();
  list->BeginUpdate();
  {
    const TScopeExit endUpdate([list] { list->EndUpdate(); });
    list->CopyFrom(*received_);
  }
  for (size_t i = first; i < list->Count(); ++i)
    if ((*list)[i].IsContainer()) AddNode(node, (*list)[i]);
  tree_->Expand(node);
  // The caret node's list is shown again, since it may be the list that just grew.
  ShowList(NodeList(TreeCurrent()));
  // Copies are changes to save as much as a move's deletion is.
  changed_ = true;
  if (OnChanged) OnChanged();
}

// Only dragged actions still found in the tree are deleted, so a drop that already removed or
// replaced them is left alone. The deletions run from the last back, each node before its action,
// with one update bracket around all of them.
void TFrameQAExplorer::DeleteMoved(const std::vector<const TAction*>& dragged) {
  if (!root_) return;
  const std::vector<TAction*> actions = WithoutContained(DraggedStillInTree(*root_, dragged));
  if (actions.empty()) return;
  // The list view must never show a list that is about to go; it shows the tree's choice after.
  ShowList(nullptr);
  {
    root_->BeginUpdate();
    const TScopeExit endUpdate([this] { root_->EndUpdate(); });
    for (auto action = actions.rbegin(); action != actions.rend(); ++action) {
      if (const auto found = nodes_.find(*action); found != nodes_.end()) RemoveNode(found->second);
      if (TActionList* owner = (*action)->OwnerList()) owner->DeleteAction(owner->IndexOf(**action));
    }
  }
  changed_ = true;
  if (tree_->Selected().empty()) {
    if (const HTREEITEM current = TreeCurrent()) tree_->SelectOnly({current});
  }
  TreeSelectionChanged();
}

}  // namespace quillora
