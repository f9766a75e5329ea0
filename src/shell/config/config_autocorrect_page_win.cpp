// The Auto Correct/Text page: the whole list in a virtual list view, a word box that finds
// the first entry beginning with what is typed, the replacement (one line or several), the
// case box, Add or Replace, Delete, and the import from the word processor.
#include <chrono>
#include <future>
#include <string>

#include "framework/exception.h"
#include "framework/scope_guard.h"
#include "shell/config/autocorrect_editor.h"
#include "shell/config/config_page_win.h"
#include "ui/idle_win.h"
#include "ui/message_box_win.h"
#include "ui/report_list_win.h"

namespace quillora {
namespace {

class TMemo : public TControl {
 public:
  TMemo() : TControl({L"EDIT", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE}) {}
  std::function<void()> OnChange;
  std::function<void(bool focused)> OnFocus;

 protected:
  void Command(WORD code) override {
    if (code == EN_CHANGE) Raise(OnChange);
    if (code == EN_SETFOCUS || code == EN_KILLFOCUS) Raise(OnFocus, code == EN_SETFOCUS);
  }
};

class TAutoCorrectPage : public TConfigPageWin {
 public:
  TAutoCorrectPage(TForm& host, const TConfigTargets& targets) : TConfigPageWin(u"Auto Correct/Text", host), targets_(targets) {
    Add<TLabel>({0, 0, 150, 16}, u"&Replace:");
    word = &Add<TEdit>({0, 18, 150, 22}, u"");
    word->Hint = u"The word to be replaced.";
    Add<TLabel>({158, 0, 200, 16}, u"&With:");
    replacement = &Add<TEdit>({158, 18, 302, 22}, u"");
    replacement->Hint = u"The word to replace with.";
    multiLine = &Add<TMemo>({158, 18, 302, 22}, u"");
    multiLine->Hint = u"The word to replace with.";
    SetControlShown(*multiLine, false);
    multiLineBox = &Add<TCheckBox>({158, 44, 150, 20}, u"&Multiple lines");
    caseSensitive = &Add<TCheckBox>({0, 44, 150, 20}, u"Case &sensitive");
    caseSensitive->Hint = u"Specify whether the match is case sensitive.";
    list = &Add<TReportList>({0, 70, 460, 272}, u"");
    list->AddColumn(u"Replace", 150);
    list->AddColumn(u"With", 280);
    list->Hint = u"List all the auto correct items here.";
    list->OnGetText = [this](int row, int column) -> WideString {
      const TAutoCorrectItemList& items = working_.Items();
      if (row < 0 || static_cast<size_t>(row) >= items.Count()) return {};
      const TAutoCorrectItem& item = items.Item(static_cast<size_t>(row));
      return column == 0 ? AutoCorrectDisplayWord(item) : item.Replacement();
    };
    count = &Add<TLabel>({0, 352, 150, 16}, u"");
    addButton = &Add<TButton>({158, 348, 94, 24}, u"&Add");
    deleteButton = &Add<TButton>({258, 348, 94, 24}, u"&Delete");
    importButton = &Add<TButton>({358, 348, 102, 24}, u"&Import...");
    importButton->Hint = u"Import the auto-correct entries of the word processor.";

    word->OnChange = [this] {
      if (!showing_) TypeAhead();
    };
    replacement->OnChange = [this] { UpdateButtons(); };
    multiLine->OnChange = [this] { UpdateButtons(); };
    // Tall while it is being written in, over the list; one line high otherwise.
    multiLine->OnFocus = [this](bool focused) {
      multiLine->SetLayout({TFormListedConfig::kPageLeft + 158, TFormListedConfig::kPageTop + 18, 302, focused ? 118 : 22});
      SetWindowPos(multiLine->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    };
    caseSensitive->OnClick = [this] { UpdateButtons(); };
    multiLineBox->OnClick = [this] { SwitchMultiLine(multiLineBox->Checked()); };
    list->OnSelectionChanged = [this] { RowSelected(); };
    addButton->OnClick = [this] { PressAdd(); };
    deleteButton->OnClick = [this] { DeleteSelected(); };
    list->OnKeyDown = [this](WORD key) {
      if (key == VK_DELETE) DeleteSelected();
    };
    importButton->OnClick = [this] { Import(); };
  }

  void EnterPage() override {
    const bool first = !Entered();
    TConfigPageWin::EnterPage();
    if (first) {
      if (targets_.LoadAutoCorrect && !targets_.HeldAutoCorrect()) {
        StartLoading();
      } else {
        HCURSOR old = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        const TScopeExit restore([old] { SetCursor(old); });
        Show(targets_.AutoCorrect());
      }
    }
    UpdateButtons();
  }
  // Whether the list is still being loaded.
  bool Loading() const { return loading_.valid(); }
  void ReadSettings(const TPreferences&) override {}
  void WriteSettings(TPreferences&) override {}
  void CommitShared() override {
    if (!working_.Items().Modified()) return;
    targets_.AutoCorrect().Assign(working_);
    targets_.SaveAutoCorrect();
  }

  TEdit* word = nullptr;
  TEdit* replacement = nullptr;
  TMemo* multiLine = nullptr;
  TCheckBox *multiLineBox = nullptr, *caseSensitive = nullptr;
  TReportList* list = nullptr;
  TLabel* count = nullptr;
  TButton *addButton = nullptr, *deleteButton = nullptr, *importButton = nullptr;

 private:
  // The selected row as last set or reported: asking the list view each time costs a walk
  // over its rows, too slow at every keystroke in a long list.
  std::optional<size_t> Selected() const {
    return selected_ && *selected_ < working_.Items().Count() ? selected_ : std::nullopt;
  }
  WideString ReplacementText() const { return multi_ ? multiLine->Text() : replacement->Text(); }
  TAutoCorrectInput Input() const { return {word->Text(), Selected(), ReplacementText(), caseSensitive->Checked()}; }

  // The program's list, copied into the working one and shown.
  void Show(const TAutoCorrectManager& list) {
    // The entries alone: the working copy needs no lookup tables.
    working_.Items().CopyFrom(list.Items());
    // A copy is no change of the user's: only edits make OK save the list.
    working_.Items().SetModified(false);
    Refresh();
  }

  // Loading a long list takes seconds: the page shows at once and takes the list when the
  // worker has it; nothing can be edited meanwhile.
  void StartLoading() {
    loading_ = std::async(std::launch::async, targets_.LoadAutoCorrect);
    count->SetText(u"Loading the list...");
    for (TControl* control : Editors()) control->SetEnabled(false);
    loaded_ = TIdleCallbacks::Add([this] {
      if (loading_.valid() && loading_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) TakeLoaded();
    });
  }

  void TakeLoaded() {
    std::future<std::unique_ptr<TAutoCorrectManager>> loading = std::move(loading_);
    loaded_ = {};
    try {
      Show(targets_.AdoptAutoCorrect(loading.get()));
    } catch (const std::exception& error) {
      count->SetText(u"The list could not be loaded.");
      const auto* own = dynamic_cast<const Exception*>(&error);
      TCustomizeMessageBox::ShowChoice(own ? own->Message() : Utf8ToWide(error.what()), u"Preferences", {u"OK"}, 0, 0,
                                       TMessageIcon::Error, Form().Handle());
      return;
    }
    for (TControl* control : Editors()) control->SetEnabled(true);
    // What was typed meanwhile finds its entry now.
    if (!word->Text().empty()) TypeAhead();
    UpdateButtons();
  }

  std::vector<TControl*> Editors() const {
    return {word, replacement, multiLine, multiLineBox, caseSensitive, list, importButton};
  }

  void Refresh() {
    list->SetItemCount(static_cast<int>(working_.Items().Count()));
    count->SetText(u"Total " + Utf8ToWide(std::to_string(working_.Items().Count())) + u" items");
    InvalidateRect(list->Handle(), nullptr, TRUE);
  }

  // Moves the selection from the row selected before (not from every row, which a long
  // list would make slow); not reported as the user's.
  void SelectRow(std::optional<size_t> row) {
    const auto guard = list->Guard();
    LVITEMW state{};
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    if (selected_ && selected_ != row)
      SendMessageW(list->Handle(), LVM_SETITEMSTATE, *selected_, reinterpret_cast<LPARAM>(&state));
    selected_ = row;
    if (!row) return;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list->Handle(), LVM_SETITEMSTATE, *row, reinterpret_cast<LPARAM>(&state));
    SendMessageW(list->Handle(), LVM_ENSUREVISIBLE, *row, FALSE);
  }

  void TypeAhead() {
    const std::optional<size_t> found = AutoCorrectTypeAhead(working_.Items(), word->Text());
    SelectRow(found);
    // A whole word typed shows its entry, so Replace waits for a change of it.
    if (found && AutoCorrectButtonState(working_.Items(), Input()).Mode == TAutoCorrectButton::TMode::Replace) {
      const TAutoCorrectItem& item = working_.Items().Item(*found);
      const bool lines = item.Replacement().find(u'\n') != WideString::npos;
      multiLineBox->SetChecked(lines);
      SwitchMultiLine(lines);
      (lines ? static_cast<TControl*>(multiLine) : static_cast<TControl*>(replacement))->SetText(item.Replacement());
      caseSensitive->SetChecked(item.CaseSensitive());
    }
    UpdateButtons();
  }

  void RowSelected() {
    const std::vector<int> rows = list->Selected();
    selected_ = rows.empty() ? std::nullopt : std::optional<size_t>(rows.front());
    if (const std::optional<size_t> row = Selected()) {
      const TAutoCorrectItem& item = working_.Items().Item(*row);
      showing_ = true;
      word->SetText(AutoCorrectDisplayWord(item));
      showing_ = false;
      const bool lines = item.Replacement().find(u'\n') != WideString::npos;
      multiLineBox->SetChecked(lines);
      SwitchMultiLine(lines);
      (lines ? static_cast<TControl*>(multiLine) : static_cast<TControl*>(replacement))->SetText(item.Replacement());
      caseSensitive->SetChecked(item.CaseSensitive());
    }
    UpdateButtons();
  }

  void SwitchMultiLine(bool on) {
    if (on == multi_) return;
    multi_ = on;
    if (on) {
      multiLine->SetText(replacement->Text());
      SetControlShown(*replacement, false);
      SetControlShown(*multiLine, true);
    } else {
      replacement->SetText(multiLine->Text());
      SetControlShown(*multiLine, false);
      SetControlShown(*replacement, true);
    }
    UpdateButtons();
  }

  void UpdateButtons() {
    if (Loading()) {
      deleteButton->SetEnabled(false);
      addButton->SetEnabled(false);
      return;
    }
    deleteButton->SetEnabled(Selected().has_value());
    const TAutoCorrectButton button = AutoCorrectButtonState(working_.Items(), Input());
    if (addButton->Text() != button.Caption()) addButton->SetText(button.Caption());
    addButton->SetEnabled(button.Enabled);
  }

  void PressAdd() {
    if (const std::optional<size_t> index = AutoCorrectApplyButton(working_.Items(), Input())) {
      Refresh();
      SelectRow(*index);
    }
    UpdateButtons();
  }

  void DeleteSelected() {
    const std::optional<size_t> row = Selected();
    if (!row) return;
    working_.Items().Delete(*row);
    Refresh();
    SelectRow(working_.Items().Count() > 0 ? std::optional<size_t>(std::min(*row, working_.Items().Count() - 1))
                                           : std::nullopt);
    RowSelected();
  }

  void Import() {
    if (!targets_.ImportFromWordProcessor) return;
    WideString statistics;
    try {
      statistics = targets_.ImportFromWordProcessor(working_.Items());
    } catch (...) {
      Refresh();  // what came in before the error stays
      throw;
    }
    Refresh();
    UpdateButtons();
    TCustomizeMessageBox::ShowChoice(statistics, u"Import", {u"OK"}, 0, 0, TMessageIcon::Information, Form().Handle());
  }

  TConfigTargets targets_;
  TAutoCorrectManager working_;
  bool showing_ = false;
  bool multi_ = false;  // the replacement has several lines
  std::optional<size_t> selected_;
  // The list on its way from the worker, and the check for its arrival. Declared last: a
  // page closed meanwhile waits for the worker before anything else goes.
  std::future<std::unique_ptr<TAutoCorrectManager>> loading_;
  TIdleCallbacks::TRegistration loaded_;
};

}  // namespace

std::unique_ptr<TConfigPageWin> MakeAutoCorrectPage(TForm& host, const TConfigTargets& targets) {
  return std::make_unique<TAutoCorrectPage>(host, targets);
}

}  // namespace quillora
