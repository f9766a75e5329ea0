/*
 * Builds the script editor's modal dialogs on the form framework. One is a language list filled
 * from the registered script languages. Another is a search form that, with replace, gains a
 * replace row and shifts every control below it down by 30. The last is a confirmation form whose
 * four buttons map to the four replace answers. Each entry function builds its form, runs it
 * modally and reads the controls only when it closed with OK.
 */
#include "script_editor/win/script_editor_dialogs_win.h"

#include "framework/win/wide_view.h"
#include "script_editor/win/script_error_list_win.h"
#include "scripting/script_languages.h"
#include "ui/auto_complete_win.h"

namespace quillora {

namespace {

// The modal result that the Yes to all button closes with; Ask maps it to ReplaceAll.
constexpr int kYesToAll = 10;

class TFormScriptLangSelector : public TForm {
 public:
  TFormScriptLangSelector(HWND owner, const WideString& fileName) : TForm({u"Script language", 300, 190}) {
    CreateForm(owner);
    // The file row is shown only for a named file; the list keeps its place either way.
    const bool withFile = !fileName.empty();
    if (withFile) {
      Add<TLabel>({8, 8, 60, 16}, u"File:");
      LabelFileName = &Add<TLabel>({70, 8, 222, 32}, fileName);
    }
    Add<TLabel>({8, 44, 284, 16}, u"&Language of the script:");
    ListBoxLang = &Add<TListBoxWithDoubleClick>({8, 62, 284, 86}, u"");
    // A double click on an item works as OK through the button, so the form closes with mrOk just
    // as a click on OK would.
    ListBoxLang->OnDoubleClick = [this] {
      if (ListBoxLang->ItemIndex() >= 0) BtnOk->Click();
    };
    std::vector<WideString> names;
    // The list keeps the order of All(); ChooseScriptLanguage turns the chosen index back into a
    // name through the same list.
    for (const TScriptLanguage& language : TScriptLanguages::Instance().All()) names.push_back(language.name);
    ListBoxLang->SetItems(names);
    ListBoxLang->SetItemIndex(0);
    BtnOk = &Add<TButton>({130, 156, 78, 26}, u"OK", TButton::TRole::Default, mrOk);
    Add<TButton>({214, 156, 78, 26}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  }
  TLabel* LabelFileName = nullptr;
  TListBoxWithDoubleClick* ListBoxLang = nullptr;
  TButton* BtnOk = nullptr;
};

bool Checked(uint8_t options, uint8_t bit) { return (options & bit) != 0; }

class TFormSynEditSearchText : public TForm {
 public:
  // Either history may be null. The replace field and its history exist only when replace is set.
  TFormSynEditSearchText(HWND owner, bool replace, const TSearchDialogValues& values, const TSearchHistory* search,
                         const TSearchHistory* replacement)
      : TForm({replace ? u"Replace text" : u"Search text", 360, replace ? 256 : 226}),
        searchHistory_(search),
        replaceHistory_(replacement) {
    CreateForm(owner);
    // The replace row adds 30 units. Every group and button below it moves down by that much, and
    // the form is 256 tall instead of 226.
    const int shift = replace ? 30 : 0;
    Add<TLabel>({8, 11, 96, 16}, u"&Search for:");
    CBoxFindText = &Add<THistoryCombo>({104, 8, 248, 150}, u"");
    CBoxFindText->Bind(search);
    CBoxFindText->SetText(values.SearchText);
    if (replace) {
      Add<TLabel>({8, 41, 96, 16}, u"&Replace with:");
      CBoxReplaceText = &Add<THistoryCombo>({104, 38, 248, 150}, u"");
      CBoxReplaceText->Bind(replacement);
      CBoxReplaceText->SetText(values.Replacement);
    }
    Add<TGroupBox>({8, 38 + shift, 168, 64}, u"Options");
    ChkBoxCaseSensitive = &Add<TCheckBox>({16, 56 + shift, 152, 18}, u"C&ase sensitivity");
    ChkBoxWholeWordsOnly = &Add<TCheckBox>({16, 76 + shift, 152, 18}, u"&Whole words only");
    Add<TGroupBox>({184, 38 + shift, 168, 64}, u"Direction");
    RadioBtnForward = &Add<TRadioButton>({192, 56 + shift, 152, 18}, u"&Forward", true);
    RadioBtnBackward = &Add<TRadioButton>({192, 76 + shift, 152, 18}, u"&Backward", false);
    Add<TGroupBox>({8, 108 + shift, 168, 64}, u"Scope");
    RadioBtnGlobal = &Add<TRadioButton>({16, 126 + shift, 152, 18}, u"&Global", true);
    RadioBtnSelectedText = &Add<TRadioButton>({16, 146 + shift, 152, 18}, u"Selected &text", false);
    Add<TGroupBox>({184, 108 + shift, 168, 64}, u"Origin");
    RadioBtnFromCursor = &Add<TRadioButton>({192, 126 + shift, 152, 18}, u"From &cursor", true);
    RadioBtnEntireScope = &Add<TRadioButton>({192, 146 + shift, 152, 18}, u"&Entire scope", false);
    // The flag names the second button of each pair: with kSearchBackwards set, Backward is
    // checked and Forward cleared.
    Pair(*RadioBtnForward, *RadioBtnBackward, Checked(values.Options, kSearchBackwards));
    Pair(*RadioBtnGlobal, *RadioBtnSelectedText, Checked(values.Options, kSearchSelectedOnly));
    Pair(*RadioBtnFromCursor, *RadioBtnEntireScope, Checked(values.Options, kSearchEntireScope));
    ChkBoxCaseSensitive->SetChecked(Checked(values.Options, kSearchMatchCase));
    ChkBoxWholeWordsOnly->SetChecked(Checked(values.Options, kSearchWholeWord));
    // OK has no modal result of its own; Accept records the histories and then closes. Cancel
    // closes with mrCancel and leaves the histories untouched.
    BtnOK = &Add<TButton>({190, 186 + shift, 78, 26}, u"OK", TButton::TRole::Default);
    BtnOK->OnClick = [this] { Accept(); };
    Add<TButton>({274, 186 + shift, 78, 26}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  }

  // Only the five dialog bits come back. Forward, Global and From cursor are the cases where a bit
  // stays clear, so they add nothing. The replacement is read only when its field exists.
  TSearchDialogValues Values() const {
    TSearchDialogValues values;
    values.Options = static_cast<uint8_t>(
        (ChkBoxCaseSensitive->Checked() ? kSearchMatchCase : 0) | (ChkBoxWholeWordsOnly->Checked() ? kSearchWholeWord : 0) |
        (RadioBtnBackward->Checked() ? kSearchBackwards : 0) | (RadioBtnEntireScope->Checked() ? kSearchEntireScope : 0) |
        (RadioBtnSelectedText->Checked() ? kSearchSelectedOnly : 0));
    values.SearchText = CBoxFindText->Text();
    if (CBoxReplaceText) values.Replacement = CBoxReplaceText->Text();
    return values;
  }

  THistoryCombo* CBoxFindText = nullptr;
  THistoryCombo* CBoxReplaceText = nullptr;
  TCheckBox* ChkBoxCaseSensitive = nullptr;
  TCheckBox* ChkBoxWholeWordsOnly = nullptr;
  TRadioButton *RadioBtnForward = nullptr, *RadioBtnBackward = nullptr, *RadioBtnGlobal = nullptr,
               *RadioBtnSelectedText = nullptr, *RadioBtnFromCursor = nullptr, *RadioBtnEntireScope = nullptr;
  TButton* BtnOK = nullptr;

 private:
  // Two buttons of a group: a click checks one and clears the other.
  static void Pair(TRadioButton& first, TRadioButton& second, bool secondChecked) {
    first.SetChecked(!secondChecked);
    second.SetChecked(secondChecked);
    first.OnClick = [&first, &second] {
      first.SetChecked(true);
      second.SetChecked(false);
    };
    second.OnClick = [&first, &second] {
      second.SetChecked(true);
      first.SetChecked(false);
    };
  }

  // Each history is extended only when it was given and has an Add function; the close comes
  // after, so the texts are kept before the form's result is read.
  void Accept() {
    if (searchHistory_ && searchHistory_->Add) searchHistory_->Add(CBoxFindText->Text());
    if (CBoxReplaceText && replaceHistory_ && replaceHistory_->Add) replaceHistory_->Add(CBoxReplaceText->Text());
    Close(mrOk);
  }

  const TSearchHistory* searchHistory_;
  const TSearchHistory* replaceHistory_;
};

}  // namespace

std::optional<WideString> ChooseScriptLanguage(HWND owner, const WideString& fileName) {
  TFormScriptLangSelector form(owner, fileName);
  if (form.ShowModal() != mrOk) return std::nullopt;
  const int index = form.ListBoxLang->ItemIndex();
  const auto& all = TScriptLanguages::Instance().All();
  // Treats no selection (-1) or an index outside the language list as a cancel.
  if (index < 0 || index >= static_cast<int>(all.size())) return std::nullopt;
  return all[static_cast<size_t>(index)].name;
}

// With no history or no Entries function the combo stays a plain edit box. Otherwise the entries
// go in the order Entries gives. Auto-completion is bound to the combo's edit child, and it gets
// the function rather than a copy of the list.
void THistoryCombo::Bind(const TSearchHistory* history) {
  if (!history || !history->Entries) return;
  for (const WideString& entry : history->Entries())
    SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWin(entry)));
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(Handle(), &info) && info.hwndItem) BindAutoComplete(info.hwndItem, history->Entries);
}

std::optional<TSearchDialogValues> ShowSearchDialog(HWND owner, bool replace, const TSearchDialogValues& values,
                                                    const TSearchHistory* searchHistory,
                                                    const TSearchHistory* replaceHistory) {
  TFormSynEditSearchText form(owner, replace, values, searchHistory, replaceHistory);
  if (form.ShowModal() != mrOk) return std::nullopt;
  return form.Values();
}

// Each answer button closes with its own modal result, and Ask reads that result.
TConfirmReplaceDialog::TConfirmReplaceDialog(HWND owner) : TForm({u"Confirm replace", 344, 96}) {
  CreateForm(owner);
  Image1 = &Add<TPicture>({8, 8, 32, 32}, u"");
  Image1->SetIcon(LoadIconW(nullptr, IDI_QUESTION));
  lblConfirmation = &Add<TLabel>({48, 8, 288, 40}, u"");
  btnReplace = &Add<TButton>({8, 62, 78, 26}, u"&Yes", TButton::TRole::Default, mrYes);
  btnSkip = &Add<TButton>({92, 62, 78, 26}, u"&No", TButton::TRole::Normal, mrNo);
  btnReplaceAll = &Add<TButton>({176, 62, 78, 26}, u"Yes to &all", TButton::TRole::Normal, kYesToAll);
  btnCancel = &Add<TButton>({260, 62, 78, 26}, u"Cancel", TButton::TRole::Cancel, mrCancel);
}

// The question is set before the window is measured. Only the window's position changes: no size,
// no z-order and no activation.
void TConfirmReplaceDialog::PlaceNearMatch(const TScreenRect& area, int x, int lineTop, int lineBottom,
                                           const WideString& found) {
  lblConfirmation->SetText(u"Replace this occurence of \"" + found + u"\"?");
  RECT window{};
  GetWindowRect(Handle(), &window);
  const int width = window.right - window.left, height = window.bottom - window.top;
  const TScreenPoint at = quillora::PlaceNearMatch(area, width, height, x, lineTop, lineBottom);
  SetWindowPos(Handle(), nullptr, at.X, at.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Any other result, including closing the window with its close box, counts as Cancel.
TReplaceAnswer TConfirmReplaceDialog::Ask() {
  switch (ShowModal()) {
    case mrYes: return TReplaceAnswer::Replace;
    case mrNo: return TReplaceAnswer::Skip;
    case kYesToAll: return TReplaceAnswer::ReplaceAll;
    default: return TReplaceAnswer::Cancel;
  }
}

}  // namespace quillora
