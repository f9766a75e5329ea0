// The pages that edit plain preferences: General (the global shortcuts, command
// recognition, start with Windows, the database backup, the clipboard capture), Monitor
// Window and Action Selector.
#include <array>
#include <string>

#include "input/shortcut_code.h"
#include "shell/config/config_page_win.h"
#include "ui/report_list_win.h"
#include "ui/shortcut_editor_win.h"

namespace quillora {
namespace {

// The decimal text put into the number edits.
WideString NumberText(int value) { return Utf8ToWide(std::to_string(value)); }

class TGeneralPage : public TConfigPageWin {
 public:
  // actionUsing_ is copied from the targets so EditShortcut can ask the program later, when the
  // dialog runs.
  TGeneralPage(TForm& host, const TConfigTargets& targets)
      : TConfigPageWin(u"General", host), actionUsing_(targets.ActionUsingShortcut) {
    Add<TGroupBox>({0, 0, TFormListedConfig::kPageWidth, 132}, u"Shortcuts");
    shortcuts = &Add<TReportList>({10, 20, 320, 100}, u"");
    shortcuts->AddColumn(u"Trigger", 140);
    shortcuts->AddColumn(u"Shortcut", 170);
    // Texts are supplied on request for the three rows: column 0 is the row's name, column 1 the
    // held code as shortcut text. Any other row is empty.
    shortcuts->OnGetText = [this](int row, int column) -> WideString {
      if (row < 0 || row >= 3) return {};
      return column == 0 ? WideString(kRowNames[static_cast<size_t>(row)]) : ShortcutText(codes_[static_cast<size_t>(row)]);
    };
    shortcuts->SetItemCount(3);
    // Starts with row 0's tip, matching ReadSettings, which selects row 0.
    shortcuts->Hint = kRowTips[0];
    // A new selection swaps the list's hint for that row's tip.
    shortcuts->OnSelectionChanged = [this] { RowTip(); };
    editButton = &Add<TButton>({340, 20, 110, 24}, u"&Edit...");
    editButton->Hint = u"Edit the selected shortcut key.";
    editButton->OnClick = [this] { EditShortcut(); };

    enableCommand = &Add<TCheckBox>({0, 142, 440, 20}, u"Enable co&mmand recognition");
    enableCommand->Hint =
        u"If it is enabled, Quillora will treat the letters you entered as command and execute after the trigger "
        u"shortcut key pressed. Even it is disabled, you can always execute any action from the action selector.";
    autoRun = &Add<TCheckBox>({0, 166, 440, 20}, u"&Run Quillora when Windows starts");
    autoRun->Hint = u"If it is selected, Quillora will automatically run when Windows boot up";
    backup = &Add<TCheckBox>({0, 190, 440, 20}, u"&Back up the action database");
    backup->Hint = u"Specifies to backup user database file automatically.";

    Add<TGroupBox>({0, 220, TFormListedConfig::kPageWidth, 84}, u"Multiple clipboard");
    Add<TLabel>({10, 244, 200, 16}, u"Capture &delay (0-10000 ms):");
    captureDelay = &Add<TEdit>({214, 240, 63, 22}, u"");
    captureDelay->Hint = u"Specifies the delay interval before start capturing when clipboard changing is detected.\r\n";
    // The arrows are not kept, since nothing on this page enables or disables them.
    NumberArrows(*captureDelay, kCaptureDelayRange);
    captureTrayIcon = &Add<TCheckBox>({10, 272, 430, 20}, u"Change the &tray icon while capturing");
    captureTrayIcon->Hint = u"Specifies to change the tray icon during capturing clipboard.\r\nThis will give you visual feedback.";
  }

  void ReadSettings(const TPreferences& preferences) override {
    // Index order is primary, secondary, toggle, the same order as kRowNames, kRowUses and
    // kRowTips.
    codes_ = {preferences.MainHotkey, preferences.SecondaryHotkey, preferences.ToggleEnableHotkey};
    enableCommand->SetChecked(preferences.EnableCommand);
    autoRun->SetChecked(preferences.AutoRun);
    backup->SetChecked(preferences.BackupUserDatabase);
    captureDelay->SetText(NumberText(preferences.ClipboardCaptureDelay()));
    captureTrayIcon->SetChecked(preferences.ClipboardCaptureChangeTrayIcon);
    // Selects the first row so Edit has a row to act on.
    shortcuts->Select({0}, 0);
    // The list takes its texts from codes_ when it paints, so the freshly read codes show only
    // after a repaint.
    RefreshRows();
  }

  void WriteSettings(TPreferences& preferences) override {
    // The delay is parsed before any assignment, so a bad value raises before this page changes
    // anything in the copy.
    const int delay = ParseRangedNumber(captureDelay->Text(), kCaptureDelayRange, u"The clipboard capture delay");
    preferences.MainHotkey = codes_[0];
    preferences.SecondaryHotkey = codes_[1];
    preferences.ToggleEnableHotkey = codes_[2];
    preferences.EnableCommand = enableCommand->Checked();
    preferences.AutoRun = autoRun->Checked();
    preferences.BackupUserDatabase = backup->Checked();
    preferences.SetClipboardCaptureDelay(delay);
    preferences.ClipboardCaptureChangeTrayIcon = captureTrayIcon->Checked();
  }

  // The row's code as the page holds it (before OK).
  uint32_t Code(size_t row) const { return codes_.at(row); }

  TReportList* shortcuts = nullptr;
  TButton* editButton = nullptr;
  TCheckBox* enableCommand = nullptr;
  TCheckBox* autoRun = nullptr;
  TCheckBox* backup = nullptr;
  TEdit* captureDelay = nullptr;
  TCheckBox* captureTrayIcon = nullptr;

 private:
  static constexpr std::array<const char16_t*, 3> kRowNames = {u"Primary trigger", u"Secondary trigger",
                                                               u"Enable/Disable"};
  static constexpr std::array<const char16_t*, 3> kRowUses = {u"the primary trigger", u"the secondary trigger",
                                                              u"the Enable/Disable shortcut"};
  static constexpr std::array<const char16_t*, 3> kRowTips = {
      u"The primary shortcut key to execute a command or pop up the action selector. Usually you can set keyboard to it.",
      u"The secondary shortcut key to execute a command or pop up the action selector. Usually you can set mouse to it.",
      u"The shortcut key to enable or disable Quillora quickly"};

  // The first selected row, or -1 when none is selected.
  int SelectedRow() const {
    const std::vector<int> selected = shortcuts->Selected();
    return selected.empty() ? -1 : selected.front();
  }

  // Invalidating the whole list makes it ask OnGetText again for every visible row.
  void RefreshRows() { InvalidateRect(shortcuts->Handle(), nullptr, TRUE); }

  void RowTip() {
    const int row = SelectedRow();
    // With no row selected, the list's hint stays as it was.
    if (row < 0 || row >= 3) return;
    shortcuts->Hint = kRowTips[static_cast<size_t>(row)];
  }

  // Opens the modal shortcut editor on the selected row's held code. The new code is kept in
  // codes_ only, and reaches the preferences at OK.
  void EditShortcut() {
    const int row = SelectedRow();
    if (row < 0) return;
    TShortcutEditorDialog editor(Form().Handle(), Form().Dpi());
    // First checks this page's other two rows, holding codes not yet saved; e.g. giving the
    // secondary row the primary's code answers "the primary trigger". Only then is the program
    // asked. The row being edited is skipped so its own code is never reported.
    editor.Frame().UseQuery = [this, row](uint32_t code) -> WideString {
      for (size_t other = 0; other < codes_.size(); ++other)
        if (static_cast<int>(other) != row && codes_[other] == code) return kRowUses[other];
      return actionUsing_ ? actionUsing_(code) : WideString();
    };
    editor.Frame().ShowShortcut(codes_[static_cast<size_t>(row)]);
    // Cancel leaves the held code as it was.
    if (editor.ShowModal() != mrOk) return;
    codes_[static_cast<size_t>(row)] = editor.Frame().EditedShortcut();
    RefreshRows();
  }

  TShortcutUseQuery actionUsing_;
  // The working copy of the three shortcut codes, changed by the editor and written out at OK.
  std::array<uint32_t, 3> codes_{};
};

class TMonitorPage : public TConfigPageWin {
 public:
  explicit TMonitorPage(TForm& host) : TConfigPageWin(u"Monitor Window", host) {
    show = &Add<TCheckBox>({0, 0, 440, 20}, u"&Show the monitor window");
    show->Hint = u"If it is selected, a small yellow window will show on the screen to indicate the current command";
    Add<TLabel>({18, 30, 220, 16}, u"&Lines shown (1-5):");
    count = &Add<TEdit>({240, 26, 43, 22}, u"");
    count->Hint = u"Specifies how many actions with similar command will be shown at the same time";
    // countArrows is kept so ApplyEnabling can disable the arrows together with their edit.
    countArrows = &NumberArrows(*count, kMonitorLinesRange);
    Add<TGroupBox>({18, 58, 420, 96}, u"Style");
    alwaysVisible = &Add<TRadioButton>({28, 78, 400, 20}, u"&Always visible at the bottom right");
    alwaysVisible->Hint = u"Specifies the monitor will be always visible and sit down at the right bottom of the screen";
    autoPopup = &Add<TRadioButton>({28, 102, 400, 20}, u"&Pop up at the bottom right on a match");
    autoPopup->Hint =
        u"Specifies the monitor will be only visible when partial action recognized and sit at the right bottom of the "
        u"screen";
    withCaret = &Add<TRadioButton>({28, 126, 400, 20}, u"Pop up &beside the caret on a match");
    withCaret->Hint =
        u"Specifies the monitor will be only visible when partial action recognized and move with current caret";
    onlyWhenMatched = &Add<TCheckBox>({18, 164, 420, 20}, u"Only when the command is &whole");
    onlyWhenMatched->Hint = u"Specifies the monitor will be only visible when action fully recognized and can be executed";
    showIcon = &Add<TCheckBox>({18, 188, 420, 20}, u"Show the actions' &icons");
    show->OnClick = [this] { ApplyEnabling(); };
    for (TRadioButton* style : {alwaysVisible, autoPopup, withCaret})
      style->OnClick = [this, style] {
        CheckStyle(style);
        ApplyEnabling();
      };
  }

  void ReadSettings(const TPreferences& preferences) override {
    show->SetChecked(preferences.ShowHintWindow);
    count->SetText(NumberText(preferences.HintWindowItemCount));
    // Any stored style other than the two pop-up styles is shown as always visible.
    CheckStyle(preferences.HintWindowShowStyle == THintWindowShowStyle::ssPopupWithCaret ? withCaret
               : preferences.HintWindowShowStyle == THintWindowShowStyle::ssAutoPopup    ? autoPopup
                                                                                         : alwaysVisible);
    onlyWhenMatched->SetChecked(preferences.HintWindowShowWhenMatched);
    showIcon->SetChecked(preferences.HintWindowShowIcon);
    // Brings the enabled state in line with the values just read.
    ApplyEnabling();
  }

  void WriteSettings(TPreferences& preferences) override {
    // Parsed before any assignment, so a bad line count leaves this page's part of the copy
    // unwritten.
    const int lines = ParseRangedNumber(count->Text(), kMonitorLinesRange, u"The lines shown in the monitor window");
    preferences.ShowHintWindow = show->Checked();
    preferences.HintWindowItemCount = lines;
    preferences.HintWindowShowStyle = THintWindowShowStyle::ssAlwaysVisible;
    if (autoPopup->Checked()) preferences.HintWindowShowStyle = THintWindowShowStyle::ssAutoPopup;
    if (withCaret->Checked()) preferences.HintWindowShowStyle = THintWindowShowStyle::ssPopupWithCaret;
    preferences.HintWindowShowWhenMatched = onlyWhenMatched->Checked();
    preferences.HintWindowShowIcon = showIcon->Checked();
  }

  TCheckBox* show = nullptr;
  TEdit* count = nullptr;
  TUpDown* countArrows = nullptr;
  TRadioButton* alwaysVisible = nullptr;
  TRadioButton* autoPopup = nullptr;
  TRadioButton* withCaret = nullptr;
  TCheckBox* onlyWhenMatched = nullptr;
  TCheckBox* showIcon = nullptr;

 private:
  void CheckStyle(TRadioButton* checked) {
    for (TRadioButton* style : {alwaysVisible, autoPopup, withCaret}) style->SetChecked(style == checked);
  }
  void ApplyEnabling() {
    // For example, show and always visible both ticked enable the count and styles but disable
    // "only when whole". With show unticked, all of them are disabled; the icon box is never
    // disabled.
    const TMonitorPageEnabling enabling = MonitorPageEnabling(show->Checked(), alwaysVisible->Checked());
    for (TControl* control : {static_cast<TControl*>(count), static_cast<TControl*>(countArrows),
                              static_cast<TControl*>(alwaysVisible), static_cast<TControl*>(autoPopup),
                              static_cast<TControl*>(withCaret)})
      control->SetEnabled(enabling.CountAndStyles);
    onlyWhenMatched->SetEnabled(enabling.OnlyWhenMatched);
  }
};

class TSelectorPage : public TConfigPageWin {
 public:
  explicit TSelectorPage(TForm& host) : TConfigPageWin(u"Action Selector", host) {
    inputBox = &Add<TCheckBox>({0, 0, 440, 20}, u"Show the quick &input box");
    inputBox->Hint = u"Display the quick input box";
    mru = &Add<TCheckBox>({0, 24, 440, 20}, u"Show the most &recently used actions");
    mru->Hint = u"Display the most recently used actions";
    description = &Add<TCheckBox>({0, 48, 440, 20}, u"Show the actions' &descriptions");
    description->Hint = u"Display the description of each action";
    tips = &Add<TCheckBox>({0, 72, 440, 20}, u"Show &tooltips");
    tips->Hint = u"Display tooltips for action under the mouse";
    Add<TLabel>({0, 106, 160, 16}, u"R&ows (1-50):");
    rows = &Add<TEdit>({170, 102, 43, 22}, u"");
    rows->Hint = u"Specifies how many rows of the action selector";
    NumberArrows(*rows, kSelectorRowsRange);
    Add<TLabel>({0, 136, 160, 16}, u"Co&lumns (1-10):");
    columns = &Add<TEdit>({170, 132, 43, 22}, u"");
    columns->Hint = u"Specifies how many columns of the action selector";
    NumberArrows(*columns, kSelectorColumnsRange);
  }

  // Unlike the monitor page, nothing here is enabled or disabled by another control.
  void ReadSettings(const TPreferences& preferences) override {
    inputBox->SetChecked(preferences.InputBoxVisible);
    mru->SetChecked(preferences.MRUVisible);
    description->SetChecked(preferences.ShowDescription);
    tips->SetChecked(preferences.PopupShowTip);
    rows->SetText(NumberText(preferences.PopupRowCount));
    columns->SetText(NumberText(preferences.PopupColumnCount));
  }

  void WriteSettings(TPreferences& preferences) override {
    // Rows are checked before columns, so when both are bad the rows error is the one shown; both
    // are parsed before any field is written.
    const int rowCount = ParseRangedNumber(rows->Text(), kSelectorRowsRange, u"The action selector's rows");
    const int columnCount = ParseRangedNumber(columns->Text(), kSelectorColumnsRange, u"The action selector's columns");
    preferences.InputBoxVisible = inputBox->Checked();
    preferences.MRUVisible = mru->Checked();
    preferences.ShowDescription = description->Checked();
    preferences.PopupShowTip = tips->Checked();
    preferences.PopupRowCount = rowCount;
    preferences.PopupColumnCount = columnCount;
  }

  TCheckBox* inputBox = nullptr;
  TCheckBox* mru = nullptr;
  TCheckBox* description = nullptr;
  TCheckBox* tips = nullptr;
  TEdit* rows = nullptr;
  TEdit* columns = nullptr;
};

}  // namespace

// Each factory hands the page back as its base type; the dialog keeps ownership in pages_.
std::unique_ptr<TConfigPageWin> MakeGeneralPage(TForm& host, const TConfigTargets& targets) {
  return std::make_unique<TGeneralPage>(host, targets);
}
std::unique_ptr<TConfigPageWin> MakeMonitorPage(TForm& host) { return std::make_unique<TMonitorPage>(host); }
std::unique_ptr<TConfigPageWin> MakeSelectorPage(TForm& host) { return std::make_unique<TSelectorPage>(host); }

}  // namespace quillora
