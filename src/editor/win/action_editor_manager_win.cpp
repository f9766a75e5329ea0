/*
 * Puts the action editor session behind a wizard window. Build creates the type page, one page per
 * editor item that has one, and the option page; each page fills in its controls only the first
 * time it is shown. Gather copies whatever controls exist into the session's values and Present
 * writes them back, so every session call that reads or changes values sits between a Gather and a
 * Present. Page enter, leave and query handlers call the session's checks and proposals, while
 * NewAction, NewCategory and EditAction prepare the wizard, start a session, show it modally and
 * confirm the result. The settingText_ flag lets change handlers tell code-set text apart from
 * typing.
 */
#include "editor/win/action_editor_manager_win.h"

#include <algorithm>

#include "clipboard/win/clipboard_win.h"
#include "editor/action_editor_rules.h"
#include "editor/win/bookmark_select_win.h"
#include "editor/win/editor_helpers_win.h"
#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "ui/clips/category_editor_win.h"
#include "ui/clips/format_viewer_win.h"

namespace quillora {
namespace {

// Every page and its controls are laid out inside a 540 by 308 area.
constexpr int kPageWidth = 540;
constexpr int kPageHeight = 308;
// The multiple-clipboard page's rules frame, below the store path's row.
constexpr int kStoreRulesTop = 34;
constexpr int kLeft = 16;  // the pages' left margin, as the hint line's
constexpr int kRight = kPageWidth - 16;

// A multi-line edit field. Lines are not wrapped: wrapping a long text costs the system's edit
// control time that grows with the square of its length.
class TMemo : public TControl {
 public:
  TMemo()
      : TControl({L"EDIT",
                  WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_AUTOHSCROLL,
                  WS_EX_CLIENTEDGE}) {}
  // The character limit is raised to the given count, so a long text is not cut at the control's
  // default limit.
  void SetLimit(size_t characters) { SendMessageW(Handle(), EM_SETLIMITTEXT, characters, 0); }
  std::function<void()> OnChange;

  // A big text is held here and goes into the control only once the field shows, after the
  // window has been painted: the system's edit control lays a text out as it takes it, which
  // costs seconds for a megabyte under Wine, so the wizard shows first and a page that is
  // never shown never pays. Value() is the text either way.
  void LoadLater(WideString text) {
    pending_ = std::move(text);
    LoadWhenShown();
  }
  // The field is shown now (or soon): a text waiting goes in once the window is painted.
  void LoadWhenShown() {
    // The load is only scheduled here; Deferred does the work later and does nothing while the
    // field is hidden, leaving the text pending for the next call.
    if (pending_) Form().PostDeferred(*this);
  }
  // A text waiting to load is answered from memory, so Gather and the Next check never need to
  // push it into the control first.
  WideString Value() const { return pending_ ? *pending_ : Text(); }
  bool HasText() const { return pending_ ? !pending_->empty() : GetWindowTextLengthW(Handle()) > 0; }

 protected:
  void Command(WORD code) override {
    if (code == EN_CHANGE) Raise(OnChange);
  }
  // The root window is painted before the slow SetText, so the wizard appears first. The pending
  // text is moved out and cleared beforehand, so Value() read during the set comes from the
  // control. Equal text is not set again.
  void Deferred() override {
    if (!pending_ || !IsWindowVisible(Handle())) return;
    UpdateWindow(GetAncestor(Handle(), GA_ROOT));
    const WideString text = std::move(*pending_);
    pending_.reset();
    if (Text() != text) SetText(text);
  }

 private:
  std::optional<WideString> pending_;
};

// A combo box whose text can be typed; its list is filled when it drops down.
class TEditCombo : public TControl {
 public:
  TEditCombo() : TControl({L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL}) {}
  // CB_RESETCONTENT also clears the edit part, so the typed text is saved first and put back after
  // the list is refilled.
  void SetItems(const std::vector<WideString>& items) {
    const WideString text = Text();
    SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
    for (const WideString& item : items) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWin(item)));
    SetText(text);
  }
  std::function<void()> OnDropDown;

 protected:
  void Command(WORD code) override {
    if (code == CBN_DROPDOWN) Raise(OnDropDown);
  }
};

// Shows a menu of paths below the button, right-aligned; the chosen path or none.
std::optional<WideString> ChooseFromMenu(HWND owner, const TControl& button, const std::vector<TMenuPath>& entries) {
  const TUniqueHandle<TMenuTraits> menu(CreatePopupMenu());
  // Command ids start at 1 because TrackPopupMenu with TPM_RETURNCMD returns 0 when nothing is
  // chosen; the greyed "(none)" entry also uses 0. For example, picking the second of three
  // entries returns 2, which gives entries[1].
  for (size_t i = 0; i < entries.size(); ++i)
    AppendMenuW(menu.Get(), MF_STRING, i + 1, AsWin(entries[i].Caption));
  if (entries.empty()) AppendMenuW(menu.Get(), MF_STRING | MF_GRAYED, 0, L"(none)");
  RECT place{};
  GetWindowRect(button.Handle(), &place);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTALIGN | TPM_TOPALIGN, place.right, place.bottom, 0, owner, nullptr));
  if (chosen <= 0 || chosen > static_cast<int>(entries.size())) return std::nullopt;
  return entries[static_cast<size_t>(chosen - 1)].Path;
}

}  // namespace

// Control pointers stay null until their page's OnBuild runs, and Gather and Present check them
// before use; the frames in unique_ptrs follow the same rule.
struct TActionEditorManager::TPages {
  TWizardPage* typePage = nullptr;
  std::vector<TRadioButton*> typeButtons;
  std::vector<TWizardPage*> itemPages;  // one per editor item, none for an item without a page
  TWizardPage* optionPage = nullptr;

  TMemo* text = nullptr;
  TEditCombo* program = nullptr;
  TButton *programBrowse = nullptr, *programSpecial = nullptr;
  TEdit *parameters = nullptr, *workFolder = nullptr;
  TButton* workBrowse = nullptr;
  TComboBox* windowStyle = nullptr;
  TEdit* document = nullptr;
  TButton* documentBrowse = nullptr;
  TEdit* folder = nullptr;
  TButton *folderBrowse = nullptr, *folderSpecial = nullptr;
  TEdit* url = nullptr;
  TButton* favorites = nullptr;
  TLabel* browserLabel = nullptr;
  TComboBox* browser = nullptr;
  std::vector<int32_t> browserValues;
  TCheckBox* utf8 = nullptr;
  TEdit *mailTo = nullptr, *mailCc = nullptr, *mailBcc = nullptr, *mailSubject = nullptr;
  TMemo* mailText = nullptr;
  TListBox* formats = nullptr;
  std::unique_ptr<TFrameMultiClipbrdFormatViewer> preview;
  TButton *paste = nullptr, *remove = nullptr;
  TCheckBox* leaveContent = nullptr;
  TEdit* storePath = nullptr;
  TButton *storeBrowse = nullptr, *clipExplorer = nullptr;
  std::unique_ptr<TFrameMultiClipbrdCategoryEditor> storeRules;
  TLabel* commandLabel = nullptr;
  TEdit* command = nullptr;
  TButton* generateCommand = nullptr;
  TCheckBox *useParameters = nullptr, *forceParameters = nullptr, *useShortcut = nullptr;
  std::unique_ptr<TShortcutEditorFrame> shortcut;
  TMemo* description = nullptr;
  TButton* generateDescription = nullptr;

  // itemPages has one slot per editor item in ActionEditorItems order, null for an item without a
  // page, so the same index finds an item's page.
  TWizardPage* ItemPage(TEditorType type) const {
    const auto& items = ActionEditorItems();
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].Type == type) return itemPages[i];
    return nullptr;
  }
};

// The session reads the tree through the context and uses the system's environment expansion and
// folder creation.
TActionEditorManager::TActionEditorManager(TActionEditorContext context)
    : context_(std::move(context)),
      session_({.Tree = context_.Tree, .Expand = ExpandEnvironmentText, .CreateFolders = CreateFolderWithParents}) {}

TActionEditorManager::~TActionEditorManager() = default;

TFormWizard& TActionEditorManager::Wizard() {
  Build();
  return *wizard_;
}

// Unchanged text is left alone so no change event fires. While the text is set, settingText_ makes
// the change handlers ignore it. The flag is cleared by hand on the exception path before
// rethrowing, so a failed set does not leave the handlers muted.
void TActionEditorManager::SetFieldText(TControl& control, const WideString& text) {
  if (control.Text() == text) return;
  settingText_ = true;
  try {
    control.SetText(text);
  } catch (...) {
    settingText_ = false;
    throw;
  }
  settingText_ = false;
}

// Builds only once; later calls and runs reuse the same pages. Next and Finish start out sharing
// one place, with Finish hidden until PageIdle shows it.
void TActionEditorManager::Build() {
  if (wizard_) return;
  wizard_ = std::make_unique<TFormWizard>(
      TFormWizard::TWizardFrame{.Caption = u"Add a new action", .PageWidth = kPageWidth, .PageHeight = kPageHeight});
  pages_ = std::make_unique<TPages>();
  TFormWizard& w = *wizard_;
  TPages& p = *pages_;
  TWizard& wizard = w.Wizard();
  wizard.ShareNextFinish = true;
  wizard.SetButtonVisible(TWizardButton::Finish, false);
  const auto idle = [this] { PageIdle(); };

  // The type page: one choice per editor item.
  p.typePage = &wizard.AddPage<TWizardPage>(u"Choose an action type", u"Which action do you like to add?");
  const auto& items = ActionEditorItems();
  // Each page's controls are made when it first shows: a run meets only a few of them.
  p.typePage->OnBuild = [this] {
    TFormWizard& w = *wizard_;
    TPages& p = *pages_;
    const auto& items = ActionEditorItems();
    for (size_t i = 0; i < items.size(); ++i) {
    auto& button = w.PageFrame(*p.typePage).Add<TRadioButton>(
        {kLeft, 4 + static_cast<int>(i) * 24, 300, 20}, u"&" + Utf8ToWide(std::to_string(i + 1)) + u"  " + items[i].Name);
    button.Hint = items[i].Hint;
    button.OnClick = [this, i] {
      // The buttons are checked by hand so that exactly the clicked one is checked and the
      // session's type index follows it.
      for (size_t j = 0; j < pages_->typeButtons.size(); ++j) pages_->typeButtons[j]->SetChecked(j == i);
      session_.SetTypeIndex(static_cast<int>(i));
    };
    // A double-click chooses the type and goes on, as the type and Next would.
    button.OnDoubleClick = [this, &button] {
      if (button.OnClick) button.OnClick();
      wizard_->Wizard().Press(TWizardButton::Next);
    };
    p.typeButtons.push_back(&button);
    }
    // The type chosen in the last run stays checked when the page is first built.
    p.typeButtons[static_cast<size_t>(session_.TypeIndex())]->SetChecked(true);
  };
  // Only Next runs the type check; Back or a direct jump leaves without it. After the check, only
  // the chosen item's page stays enabled, so Next lands on it.
  p.typePage->OnLeave = [this](TWizardNavigation kind) {
    if (kind != TWizardNavigation::Next) return true;
    session_.LeaveTypePage();
    EnablePagesOf(&session_.CurrentItem());
    return true;
  };
  p.typePage->OnIdle = idle;

  // One page per type.
  for (const TActionEditorItem& item : items) {
    // A pageless item still takes a null slot so indexes stay aligned with ActionEditorItems.
    if (!item.HasPage()) {
      p.itemPages.push_back(nullptr);
      continue;
    }
    TWizardPage& page = wizard.AddPage<TWizardPage>(item.PageTitle, item.PageSubTitle);
    p.itemPages.push_back(&page);
    page.OnIdle = idle;
    const TEditorType type = item.Type;
    // Each case fills in the control pointers that Gather, Present and the handlers below test
    // for; Auto-correct and category items add no controls.
    page.OnBuild = [this, &page, type] {
    TFormWizard& w = *wizard_;
    TPages& p = *pages_;
    const auto label = [&](TWizardPage& page, int top, const char16_t* text) {
      w.PageFrame(page).Add<TLabel>({kLeft, top + 3, 100, 16}, text);
    };
    switch (type) {
      case TEditorType::Text:
        p.text = &w.PageFrame(page).Add<TMemo>({kLeft, 2, kRight - kLeft, kPageHeight - 4}, u"");
        p.text->SetLimit(134217728);
        p.text->Hint = u"Input the text in this field";
        break;
      case TEditorType::Launch: {
        label(page, 4, u"&Program:");
        p.program = &w.PageFrame(page).Add<TEditCombo>({120, 4, kRight - 120 - 120, 200}, u"");
        p.program->Hint = u"Specifies the program file name";
        // The list of running programs is rebuilt each time the drop-down opens.
        p.program->OnDropDown = [this] { pages_->program->SetItems(RunningProgramChoices(RunningProgramPaths())); };
        p.programBrowse = &w.PageFrame(page).Add<TButton>({kRight - 114, 3, 54, 24}, u"Br&owse");
        p.programBrowse->Hint = u"Browse for a program file";
        p.programBrowse->OnClick = [this] {
          if (auto file = ChooseFile(wizard_->Handle(), u"")) pages_->program->SetText(*file);
        };
        p.programSpecial = &w.PageFrame(page).Add<TButton>({kRight - 56, 3, 56, 24}, u"&Special");
        p.programSpecial->Hint = u"Choose a program of the system";
        p.programSpecial->OnClick = [this] {
          if (auto path = ChooseFromMenu(wizard_->Handle(), *pages_->programSpecial,
                                         SpecialPrograms(context_.SystemFolderForm, context_.SystemRootForm,
                                                         context_.ProgramFilesForm)))
            pages_->program->SetText(*path);
        };
        label(page, 36, u"P&arameters:");
        p.parameters = &w.PageFrame(page).Add<TEdit>({120, 36, kRight - 120 - 60, 22}, u"");
        p.parameters->Hint = u"Specifies the parameters";
        label(page, 68, u"&Work folder:");
        p.workFolder = &w.PageFrame(page).Add<TEdit>({120, 68, kRight - 120 - 60, 22}, u"");
        p.workFolder->Hint = u"Specifies the folder that the program works in";
        p.workBrowse = &w.PageFrame(page).Add<TButton>({kRight - 54, 67, 54, 24}, u"Brows&e");
        p.workBrowse->Hint = u"Browse for a folder";
        p.workBrowse->OnClick = [this] {
          if (auto folder = ChooseFolder(wizard_->Handle(), u"Select the work path", pages_->workFolder->Text()))
            pages_->workFolder->SetText(*folder);
        };
        label(page, 100, u"W&indow:");
        p.windowStyle = &w.PageFrame(page).Add<TComboBox>({120, 100, 160, 120}, u"");
        p.windowStyle->SetItems({u"Normal Window", u"Minimized", u"Maximized"});
        p.windowStyle->Hint =
            u"Specifies how you want the window to display this program: 'Normal Window' for a standard window, "
            u"'Maximized' for full screen, or 'Minimized' for as a button on the taskbar";
        break;
      }
      case TEditorType::Document:
        label(page, 4, u"&Document:");
        p.document = &w.PageFrame(page).Add<TEdit>({120, 4, kRight - 120 - 60, 22}, u"");
        p.document->Hint = u"Specifies the file name of the document";
        p.documentBrowse = &w.PageFrame(page).Add<TButton>({kRight - 54, 3, 54, 24}, u"Br&owse");
        p.documentBrowse->Hint = u"Browse for a document file";
        p.documentBrowse->OnClick = [this] {
          if (auto file = ChooseFile(wizard_->Handle(), u"")) pages_->document->SetText(*file);
        };
        break;
      case TEditorType::Folder:
        label(page, 4, u"Fo&lder:");
        p.folder = &w.PageFrame(page).Add<TEdit>({120, 4, kRight - 120 - 120, 22}, u"");
        p.folder->Hint = u"Specifies the folder name";
        p.folderBrowse = &w.PageFrame(page).Add<TButton>({kRight - 114, 3, 54, 24}, u"Br&owse");
        p.folderBrowse->Hint = u"Browse for a folder";
        p.folderBrowse->OnClick = [this] {
          if (auto folder = ChooseFolder(wizard_->Handle(), u"Select the folder", pages_->folder->Text()))
            pages_->folder->SetText(*folder);
        };
        p.folderSpecial = &w.PageFrame(page).Add<TButton>({kRight - 56, 3, 56, 24}, u"&Special");
        p.folderSpecial->Hint = u"Choose one of your special folders";
        p.folderSpecial->OnClick = [this] {
          if (auto path = ChooseFromMenu(wizard_->Handle(), *pages_->folderSpecial,
                                         SpecialFolders(context_.UserProfileForm, EditorFolderExists)))
            pages_->folder->SetText(*path);
        };
        break;
      case TEditorType::Website: {
        label(page, 4, u"&URL:");
        p.url = &w.PageFrame(page).Add<TEdit>({120, 4, kRight - 120 - 92, 22}, u"");
        p.url->Hint = u"Specifies the website url";
        p.url->OnChange = [this] {
          // Only typing updates the session: it stores the address, lets the session update a
          // description the user did not write, and shows that description without marking it as
          // typed.
          if (settingText_) return;
          session_.Values().Url = pages_->url->Text();
          session_.UrlChanged();
          SetFieldText(*pages_->description, session_.Values().Description);
        };
        p.favorites = &w.PageFrame(page).Add<TButton>({kRight - 86, 3, 86, 24}, u"Fa&vorites...");
        p.favorites->Hint = u"Select a favorite url";
        // Gather runs first so the fields the user already changed reach the session before
        // FavoriteChosen replaces the address and description; Present then shows all of it.
        p.favorites->OnClick = [this] {
          const std::optional<TChosenFavorite> favorite = ChooseFavorite(wizard_->Handle());
          if (!favorite) return;
          Gather();
          session_.FavoriteChosen(favorite->Url, favorite->Title);
          Present();
          pages_->url->Focus();
        };
        p.browserLabel = &w.PageFrame(page).Add<TLabel>({kLeft, 39, 100, 16}, u"B&rowser:");
        p.browser = &w.PageFrame(page).Add<TComboBox>({120, 36, kRight - 120, 120}, u"");
        p.browser->Hint = u"Select which browser to use";
        std::vector<WideString> browsers = {u"Default"};
        // browserValues runs parallel to the combo's items, so a combo index maps to the stored
        // value. For example, with only Firefox installed the items are Default and Mozilla
        // Firefox, the values are {0, 2}, and index 1 stores 2.
        p.browserValues = {0};
        if (context_.InternetExplorerInstalled) {
          browsers.push_back(u"Internet Explorer (IE)");
          p.browserValues.push_back(1);
        }
        if (context_.FirefoxInstalled) {
          browsers.push_back(u"Mozilla Firefox");
          p.browserValues.push_back(2);
        }
        p.browser->SetItems(browsers);
        p.browser->SetItemIndex(0);
        // With only Default available, the browser label and combo are hidden.
        w.PageFrame(page).SetControlShown(*p.browserLabel, browsers.size() > 1);
        w.PageFrame(page).SetControlShown(*p.browser, browsers.size() > 1);
        p.utf8 = &w.PageFrame(page).Add<TCheckBox>({120, 68, 300, 20}, u"Send the address as UTF-&8");
        p.utf8->Hint = u"Specifies whether use UTF-8 encoding to send the URL";
        break;
      }
      case TEditorType::Mail: {
        const struct {
          const char16_t* caption;
          TEdit** field;
          const char16_t* hint;
        } fields[] = {{u"&To:", &p.mailTo, u"Recipients' email addresses, separating names with a semicolon"},
                      {u"&Cc:", &p.mailCc, u"Carbon copy"},
                      {u"Bcc (&hidden):", &p.mailBcc, u"Blind carbon copy"},
                      {u"&Subject:", &p.mailSubject, u"Subject text"}};
        // The four rows sit 28 apart from top 2, so the body memo starts at 116 and is 190 high
        // (308 − 114 − 4).
        int top = 2;
        for (const auto& field : fields) {
          label(page, top, field.caption);
          *field.field = &w.PageFrame(page).Add<TEdit>({120, top, kRight - 120, 22}, u"");
          (*field.field)->Hint = field.hint;
          top += 28;
        }
        p.mailText = &w.PageFrame(page).Add<TMemo>({kLeft, top + 2, kRight - kLeft, kPageHeight - top - 4}, u"");
        p.mailText->SetLimit(16384);
        p.mailText->Hint = u"Body text";
        break;
      }
      case TEditorType::ClipboardContent: {
        w.PageFrame(page).Add<TLabel>({kLeft, 2, 200, 16}, u"F&ormats:");
        p.formats = &w.PageFrame(page).Add<TListBox>({kLeft, 20, 200, kPageHeight - 52}, u"");
        p.formats->Hint = u"Click button Paste to load current clipboard content";
        p.formats->OnSelect = [this] {
          // An index of -1 (nothing selected) or one past the list clears the preview.
          const int index = pages_->formats->ItemIndex();
          const auto& formats = session_.Values().Clipboard->Formats();
          pages_->preview->ShowSingleFormat(
              index >= 0 && index < static_cast<int>(formats.Count()) ? &formats.Item(static_cast<size_t>(index)) : nullptr);
        };
        // The selected format as the clip preview shows it.
        w.PageFrame(page).Add<TLabel>({228, 2, 200, 16}, u"Preview:");
        // This frame's top is offset by the page area's top, unlike the controls added through
        // PageFrame, which use page-relative positions.
        p.preview = std::make_unique<TFrameMultiClipbrdFormatViewer>(
            w, TLayoutRect{228, w.PageArea().Top + 20, kRight - 228, kPageHeight - 52});
        w.AddPageFrame(page, *p.preview);
        p.paste = &w.PageFrame(page).Add<TButton>({kLeft, kPageHeight - 28, 80, 24}, u"&Paste");
        p.paste->Hint = u"Paste the clipboard content.";
        p.paste->OnClick = [this] {
          // Paste replaces the session's clipboard content, and Present rebuilds the format list
          // from it.
          ReadFromClipboard(*session_.Values().Clipboard);
          Present();
        };
        p.remove = &w.PageFrame(page).Add<TButton>({kLeft + 86, kPageHeight - 28, 80, 24}, u"&Remove");
        p.remove->Hint = u"Remove select format from the list.";
        // After a removal the selection stays on the same index, or moves to the new last one. For
        // example, removing index 2 of 3 selects index 1; removing the only format selects -1, and
        // OnSelect then clears the preview.
        p.remove->OnClick = [this] {
          const int index = pages_->formats->ItemIndex();
          auto& formats = session_.Values().Clipboard->Formats();
          if (index < 0 || index >= static_cast<int>(formats.Count())) return;
          formats.Delete(static_cast<size_t>(index));
          Present();
          pages_->formats->SetItemIndex(std::min(index, static_cast<int>(formats.Count()) - 1));
          if (pages_->formats->OnSelect) pages_->formats->OnSelect();
        };
        p.leaveContent = &w.PageFrame(page).Add<TCheckBox>({228, kPageHeight - 26, kRight - 228, 20},
                                                           u"&Leave the content on the clipboard");
        p.leaveContent->Hint =
            u"If it's selected, the content of the action will be left on the clipboard after executing.\r\nThis is "
            u"useful if Quillora can't paste the content automatically.";
        break;
      }
      case TEditorType::MultipleClipboard: {
        label(page, 4, u"S&tore path:");
        // The store path, Browse (a new store) and the clip explorer (an existing one) on one
        // row; the store's capture and purge rules below them.
        p.storePath = &w.PageFrame(page).Add<TEdit>({120, 4, kRight - 120 - 206, 22}, u"");
        p.storePath->Hint =
            u"Specify the folder to store the clips files.\r\nThe folder can't be changed in the future.";
        p.storeBrowse = &w.PageFrame(page).Add<TButton>({kRight - 200, 3, 54, 24}, u"Br&owse");
        p.storeBrowse->Hint = u"Browse a folder";
        p.storeBrowse->OnClick = [this] {
          if (auto folder = ChooseFolder(wizard_->Handle(), u"Select the work path", pages_->storePath->Text()))
            pages_->storePath->SetText(*folder);
        };
        p.clipExplorer = &w.PageFrame(page).Add<TButton>({kRight - 140, 3, 140, 24}, u"Clip &Explorer...");
        p.clipExplorer->Hint = u"Open the Clip Explorer to view and edit the clips.";
        p.clipExplorer->OnClick = [this] {
          // While editing, the wizard closes with kClipExplorerResult, and EditAction opens the
          // explorer after the modal loop has ended.
          if (session_.EditedAction() && context_.OpenClipExplorer) wizard_->Close(kClipExplorerResult);
        };
        const TLayoutRect area = w.PageArea();
        p.storeRules = std::make_unique<TFrameMultiClipbrdCategoryEditor>(w, kLeft, area.Top + kStoreRulesTop);
        w.AddPageFrame(page, *p.storeRules);
        break;
      }
      case TEditorType::AutoCorrect:
      case TEditorType::Category:
        break;
    }
    // The new controls show what the run holds.
    Present();
    };
    switch (type) {
      case TEditorType::Text:
        // The text goes into its field once the page is painted (see TMemo::LoadLater).
        page.OnEnter = [this](TWizardNavigation) {
          pages_->text->LoadWhenShown();
          return true;
        };
        break;
      case TEditorType::ClipboardContent:
        // Only a forward entry reads the clipboard; coming Back from the option page keeps the
        // list the user edited.
        page.OnEnter = [this](TWizardNavigation kind) {
          if (kind == TWizardNavigation::Next) {
            ReadFromClipboard(*session_.Values().Clipboard);
            Present();
          }
          return true;
        };
        break;
      case TEditorType::MultipleClipboard:
        // The store folder can be typed or browsed only for a new action; the explorer button
        // works only on an existing store, and only when the context provides one.
        page.OnEnter = [this](TWizardNavigation) {
          pages_->storePath->SetReadOnly(!session_.Creating());
          pages_->storeBrowse->SetEnabled(session_.Creating());
          pages_->clipExplorer->SetEnabled(!session_.Creating() && context_.OpenClipExplorer);
          return true;
        };
        break;
      default:
        break;
    }
    // Next stays disabled until the page's required field has more than blanks; for example a URL
    // of "   " keeps it off. Pages without such a field always allow it.
    page.OnQueryButton = [this, type](TWizardButton button) {
      if (button != TWizardButton::Next) return true;
      const auto filled = [](const TControl* control) { return !TrimEditorText(control->Text()).empty(); };
      switch (type) {
        case TEditorType::Text: return pages_->text->HasText();
        case TEditorType::Launch: return filled(pages_->program);
        case TEditorType::Document: return filled(pages_->document);
        case TEditorType::Folder: return filled(pages_->folder);
        case TEditorType::Website: return filled(pages_->url);
        case TEditorType::ClipboardContent: return session_.Values().Clipboard->Formats().Count() > 0;
        default: return true;
      }
    };
    // Next runs the item page's own checks; Finish runs every check Next would have run on the
    // later pages, then Present shows what those checks set.
    page.OnLeave = [this, type](TWizardNavigation kind) {
      // A bad purge limit shows its page of the rules with the focus in its edit.
      if (type == TEditorType::MultipleClipboard &&
          (kind == TWizardNavigation::Next || kind == TWizardNavigation::Finish))
        pages_->storeRules->Validate();
      if (kind == TWizardNavigation::Next) {
        Gather();
        session_.LeaveItemPage();
      } else if (kind == TWizardNavigation::Finish) {
        Gather();
        session_.ValidateFinish(true);
        Present();
      }
      return true;
    };
  }

  // The option page.
  TWizardPage& option = wizard.AddPage<TWizardPage>(u"Config the action", u"");
  p.optionPage = &option;
  option.OnIdle = idle;
  option.OnBuild = [this, &option] {
  TFormWizard& w = *wizard_;
  TPages& p = *pages_;
  p.commandLabel = &w.PageFrame(option).Add<TLabel>({kLeft, 7, 70, 16}, u"&Command:");
  p.command = &w.PageFrame(option).Add<TEdit>({90, 4, 180, 22}, u"");
  p.command->Hint =
      u"A command is used to execute the action after the shortcut key pressed. The command can be empty if you "
      u"don't want to execute by typing command.";
  // Only typing marks the command as the user's, so later proposals leave it alone; text set
  // through SetFieldText does not count.
  p.command->OnChange = [this] {
    if (!settingText_) session_.CommandTyped();
  };
  p.generateCommand = &w.PageFrame(option).Add<TButton>({274, 3, 76, 24}, u"&Generate");
  p.generateCommand->Hint = u"Regenerate the command automatically.";
  // Gather comes first so the proposal uses the current fields, and force replaces even a command
  // the user wrote.
  p.generateCommand->OnClick = [this] {
    Gather();
    session_.RegenerateCommand(true);
    Present();
  };
  p.useParameters = &w.PageFrame(option).Add<TCheckBox>({362, 2, 170, 20}, u"Use &parameters");
  p.useParameters->Hint =
      u"The replaceable parameters %* and %1 to %9 can be placed anywhere within an action. When the action "
      u"executes, %* is replaced by the whole parameters, and the argument variables %1 to %9 are replaced by the "
      u"corresponding parameters";
  p.forceParameters = &w.PageFrame(option).Add<TCheckBox>({362, 24, 170, 20}, u"&Require parameters");
  p.forceParameters->Hint =
      u"Specifies the parameters must be input to trigger the action. If this is cleared, the parameters are "
      u"optional";
  p.useShortcut = &w.PageFrame(option).Add<TCheckBox>({kLeft, 34, 200, 20}, u"Use a s&hortcut key");
  p.useShortcut->Hint = u"Enable to use a shortcut key to execute the action";
  const TLayoutRect area = w.PageArea();
  // The shortcut frame sits in the page area's coordinates, 56 below its top.
  p.shortcut = std::make_unique<TShortcutEditorFrame>(w, 8, area.Top + 56);
  p.shortcut->UseQuery = context_.ShortcutUse;
  w.AddPageFrame(option, *p.shortcut);
  w.PageFrame(option).Add<TLabel>({348, 52, 180, 16}, u"&Description:");
  p.description = &w.PageFrame(option).Add<TMemo>({348, 70, kRight - 348, 170}, u"");
  p.description->SetLimit(16384);
  p.description->Hint = u"The description will display to help you to distinguish each actions";
  p.description->OnChange = [this] {
    if (!settingText_) session_.DescriptionTyped();
  };
  p.generateDescription = &w.PageFrame(option).Add<TButton>({348, 246, kRight - 348, 24}, u"Generate descr&iption");
  p.generateDescription->Hint = u"Regenerate the description automatically.";
  p.generateDescription->OnClick = [this] {
    Gather();
    session_.RegenerateDescription(true);
    Present();
  };
  Present();
  };
  // Only Next or a direct jump refreshes the proposals and which options show; Back onto this page
  // leaves them as they are.
  option.OnEnter = [this](TWizardNavigation kind) {
    if (kind != TWizardNavigation::Next && kind != TWizardNavigation::Direct) return true;
    Gather();
    session_.EnterOptionPage();
    Present();
    PresentOptions();
    return true;
  };
  option.OnLeave = [this](TWizardNavigation kind) {
    if (kind != TWizardNavigation::Next && kind != TWizardNavigation::Finish) return true;
    Gather();
    // When a check fails, the command is focused and selected and the exception still propagates,
    // so the page is not left.
    try {
      session_.ValidateFinish(false);
    } catch (...) {
      pages_->command->Focus();
      pages_->command->SelectAll();
      throw;
    }
    Present();
    return true;
  };
  // The buttons follow a page as soon as it is entered, before any idle moment.
  for (int i = 0; i < wizard.PageCount(); ++i) {
    TWizardPage& page = wizard.Page(i);
    page.OnEnter = [this, enter = std::move(page.OnEnter)](TWizardNavigation kind) {
      const bool entered = enter ? enter(kind) : true;
      PageIdle();
      return entered;
    };
  }
}

void TActionEditorManager::Prepare(bool editing, bool category) {
  Build();
  TWizard& wizard = wizard_->Wizard();
  // Sharing is switched off while Next is made visible, then set for the mode: editing shows
  // Finish on every page beside Next, and creating shares one place, with Finish shown by
  // PageIdle.
  wizard.ShareNextFinish = false;
  wizard.SetButtonVisible(TWizardButton::Next, true);
  wizard.ShareNextFinish = !editing;
  wizard.SetButtonVisible(TWizardButton::Finish, editing);
  const WideString word = category ? u"category" : u"action";
  SetWindowTextW(wizard_->Handle(), AsWin(editing ? u"Edit the selected " + word : u"Add a new " + word));
  pages_->optionPage->SetTitle(u"Config the " + word);
  pages_->optionPage->SetSubTitle(u"Specify how the " + word + u" will be triggered and set the description for it");
}

// Only the given item's page stays enabled; passing null disables all item pages, which a category
// run needs.
void TActionEditorManager::EnablePagesOf(const TActionEditorItem* item) {
  const auto& items = ActionEditorItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (TWizardPage* page = pages_->itemPages[i]) wizard_->Wizard().SetPageEnabled(page->Index(), item == &items[i]);
}

void TActionEditorManager::Gather() {
  // Only pages built so far have controls; the others' values stay as the session holds them.
  TActionEditorValues& v = session_.Values();
  const TPages& p = *pages_;
  if (p.text) v.Text = p.text->Value();
  if (p.program) {
    v.Program = p.program->Text();
    v.Parameters = p.parameters->Text();
    v.WorkFolder = p.workFolder->Text();
    // A missing combo selection (-1) becomes 1, normal; index 2 becomes 3, maximised.
    v.WindowStyle = std::max(0, p.windowStyle->ItemIndex()) + 1;
  }
  if (p.document) v.Document = p.document->Text();
  if (p.folder) v.Folder = p.folder->Text();
  if (p.url) {
    v.Url = p.url->Text();
    const int browser = p.browser->ItemIndex();
    // An index outside browserValues is stored as 0, the default browser.
    v.Browser = browser >= 0 && browser < static_cast<int>(p.browserValues.size())
                    ? p.browserValues[static_cast<size_t>(browser)]
                    : 0;
    v.SendUtf8 = p.utf8->Checked();
  }
  if (p.mailTo) {
    v.MailTo = p.mailTo->Text();
    v.MailCc = p.mailCc->Text();
    v.MailBcc = p.mailBcc->Text();
    v.MailSubject = p.mailSubject->Text();
    v.MailText = p.mailText->Text();
  }
  if (p.leaveContent) v.LeaveContent = p.leaveContent->Checked();
  if (p.storePath) {
    v.StorePath = p.storePath->Text();
    v.StoreRules = p.storeRules->Values();
  }
  if (p.command) {
    v.Command = p.command->Text();
    v.Description = p.description->Text();
    v.UseShortcut = p.useShortcut->Checked();
    // With the box cleared, the shortcut is stored as 0 whatever the frame holds.
    v.Shortcut = v.UseShortcut ? p.shortcut->EditedShortcut() : 0;
    // A parameters box hidden for this item counts as cleared, so a check left over from an
    // earlier item is not saved.
    v.UseParameters = p.useParameters->Checked() && wizard_->PageFrame(*p.optionPage).ControlShown(*p.useParameters);
    v.ForceParameters =
        p.forceParameters->Checked() && wizard_->PageFrame(*p.optionPage).ControlShown(*p.forceParameters);
  }
}

void TActionEditorManager::Present() {
  const TActionEditorValues& v = session_.Values();
  TPages& p = *pages_;
  // A changed text goes through LoadLater, so a big text reaches its field only once it is shown.
  if (p.text && p.text->Value() != v.Text) p.text->LoadLater(v.Text);
  if (p.program) {
    SetFieldText(*p.program, v.Program);
    SetFieldText(*p.parameters, v.Parameters);
    SetFieldText(*p.workFolder, v.WorkFolder);
    // A stored style outside 1 to 3 is clamped before it picks the combo entry; for example 0
    // shows Normal Window and 7 shows Maximized.
    p.windowStyle->SetItemIndex(std::clamp(v.WindowStyle, 1, 3) - 1);
  }
  if (p.document) SetFieldText(*p.document, v.Document);
  if (p.folder) SetFieldText(*p.folder, v.Folder);
  if (p.url) {
    SetFieldText(*p.url, v.Url);
    const auto browser = std::find(p.browserValues.begin(), p.browserValues.end(), v.Browser);
    // A stored browser that is not installed, and so not listed, shows as Default.
    p.browser->SetItemIndex(browser == p.browserValues.end() ? 0 : static_cast<int>(browser - p.browserValues.begin()));
    p.utf8->SetChecked(v.SendUtf8);
  }
  if (p.mailTo) {
    SetFieldText(*p.mailTo, v.MailTo);
    SetFieldText(*p.mailCc, v.MailCc);
    SetFieldText(*p.mailBcc, v.MailBcc);
    SetFieldText(*p.mailSubject, v.MailSubject);
    SetFieldText(*p.mailText, v.MailText);
  }
  if (p.formats) {
    std::vector<WideString> formats;
    const auto& list = v.Clipboard->Formats();
    for (size_t i = 0; i < list.Count(); ++i) formats.push_back(Utf8ToWide(list.Item(i).GetFormatName()));
    p.formats->SetItems(formats);
    // The list is rebuilt, and its first format is selected and previewed through the same handler
    // a click would run.
    if (!formats.empty()) {
      p.formats->SetItemIndex(0);
      if (p.formats->OnSelect) p.formats->OnSelect();
    } else {
      p.preview->ShowSingleFormat(nullptr);
    }
    p.leaveContent->SetChecked(v.LeaveContent);
  }
  if (p.storePath) {
    SetFieldText(*p.storePath, v.StorePath);
    p.storeRules->LoadValues(v.StoreRules);
  }
  if (p.command) {
    SetFieldText(*p.command, v.Command);
    SetFieldText(*p.description, v.Description);
    p.useShortcut->SetChecked(v.UseShortcut);
    p.shortcut->ShowShortcut(v.Shortcut);
    p.useParameters->SetChecked(v.UseParameters);
    p.forceParameters->SetChecked(v.ForceParameters);
  }
}

void TActionEditorManager::PresentOptions() {
  TPages& p = *pages_;
  const bool command = session_.OffersCommand();
  TFrame& option = wizard_->PageFrame(*p.optionPage);
  // The command, its Generate button, the shortcut box and the shortcut frame show or hide
  // together, following whether the item offers a command.
  for (TControl* control : {static_cast<TControl*>(p.commandLabel), static_cast<TControl*>(p.command),
                            static_cast<TControl*>(p.generateCommand), static_cast<TControl*>(p.useShortcut)})
    option.SetControlShown(*control, command);
  option.SetFrameShown(*p.shortcut, command);
  // The parameter boxes are never shown for a category, whatever its item offers.
  option.SetControlShown(*p.useParameters, session_.OffersParameters() && !session_.IsCategory());
  option.SetControlShown(*p.forceParameters, session_.OffersForcedParameters() && !session_.IsCategory());
}

void TActionEditorManager::PageIdle() {
  TWizard& wizard = wizard_->Wizard();
  const bool onOption = wizard.CurrentPage() == pages_->optionPage;
  // When creating, Finish shows only on the option page. The current state is checked first so the
  // button is not set on every idle moment.
  if (session_.Creating()) {
    if (wizard.ButtonVisible(TWizardButton::Finish) != onOption) wizard.SetButtonVisible(TWizardButton::Finish, onOption);
  }
  if (onOption) {
    // The shortcut frame follows its box, and Require parameters is usable only while Use
    // parameters is checked.
    const bool shortcut = pages_->useShortcut->Checked();
    pages_->shortcut->SetEnabled(shortcut);
    pages_->forceParameters->SetEnabled(pages_->useParameters->Checked());
  }
}

int TActionEditorManager::Show() {
  // ShowOverride, when set, replaces the modal loop and receives the wizard. wizard_ already
  // exists because every caller runs Prepare, which builds it.
  if (ShowOverride) return ShowOverride(*wizard_);
  return wizard_->ShowModal();
}

std::unique_ptr<TAction> TActionEditorManager::NewAction() {
  Prepare(false, false);
  // The session is reset before Present, so the built controls drop the last run's values; the
  // radio buttons then mirror the type the session keeps.
  session_.BeginNewAction();
  Present();
  wizard_->Wizard().SetPageEnabled(pages_->typePage->Index(), true);
  for (size_t i = 0; i < pages_->typeButtons.size(); ++i)
    pages_->typeButtons[i]->SetChecked(static_cast<int>(i) == session_.TypeIndex());
  EnablePagesOf(&session_.CurrentItem());
  const int result = Show();
  // A cancel returns null and creates nothing.
  if (result != mrOk) return nullptr;
  return session_.ConfirmNew();
}

std::unique_ptr<TActionCategory> TActionEditorManager::NewCategory() {
  Prepare(false, true);
  session_.BeginNewCategory();
  Present();
  // With the type page and every item page disabled, the run consists only of the option page.
  wizard_->Wizard().SetPageEnabled(pages_->typePage->Index(), false);
  EnablePagesOf(nullptr);
  if (Show() != mrOk) return nullptr;
  std::unique_ptr<TAction> made = session_.ConfirmNew();
  auto* category = dynamic_cast<TActionCategory*>(made.get());
  // Ownership passes from the unique_ptr to a TActionCategory pointer by releasing it only after
  // the cast has succeeded, so nothing is freed twice or leaked.
  if (!category) throw Exception(u"The new category is no category.");
  made.release();
  return std::unique_ptr<TActionCategory>(category);
}

bool TActionEditorManager::EditAction(TAction& action) {
  Prepare(true, action.IsContainer());
  session_.BeginEdit(action);
  Present();
  EnablePagesOf(&session_.CurrentItem());
  // The type cannot be changed while editing; only the action's own item page and the option page
  // stay reachable.
  wizard_->Wizard().SetPageEnabled(pages_->typePage->Index(), false);
  const int result = Show();
  // The clip explorer result is handled before the mrOk check; the action is not confirmed, so the
  // edit returns false.
  if (result == kClipExplorerResult && context_.OpenClipExplorer &&
      &action.Class() == &TActionMultipleClipboard::StaticClass()) {
    context_.OpenClipExplorer(static_cast<TActionMultipleClipboard&>(action));
    return false;
  }
  if (result != mrOk) return false;
  session_.ConfirmEdit();
  return true;
}

}  // namespace quillora
