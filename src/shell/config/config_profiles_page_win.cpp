// The Application Profiles page: the profiles on the left, the selected one's editor on the
// right (program file, erase key, paste keys, typing instead of pasting).
#include <windows.h>
#include <commdlg.h>

#include "editor/action_editor_rules.h"
#include "editor/win/editor_helpers_win.h"
#include "shell/config/config_page_win.h"
#include "shell/config/key_combination_editor_win.h"
#include "shell/config/profile_list_editor.h"
#include "framework/win/wide_view.h"
#include "ui/choice_controls_win.h"

namespace quillora {
namespace {

// Binds a TProfileListEditor to the page's controls. Each control event becomes a call on editor_,
// and the page then redraws from what editor_ holds, so the controls never carry state of their
// own that the editor lacks.
class TProfilesPage : public TConfigPageWin {
 public:
  // The profile list and its buttons fill the column from x 0 to 150. The editor sits to the
  // right. Every editor control also goes into editorParts, so the whole editor can be shown or
  // hidden as one with the selection.
  TProfilesPage(TForm& host, const TConfigTargets& targets) : TConfigPageWin(u"Application Profiles", host), targets_(targets) {
    Add<TLabel>({0, 0, 150, 16}, u"&Programs:");
    list = &Add<TListBox>({0, 18, 150, 300}, u"");
    list->Hint = u"Select an application profile to edit.";
    addButton = &Add<TButton>({0, 324, 72, 24}, u"&New");
    addButton->Hint = u"Click to add an application profile.";
    deleteButton = &Add<TButton>({78, 324, 72, 24}, u"&Delete");
    deleteButton->Hint = u"Click to delete the selected application profile.";
    upButton = &Add<TButton>({0, 352, 72, 24}, u"Move &up");
    downButton = &Add<TButton>({78, 352, 72, 24}, u"Move do&wn");

    // The editor column starts 12 pixels past the 150-wide list.
    const int x = 162;
    editorParts.push_back(&Add<TLabel>({x, 0, 290, 16}, u"Program &file:"));
    fileName = &Add<TEditComboBox>({x, 18, 210, 200}, u"");
    fileName->Hint = u"Specify the application file name here.";
    // The running programs, offered as the list drops down.
    fileName->OnDropDown = [this] { fileName->SetItems(RunningProgramChoices(RunningProgramPaths())); };
    browse = &Add<TButton>({x + 216, 17, 80, 24}, u"&Browse...");
    browse->Hint = u"Browse for an application.";
    editorParts.push_back(&Add<TGroupBox>({x, 48, 298, 104}, u"Key that erases a character"));
    commonErase = &Add<TRadioButton>({x + 10, 68, 120, 20}, u"Co&mmon key:");
    commonErase->Hint = u"Specify a common used key.\r\nA backspace key is used to erase the command text before executing an action.";
    commonKeys = &Add<TComboBox>({x + 134, 66, 154, 200}, u"");
    commonKeys->Hint = u"Select a common used key.\r\nA backspace key is used to erase the command text before executing an action.";
    customErase = &Add<TRadioButton>({x + 10, 96, 120, 20}, u"&Other key:");
    customErase->Hint = u"Specify a key.\r\nA backspace key is used to erase the command text before executing an action.";
    customKey = &Add<THotKeyControl>({x + 134, 94, 154, 22}, u"");
    // Lets Space and Backspace be entered as the key, which an erase key needs.
    customKey->TakenKeys = {VK_SPACE, VK_BACK};
    customKey->Hint = u"Press the key here.\r\nA backspace key is used to erase the command text before executing an action.";
    pasteButton = &Add<TButton>({x, 160, 110, 24}, u"Paste &keys...");
    pasteButton->Hint = u"Specify the keystrokes sequence that used to paste the content.";
    pasteSummary = &Add<TLabel>({x + 118, 164, 180, 16}, u"");
    // The labels and group boxes go into editorParts here, and the input controls go in through
    // the loop below. The list and its buttons are never added, so they stay visible when no row
    // is selected.
    editorParts.push_back(pasteSummary);
    editorParts.push_back(&Add<TGroupBox>({x, 192, 298, 76}, u"Text is put in by"));
    pasteText = &Add<TRadioButton>({x + 10, 212, 280, 20}, u"Pa&sting it through the clipboard");
    pasteText->Hint = u"Sepcify to input the text the clipboard.";
    typeText = &Add<TRadioButton>({x + 10, 236, 280, 20}, u"&Typing it as keystrokes");
    typeText->Hint = u"Sepcify to input the text by simulate the keystrokes.";
    // Adds the editor's inputs to editorParts, so ShowList shows or hides them with the labels and
    // group boxes.
    for (TControl* control : std::initializer_list<TControl*>{fileName, browse, commonErase, commonKeys, customErase,
                                                               customKey, pasteButton, pasteText, typeText})
      editorParts.push_back(control);

    // The items follow kEraseKeyChoices in order, so the combo box's ItemIndex is the same number
    // that CommonEraseIndex holds.
    std::vector<WideString> common;
    for (const auto& choice : kEraseKeyChoices) common.emplace_back(choice.caption);
    commonKeys->SetItems(common);

    // The list reports -1 when nothing is selected, and Select turns that into no selection.
    list->OnSelect = [this] { Select(list->ItemIndex()); };
    // Adding, deleting and moving change the rows, so they redraw through ShowList rather than
    // ShowFields alone.
    addButton->OnClick = [this] { Change([this] { editor_.Add(); }); };
    deleteButton->OnClick = [this] { Change([this] { editor_.Delete(); }); };
    upButton->OnClick = [this] { Change([this] { editor_.MoveUp(); }); };
    downButton->OnClick = [this] { Change([this] { editor_.MoveDown(); }); };
    // The edits default to redrawing the fields, which keeps the two radio buttons and the enabled
    // state of the combo box and the key control in step with the choice.
    commonErase->OnClick = [this] { Edit([this](TProfileEditorFields& f) { f.CommonErase = true; }); };
    customErase->OnClick = [this] { Edit([this](TProfileEditorFields& f) { f.CommonErase = false; }); };
    pasteText->OnClick = [this] { Edit([](TProfileEditorFields& f) { f.TypeText = false; }); };
    typeText->OnClick = [this] { Edit([](TProfileEditorFields& f) { f.TypeText = true; }); };
    fileName->OnChange = [this] {
      // ShowFields sets showing_ while it writes this text, so its own write is not fed back as an
      // edit. Passing false keeps the fields from being redrawn on each keystroke.
      if (!showing_) Edit([this](TProfileEditorFields& f) { f.FileName = fileName->Text(); }, false);
    };
    commonKeys->OnChange = [this] { Edit([this](TProfileEditorFields& f) { f.CommonEraseIndex = commonKeys->ItemIndex(); }); };
    customKey->OnChange = [this] {
      // Passes false, so the key control is not written back while the user presses keys in it.
      Edit([this](TProfileEditorFields& f) { f.CustomEraseKey = HotKeyValueToShortcut(customKey->Value()); }, false);
    };
    browse->OnClick = [this] { Browse(); };
    pasteButton->OnClick = [this] { EditPasteKeys(); };
  }

  // Ignores the preferences argument and loads from the shared profiles, then shows the first row.
  void ReadSettings(const TPreferences&) override {
    editor_.Load(*targets_.Profiles);
    ShowList();
  }
  // Moves the pending field edits into the working copy. CommitShared copies only the working
  // copy, so this must run first for the last edits to reach the shared profiles.
  void WriteSettings(TPreferences&) override { editor_.CommitSelected(); }
  void CommitShared() override {
    // With nothing added, deleted, moved or edited, the shared profiles are neither replaced nor
    // marked changed.
    if (!editor_.Changed()) return;
    targets_.Profiles->Assign(editor_.Working());
    targets_.Profiles->MarkChanged();
  }

  // Set by the constructor and null until then.
  TListBox* list = nullptr;
  TButton *addButton = nullptr, *deleteButton = nullptr, *upButton = nullptr, *downButton = nullptr;
  TEditComboBox* fileName = nullptr;
  TButton* browse = nullptr;
  TRadioButton *commonErase = nullptr, *customErase = nullptr, *pasteText = nullptr, *typeText = nullptr;
  TComboBox* commonKeys = nullptr;
  THotKeyControl* customKey = nullptr;
  TButton* pasteButton = nullptr;
  TLabel* pasteSummary = nullptr;
  // The editor's labels, group boxes and inputs, shown exactly when a row is selected.
  std::vector<TControl*> editorParts;

 private:
  // editor_.Select stores the fields into the previously selected profile before it loads the new
  // row.
  void Select(int row) {
    editor_.Select(row < 0 ? std::nullopt : std::optional<size_t>(row));
    ShowList();
  }
  // Runs an action that may change the rows or the selection, then redraws everything.
  template <class F>
  void Change(F&& action) {
    action();
    ShowList();
  }
  // Works on a copy of the fields and hands it back through editor_.Edit. The profile itself is
  // written only when the editor commits.
  template <class F>
  void Edit(F&& change, bool show = true) {
    TProfileEditorFields fields = editor_.Fields();
    change(fields);
    editor_.Edit(fields);
    if (show) ShowFields();
  }

  // The rows from the working copy; list boxes report only the user's selections, so
  // nothing here is taken for a change of row.
  void ShowList() {
    std::vector<WideString> captions;
    for (size_t i = 0; i < editor_.Count(); ++i) captions.push_back(editor_.Caption(i));
    list->SetItems(captions);
    // -1 clears the list's selection when no row is selected.
    list->SetItemIndex(editor_.Selected() ? static_cast<int>(*editor_.Selected()) : -1);
    deleteButton->SetEnabled(editor_.CanDelete());
    upButton->SetEnabled(editor_.CanMoveUp());
    downButton->SetEnabled(editor_.CanMoveDown());
    // With no row selected, every editor part is hidden. ShowFields still runs and shows the
    // editor's default fields.
    for (TControl* part : editorParts) SetControlShown(*part, editor_.EditorVisible());
    ShowFields();
  }

  void ShowFields() {
    const TProfileEditorFields& fields = editor_.Fields();
    showing_ = true;
    // The text is written only when it differs, and always under showing_, so the combo box's
    // OnChange ignores it.
    if (fileName->Text() != fields.FileName) fileName->SetText(fields.FileName);
    showing_ = false;
    commonErase->SetChecked(fields.CommonErase);
    customErase->SetChecked(!fields.CommonErase);
    commonKeys->SetItemIndex(fields.CommonEraseIndex);
    // Compared as shortcuts, so the key control is rewritten only when it holds another key.
    if (HotKeyValueToShortcut(customKey->Value()) != fields.CustomEraseKey)
      customKey->SetValue(ShortcutToHotKeyValue(fields.CustomEraseKey));
    // Only the control that belongs to the chosen radio button is enabled.
    commonKeys->SetEnabled(fields.CommonErase);
    customKey->SetEnabled(!fields.CommonErase);
    // Builds a combination from the stored codes only to get its summary text.
    TMixHotkeyCombination paste;
    for (uint32_t code : fields.PasteKeys) paste.Add(code);
    pasteSummary->SetText(PasteKeysSummary(paste));
    pasteText->SetChecked(!fields.TypeText);
    typeText->SetChecked(fields.TypeText);
  }

  // Opens the system file dialog and writes the chosen path into fileName. Its OnChange, not
  // showing_-guarded here, carries the path into the fields.
  void Browse() {
    // A MAX_PATH buffer of NULs that the dialog fills in place.
    std::wstring file(MAX_PATH, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = Form().Handle();
    // The filter is pairs of description and pattern, each separated by a NUL. The literal's own
    // terminating NUL ends the list with the double NUL the dialog needs.
    dialog.lpstrFilter = L"Programs (*.exe)\0*.exe\0All files (*.*)\0*.*\0";
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // A cancelled or failed dialog leaves the file name as it was.
    if (!GetOpenFileNameW(&dialog)) return;
    // Cuts the buffer at the first NUL, dropping the unused remainder.
    file.resize(wcslen(file.c_str()));
    fileName->SetText(FromWin(file.c_str()));
  }

  // Shows the keystroke list in a modal editor seeded with the current paste keys. The keys are
  // stored only when the user closes it with OK.
  void EditPasteKeys() {
    TKeyCombinationEditor keys(Form().Handle(), Form().Dpi());
    keys.ShowCodes(editor_.Fields().PasteKeys);
    if (keys.ShowModal() != mrOk) return;
    Edit([&keys](TProfileEditorFields& f) { f.PasteKeys = keys.Codes(); });
  }

  // Redraws from the editor each time the page is shown.
  void ShowPage(bool shown) override {
    TConfigPageWin::ShowPage(shown);
    if (shown) ShowList();
  }

  TConfigTargets targets_;
  TProfileListEditor editor_;
  bool showing_ = false;
};

}  // namespace

// Returns the page as the base config page type.
std::unique_ptr<TConfigPageWin> MakeProfilesPage(TForm& host, const TConfigTargets& targets) {
  return std::make_unique<TProfilesPage>(host, targets);
}

}  // namespace quillora
