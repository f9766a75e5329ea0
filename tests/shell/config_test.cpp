// The preferences dialog's rules: the pages' order and what OK and a failing page do, the
// number checks, the monitor page's enabling, the version text, editing the application
// profiles and the clipboard format profiles, and the auto-correct page's type-ahead and
// Add/Replace button.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/text_case.h"
#include "shell/config/autocorrect_editor.h"
#include "shell/config/config_page.h"
#include "shell/config/format_profiles_editor.h"
#include "shell/config/profile_list_editor.h"

namespace quillora {
namespace {

// A page that records what is done to it, writing one number into the preferences.
class TRecordingPage : public TConfigPage {
 public:
  // The page keeps only the pointer to the log string, so the string must outlive it; TPages
  // declares log before the pages, so it is built first and destroyed last.
  TRecordingPage(WideString caption, std::string* log) : TConfigPage(std::move(caption)), log_(log) {}
  // The entry is logged before the failure check, so a refused entry still shows as "enter" in the
  // log, and the base call comes last, so a page whose entry throws never reaches it.
  void EnterPage() override {
    Log("enter");
    if (failEnter) throw Exception("cannot enter");
    TConfigPage::EnterPage();
  }
  // Logged before the check as well; with failLeave set, the controller gets the exception after
  // the new page has already been entered and shown.
  void LeavePage() override {
    Log("leave");
    if (failLeave) throw Exception("cannot leave");
  }
  // Records the last show or hide in visible, which the failure tests read to see which page the
  // controller left on screen.
  void ShowPage(bool shown) override {
    Log(shown ? "show" : "hide");
    visible = shown;
  }
  // Every page reads and writes the same field, PopupRowCount, so whichever entered page is
  // written last decides the value that reaches the preferences.
  void ReadSettings(const TPreferences& preferences) override {
    Log("read");
    rows = preferences.PopupRowCount;
  }
  // The throw comes before the assignment, so a failing page writes nothing; its message is the
  // caption followed by ": bad value", e.g. "M: bad value" for the monitor page.
  void WriteSettings(TPreferences& preferences) override {
    Log("write");
    if (failWrite) throw Exception(Caption() + u": bad value");
    preferences.PopupRowCount = rows;
  }
  // Only logged, so the tests can check that commits follow the writes and are absent after a
  // failed write.
  void CommitShared() override { Log("commit"); }

  // Public, so each test can switch a failure on for one page after the pages are built.
  bool failEnter = false, failLeave = false, failWrite = false, visible = false;
  int rows = 0;

 private:
  // Each entry is the caption, a colon, the action and a trailing space, e.g. "G:enter ", which is
  // why every expected log ends in a space.
  void Log(const std::string& what) { *log_ += WideToUtf8(Caption()) + ":" + what + " "; }
  std::string* log_;
};

// Three recording pages share one log; the controller gets them in the order G, M, S, so these are
// indices 0, 1 and 2.
struct TPages {
  std::string log;
  TRecordingPage general{u"G", &log}, monitor{u"M", &log}, selector{u"S", &log};
  TConfigPageController controller{{&general, &monitor, &selector}};
};

// LoadPages reads every page in list order without entering any. Selecting page 0 twice enters it
// once, and moving to 2 enters and shows S before G is left and hidden.
TEST(ConfigPageControllerTest, PagesAreReadInOrderAndEnteredBeforeTheOldOneIsLeft) {
  TPages pages;
  TPreferences preferences;
  preferences.PopupRowCount = 7;
  pages.controller.LoadPages(preferences);
  EXPECT_EQ(pages.log, "G:read M:read S:read ");
  pages.log.clear();
  pages.controller.SelectPage(0);
  pages.controller.SelectPage(0);  // the same page: nothing
  pages.controller.SelectPage(2);
  EXPECT_EQ(pages.log, "G:enter G:show S:enter S:show G:leave G:hide ");
  EXPECT_EQ(pages.controller.CurrentIndex(), 2);
  // G stays marked entered after it is left; M was never selected, so it never was.
  EXPECT_TRUE(pages.general.Entered());
  EXPECT_FALSE(pages.monitor.Entered());
}

// There are two failures from page 0. First, M refuses to enter, so G is neither left nor hidden.
// Then G refuses to leave after S was entered and shown, so the controller hides S again and stays
// on 0.
TEST(ConfigPageControllerTest, APageThatFailsToEnterOrLeaveKeepsTheOldPageShown) {
  TPages pages;
  pages.controller.SelectPage(0);
  pages.monitor.failEnter = true;
  EXPECT_THROW(pages.controller.SelectPage(1), Exception);
  EXPECT_EQ(pages.controller.CurrentIndex(), 0);
  EXPECT_TRUE(pages.general.visible);
  EXPECT_FALSE(pages.monitor.visible);

  pages.general.failLeave = true;
  EXPECT_THROW(pages.controller.SelectPage(2), Exception);
  EXPECT_EQ(pages.controller.CurrentIndex(), 0);
  EXPECT_TRUE(pages.general.visible);
  EXPECT_FALSE(pages.selector.visible) << "the new page is hidden again";
}

// Only G was selected, so Confirm writes G alone: G's 12 reaches the preferences while S's 40 is
// ignored, G's commit follows its write, and the callback runs once.
TEST(ConfigPageControllerTest, OkWritesOnlyEnteredPagesIntoACopyAndSwapsItIn) {
  TPages pages;
  TPreferences preferences;
  preferences.PopupRowCount = 7;
  pages.controller.LoadPages(preferences);
  pages.controller.SelectPage(0);
  pages.general.rows = 12;
  pages.selector.rows = 40;  // never entered: never written
  pages.log.clear();
  int applied = 0;
  // The callback is the step after the written copy is swapped in; applied counts its calls.
  pages.controller.Confirm(preferences, [&] { ++applied; });
  EXPECT_EQ(pages.log, "G:write G:commit ");
  EXPECT_EQ(preferences.PopupRowCount, 12);
  EXPECT_EQ(applied, 1);
}

// Pages are entered in the order M, S, G, yet G (index 0) is written before M fails, so writes go
// in page order. The copy holding G's 12 is dropped: the preferences keep 7, nothing commits, the
// callback never runs and the controller selects M.
TEST(ConfigPageControllerTest, AFailingPageChangesNothingAndComesToTheFront) {
  TPages pages;
  TPreferences preferences;
  preferences.PopupRowCount = 7;
  pages.controller.LoadPages(preferences);
  pages.controller.SelectPage(1);
  pages.controller.SelectPage(2);
  pages.controller.SelectPage(0);
  pages.general.rows = 12;  // written into the copy before the failure
  pages.monitor.failWrite = true;
  pages.log.clear();
  int applied = 0;
  try {
    pages.controller.Confirm(preferences, [&] { ++applied; });
    FAIL() << "no error";
  } catch (const Exception& error) {
    // The page's own message reaches the caller unchanged.
    EXPECT_EQ(error.Message(), u"M: bad value");
  }
  EXPECT_EQ(preferences.PopupRowCount, 7) << "the preferences are as they were";
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(pages.log.find("commit"), std::string::npos) << pages.log;
  EXPECT_EQ(pages.controller.CurrentIndex(), 1) << "the failing page is shown";
}

// A value of -1 in the table marks text that must be refused. The cases show that surrounding
// spaces are trimmed and both bounds are inclusive. Empty text, a minus sign, trailing letters and
// a number too large for an int are all refused rather than clamped.
TEST(ConfigRulesTest, NumbersOutsideTheirRangeAreRefusedWithTheSettingsName) {
  struct TCase {
    const char16_t* text;
    int min, max;
    int value;  // -1: refused
  };
  for (const TCase& c : {TCase{u"3", 1, 5, 3}, TCase{u" 5 ", 1, 5, 5}, TCase{u"1", 1, 5, 1}, TCase{u"0", 1, 5, -1},
                         TCase{u"6", 1, 5, -1}, TCase{u"", 1, 5, -1}, TCase{u"-1", 1, 5, -1}, TCase{u"2x", 1, 5, -1},
                         TCase{u"50", 1, 50, 50}, TCase{u"51", 1, 50, -1}, TCase{u"10", 1, 10, 10},
                         TCase{u"11", 1, 10, -1}, TCase{u"0", 0, 10000, 0}, TCase{u"10000", 0, 10000, 10000},
                         TCase{u"10001", 0, 10000, -1}, TCase{u"99999999999", 0, 10000, -1}}) {
    if (c.value >= 0) {
      EXPECT_EQ(ParseRangedNumber(c.text, c.min, c.max, u"X"), c.value) << WideToUtf8(c.text);
    } else {
      EXPECT_THROW(ParseRangedNumber(c.text, c.min, c.max, u"X"), Exception) << WideToUtf8(c.text);
    }
  }
  // The error names the setting and gives the range in the fixed form "<name> must be a number
  // from <min> to <max>."
  try {
    ParseRangedNumber(u"9", 1, 5, u"Lines shown in the monitor window");
    FAIL();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Lines shown in the monitor window must be a number from 1 to 5.");
  }
}

// The result holds two flags compared together. With the box cleared, both are false whatever the
// style. With it ticked, the second is false only when alwaysVisible is set.
TEST(ConfigRulesTest, TheMonitorPagesControlsFollowTheShowBoxAndTheStyle) {
  struct TCase {
    bool show, alwaysVisible;
    TMonitorPageEnabling expected;
  };
  for (const TCase& c : {TCase{true, false, {true, true}}, TCase{true, true, {true, false}},
                         TCase{false, false, {false, false}}, TCase{false, true, {false, false}}})
    EXPECT_EQ(MonitorPageEnabling(c.show, c.alwaysVisible), c.expected) << c.show << c.alwaysVisible;
}

// Minors 1 to 9 get a leading zero, e.g. (2, 1) gives "2.01" and (1, 9) gives "1.09". A minor of
// 10 prints as it is, and 0 stays a single "0", giving "3.0".
TEST(ConfigRulesTest, TheVersionTextWritesOneDigitMinorsWithALeadingZero) {
  EXPECT_EQ(AboutVersionText(2, 10), u"Version 2.10");
  EXPECT_EQ(AboutVersionText(2, 1), u"Version 2.01");
  EXPECT_EQ(AboutVersionText(3, 0), u"Version 3.0");
  EXPECT_EQ(AboutVersionText(1, 9), u"Version 1.09");
}

// Three profiles with their own settings.
void FillProfiles(TApplicationProfileManager& profiles) {
  profiles.SetEnvironmentExpander([](const WideString& name) { return name; });
  const struct {
    const char16_t* name;
    uint32_t erase;
    bool typed;
  } rows[] = {{u"C:\\Tools\\edit.exe", kShortcutCtrl | kVirtualKeyBackspace, true},
              {u"notepad.exe", kShortcutCtrl | 'H', false},
              {u"", 0, true}};
  for (const auto& row : rows) {
    TApplicationProfile& profile = profiles.AddProfile();
    profile.SetProcessFileName(row.name);
    // Zero skips SetSingle, so the third profile keeps the erase keys a new profile starts with.
    if (row.erase) profile.EraseKeys().SetSingle(row.erase);
    profile.SetAutoInputTextByKeystrokes(row.typed);
  }
  profiles.Profiles()[1]->PasteKeys().Add(kShortcutCtrl | 'V');
}

// Captions show only the part after the last backslash, and an empty name shows "Undefine".
// Loading selects row 0 with the editor shown. Ctrl+Backspace is common choice 2, Ctrl+H appears
// as a custom key, and a profile with no erase key falls to choice 0. Moving the selection alone
// leaves Changed false.
TEST(ProfileListEditorTest, RowsShowTheFileNameAndTheEditorShowsTheEraseChoice) {
  TApplicationProfileManager profiles;
  FillProfiles(profiles);
  TProfileListEditor editor;
  editor.Load(profiles);
  ASSERT_EQ(editor.Count(), 3u);
  EXPECT_EQ(editor.Caption(0), u"edit.exe");
  EXPECT_EQ(editor.Caption(1), u"notepad.exe");
  EXPECT_EQ(editor.Caption(2), u"Undefine");
  EXPECT_EQ(editor.Selected(), 0u);
  EXPECT_TRUE(editor.EditorVisible());
  EXPECT_TRUE(editor.Fields().CommonErase);
  EXPECT_EQ(editor.Fields().CommonEraseIndex, 2) << "Ctrl + Backspace";
  editor.Select(1);
  EXPECT_FALSE(editor.Fields().CommonErase);
  EXPECT_EQ(editor.Fields().CustomEraseKey, kShortcutCtrl | 'H');
  EXPECT_EQ(editor.Fields().PasteKeys, std::vector<uint32_t>{kShortcutCtrl | 'V'});
  editor.Select(2);
  EXPECT_TRUE(editor.Fields().CommonErase);
  EXPECT_EQ(editor.Fields().CommonEraseIndex, 0) << "no erase key: the first common one";
  EXPECT_FALSE(editor.CanMoveDown());
  editor.Select(0);
  EXPECT_FALSE(editor.CanMoveUp());
  EXPECT_FALSE(editor.Changed()) << "looking is no change";
}

// Row 0's fields are edited and the row is then deleted. The pending edits must go with it and not
// be stored into the profile that moves into row 0. After CommitSelected, that profile still holds
// its own name, erase key and typing flag.
TEST(ProfileListEditorTest, DeletingAProfileNeverWritesItsFieldsIntoANeighbour) {
  TApplicationProfileManager profiles;
  FillProfiles(profiles);
  TProfileListEditor editor;
  editor.Load(profiles);
  // The user edits the first profile, then deletes it.
  TProfileEditorFields fields = editor.Fields();
  fields.FileName = u"changed.exe";
  fields.TypeText = false;
  editor.Edit(fields);
  editor.Delete();
  ASSERT_EQ(editor.Count(), 2u);
  EXPECT_EQ(editor.Selected(), 0u);
  editor.CommitSelected();
  const auto& kept = editor.Working().Profiles();
  EXPECT_EQ(kept[0]->ProcessFileName(), u"notepad.exe");
  EXPECT_EQ(kept[0]->EraseKeys().First(), kShortcutCtrl | 'H');
  EXPECT_FALSE(kept[0]->AutoInputTextByKeystrokes());
  EXPECT_EQ(kept[1]->ProcessFileName(), u"");
  EXPECT_TRUE(kept[1]->AutoInputTextByKeystrokes());
  // After a delete, the editor's fields are reloaded from the newly selected profile.
  EXPECT_EQ(editor.Fields(), TProfileEditorFields::Of(*kept[0])) << "the editor shows the row now selected";
  // The last row deleted: the one before it is selected; then none is left.
  editor.Select(1);
  editor.Delete();
  EXPECT_EQ(editor.Selected(), 0u);
  editor.Delete();
  EXPECT_FALSE(editor.Selected().has_value());
  EXPECT_FALSE(editor.EditorVisible());
  EXPECT_EQ(profiles.Profiles().size(), 3u) << "the program's profiles wait for OK";
}

// Add appends an empty profile and selects it. Edits are stored into their own profile before
// MoveUp moves it, with the name trimmed of spaces and tabs, and the selection follows the row
// from 3 to 2.
TEST(ProfileListEditorTest, AddMoveAndSelectStoreTheFieldsIntoTheirOwnProfile) {
  TApplicationProfileManager profiles;
  FillProfiles(profiles);
  TProfileListEditor editor;
  editor.Load(profiles);
  editor.Add();
  EXPECT_EQ(editor.Count(), 4u);
  EXPECT_EQ(editor.Selected(), 3u);
  EXPECT_EQ(editor.Caption(3), u"Undefine");
  TProfileEditorFields fields = editor.Fields();
  fields.FileName = u"  notepad.exe \t";
  fields.TypeText = true;
  editor.Edit(fields);
  editor.MoveUp();
  EXPECT_EQ(editor.Selected(), 2u);
  EXPECT_EQ(editor.Caption(2), u"notepad.exe") << "trimmed, stored before the move";
  EXPECT_EQ(editor.Caption(3), u"Undefine");
  EXPECT_TRUE(editor.Working().Profiles()[2]->AutoInputTextByKeystrokes());
  // A custom erase key and paste keys go in when another row is selected.
  fields = editor.Fields();
  fields.CommonErase = false;
  fields.CustomEraseKey = kShortcutAlt | 'X';
  fields.PasteKeys = {kShortcutCtrl | 'V', kShortcutShift | kVirtualKeyInsert};
  editor.Edit(fields);
  // Selecting row 0 is what stores row 2's custom erase key and both paste keys; the summary
  // counts the keys, here "2 keys".
  editor.Select(0);
  EXPECT_EQ(editor.Working().Profiles()[2]->EraseKeys().AllCodes(), std::vector<uint32_t>{kShortcutAlt | 'X'});
  EXPECT_EQ(editor.Working().Profiles()[2]->PasteKeys().Count(), 2u);
  EXPECT_EQ(PasteKeysSummary(editor.Working().Profiles()[2]->PasteKeys()), u"Paste key sequence: 2 keys");
  EXPECT_TRUE(editor.Changed());
}

// ProfileFor adds a profile per program, here in the order zeta, Alpha, mid, while the rows are
// listed by file name part, so Alpha comes first. Row 0 is selected on load, which is why
// unticking format 1 lands in Alpha.
TEST(FormatProfilesEditorTest, MarksAreStoredWhenAnotherProgramIsShownAndDeletingSelectsANeighbour) {
  TAppClipboardFormatProfileManager profiles;
  for (const char16_t* program : {u"C:\\w\\zeta.exe", u"C:\\w\\Alpha.exe", u"C:\\w\\mid.exe"}) {
    TAppClipboardFormatProfile& profile = profiles.ProfileFor(program);
    profile.AddFormat(u"Text", TAppClipboardFormatProfile::kEnabledBit | 1);
    profile.AddFormat(u"Rich Text Format", TAppClipboardFormatProfile::kEnabledBit);
  }
  TFormatProfilesEditor editor;
  editor.Load(profiles);
  ASSERT_EQ(editor.RowCount(), 3u);
  EXPECT_EQ(editor.RowCaption(0), u"Alpha.exe");
  EXPECT_EQ(editor.RowCaption(1), u"mid.exe");
  EXPECT_EQ(editor.RowCaption(2), u"zeta.exe");
  // StoreShown is false right after Load and true once marks were changed or a row deleted.
  EXPECT_FALSE(editor.StoreShown()) << "nothing changed yet";
  EXPECT_EQ(editor.FormatName(1), u"Rich Text Format");
  editor.SetChecked(1, false);
  // Selecting another row stores the shown marks into Alpha's profile and shows zeta's own marks,
  // still all ticked.
  editor.SelectRow(2);
  EXPECT_TRUE(editor.Checked(1)) << "zeta's own marks";
  editor.CheckAll(false);
  editor.SelectRow(1);
  editor.CheckAll(false);
  // mid's two cleared marks are dropped with the row, and zeta, now row 1, is selected.
  editor.DeleteSelected();  // mid's marks go with it
  EXPECT_EQ(editor.SelectedRow(), 1u);
  EXPECT_EQ(editor.RowCaption(1), u"zeta.exe");
  EXPECT_TRUE(editor.StoreShown());
  const TAppClipboardFormatProfileManager& working = editor.Working();
  ASSERT_EQ(working.Count(), 2u);
  // Working holds Alpha with only format 0 enabled and zeta with both cleared; the loop tells them
  // apart by file name part, so their order in the copy is not checked.
  for (size_t i = 0; i < working.Count(); ++i) {
    const TAppClipboardFormatProfile& profile = working.Profile(i);
    if (ProgramFileNamePart(profile.ProgramFile()) == u"Alpha.exe") {
      EXPECT_TRUE(profile.IsFormatEnabledAt(0));
      EXPECT_FALSE(profile.IsFormatEnabledAt(1));
    } else {
      EXPECT_FALSE(profile.IsFormatEnabledAt(0));
      EXPECT_FALSE(profile.IsFormatEnabledAt(1));
    }
  }
  editor.DeleteSelected();  // the last row: the one before it
  EXPECT_EQ(editor.SelectedRow(), 0u);
  // Deletions touched only the working copy; the loaded manager still has three profiles.
  EXPECT_EQ(profiles.Count(), 3u) << "the program's profiles wait for OK";
}

// The editor works on a copy while the live manager keeps learning. An unknown format asked of
// IsFormatEnabled is added enabled, and an unknown program gets a profile, and none of it sets
// Changed. MergeInto applies only the user's edits (alpha's HTML off, gamma removed), so the
// learned formats and delta survive.
TEST(FormatProfilesEditorTest, OkKeepsWhatCapturesLearnedWhileTheDialogWasOpen) {
  TAppClipboardFormatProfileManager profiles;
  for (const char16_t* program : {u"C:\\w\\alpha.exe", u"C:\\w\\beta.exe", u"C:\\w\\gamma.exe"}) {
    TAppClipboardFormatProfile& profile = profiles.ProfileFor(program);
    profile.AddFormat(u"Text", TAppClipboardFormatProfile::kEnabledBit | 1);
    profile.AddFormat(u"HTML Format", TAppClipboardFormatProfile::kEnabledBit);
  }
  TFormatProfilesEditor editor;
  editor.Load(profiles);
  // The user unticks alpha's HTML and deletes gamma...
  editor.SelectRow(0);
  ASSERT_EQ(editor.RowCaption(0), u"alpha.exe");
  editor.SetChecked(1, false);
  editor.SelectRow(2);
  ASSERT_EQ(editor.RowCaption(2), u"gamma.exe");
  editor.DeleteSelected();
  ASSERT_TRUE(editor.StoreShown());
  // ...while captures teach alpha and beta a format each and bring in a new program.
  EXPECT_TRUE(profiles.ProfileFor(u"C:\\w\\alpha.exe").IsFormatEnabled(u"Rich Text Format", 0));
  EXPECT_TRUE(profiles.ProfileFor(u"C:\\w\\beta.exe").IsFormatEnabled(u"Bitmap", 2));
  EXPECT_TRUE(profiles.ProfileFor(u"C:\\v\\delta.exe").IsFormatEnabled(u"Text", 1));
  ASSERT_FALSE(profiles.Changed()) << "learning is no change of the user's";

  // Merging the user's edits is what marks the live manager changed.
  editor.MergeInto(profiles);
  EXPECT_TRUE(profiles.Changed());
  struct TExpected {
    const char16_t* program;
    std::vector<std::pair<WideString, bool>> formats;
  };
  // Profiles come in the order alpha, beta, delta, and each profile's formats come in the order
  // they were added, with learned ones after the loaded ones.
  const std::vector<TExpected> expected = {
      {u"alpha.exe", {{u"Text", true}, {u"HTML Format", false}, {u"Rich Text Format", true}}},
      {u"beta.exe", {{u"Text", true}, {u"HTML Format", true}, {u"Bitmap", true}}},
      {u"delta.exe", {{u"Text", true}}},
  };
  ASSERT_EQ(profiles.Count(), expected.size()) << "gamma.exe goes, delta.exe stays";
  for (size_t i = 0; i < expected.size(); ++i) {
    const TAppClipboardFormatProfile& profile = profiles.Profile(i);
    EXPECT_EQ(ProgramFileNamePart(profile.ProgramFile()), expected[i].program);
    ASSERT_EQ(profile.FormatCount(), expected[i].formats.size()) << WideToUtf8(expected[i].program);
    for (size_t f = 0; f < profile.FormatCount(); ++f) {
      EXPECT_EQ(profile.Format(f).Name, expected[i].formats[f].first);
      EXPECT_EQ(profile.IsFormatEnabledAt(f), expected[i].formats[f].second) << WideToUtf8(profile.Format(f).Name);
    }
  }
}

// The list holds two case-insensitive entries and one case-sensitive entry; SetModified(false)
// means a test checking Modified sees only its own changes.
void FillAutoCorrect(TAutoCorrectItemList& items) {
  items.Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
  items.Add(std::make_unique<TAutoCorrectItem>(u"adn", u"and", false));
  items.Add(std::make_unique<TAutoCorrectItem>(u"Tehran", u"Tehran", true));
  items.SetModified(false);
}

// Type-ahead matches a prefix with case ignored and returns the earliest entry in list order.
// "te", "TEH" and "tehr" all find "Tehran" at 0, ahead of "teh" at 2, while "teh " with its
// trailing space, "x" and empty text find nothing.
TEST(AutoCorrectEditorTest, TypeAheadFindsTheFirstEntryBeginningWithTheText) {
  TAutoCorrectItemList items;
  FillAutoCorrect(items);
  // Sorted by key: "Tehran" (case-sensitive) before "adn", "teh".
  struct TCase {
    const char16_t* typed;
    std::optional<size_t> found;
  };
  for (const TCase& c : {TCase{u"te", 0}, TCase{u"TEH", 0}, TCase{u"tehr", 0}, TCase{u"teh ", std::nullopt},
                         TCase{u"a", 1}, TCase{u"x", std::nullopt}, TCase{u"", std::nullopt}})
    EXPECT_EQ(AutoCorrectTypeAhead(items, c.typed), c.found) << WideToUtf8(c.typed);
  EXPECT_EQ(items.Key(2), u"teh");
}

// The first entry in list order whose word begins with the text, ignoring case: the plain
// walk the fast search must agree with.
std::optional<size_t> TypeAheadByWalking(const TAutoCorrectItemList& items, const WideString& typed) {
  // Empty text returns nothing before the walk, since every word would begin with it.
  if (typed.empty()) return std::nullopt;
  const WideString lowered = ToLowerText(typed);
  for (size_t i = 0; i < items.Count(); ++i)
    if (ToLowerText(items.Item(i).Word()).starts_with(lowered)) return i;
  return std::nullopt;
}

// The list holds 400 random words of one to four of the nine letters, about half of them
// case-sensitive; seed 7 makes the list the same every run. The queries are each letter, each pair
// and each pair followed by its first letter again: 243 calls, with single letters repeated.
TEST(AutoCorrectEditorTest, TypeAheadAgreesWithAWalkOverMixedCaseEntries) {
  // Case-sensitive entries with capitals sort apart from the lower-case keys (and "\u0178"
  // lowers to "\u00FF", far from it): the search must still find the earliest entry.
  const WideString letters = u"aAtTe\u00C4\u00E4\u0178\u00FF";
  std::mt19937 random(7);
  TAutoCorrectItemList items;
  for (int i = 0; i < 400; ++i) {
    WideString word;
    for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) word += letters[random() % letters.size()];
    items.Add(std::make_unique<TAutoCorrectItem>(word, u"x", random() % 2 == 0));
  }
  size_t found = 0;
  for (const char16_t a : letters)
    for (const char16_t b : letters)
      for (const WideString& typed : {WideString(1, a), WideString{a, b}, WideString{a, b, a}}) {
        const std::optional<size_t> expected = TypeAheadByWalking(items, typed);
        found += expected.has_value();
        EXPECT_EQ(AutoCorrectTypeAhead(items, typed), expected) << WideToUtf8(typed);
      }
  // Counts queries with a match; without it, the comparison could pass on a list where hardly any
  // prefix matches.
  EXPECT_GT(found, 100u) << "the table should mostly find entries";
}

// When the trimmed word matches the selected entry's word, case ignored, the mode is Replace,
// enabled only when the replacement or the case flag differs from the entry; otherwise the mode is
// Add. A word of spaces disables the button, an empty replacement does not, and of the two
// non-ASCII words only the first enables it.
TEST(AutoCorrectEditorTest, TheButtonAddsOrReplacesByTheWordAndTheSelectedEntry) {
  TAutoCorrectItemList items;
  FillAutoCorrect(items);
  const size_t teh = *items.IndexOfKey(u"teh");
  using M = TAutoCorrectButton::TMode;
  struct TCase {
    const char16_t* word;
    std::optional<size_t> selected;
    const char16_t* replacement;
    bool caseSensitive;
    TAutoCorrectButton expected;
  };
  for (const TCase& c : {TCase{u"teh", teh, u"the", false, {M::Replace, false}},
                         TCase{u" TEH ", teh, u"the", false, {M::Replace, false}},
                         TCase{u"teh", teh, u"thee", false, {M::Replace, true}},
                         TCase{u"teh", teh, u"the", true, {M::Replace, true}},
                         TCase{u"tehx", teh, u"the", false, {M::Add, true}},
                         TCase{u"new", std::nullopt, u"", false, {M::Add, true}},
                         TCase{u"  ", std::nullopt, u"x", false, {M::Add, false}},
                         TCase{u"caf\u00e9", std::nullopt, u"x", false, {M::Add, true}},
                         TCase{u"\u0442\u0435", std::nullopt, u"x", false, {M::Add, false}}}) {
    // The request carries the word, the selected index or none, the replacement and the case flag,
    // in that order.
    const TAutoCorrectButton state = AutoCorrectButtonState(items, {c.word, c.selected, c.replacement, c.caseSensitive});
    EXPECT_EQ(state, c.expected) << WideToUtf8(c.word) << " " << WideToUtf8(c.replacement);
  }
  // The ampersand marks the accelerator letter in each caption.
  EXPECT_EQ((TAutoCorrectButton{M::Replace, true}.Caption()), u"Repl&ace");
  EXPECT_EQ((TAutoCorrectButton{M::Add, true}.Caption()), u"&Add");

  // Apply returns the affected index only when the button is enabled; an unchanged replacement
  // gives nothing and leaves the list unmodified. Replacing keeps three entries. Adding stores the
  // trimmed word, grows the list to four and sets Modified.
  EXPECT_FALSE(AutoCorrectApplyButton(items, {u"teh", teh, u"the", false}).has_value());
  EXPECT_FALSE(items.Modified()) << "a disabled button changes nothing";
  const auto replaced = AutoCorrectApplyButton(items, {u"teh", teh, u"the!", false});
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(items.Count(), 3u);
  EXPECT_EQ(items.Item(*replaced).Replacement(), u"the!");
  const auto added = AutoCorrectApplyButton(items, {u" recieve ", std::nullopt, u"receive", false});
  ASSERT_TRUE(added.has_value());
  EXPECT_EQ(items.Count(), 4u);
  EXPECT_EQ(items.Item(*added).Word(), u"recieve");
  EXPECT_TRUE(items.Modified());
}

}  // namespace
}  // namespace quillora
