/*
 * Runs the script editor window: a button strip, the code editor, and an error list that shows
 * only while it has entries. Menus, shortcuts and buttons all go through one command table whose
 * ids are kCommandBase plus a command tag. File and run commands are handled by the form; editing,
 * clipboard and search commands go through an adapter to the code editor. A run starts the script,
 * whose error changes arrive as posted messages, while a 100 ms timer checks until the script
 * ends. Close, New and Open all pass through CanClose, which first offers to stop a running script
 * and then to save.
 */
#include "script_editor/win/script_editor_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <richedit.h>

#include "framework/file_stream.h"
#include "framework/win/wide_view.h"
#include "input/shortcut_code.h"
#include "scripting/win/script_runner_win.h"
#include "script_editor/script_file_text.h"
#include "ui/message_box_win.h"
#include "ui/placement_keeper_win.h"

namespace quillora {

namespace {

// A tag t becomes command id 5000 + t, so a button and a menu item for the same tag share one
// command and its enabled rule.
constexpr int kCommandBase = 5000;
constexpr int kCloseCommand = 5100;
// Posted from the script's side when its error list changes, so the list is read on the window's
// thread.
constexpr UINT kErrorsChanged = WM_APP + 20;
// Focuses the editor once the list's double click has ended.
constexpr UINT kFocusEditor = WM_USER + 1;
constexpr UINT_PTR kRunTimer = 1;
// Unscaled layout sizes; Arrange scales them.
constexpr int kErrorListHeight = 110;
constexpr int kStripHeight = 30;
// Open reads at most this many bytes.
constexpr uint64_t kLongestScript = 16 * 1024 * 1024;

// Where the editor was last, for the rest of the program's run.
TStoredPlacement& KeptPlacement() {
  // A function-local static, so the placement outlives each editor window and is reused by the
  // next one.
  static TStoredPlacement placement;
  return placement;
}

std::optional<WideString> AskScriptFile(HWND owner, bool save, const WideString& filter, const WideString& current,
                                        const WideString& extension) {
  wchar_t buffer[MAX_PATH] = {};
  // Copies at most MAX_PATH - 1 characters, so the zeroed buffer stays terminated.
  std::copy_n(AsWin(current), std::min<size_t>(current.size(), MAX_PATH - 1), buffer);
  // The common dialog wants pairs separated by NULs and ended by a double NUL. "Scripts|*.js" plus
  // the added "|" becomes "Scripts\0*.js\0", and the string's own terminator makes the second NUL.
  WideString filters = filter + u"|";
  for (char16_t& c : filters)
    if (c == u'|') c = u'\0';
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = AsWin(filters);
  dialog.lpstrFile = buffer;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrDefExt = extension.empty() ? nullptr : AsWin(extension);
  // Saving asks before overwriting; opening accepts only an existing file and path.
  dialog.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  if (!(save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog))) return std::nullopt;
  return FromWin(buffer);
}

}  // namespace

// The code editor's part of the commands: editing, the clipboard, find and replace.
class TFormQAScriptEditor::TCodeEditorAdapter : public IScriptCommandAdapter {
 public:
  explicit TCodeEditorAdapter(TFormQAScriptEditor& form) : form_(form) {}
  bool IsFocused() const override { return GetFocus() == form_.RichEdit->Handle(); }
  // Gathers the editor's state and leaves the decision for each tag to CodeEditorCanExecute.
  bool CanExecuteCommand(int tag) const override {
    const TCodeEditor& editor = *form_.RichEdit;
    TCodeEditorState state;
    state.Focused = IsFocused();
    state.ReadOnly = editor.ReadOnly();
    state.CanUndo = editor.CanUndo();
    state.CanRedo = editor.CanRedo();
    state.HasSelection = editor.HasSelection();
    state.ClipboardHasText = IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE;
    return CodeEditorCanExecute(tag, state);
  }
  void ExecuteCommand(int tag) override {
    const HWND editor = form_.RichEdit->Handle();
    switch (tag) {
      case kScriptUndo: SendMessageW(editor, EM_UNDO, 0, 0); break;
      case kScriptRedo: SendMessageW(editor, EM_REDO, 0, 0); break;
      case kScriptCopy: SendMessageW(editor, WM_COPY, 0, 0); break;
      case kScriptCut: SendMessageW(editor, WM_CUT, 0, 0); break;
      // Text only: a script has no formatting of its own.
      case kScriptPaste: SendMessageW(editor, EM_PASTESPECIAL, CF_UNICODETEXT, 0); break;
      case kScriptFind: form_.ShowSearchDialog(false); break;
      // Find next runs without the replace bits, with the options and text of the last search.
      case kScriptFindNext: form_.RunSearch(false); break;
      case kScriptReplace: form_.ShowSearchDialog(true); break;
      default: break;
    }
  }

 private:
  TFormQAScriptEditor& form_;
};

TFormQAScriptEditor::TFormQAScriptEditor(HWND owner, TScriptEditorSettings settings)
    : TForm({u"Script editor", 640, 440, true}), settings_(std::move(settings)) {
  // Only the dialog bits are kept, so replace bits from the settings never reach a plain find.
  search_.Options = settings_.Options & kSearchDialogOptions;
  CreateForm(owner);
  // A strip of buttons that follow their commands' states.
  const struct {
    int tag;
    const char16_t* caption;
  } buttons[] = {{kScriptNew, u"New"}, {kScriptOpen, u"Open"}, {kScriptSave, u"Save"}, {kScriptExecute, u"Run"},
                 {kScriptStop, u"Stop"}};
  // Buttons are 64 wide at steps of 68, starting at x = 4, 72, 140, 208 and 276.
  int left = 4;
  for (const auto& button : buttons) {
    TButton& added = Add<TButton>({left, 3, 64, 24}, button.caption);
    added.CommandId = kCommandBase + button.tag;
    left += 68;
  }
  // The bounds given here are provisional; Arrange sets the editor's real place from the client
  // area.
  RichEdit = &Add<TCodeEditor>({0, kStripHeight, 640, 300}, u"");
  RichEdit->Hint = u"The script";
  RichEdit->OnChange = [this] { UpdateCaption(); };
  FrameScriptErrorList = std::make_unique<TFrameScriptErrorList>(*this, TLayoutRect{0, 304, 640, kErrorListHeight});
  FrameScriptErrorList->OnShowPosition = [this](int line, int pos) {
    RichEdit->ShowPosition(line, pos);
    // Focus is posted rather than set, so it happens once the list's double click has ended.
    PostMessageW(Handle(), kFocusEditor, 0, 0);
  };
  Add<TStatusBar>({}, u"");
  adapter_ = std::make_unique<TCodeEditorAdapter>(*this);
  // The aggregate routes every tag that is not the form's own to the editor adapter.
  aggregate_.AddAdapter(*adapter_);

  const auto ctrl = [](int key) { return static_cast<uint16_t>(key | kMenuCtrl); };
  AddCommand(kScriptNew, u"&New...", ctrl('N'), u"Starts a new script in a language you choose");
  AddCommand(kScriptOpen, u"&Open...", ctrl('O'), u"Opens a script file");
  AddCommand(kScriptSave, u"&Save", ctrl('S'), u"Saves the script");
  AddCommand(kScriptSaveAs, u"Save &as...", 0, u"Saves the script in a file you name");
  AddCommand(kScriptUndo, u"&Undo", ctrl('Z'), u"Takes back the last change");
  AddCommand(kScriptRedo, u"&Redo", static_cast<uint16_t>('Z' | kMenuCtrl | kMenuShift), u"Makes the change again");
  AddCommand(kScriptCut, u"Cu&t", ctrl('X'), u"Moves the selection to the clipboard");
  AddCommand(kScriptCopy, u"&Copy", ctrl('C'), u"Copies the selection");
  AddCommand(kScriptPaste, u"&Paste", ctrl('V'), u"Pastes the clipboard's text");
  AddCommand(kScriptFind, u"&Find...", ctrl('F'), u"Searches for a text");
  AddCommand(kScriptFindNext, u"Find &next", VK_F3, u"Searches again");
  AddCommand(kScriptReplace, u"R&eplace...", ctrl('H'), u"Replaces a text");
  AddCommand(kScriptExecute, u"&Run", VK_F9, u"Runs the script");
  AddCommand(kScriptStop, u"&Stop running", ctrl(VK_F2), u"Stops the running script");
  // Close goes through the same CanClose path as the close box and Esc.
  Commands().Add({.Id = kCloseCommand, .Caption = u"&Close", .Hint = u"Closes the script editor", .Execute = [this] {
                    if (CanClose()) Close(mrCancel);
                  }});
  const auto item = [](int tag) { return TMenuEntry{kCommandBase + tag}; };
  SetMenuBar({TMenuEntry::Submenu(u"&File", {item(kScriptNew), item(kScriptOpen), item(kScriptSave), item(kScriptSaveAs),
                                             TMenuEntry::Separator(), {kCloseCommand}}),
              TMenuEntry::Submenu(u"&Edit", {item(kScriptUndo), item(kScriptRedo), TMenuEntry::Separator(),
                                             item(kScriptCut), item(kScriptCopy), item(kScriptPaste),
                                             TMenuEntry::Separator(), item(kScriptFind), item(kScriptFindNext),
                                             item(kScriptReplace)}),
              TMenuEntry::Submenu(u"&Run", {item(kScriptExecute), item(kScriptStop)})});
  // Hides the still-empty error list and sets the first caption.
  UpdateErrorList();
  UpdateCaption();
}

TFormQAScriptEditor::~TFormQAScriptEditor() {
  // The timer is stopped so that no tick reaches the window while it is destroyed.
  KillTimer(Handle(), kRunTimer);
  // The script stops and is waited for as it goes (its errors no longer reach this window).
  if (script_) script_->Errors().SetOnChange(nullptr);
}

void TFormQAScriptEditor::AddCommand(int tag, const WideString& caption, uint16_t shortCut, const WideString& hint) {
  Commands().Add({.Id = kCommandBase + tag,
                  .Caption = caption,
                  .ShortCut = shortCut,
                  .Hint = hint,
                  .Execute = [this, tag] { ExecuteCommand(tag); },
                  .EnabledRule = [this, tag] { return CanExecuteCommand(tag); }});
}

bool TFormQAScriptEditor::IsRunning() const { return script_ && script_->IsRunning(); }

// New, Open, Save, Run and Stop are decided from whether saving is allowed, the modified flag and
// the running state; the rest goes to the adapter.
bool TFormQAScriptEditor::CanExecuteCommand(int tag) const {
  if (IsScriptFrameTag(tag)) return ScriptFrameCanExecute(tag, {saveAllowed_, RichEdit->Modified(), IsRunning()});
  return aggregate_.CanExecuteCommand(tag);
}

void TFormQAScriptEditor::ExecuteCommand(int tag) {
  switch (tag) {
    case kScriptNew: New(); break;
    case kScriptOpen: Open(); break;
    case kScriptSave: Save(); break;
    case kScriptSaveAs: SaveAs(); break;
    case kScriptExecute: Run(); break;
    case kScriptStop: Stop(); break;
    // Editing commands keep focus where it is, so this path skips the refocus.
    default:
      aggregate_.ExecuteCommand(tag);
      UpdateCaption();
      return;
  }
  // Back to the text after a dialog or a button.
  if (IsWindowVisible(Handle())) RichEdit->Focus();
  UpdateCaption();
}

bool TFormQAScriptEditor::CanClose() {
  if (!ConfirmStop()) return false;
  // The question's answer 0 is Yes, 1 is No, and any other answer, including dismissing the box,
  // is Cancel. A Yes runs Save, which may in turn show the Save as dialog.
  return MayDiscard(
      RichEdit->Modified(),
      [this] {
        const WideString name = document_.FileName().empty() ? WideString(u"the new script") : document_.FileName();
        const int answer = TCustomizeMessageBox::ShowChoice(u"Save the changes to " + name + u"?", u"Script editor",
                                                            {u"&Yes", u"&No", u"Cancel"}, 0, 2, TMessageIcon::Question,
                                                            Handle());
        return answer == 0 ? TSaveAnswer::Yes : answer == 1 ? TSaveAnswer::No : TSaveAnswer::Cancel;
      },
      [this] { return Save(); });
}

bool TFormQAScriptEditor::ConfirmStop() {
  // With nothing running there is nothing to ask. Answering No, or dismissing the box, blocks the
  // close, and the script keeps running.
  if (!IsRunning()) return true;
  if (TCustomizeMessageBox::ShowChoice(u"Script is running.\r\nDo you want to stop it?", u"", {u"&Yes", u"&No"}, 0, 1,
                                       TMessageIcon::Question, Handle()) != 0)
    return false;
  Stop();
  script_->WaitFor(5000);
  return true;
}

void TFormQAScriptEditor::New() {
  // The IsRunning check comes first, so New never shows CanClose's stop question; it just does
  // nothing while a script runs.
  if (IsRunning() || !CanClose()) return;
  const std::optional<WideString> language = ChooseScriptLanguage(Handle(), u"");
  if (!language) return;
  document_.New(*language);
  RichEdit->LoadText(u"", SyntaxLanguageOf(*language));
  if (script_) script_->Errors().Clear();
  UpdateCaption();
}

void TFormQAScriptEditor::Open() {
  if (IsRunning() || !CanClose()) return;
  const std::optional<WideString> fileName =
      AskScriptFile(Handle(), false, TScriptDocument::OpenFilter(), u"", u"");
  if (!fileName) return;
  WideString language = LanguageByExtension(*fileName);
  // A file whose extension no engine takes asks for its language; cancelling that question cancels
  // the open.
  if (language.empty()) {
    const std::optional<WideString> chosen = ChooseScriptLanguage(Handle(), *fileName);
    if (!chosen) return;
    language = *chosen;
  }
  const std::vector<uint8_t> raw = TFileStream::OpenRead(*fileName)->ReadRest(kLongestScript);
  const WideString text =
      document_.Open(*fileName, language, std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size()));
  RichEdit->LoadText(text, SyntaxLanguageOf(language));
  // The old run's errors are cleared, because their positions belonged to the previous text.
  if (script_) script_->Errors().Clear();
  UpdateCaption();
}

bool TFormQAScriptEditor::Save() {
  // A script that has never been saved goes to Save as instead.
  if (document_.FileName().empty()) return SaveAs();
  return SaveTo(document_.FileName());
}

bool TFormQAScriptEditor::SaveAs() {
  const std::optional<WideString> fileName = AskScriptFile(Handle(), true, document_.SaveFilter(), document_.FileName(),
                                                           document_.LanguageEntry().defaultExtension);
  if (!fileName) return false;
  if (!SaveTo(*fileName)) return false;
  // The document takes the new name only after the write has been done.
  document_.SavedAs(*fileName);
  UpdateCaption();
  return true;
}

bool TFormQAScriptEditor::SaveTo(const WideString& fileName) {
  // The text is encoded from its CR LF form and written atomically; the modified mark clears
  // afterwards.
  const std::string bytes = EncodeScriptFile(RichEdit->FileText());
  SaveFileAtomically(fileName, [&](TStream& stream) { stream.Write(bytes.data(), bytes.size()); });
  RichEdit->SetModified(false);
  UpdateCaption();
  return true;
}

void TFormQAScriptEditor::Run() {
  if (IsRunning()) return;
  // The script object is made once and reused by later runs, so its error callback is set only
  // once. It captures the window handle, not the form.
  if (!script_) {
    script_ = std::make_unique<TScript>();
    // Entries arrive on the script's thread; the window reads the list on its own.
    script_->Errors().SetOnChange(
        [window = Handle()](const TScriptEngineErrorList&, TErrorListChange) { PostMessageW(window, kErrorsChanged, 0, 0); });
  }
  // The shown list is cleared before the start; UpdateErrorList then reads the script's own list.
  FrameScriptErrorList->SetEntries({});
  script_->SetLanguage(document_.Language());
  script_->SetCode(RichEdit->FileText());
  script_->SetFileName(document_.FileName());
  script_->Start();
  // The timer checks every 100 ms whether the run has ended.
  SetTimer(Handle(), kRunTimer, 100, nullptr);
  UpdateErrorList();
  UpdateCommands();
}

void TFormQAScriptEditor::Stop() {
  if (script_) script_->Stop();
}

void TFormQAScriptEditor::UpdateErrorList() {
  std::vector<TScriptEngineError> entries;
  if (script_) entries = script_->Errors().Entries();
  const bool shown = !entries.empty();
  FrameScriptErrorList->SetEntries(std::move(entries));
  // Arrange runs only when the list appears or disappears, not on every change to its entries.
  if (shown != FrameScriptErrorList->Visible()) {
    FrameScriptErrorList->SetVisible(shown);
    Arrange();
  }
}

void TFormQAScriptEditor::UpdateCaption() {
  const WideString caption = document_.Caption(RichEdit->Modified());
  wchar_t current[512] = {};
  GetWindowTextW(Handle(), current, 512);
  // The caption is rewritten only when it differs, because this runs on every change to the text.
  if (FromWin(current) != caption) SetWindowTextW(Handle(), AsWin(caption));
}

// The editor gets the space between the strip and the status bar, minus the error list and a gap.
// With a height of 380 below the status bar and Scale leaving values as they are, the list is
// min(110, 175) = 110 tall at y 270, and the editor is 380 - 30 - 110 - 4 = 236 tall.
void TFormQAScriptEditor::Arrange() {
  RECT client{};
  GetClientRect(Handle(), &client);
  RECT status{};
  if (const HWND bar = FindWindowExW(Handle(), nullptr, STATUSCLASSNAMEW, nullptr)) GetWindowRect(bar, &status);
  const int strip = Scale(kStripHeight);
  const int height = client.bottom - (status.bottom - status.top);
  const int listHeight = FrameScriptErrorList->Visible() ? std::min(Scale(kErrorListHeight), (height - strip) / 2) : 0;
  const int gap = listHeight > 0 ? Scale(4) : 0;
  MoveWindow(RichEdit->Handle(), 0, strip, client.right, std::max(0, height - strip - listHeight - gap), TRUE);
  if (listHeight > 0) FrameScriptErrorList->SetBounds(0, height - listHeight, client.right, listHeight);
}

void TFormQAScriptEditor::FormResize() { Arrange(); }

void TFormQAScriptEditor::EnterPressed() {
  // Enter in the error list jumps to the selected error, as a double click does.
  if (GetFocus() == FrameScriptErrorList->ListView->Handle()) FrameScriptErrorList->ShowSelected();
}

LRESULT TFormQAScriptEditor::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (CanClose()) Close(mrCancel);
      return 0;
    case WM_COMMAND:
      // Esc with no control taking it: closing asks as the close box does.
      if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        if (CanClose()) Close(mrCancel);
        return 0;
      }
      break;
    case kErrorsChanged:
      UpdateErrorList();
      return 0;
    case kFocusEditor:
      RichEdit->Focus();
      UpdateCommands();
      return 0;
    case WM_TIMER:
      if (wParam == kRunTimer) {
        // When the run has ended the timer stops and the list is read one last time. Commands are
        // refreshed on every tick, so Run and Stop follow the script's state.
        if (!IsRunning()) {
          KillTimer(Handle(), kRunTimer);
          UpdateErrorList();
        }
        UpdateCommands();
        return 0;
      }
      break;
    default:
      break;
  }
  return TForm::HandleMessage(message, wParam, lParam);
}

void TFormQAScriptEditor::ShowSearchDialog(bool replace) {
  // A selection within one line becomes the search text; a selection holding a CR break leaves the
  // last text in place.
  if (RichEdit->HasSelection()) {
    const WideString text = RichEdit->Text();
    const WideString selected = text.substr(RichEdit->SelStart(), RichEdit->SelEnd() - RichEdit->SelStart());
    if (selected.find(u'\r') == WideString::npos) search_.SearchText = selected;
  }
  const std::optional<TSearchDialogValues> values = quillora::ShowSearchDialog(
      Handle(), replace, search_, &settings_.SearchHistory, replace ? &settings_.ReplaceHistory : nullptr);
  if (!values) return;
  // The dialog bits are masked again, so that only they are stored for Find next.
  search_.Options = values->Options & kSearchDialogOptions;
  search_.SearchText = values->SearchText;
  if (replace) search_.Replacement = values->Replacement;
  RunSearch(replace);
}

void TFormQAScriptEditor::RunSearch(bool replace) {
  // Replacing always adds the replace, replace-all and prompt bits, so the run covers the whole
  // scope and asks before each match.
  const uint8_t options =
      static_cast<uint8_t>(search_.Options | (replace ? kSearchReplace | kSearchReplaceAll | kSearchPrompt : 0));
  RunTextSearch(*RichEdit, search_.SearchText, search_.Replacement, options,
                [this](const WideString& found, const TTextMatch& match) { return ConfirmReplace(found, match); });
  RichEdit->Focus();
}

TReplaceAnswer TFormQAScriptEditor::ConfirmReplace(const WideString& found, const TTextMatch& match) {
  const HWND editor = RichEdit->Handle();
  POINTL at{};
  SendMessageW(editor, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), static_cast<LPARAM>(match.Start));
  // The line height is the distance to the next line's top. For a match at y 120 with the next
  // line at y 136, it is 16. Without a next line, EM_LINEINDEX returns -1 and the scaled default
  // of 16 stays.
  int lineHeight = Scale(16);
  const auto line = SendMessageW(editor, EM_EXLINEFROMCHAR, 0, static_cast<LPARAM>(match.Start));
  const auto next = SendMessageW(editor, EM_LINEINDEX, static_cast<WPARAM>(line + 1), 0);
  if (next > 0) {
    POINTL below{};
    SendMessageW(editor, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&below), next);
    if (below.y > at.y) lineHeight = below.y - at.y;
  }
  POINT screen{at.x, at.y};
  ClientToScreen(editor, &screen);
  RECT client{};
  GetClientRect(Handle(), &client);
  // The dialog is kept inside the form's client area, given in screen coordinates, and placed
  // beside the match's line.
  POINT topLeft{client.left, client.top}, bottomRight{client.right, client.bottom};
  ClientToScreen(Handle(), &topLeft);
  ClientToScreen(Handle(), &bottomRight);
  // The confirmation form is created once and reused for every match, even across runs.
  if (!confirm_) confirm_ = std::make_unique<TConfirmReplaceDialog>(Handle());
  confirm_->PlaceNearMatch({topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, screen.x, screen.y,
                           screen.y + lineHeight, found);
  return confirm_->Ask();
}

void ShowScriptEditor(HWND owner, TScriptEditorSettings settings) {
  TFormQAScriptEditor form(owner, std::move(settings));
  // The keeper reads and writes the stored placement and applies it before the modal loop starts.
  TPlacementKeeper keeper([] { return KeptPlacement(); }, [](const TStoredPlacement& placement) { KeptPlacement() = placement; });
  keeper.Attach(form.Handle());
  keeper.Apply();
  form.ShowModal();
}

}  // namespace quillora
