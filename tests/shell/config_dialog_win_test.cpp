// The preferences dialog under Wine, driven through its controls: Cancel and OK, a bad number
// that keeps the dialog and every setting as they were, the monitor page's enabling, the tip
// box, deleting a profile, and the auto-correct page's button and save.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "framework/scope_guard.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "shell/config/config_dialog_win.h"
#include "ui/message_box_win.h"
#include "../ui/window_driver.h"

namespace quillora {
namespace {

using test::TDriver;
using test::WaitFor;

// The dialog's direct child of that class and caption.
HWND Child(const TForm& dialog, const wchar_t* className, const wchar_t* caption) {
  // FindWindowExW searches only the dialog's direct children. A miss fails the test but still
  // returns null, so later calls get a null handle.
  const HWND child = FindWindowExW(dialog.Handle(), nullptr, className, caption);
  EXPECT_TRUE(child) << WideToUtf8(FromWin(caption));
  return child;
}
// The control made right after a label (its edit or list).
HWND After(const TForm& dialog, const wchar_t* label) { return GetWindow(Child(dialog, L"Static", label), GW_HWNDNEXT); }
// BM_CLICK makes the button behave as if the user clicked it, so the dialog's own handlers run.
void Click(HWND button) { SendMessageW(button, BM_CLICK, 0, 0); }
bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }
bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }
void SetText(HWND window, const wchar_t* text) { SetWindowTextW(window, text); }
// Replaces an edit's text as typing does: the edit of a combo box tells nothing of a set text.
void Type(HWND edit, const wchar_t* text) {
  // Selecting everything first makes EM_REPLACESEL replace the whole text rather than insert at
  // the caret.
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}
std::wstring Text(HWND window) { return test::WindowTextOf(window); }

// Holds everything the dialog edits and counts calls to its Apply and SaveAutoCorrect callbacks,
// so tests can tell whether confirming applied or saved anything.
struct TFixture {
  TPreferences preferences;
  TApplicationProfileManager profiles;
  TAppClipboardFormatProfileManager formats;
  TAutoCorrectManager autocorrect;
  int applied = 0;
  int saves = 0;

  TFixture() {
    // Starts from defaults and one auto-correct entry, teh to the, with the modified mark cleared
    // so only a change made through the dialog can cause a save.
    preferences.ResetToDefaults();
    autocorrect.Items().Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
    autocorrect.Items().SetModified(false);
  }
  // The lambdas capture this, so the fixture must outlive any dialog built from these targets.
  TConfigTargets Targets() {
    TConfigTargets targets;
    targets.Preferences = &preferences;
    targets.Profiles = &profiles;
    targets.FormatProfiles = &formats;
    targets.AutoCorrect = [this]() -> TAutoCorrectManager& { return autocorrect; };
    targets.SaveAutoCorrect = [this] { ++saves; };
    targets.Apply = [this] { ++applied; };
    return targets;
  }
};

// Presses OK on the error box the dialog shows, and remembers its text.
class TErrorBoxCloser {
 public:
  // The driver's lambda looks for the customized message box. It keeps the text of the child that
  // contains "must be" and posts Escape to the box.
  TErrorBoxCloser()
      : driver_([this] {
          HWND box = test::FindTopLevel(TCustomizeMessageBox::kClassName);
          if (!box) return;
          for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (Text(child).find(L"must be") != std::wstring::npos) text = Text(child);
          test::PostKey(box, VK_ESCAPE);
        }) {}
  // Stays empty if no box with such text was seen.
  std::wstring text;

 private:
  TDriver driver_;
};

TEST(ConfigDialogTest, TheMonitorPageFollowsTheShowBoxAndOkTurnsTheWindowOff) {
  TFixture fixture;
  fixture.preferences.ShowHintWindow = true;
  fixture.preferences.HintWindowShowStyle = THintWindowShowStyle::ssAutoPopup;
  // The dialog reaches the settings only through the targets, and nothing is written to them
  // before Confirm.
  TFormListedConfig dialog(fixture.Targets());
  dialog.SelectCategory(1);
  const HWND show = Child(dialog, L"Button", L"&Show the monitor window");
  const HWND count = After(dialog, L"&Lines shown (1-5):");
  const HWND always = Child(dialog, L"Button", L"&Always visible at the bottom right");
  const HWND popup = Child(dialog, L"Button", L"&Pop up at the bottom right on a match");
  const HWND whole = Child(dialog, L"Button", L"Only when the command is &whole");
  EXPECT_TRUE(Enabled(count));
  EXPECT_TRUE(Enabled(whole)) << "pop-up style: it may hide";
  // Choosing always-visible unchecks the pop-up style and disables the whole-command option, which
  // matters only while the window may hide.
  Click(always);
  EXPECT_TRUE(Checked(always));
  EXPECT_FALSE(Checked(popup));
  EXPECT_FALSE(Enabled(whole)) << "always visible";
  Click(popup);
  // Unchecking the show box disables every monitor option, whichever style was last chosen.
  Click(show);
  for (HWND control : {count, always, popup, whole}) EXPECT_FALSE(Enabled(control));
  EXPECT_TRUE(fixture.preferences.ShowHintWindow) << "nothing before OK";
  // Confirm acts as OK: it writes the settings and calls Apply once.
  ASSERT_TRUE(dialog.Confirm());
  EXPECT_FALSE(fixture.preferences.ShowHintWindow);
  EXPECT_EQ(fixture.applied, 1);
}

TEST(ConfigDialogTest, ABadNumberKeepsTheDialogAndEverySettingAsTheyWere) {
  struct TCase {
    int page;
    const wchar_t* label;
    const wchar_t* text;
  };
  // Each value is one past its field's range as the label gives it: 6 for 1-5, 51 for 1-50, 0 for
  // 1-10, 10001 for 0-10000.
  for (const TCase& c : {TCase{1, L"&Lines shown (1-5):", L"6"}, TCase{2, L"R&ows (1-50):", L"51"},
                         TCase{2, L"Co&lumns (1-10):", L"0"}, TCase{0, L"Capture &delay (0-10000 ms):", L"10001"}}) {
    TFixture fixture;
    TFormListedConfig dialog(fixture.Targets());
    // A change on the first page, which writes before the bad one.
    Click(Child(dialog, L"Button", L"&Back up the action database"));
    const bool backup = fixture.preferences.BackupUserDatabase;
    dialog.SelectCategory(c.page);
    SetText(After(dialog, c.label), c.text);
    // Pages 0 and 2 give page 5, and page 1 gives page 4, so OK is always pressed from a page
    // other than the one with the bad value.
    dialog.SelectCategory(5 - c.page % 2);  // another page is shown when OK is pressed
    bool confirmed = true;
    std::wstring message;
    {
      // The closer lives only while Confirm runs, so it answers the error box Confirm raises.
      TErrorBoxCloser closer;
      confirmed = dialog.Confirm();
    }
    EXPECT_FALSE(confirmed) << WideToUtf8(FromWin(c.text));
    // The backup setting's page comes before the bad one, yet its change is not kept: a refused
    // Confirm writes no setting at all.
    EXPECT_EQ(fixture.preferences.BackupUserDatabase, backup) << "no setting changed";
    EXPECT_EQ(fixture.applied, 0);
    // After the refusal the dialog switches back to the page holding the bad value.
    EXPECT_EQ(dialog.Controller().CurrentIndex(), c.page) << "the page with the bad value is shown";
  }
}

TEST(ConfigDialogTest, TheTipBoxShowsTheHintOfTheFocusedControl) {
  TFixture fixture;
  TFormListedConfig dialog(fixture.Targets());
  // The tip follows the focused control, so the dialog is shown and brought forward for this test
  // and hidden again at its end.
  ShowWindow(dialog.Handle(), SW_SHOW);
  SetForegroundWindow(dialog.Handle());
  struct TCase {
    const wchar_t* caption;
    const char16_t* hint;
  };
  for (const TCase& c : {TCase{L"&Back up the action database", u"Specifies to backup user database file automatically."},
                         TCase{L"&Edit...", u"Edit the selected shortcut key."}}) {
    SetFocus(Child(dialog, L"Button", c.caption));
    // UpdateCommands is called directly so the tip box reflects the new focus before it is read.
    dialog.UpdateCommands();
    EXPECT_EQ(dialog.TipBox().Text(), c.hint);
  }
  // With the category list focused, the tip shows the list's own hint.
  SetFocus(dialog.Categories().Handle());
  dialog.UpdateCommands();
  EXPECT_EQ(dialog.TipBox().Text(), u"Select a category to config.");
  ShowWindow(dialog.Handle(), SW_HIDE);
}

TEST(ConfigDialogTest, DeletingTheFirstOfThreeProfilesKeepsTheOthersSettings) {
  TFixture fixture;
  // The expander returns names unchanged, so the program files shown are exactly the ones given.
  fixture.profiles.SetEnvironmentExpander([](const WideString& name) { return name; });
  for (const char16_t* name : {u"one.exe", u"two.exe", u"three.exe"}) {
    TApplicationProfile& profile = fixture.profiles.AddProfile();
    profile.SetProcessFileName(name);
  }
  // The second and third profiles get different settings, so a setting moved to the wrong profile
  // by the deletion would show.
  fixture.profiles.Profiles()[1]->SetAutoInputTextByKeystrokes(true);
  fixture.profiles.Profiles()[2]->EraseKeys().SetSingle(kShortcutCtrl | 'H');
  TFormListedConfig dialog(fixture.Targets());
  dialog.SelectCategory(3);
  const HWND file = After(dialog, L"Program &file:");
  EXPECT_EQ(Text(file), L"one.exe");
  // Typed: the editor's fields belong to the profile that goes.
  Type(FindWindowExW(file, nullptr, L"Edit", nullptr), L"edited.exe");
  // Deleting shows the next profile with its own file name and keystroke setting, not the name
  // typed for the deleted one.
  Click(Child(dialog, L"Button", L"&Delete"));
  EXPECT_EQ(Text(file), L"two.exe");
  EXPECT_TRUE(Checked(Child(dialog, L"Button", L"&Typing it as keystrokes")));
  ASSERT_TRUE(dialog.Confirm());
  const auto& kept = fixture.profiles.Profiles();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]->ProcessFileName(), u"two.exe");
  EXPECT_TRUE(kept[0]->AutoInputTextByKeystrokes());
  // The second profile's erase keys stay empty, so the third profile's keys were never copied into
  // it.
  EXPECT_EQ(kept[0]->EraseKeys().Count(), 0u) << "never written into";
  EXPECT_EQ(kept[1]->ProcessFileName(), u"three.exe");
  EXPECT_EQ(kept[1]->EraseKeys().First(), kShortcutCtrl | 'H');
  EXPECT_TRUE(fixture.profiles.Changed());
}

TEST(ConfigDialogTest, EveryNumberFieldHasArrowsThatStepItWithinItsRangeAtEveryDpi) {
  struct TCase {
    int page;
    const wchar_t* label;
    int min, max;
    int (*stored)(const TPreferences&);
  };
  const TCase cases[] = {
      {1, L"&Lines shown (1-5):", 1, 5, [](const TPreferences& p) { return p.HintWindowItemCount; }},
      {2, L"R&ows (1-50):", 1, 50, [](const TPreferences& p) { return p.PopupRowCount; }},
      {2, L"Co&lumns (1-10):", 1, 10, [](const TPreferences& p) { return p.PopupColumnCount; }},
      {0, L"Capture &delay (0-10000 ms):", 0, 10000, [](const TPreferences& p) { return p.ClipboardCaptureDelay(); }},
  };
  const auto number = [](int value) { return std::to_wstring(value); };
  // Up or Down pressed in the field, as its window gets the keys.
  const auto press = [](HWND field, WPARAM key) {
    // lParam 1 is a repeat count of one. The key-up value also sets the previous-state and
    // transition bits, as Windows does for a released key.
    SendMessageW(field, WM_KEYDOWN, key, 1);
    SendMessageW(field, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
  };
  // Every field is checked at 96 and at 144 DPI, where sizes grow by half.
  for (const int dpi : {96, 144}) {
    for (const TCase& c : cases) {
      const std::string name = WideToUtf8(FromWin(c.label)) + " at " + std::to_string(dpi);
      TFixture fixture;
      TFormListedConfig dialog(fixture.Targets(), nullptr, dpi);
      dialog.SelectCategory(c.page);
      const HWND field = After(dialog, c.label);
      // The arrows are created right after their field, so they are its next sibling.
      const HWND arrows = GetWindow(field, GW_HWNDNEXT);
      wchar_t className[64] = {};
      GetClassNameW(arrows, className, 64);
      // The up-down control must name the field as its buddy, which is what makes its steps change
      // that field's text.
      ASSERT_EQ(std::wstring(className), std::wstring(UPDOWN_CLASSW)) << name;
      EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(arrows, UDM_GETBUDDY, 0, 0)), field) << name;
      int min = -1, max = -1;
      // UDM_GETRANGE32 fills both limits through the pointers given. The starting -1 is a value no
      // case expects for both.
      SendMessageW(arrows, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&min), reinterpret_cast<LPARAM>(&max));
      EXPECT_EQ(min, c.min) << name;
      EXPECT_EQ(max, c.max) << name;
      // Beside the field, as tall, and as wide as the DPI makes 17 pixels.
      RECT fieldBounds{}, arrowBounds{};
      GetWindowRect(field, &fieldBounds);
      GetWindowRect(arrows, &arrowBounds);
      EXPECT_EQ(arrowBounds.left, fieldBounds.right) << name;
      EXPECT_EQ(arrowBounds.bottom - arrowBounds.top, fieldBounds.bottom - fieldBounds.top) << name;
      // At 144 DPI the expected width is 17 * 144 / 96 = 25 pixels in integer division, with one
      // pixel allowed either way for rounding.
      EXPECT_NEAR(arrowBounds.right - arrowBounds.left, 17 * dpi / 96, 1) << name;
      SetFocus(field);
      // From one below the top, one Up press reaches the maximum and a second leaves it there. The
      // same holds from one above the bottom with Down.
      SetText(field, number(c.max - 1).c_str());
      press(field, VK_UP);
      EXPECT_EQ(Text(field), number(c.max)) << name;
      press(field, VK_UP);
      EXPECT_EQ(Text(field), number(c.max)) << name << ": stops at the top";
      SetText(field, number(c.min + 1).c_str());
      press(field, VK_DOWN);
      EXPECT_EQ(Text(field), number(c.min)) << name;
      press(field, VK_DOWN);
      EXPECT_EQ(Text(field), number(c.min)) << name << ": stops at the bottom";
      // The field ends on its minimum, which is in range, so OK must accept it and store exactly
      // that value.
      ASSERT_TRUE(dialog.Confirm()) << name;
      EXPECT_EQ(c.stored(fixture.preferences), c.min) << name;
    }
  }
}

TEST(ConfigDialogTest, TheProgramFileListOffersTheRunningProgramsAndTakesWhatIsTyped) {
  TFixture fixture;
  fixture.profiles.SetEnvironmentExpander([](const WideString& name) { return name; });
  fixture.profiles.AddProfile().SetProcessFileName(u"one.exe");
  TFormListedConfig dialog(fixture.Targets());
  dialog.SelectCategory(3);
  const HWND file = After(dialog, L"Program &file:");
  wchar_t className[64] = {};
  GetClassNameW(file, className, 64);
  // The comparison ignores case, so a class name returned in other letter case still matches.
  ASSERT_EQ(_wcsicmp(className, L"ComboBox"), 0) << "a drop-down beside Browse";
  EXPECT_EQ(Text(file), L"one.exe");
  SendMessageW(file, CB_SHOWDROPDOWN, TRUE, 0);
  std::vector<std::wstring> offered;
  for (int i = 0; i < static_cast<int>(SendMessageW(file, CB_GETCOUNT, 0, 0)); ++i) {
    // CB_GETLBTEXT needs a buffer that holds the whole item, so twice MAX_PATH allows for long
    // paths.
    wchar_t item[MAX_PATH * 2] = {};
    SendMessageW(file, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
    offered.emplace_back(item);
  }
  SendMessageW(file, CB_SHOWDROPDOWN, FALSE, 0);
  wchar_t self[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  // The running test program's own path must be among the entries offered, compared without regard
  // to case.
  EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                          [&](const std::wstring& path) { return _wcsicmp(path.c_str(), self) == 0; }))
      << "this test program runs, so it is offered";
  EXPECT_EQ(Text(file), L"one.exe") << "dropping down keeps the text";
  // The path is typed into the combo box's edit rather than picked from the list, and that typed
  // text is what OK stores.
  Type(FindWindowExW(file, nullptr, L"Edit", nullptr), self);
  ASSERT_TRUE(dialog.Confirm());
  EXPECT_EQ(_wcsicmp(AsWin(fixture.profiles.Profiles()[0]->ProcessFileName()), self), 0);
}

TEST(ConfigDialogTest, TheAutoCorrectPageReplacesOnlyAChangedEntryAndSavesOnlyAChangedList) {
  TFixture fixture;
  {
    // This first dialog only shows the auto-correct page and confirms, so no save may follow. It
    // is destroyed before the second one is made.
    TFormListedConfig dialog(fixture.Targets());
    dialog.SelectCategory(5);
    ASSERT_TRUE(dialog.Confirm());
    EXPECT_EQ(fixture.saves, 0) << "looked at, not changed: not saved";
  }
  TFormListedConfig dialog(fixture.Targets());
  dialog.SelectCategory(5);
  const HWND word = After(dialog, L"&Replace:");
  const HWND with = After(dialog, L"&With:");
  const HWND add = Child(dialog, L"Button", L"&Add");
  // A word that has an entry turns Add into Replace, which stays disabled until the replacement
  // differs from the entry's.
  SetText(word, L"teh");
  EXPECT_EQ(Text(add), L"Repl&ace");
  EXPECT_FALSE(Enabled(add)) << "the replacement is the entry's";
  SetText(with, L"the");
  EXPECT_FALSE(Enabled(add));
  SetText(with, L"the!");
  EXPECT_TRUE(Enabled(add));
  // A word with no entry turns the button back into Add.
  SetText(word, L"recieve");
  EXPECT_EQ(Text(add), L"&Add");
  SetText(with, L"receive");
  ASSERT_TRUE(Enabled(add));
  Click(add);
  // The new entry stays in the dialog until OK. Confirm then adds it and calls SaveAutoCorrect
  // once.
  EXPECT_EQ(fixture.autocorrect.Items().Count(), 1u) << "nothing before OK";
  ASSERT_TRUE(dialog.Confirm());
  EXPECT_EQ(fixture.saves, 1);
  ASSERT_NE(fixture.autocorrect.Find(u"recieve"), nullptr);
  EXPECT_EQ(fixture.autocorrect.Find(u"recieve")->Replacement(), u"receive");
}

TEST(ConfigDialogTest, AListNotHeldYetIsLoadedOnAWorkerWhileThePageShows) {
  TFixture fixture;
  std::unique_ptr<TAutoCorrectManager> held;
  // A manual-reset event, created unsignalled, holds the loader until the test has checked the
  // page while the list is loading.
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(release, nullptr);
  const TScopeExit closeRelease([release] { CloseHandle(release); });
  TConfigTargets targets = fixture.Targets();
  // HeldAutoCorrect returns null until a list is adopted, so the page finds no list in memory and
  // starts the load.
  targets.HeldAutoCorrect = [&held] { return held.get(); };
  std::atomic<DWORD> loadingThread = 0;
  targets.LoadAutoCorrect = [release, &loadingThread] {
    loadingThread = GetCurrentThreadId();
    WaitForSingleObject(release, 10000);  // the file is slow to read
    auto list = std::make_unique<TAutoCorrectManager>();
    list->Items().Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
    list->Items().Add(std::make_unique<TAutoCorrectItem>(u"adn", u"and", false));
    list->Items().SetModified(false);
    return list;
  };
  // Adoption keeps a list that is already held and otherwise takes the loaded one, returning
  // whichever stays.
  targets.AdoptAutoCorrect = [&held](std::unique_ptr<TAutoCorrectManager> loaded) -> TAutoCorrectManager& {
    if (!held) held = std::move(loaded);
    return *held;
  };
  TFormListedConfig dialog(targets);
  dialog.SelectCategory(5);
  EXPECT_EQ(dialog.Controller().CurrentIndex(), 5) << "shown while the list loads";
  const HWND count = FindWindowExW(dialog.Handle(), nullptr, L"Static", L"Loading the list...");
  ASSERT_NE(count, nullptr);
  const HWND word = After(dialog, L"&Replace:");
  EXPECT_FALSE(Enabled(word)) << "nothing to edit yet";
  EXPECT_FALSE(Enabled(Child(dialog, L"Button", L"&Add")));
  SetEvent(release);
  // Messages are served in 10 ms steps, for at most about ten seconds, until the count label shows
  // the loaded list.
  for (int i = 0; i < 1000 && Text(count) != L"Total 2 items"; ++i) ServeMessagesFor(TMilliseconds(10));
  ASSERT_EQ(Text(count), L"Total 2 items");
  // The loader recorded its thread, which must differ from the test's own thread, where the dialog
  // also runs.
  EXPECT_NE(loadingThread.load(), GetCurrentThreadId()) << "loaded on a worker";
  ASSERT_NE(held, nullptr) << "the program holds the loaded list";
  EXPECT_EQ(held->Items().Count(), 2u);
  EXPECT_TRUE(Enabled(word));
  SetText(word, L"teh");
  EXPECT_EQ(Text(Child(dialog, L"Button", L"Repl&ace")), L"Repl&ace");
  ASSERT_TRUE(dialog.Confirm());
  // The loader cleared the list's modified mark, and looking up an entry changes nothing, so
  // confirming saves nothing.
  EXPECT_EQ(fixture.saves, 0) << "loaded, not changed";
}

TEST(ConfigDialogTest, DeleteInTheAutoCorrectListDeletesTheSelectedEntryAsTheButtonDoes) {
  TFixture fixture;
  fixture.autocorrect.Items().Add(std::make_unique<TAutoCorrectItem>(u"adn", u"and", false));
  fixture.autocorrect.Items().SetModified(false);
  TFormListedConfig dialog(fixture.Targets());
  dialog.SelectCategory(5);
  HWND list = nullptr;  // the shown page's list (the formats page has one too)
  for (HWND child = FindWindowExW(dialog.Handle(), nullptr, WC_LISTVIEWW, nullptr); child && !list;
       child = FindWindowExW(dialog.Handle(), child, WC_LISTVIEWW, nullptr))
    if (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE) list = child;
  ASSERT_NE(list, nullptr);
  SetText(After(dialog, L"&Replace:"), L"teh");  // selects its entry
  // teh, which was added first, shows at index 1, after adn.
  ASSERT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  SetFocus(list);
  // Delete sent to the focused list removes the selected entry, leaving one row. The list has
  // changed, so confirming saves it once.
  SendMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(ListView_GetItemCount(list), 1);
  ASSERT_TRUE(dialog.Confirm());
  EXPECT_EQ(fixture.saves, 1);
  EXPECT_EQ(fixture.autocorrect.Find(u"teh"), nullptr);
  EXPECT_NE(fixture.autocorrect.Find(u"adn"), nullptr);
}

}  // namespace
}  // namespace quillora
