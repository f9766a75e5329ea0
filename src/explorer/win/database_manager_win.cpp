/*
 * Runs the database manager as a modal Windows wizard and then carries out the chosen operation.
 * The constructor builds all five pages once and wires their enter and leave handlers. Leaving the
 * operation page forward records the operation and enables only the pages PageBelongsTo allows.
 * The file and selection pages check their input and fill fileName_, importList_ and selection_ on
 * the way forward. Perform runs only after the wizard closes with OK and hands the storage work to
 * a wait window's worker through the TDatabaseFiles functions that SystemDatabaseFiles builds on
 * the Windows file API.
 */
#include "explorer/win/database_manager_win.h"

#include <commdlg.h>

#include <algorithm>

#include "actions/win/action_database_win.h"
#include "actions/win/action_icons_win.h"
#include "explorer/explorer_rules.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"
#include "input/shortcut_code.h"
#include "ui/message_box_win.h"
#include "ui/progress_window_win.h"
#include "ui/wizard_form_win.h"

namespace quillora {
namespace {

// Ctrl+A in the selection tree; far from the wizard's own command ids.
constexpr int kSelectAllCommand = 900;

// A read-only, multi-line edit with a vertical scroll bar, used for the operation and final
// descriptions; only code sets its text.
class TMemo : public TControl {
 public:
  // Out of the tab order: a multi-line edit would take Enter from the wizard's buttons.
  TMemo() : TControl({L"EDIT", WS_VSCROLL | ES_MULTILINE | ES_READONLY, WS_EX_CLIENTEDGE}) {}
};

// Strips every character at or below the space, control characters included, from both ends. An
// all-blank text becomes empty, which the leave handlers report as a missing name.
WideString Trimmed(const WideString& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  return text.substr(begin, end - begin);
}

// The current text seeds the dialog, cut to MAX_PATH-1 characters so the zero-filled buffer stays
// terminated. The open dialog requires an existing file and path. The save dialog sets no default
// extension; .qdb is added afterwards only to names without one. Cancel or a dialog failure gives
// no value, and the edit box keeps its text.
std::optional<WideString> AskFileName(HWND owner, bool save, const WideString& title, const WideString& current) {
  wchar_t buffer[MAX_PATH] = {};
  std::copy_n(AsWin(current), std::min<size_t>(current.size(), MAX_PATH - 1), buffer);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  // Description and pattern pairs, each ending in a zero, with the literal's own terminator
  // closing the list.
  dialog.lpstrFilter = L"Quillora database (*.qdb)\0*.qdb\0All files (*.*)\0*.*\0";
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = AsWin(title);
  dialog.lpstrDefExt = nullptr;
  // OFN_NOCHANGEDIR keeps the process's current directory unchanged after browsing.
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | (save ? 0 : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::nullopt;
  const WideString chosen = FromWin(buffer);
  return save ? WithDatabaseExtension(chosen) : chosen;
}

void ShowError(const WideString& text, HWND owner) {
  TCustomizeMessageBox::ShowChoice(text, u"Error", {u"OK"}, 0, 0, TMessageIcon::Error, owner);
}

// Owns the wizard form and the state its pages pass to Perform: operation_, fileName_, the chosen
// actions in selection_, and for an action import, importList_. importList_ holds the loaded
// actions that selection_ and the selection tree's item data point into.
class TFormQADatabaseManager {
 public:
  TFormQADatabaseManager(const TDatabaseManagerHost& host, std::optional<TDatabaseOperation> preset);
  void Run();

 private:
  TWizardPage& AddPage(TDatabasePage kind);
  void ShowDescription();
  void ChooseOperation();
  bool LeaveImportPage();
  bool LeaveExportPage();
  void FillSelectionTree();
  void SelectAllTopLevel();
  void AddTreeNodes(HTREEITEM parent, TActionList& list);
  void Perform();

  // The host is held by reference, so it must outlive the manager, including the operation Perform
  // runs after the wizard closes.
  const TDatabaseManagerHost& host_;
  TDatabaseFiles files_ = SystemDatabaseFiles();
  TFormWizard form_;
  std::vector<TWizardPage*> pages_;
  std::vector<TRadioButton*> radios_;
  TMemo* description_ = nullptr;
  TEdit* importName_ = nullptr;
  TEdit* exportName_ = nullptr;
  TTreeView* selectTree_ = nullptr;
  TMemo* finalDescription_ = nullptr;
  TDatabaseOperation operation_ = TDatabaseOperation::Compact;
  WideString fileName_;
  TActionList importList_{nullptr, true};
  std::vector<TAction*> selection_;
  // Computed once in the constructor, so the size shown is the file's size when the wizard opened.
  WideString sizeLine_;
};

TFormQADatabaseManager::TFormQADatabaseManager(const TDatabaseManagerHost& host,
                                               std::optional<TDatabaseOperation> preset)
    : host_(host), form_({kDatabaseManagerCaption, 360, 230, true, true}, host.Owner) {
  form_.Wizard().ShareNextFinish = true;
  form_.FocusedControlHints = false;
  // With no open database the size line stays empty, and compact's description shows its hint
  // alone.
  if (host_.Database) sizeLine_ = DatabaseSizeLine(files_.Size(host_.Database->Path()));

  // The operation.
  TWizardPage& operationPage = AddPage(TDatabasePage::OperationSelect);
  // Radio i stands for operation i; ShowDescription and ChooseOperation rely on this when they
  // turn the checked index back into a TDatabaseOperation.
  for (int i = 0; i < kDatabaseOperationCount; ++i) {
    auto& radio = form_.PageFrame(operationPage)
                      .Add<TRadioButton>({8, 4 + 22 * i, 150, 20},
                                         DatabaseOperationTexts(static_cast<TDatabaseOperation>(i)).Caption, i == 0);
    radio.OnClick = [this] { ShowDescription(); };
    radios_.push_back(&radio);
  }
  description_ = &form_.PageFrame(operationPage).Add<TMemo>({166, 4, 186, 220}, u"");
  radios_[static_cast<size_t>(preset.value_or(TDatabaseOperation::Compact))]->SetChecked(true);
  ShowDescription();
  // Refreshes the memo whenever the page is entered again, e.g. after Back.
  operationPage.OnEnter = [this](TWizardNavigation) {
    ShowDescription();
    return true;
  };
  operationPage.OnLeave = [this](TWizardNavigation kind) {
    // Only forward moves commit the operation and the page enabling; Back leaves them as they
    // were.
    if (kind == TWizardNavigation::Next || kind == TWizardNavigation::Finish) ChooseOperation();
    return true;
  };

  // The file to import.
  TWizardPage& importPage = AddPage(TDatabasePage::ImportFileName);
  form_.PageFrame(importPage).Add<TLabel>({8, 8, 340, 16}, u"&File name:");
  importName_ = &form_.PageFrame(importPage).Add<TEdit>({8, 26, 310, 22}, u"");
  auto& browseImport = form_.PageFrame(importPage).Add<TButton>({322, 26, 30, 22}, u"...");
  browseImport.OnClick = [this] {
    const bool whole = operation_ == TDatabaseOperation::ImportDatabase;
    if (auto name = AskFileName(form_.Handle(), false, whole ? u"Import database" : u"Import actions",
                                importName_->Text()))
      importName_->SetText(*name);
  };
  importPage.OnLeave = [this](TWizardNavigation kind) {
    // Back and other moves leave the page without checks, so the user can always go back.
    return kind != TWizardNavigation::Next && kind != TWizardNavigation::Finish ? true : LeaveImportPage();
  };

  // The actions.
  TWizardPage& selectPage = AddPage(TDatabasePage::ItemSelect);
  selectTree_ = &form_.PageFrame(selectPage).Add<TTreeView>({8, 4, 344, 222}, u"");
  SendMessageW(selectTree_->Handle(), TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(ProgramSmallImageList()));
  // Ctrl+A picks every top-level action (a category brings what it holds).
  TCommand selectAll;
  selectAll.Id = kSelectAllCommand;
  selectAll.Caption = u"Select &all";
  selectAll.ShortCut = static_cast<uint16_t>(kMenuCtrl | 'A');
  selectAll.Execute = [this] { SelectAllTopLevel(); };
  // Ctrl+A acts only while the selection tree has the keyboard focus.
  selectAll.EnabledRule = [this] { return GetFocus() == selectTree_->Handle(); };
  form_.Commands().Add(std::move(selectAll));
  selectPage.OnEnter = [this, &selectPage](TWizardNavigation kind) {
    const TPageTitles titles = PageTitles(TDatabasePage::ItemSelect, operation_);
    selectPage.SetTitle(titles.Title);
    selectPage.SetSubTitle(titles.Subtitle);
    // The tree is rebuilt only on forward arrivals; other arrivals keep the user's earlier
    // selection.
    if (kind == TWizardNavigation::AfterNext || kind == TWizardNavigation::Next) FillSelectionTree();
    return true;
  };
  selectPage.OnLeave = [this](TWizardNavigation kind) {
    if (kind != TWizardNavigation::Next && kind != TWizardNavigation::Finish) return true;
    std::vector<TAction*> chosen;
    // Each item's lParam holds the TAction pointer that AddTreeNodes stored; items with zero data
    // are skipped.
    for (HTREEITEM item : selectTree_->Selected()) {
      TVITEMW data{};
      data.mask = TVIF_PARAM;
      data.hItem = item;
      SendMessageW(selectTree_->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
      if (data.lParam) chosen.push_back(reinterpret_cast<TAction*>(data.lParam));
    }
    // A category brings its whole subtree: what it holds is not taken a second time.
    selection_ = WithoutContained(chosen);
    return true;
  };

  // The file to export to.
  TWizardPage& exportPage = AddPage(TDatabasePage::ExportFileName);
  form_.PageFrame(exportPage).Add<TLabel>({8, 8, 340, 16}, u"&File name:");
  exportName_ = &form_.PageFrame(exportPage).Add<TEdit>({8, 26, 310, 22}, u"");
  auto& browseExport = form_.PageFrame(exportPage).Add<TButton>({322, 26, 30, 22}, u"...");
  browseExport.OnClick = [this] {
    const bool whole = operation_ == TDatabaseOperation::ExportDatabase;
    if (auto name =
            AskFileName(form_.Handle(), true, whole ? u"Export database" : u"Export actions", exportName_->Text()))
      exportName_->SetText(*name);
  };
  exportPage.OnLeave = [this](TWizardNavigation kind) {
    return kind != TWizardNavigation::Next && kind != TWizardNavigation::Finish ? true : LeaveExportPage();
  };

  // The summary.
  TWizardPage& finalPage = AddPage(TDatabasePage::Final);
  form_.PageFrame(finalPage).Add<TLabel>({8, 4, 344, 80}, kFinalPageLabel);
  finalDescription_ = &form_.PageFrame(finalPage).Add<TMemo>({8, 90, 344, 136}, u"");
  finalPage.OnEnter = [this](TWizardNavigation) {
    // Built on entry, after the file page has set fileName_ on its way forward.
    finalDescription_->SetText(FinalDescription(operation_, fileName_));
    return true;
  };
  // Finish shows on the last page only, in Next's place.
  for (TWizardPage* page : pages_) {
    // pages_.back() is the Final page, which every operation reaches. Visibility is changed only
    // when it differs, so idle passes do not reset the button each time.
    page->OnIdle = [this, page] {
      const bool last = page == pages_.back();
      if (form_.Wizard().ButtonVisible(TWizardButton::Finish) != last)
        form_.Wizard().SetButtonVisible(TWizardButton::Finish, last);
    };
  }
}

TWizardPage& TFormQADatabaseManager::AddPage(TDatabasePage kind) {
  // Titles start from operation_ as it is at construction (Compact). The file pages retitle
  // themselves on entry because their wording depends on the operation chosen later.
  const TPageTitles titles = PageTitles(kind, operation_);
  TWizardPage& page = form_.Wizard().AddPage<TWizardPage>(titles.Title, titles.Subtitle);
  if (kind == TDatabasePage::ImportFileName || kind == TDatabasePage::ExportFileName) {
    page.OnEnter = [this, kind, &page](TWizardNavigation) {
      const TPageTitles current = PageTitles(kind, operation_);
      page.SetTitle(current.Title);
      page.SetSubTitle(current.Subtitle);
      return true;
    };
  }
  // pages_ keeps the wizard's page order, which ChooseOperation's index-based enabling relies on.
  pages_.push_back(&page);
  return page;
}

void TFormQADatabaseManager::ShowDescription() {
  // Only the checked radio writes the memo; with none checked, the memo keeps its old text.
  for (size_t i = 0; i < radios_.size(); ++i)
    if (radios_[i]->Checked()) description_->SetText(OperationDescription(static_cast<TDatabaseOperation>(i), sizeLine_));
}

void TFormQADatabaseManager::ChooseOperation() {
  for (size_t i = 0; i < radios_.size(); ++i)
    if (radios_[i]->Checked()) operation_ = static_cast<TDatabaseOperation>(i);
  const TDatabasePage kinds[] = {TDatabasePage::OperationSelect, TDatabasePage::ImportFileName,
                                 TDatabasePage::ItemSelect, TDatabasePage::ExportFileName, TDatabasePage::Final};
  // Page index i is the i-th page the constructor added, in the same order as kinds.
  for (int i = 0; i < 5; ++i) form_.Wizard().SetPageEnabled(i, PageBelongsTo(kinds[i], operation_));
}

bool TFormQADatabaseManager::LeaveImportPage() {
  const WideString name = Trimmed(importName_->Text());
  if (name.empty()) {
    importName_->Focus();
    ShowError(kEmptyFileNameError, form_.Handle());
    return false;
  }
  if (!files_.Exists(name)) {
    importName_->Focus();
    ShowError(MissingFileError(name), form_.Handle());
    return false;
  }
  fileName_ = name;
  // Only an action import reads the file here; a whole-database import reads it in Perform.
  if (operation_ != TDatabaseOperation::ImportActions) return true;
  try {
    // Unsaved changes first: nothing of the user's may be written while the other file is read.
    if (host_.Save) host_.Save();
    const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The tree's selection and items are cleared before importList_, so no item keeps a pointer
    // into the old list.
    selectTree_->SelectOnly({});
    SendMessageW(selectTree_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    importList_.Clear();
    // Loading into a separate list and moving the actions over only on success leaves importList_
    // empty, not half filled, when the load throws.
    TActionList loaded(nullptr, true);
    try {
      LoadActionsOf(name, loaded, files_);
    } catch (...) {
      // Restores the cursor before the error goes on to the outer handler.
      SetCursor(previous);
      throw;
    }
    SetCursor(previous);
    while (!loaded.Empty()) importList_.Add(loaded.Extract(0));
  } catch (const std::exception& error) {
    ShowError(Utf8ToWide(error.what()), form_.Handle());
    return false;
  }
  return true;
}

bool TFormQADatabaseManager::LeaveExportPage() {
  const WideString name = Trimmed(exportName_->Text());
  if (name.empty()) {
    exportName_->Focus();
    ShowError(kEmptyFileNameError, form_.Handle());
    return false;
  }
  // An existing file needs Yes (choice 0); any other answer keeps the user on the page to pick
  // another name.
  if (files_.Exists(name) &&
      TCustomizeMessageBox::ShowChoice(OverwriteQuestion(name), u"Warning", {u"&Yes", u"&No"}, 0, 1,
                                       TMessageIcon::Warning, form_.Handle()) != 0)
    return false;
  fileName_ = name;
  return true;
}

void TFormQADatabaseManager::FillSelectionTree() {
  // The old selection is dropped along with the tree, because its pointers came from these items.
  selection_.clear();
  selectTree_->SelectOnly({});
  SendMessageW(selectTree_->Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  // An action import lists the actions loaded when the import page was left; an export lists the
  // host's live tree, and a null root leaves the tree empty.
  TActionList* list = operation_ == TDatabaseOperation::ImportActions ? &importList_ : host_.Root;
  if (list) AddTreeNodes(nullptr, *list);
}

void TFormQADatabaseManager::SelectAllTopLevel() {
  std::vector<HTREEITEM> items;
  const HWND tree = selectTree_->Handle();
  // TVGN_ROOT followed by TVGN_NEXT walks only the top-level siblings, so nested actions stay
  // unselected.
  for (auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)); item;
       item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item))))
    items.push_back(item);
  selectTree_->SelectOnly(items);
}

void TFormQADatabaseManager::AddTreeNodes(HTREEITEM parent, TActionList& list) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TAction& action = list[i];
    // Cut as the explorer's nodes are: a description of pages would make the tree unusable.
    WideString text = TreeNodeText(ExplorerCaption(action.ShortDescription()));
    // A non-empty command is put in front of the caption, as "command - caption".
    if (!action.Command().empty()) text = AnsiToWide(action.Command()) + u" - " + text;
    // The action's address goes into the item's lParam, which the selection page reads back when
    // it is left.
    const HTREEITEM item = selectTree_->AddItem(parent, text, reinterpret_cast<LPARAM>(&action));
    const TTreeNodeImages images = ExplorerNodeImages(TExplorerView::SelectionTree, false, ExplorerOwnIcon(action));
    TVITEMW data{};
    data.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    data.hItem = item;
    data.iImage = images.Image;
    data.iSelectedImage = images.SelectedImage;
    SendMessageW(selectTree_->Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    if (TActionList* children = action.ChildrenIfAny()) AddTreeNodes(item, *children);
  }
}

void TFormQADatabaseManager::Run() {
  // Any result other than OK performs nothing.
  if (form_.ShowModal() != mrOk) return;
  Perform();
}

void TFormQADatabaseManager::Perform() {
  WideString result;
  TSyncThreadWaitSettings settings;
  settings.caption = kDatabaseManagerWaitCaption;
  settings.message = WaitText(operation_);
  settings.initialWaitMilliseconds = 300;
  TActionDatabase* database = host_.Database;
  try {
    switch (operation_) {
      case TDatabaseOperation::Compact: {
        if (!database) throw Exception(u"The user database is not open.");
        // Unsaved changes are saved first, so the compacted file contains them.
        if (host_.Save) host_.Save();
        TFormSyncThreadWait wait(settings);
        wait.Execute([&](TTaskContext&) { result = CompactDatabase(*database, files_); });
        break;
      }
      case TDatabaseOperation::ImportDatabase: {
        // The explorer is detached from the tree while the database file is replaced. The scope
        // guard reattaches it and clears its changed mark whether the import succeeds or throws.
        host_.Explorer->SetManager(nullptr);
        const TScopeExit attach([this] {
          host_.Explorer->SetManager(host_.Root);
          host_.Explorer->SetChanged(false);
        });
        // The callback gets the path the import writes over; the copy and check run on the wait
        // window's worker.
        host_.ReplaceDatabase([&](const WideString& path) {
          TFormSyncThreadWait wait(settings);
          wait.Execute([&](TTaskContext&) { ImportWholeDatabase(fileName_, path, files_); });
        });
        result = DatabaseOperationTexts(operation_).Result;
        break;
      }
      case TDatabaseOperation::ExportDatabase: {
        if (!database) throw Exception(u"The user database is not open.");
        // The export holds what the user sees: unsaved changes first.
        if (host_.Save) host_.Save();
        TFormSyncThreadWait wait(settings);
        wait.Execute([&](TTaskContext&) { database->SaveCopyAs(fileName_); });
        result = DatabaseOperationTexts(operation_).Result;
        break;
      }
      case TDatabaseOperation::ImportActions: {
        // A list of references to actions in importList_, handed to the explorer to paste into its
        // selected node on the main thread, with no wait window.
        TActionList chosen(nullptr, false);
        for (TAction* action : selection_) chosen.AddReference(*action);
        host_.Explorer->PasteIntoSelectedNode(chosen);
        result = DatabaseOperationTexts(operation_).Result;
        break;
      }
      case TDatabaseOperation::ExportActions: {
        if (!database) throw Exception(u"The user database is not open.");
        size_t total = 0;
        // The total counts each chosen action plus everything beneath it and becomes the wait
        // window's progress total.
        for (TAction* action : selection_) total += 1 + (action->ChildrenIfAny() ? action->ChildrenIfAny()->CountAll() : 0);
        settings.showTotalProgress = true;
        TFormSyncThreadWait wait(settings);
        wait.Execute([&](TTaskContext& task) {
          task.SetTotal(static_cast<int64_t>(total));
          ExportActions(*database, selection_, fileName_, files_,
                        [&task](size_t done) { task.SetTotalPosition(static_cast<int64_t>(done)); });
        });
        result = DatabaseOperationTexts(operation_).Result;
        break;
      }
    }
  } catch (const std::exception& error) {
    // The wizard is already closed, so errors go to the host's owner window.
    ShowError(Utf8ToWide(error.what()), host_.Owner);
    return;
  }
  if (!result.empty())
    TCustomizeMessageBox::ShowChoice(result, kDatabaseManagerCaption, {u"OK"}, 0, 0, TMessageIcon::None,
                                     host_.Owner);
}

}  // namespace

TDatabaseFiles SystemDatabaseFiles() {
  TDatabaseFiles files;
  files.Make = [](const WideString& path) -> std::unique_ptr<TActionDatabase> {
    return std::make_unique<TActionDatabaseFile>(path);
  };
  files.Size = [](const WideString& path) -> std::optional<uint64_t> {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A failed attribute query gives no size. The size line then shows nothing, and
    // CompactDatabase turns it into zero.
    if (!GetFileAttributesExW(AsWin(path), GetFileExInfoStandard, &data)) return std::nullopt;
    // Joins the high and low 32-bit halves; high 1 and low 0 give 4,294,967,296 bytes.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  };
  files.Exists = [](const WideString& path) { return FileExists(path); };
  files.Delete = [](const WideString& path) { DeleteFileIfPresent(path); };
  files.Replace = [](const WideString& from, const WideString& to) { MoveFileReplacing(from, to); };
  return files;
}

void RunDatabaseManager(const TDatabaseManagerHost& host, std::optional<TDatabaseOperation> preset) {
  // The manager stays on the stack for the whole modal run and the operation after it.
  TFormQADatabaseManager manager(host, preset);
  manager.Run();
}

}  // namespace quillora
