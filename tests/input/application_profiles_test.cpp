// Application profiles: matching program paths, defaults, copying, and the profile file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../persistence/tree_test_support.h"
#include "framework/exception.h"
#include "framework/text_case.h"
#include "input/application_profiles.h"
#include "input/shortcut_code.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

const uint32_t kCtrlV = kShortcutCtrl | 'V';
const uint32_t kShiftInsert = kShortcutShift | 0x2D;
const uint32_t kCtrlBackspace = kShortcutCtrl | 0x08;

// Stands in for the environment: only WINDIR is known.
WideString FakeExpander(const WideString& text) {
  // Replaces each %WINDIR% with a fixed folder, so results do not depend on the machine. Searching
  // again from the start ends because the replacement holds no %WINDIR%. For example,
  // "%WINDIR%\a%WINDIR%" takes two passes to become "C:\Windows\aC:\Windows".
  WideString result = text;
  const WideString variable = u"%WINDIR%";
  for (size_t at = result.find(variable); at != WideString::npos; at = result.find(variable))
    result.replace(at, variable.size(), u"C:\\Windows");
  return result;
}

// Sets the variable in this process's own environment, which the expansion test reads. setenv's
// last argument of 1 overwrites an earlier value.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}

// A name with no backslash or colon is a bare name; it matches when the path ends in a backslash
// followed by it. Any backslash or colon makes the name a full name, which must equal the whole
// path. Both compare without case, Latin-1 letters included. An empty name or an empty path never
// matches.
TEST(ApplicationProfileMatching, BareNamesAndFullPaths) {
  struct Case {
    const char16_t* name;
    const char16_t* path;
    bool matches;
  };
  const Case cases[] = {
      {u"notepad.exe", u"C:\\Windows\\notepad.exe", true},
      {u"NOTEPAD.EXE", u"c:\\windows\\Notepad.exe", true},
      {u"pad.exe", u"C:\\Windows\\notepad.exe", false},  // a backslash must precede the name
      {u"notepad.exe", u"notepad.exe", false},            // no backslash before it at all
      {u"notepad", u"C:\\Windows\\notepad.exe", false},
      {u"C:\\Windows\\notepad.exe", u"c:\\WINDOWS\\NOTEPAD.EXE", true},
      {u"C:\\Windows\\notepad.exe", u"D:\\C:\\Windows\\notepad.exe", false},  // full names equal the whole path
      {u"Windows\\notepad.exe", u"C:\\Windows\\notepad.exe", false},        // a backslash makes it a full name
      {u"C:notepad.exe", u"C:\\Windows\\notepad.exe", false},                // so does a colon
      {u"\u00c9diteur.exe", u"C:\\Programs\\\u00e9DITEUR.EXE", true},      // case of Latin-1 letters
      {u"", u"C:\\Windows\\", false},
      {u"notepad.exe", u"", false},
      {u"", u"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProfileFileNameMatchesPath(c.name, c.path), c.matches)
        << WideToUtf8(c.name) << " / " << WideToUtf8(c.path);
}

TEST(ApplicationProfileMatching, TheLaterOfTwoMatchingProfilesWins) {
  // Both orders run, and both profiles match the Windows path; index 1 wins either way, so
  // position, not kind of name, decides. For the D:\Tools path only the bare name matches: index 0
  // when it was added first, 1 otherwise.
  for (const bool fullPathFirst : {false, true}) {
    TApplicationProfileManager manager;
    manager.SetEnvironmentExpander(FakeExpander);
    TApplicationProfile& first = manager.AddProfile();
    TApplicationProfile& second = manager.AddProfile();
    first.SetProcessFileName(fullPathFirst ? u"C:\\Windows\\notepad.exe" : u"notepad.exe");
    second.SetProcessFileName(fullPathFirst ? u"notepad.exe" : u"C:\\Windows\\notepad.exe");
    // This third profile never matches, so the winner is the last matching profile, not the last
    // one in the list.
    manager.AddProfile().SetProcessFileName(u"calc.exe");
    EXPECT_EQ(manager.FindProfileIndexForPath(u"C:\\WINDOWS\\notepad.exe"), 1);
    EXPECT_EQ(manager.FindProfileForPath(u"C:\\WINDOWS\\notepad.exe"), &second);
    // Only the bare name matches the program elsewhere.
    EXPECT_EQ(manager.FindProfileIndexForPath(u"D:\\Tools\\notepad.exe"), fullPathFirst ? 1 : 0);
    EXPECT_EQ(manager.FindProfileIndexForPath(u"D:\\Tools\\wordpad.exe"), -1);
    EXPECT_EQ(manager.FindProfileForPath(u"D:\\Tools\\wordpad.exe"), nullptr);
    EXPECT_EQ(manager.FindProfileIndexForPath(u""), -1);
  }
}

TEST(ApplicationProfileMatching, EnvironmentVariablesInTheNameAreExpanded) {
  TApplicationProfileManager manager;
  manager.SetEnvironmentExpander(FakeExpander);
  TApplicationProfile& profile = manager.AddProfile();
  profile.SetProcessFileName(u"%WINDIR%\\notepad.exe");
  // ProcessFileName keeps the text as set, while matching uses ExpandedFileName. The system32 path
  // fails because an expanded full name must equal the whole path.
  EXPECT_EQ(profile.ProcessFileName(), u"%WINDIR%\\notepad.exe");
  EXPECT_EQ(profile.ExpandedFileName(), u"C:\\Windows\\notepad.exe");
  EXPECT_EQ(manager.FindProfileIndexForPath(u"c:\\windows\\notepad.exe"), 0);
  EXPECT_EQ(manager.FindProfileIndexForPath(u"c:\\windows\\system32\\notepad.exe"), -1);
}

TEST(ApplicationProfileMatching, AnotherExpanderExpandsExistingNamesAgain) {
  TApplicationProfileManager manager;
  TApplicationProfile& profile = manager.AddProfile();
  // With no expander set, the profile's default expansion leaves an unset variable exactly as
  // written.
  profile.SetProcessFileName(u"%QV_SURELY_UNSET_VARIABLE%\\x.exe");
  EXPECT_EQ(profile.ExpandedFileName(), u"%QV_SURELY_UNSET_VARIABLE%\\x.exe");
  manager.SetEnvironmentExpander([](const WideString& text) { return u"D:\\" + text; });
  EXPECT_EQ(profile.ExpandedFileName(), u"D:\\%QV_SURELY_UNSET_VARIABLE%\\x.exe");
  manager.AddProfile().SetProcessFileName(u"y.exe");
  EXPECT_EQ(manager.Profiles()[1]->ExpandedFileName(), u"D:\\y.exe");
}

TEST(ExpandEnvironmentFromProcess, ReplacesKnownNamesAndKeepsTheRest) {
  SetVariable("QV_PROFILE_TEST_DIR", "C:\\Data");
  SetVariable("QV_PROFILE_TEST_EXE", "tool.exe");
  struct Case {
    const char16_t* text;
    const char16_t* expanded;
  };
  // An unset name, a lone percent and an unclosed name all pass through as written. The doubled
  // percent also stays, and it does not pair with the next percent sign, since the name after it
  // still expands.
  const Case cases[] = {
      {u"%QV_PROFILE_TEST_DIR%\\app.exe", u"C:\\Data\\app.exe"},
      {u"%QV_PROFILE_TEST_DIR%\\%QV_PROFILE_TEST_EXE%", u"C:\\Data\\tool.exe"},
      {u"%QV_PROFILE_TEST_UNSET%\\app.exe", u"%QV_PROFILE_TEST_UNSET%\\app.exe"},
      {u"100%%\\%QV_PROFILE_TEST_EXE%", u"100%%\\tool.exe"},
      {u"50% off", u"50% off"},
      {u"tail %QV_PROFILE_TEST_EXE", u"tail %QV_PROFILE_TEST_EXE"},
      {u"plain.exe", u"plain.exe"},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandEnvironmentFromProcess(c.text), c.expanded) << WideToUtf8(c.text);
  // The default expander of a profile is this one.
  TApplicationProfile profile;
  profile.SetProcessFileName(u"%QV_PROFILE_TEST_DIR%\\app.exe");
  EXPECT_TRUE(profile.MatchesPath(u"c:\\data\\APP.exe"));
}

TEST(ApplicationProfile, EmptyEraseKeysEraseWithShiftBackspace) {
  TApplicationProfile profile;
  // With no erase keys the keystroke is the default, Shift plus key 0x08. Only the first code of
  // the list counts, and a lone zero code falls back to the default as well.
  EXPECT_EQ(profile.EraseKeystroke(), ComposeShortcut(0x08, kModifierShift, TShortcutKind::Key));
  profile.EraseKeys().SetSingle(kEraseKeyChoices[1].code);  // the common key "Backspace"
  EXPECT_EQ(profile.EraseKeystroke(), 0x08u);
  profile.EraseKeys().SetSingle(kCtrlBackspace);
  profile.EraseKeys().Add(kCtrlV);  // only the first code erases
  EXPECT_EQ(profile.EraseKeystroke(), kCtrlBackspace);
  profile.EraseKeys().SetSingle(0);
  EXPECT_EQ(profile.EraseKeystroke(), kDefaultEraseKeystroke);
}

TEST(ApplicationProfile, EmptyPasteKeysGiveTheCallersDefault) {
  TApplicationProfile profile;
  // Empty paste keys yield the argument, which is the Shift+Insert code when omitted. Once keys
  // are set, the argument is ignored and all codes come back in their order.
  EXPECT_EQ(profile.PasteKeysOrDefault(), TMixHotkeyCombination{kShiftInsert});
  EXPECT_EQ(profile.PasteKeysOrDefault({kCtrlV}), TMixHotkeyCombination{kCtrlV});
  profile.PasteKeys().Add(kCtrlV);
  profile.PasteKeys().Add(kShiftInsert);
  EXPECT_EQ(profile.PasteKeysOrDefault(), (TMixHotkeyCombination{kCtrlV, kShiftInsert}));
  // Typing text by keystrokes starts off in a new profile.
  EXPECT_FALSE(profile.AutoInputTextByKeystrokes());
}

TEST(ApplicationProfile, EraseKeyChoicesAreBackspaceWithEachModifier) {
  // The table order is Shift, none, Ctrl and Alt, each on key 0x08, and EraseKeyChoiceIndex maps a
  // code back to its row. A code outside the table, whether a two-modifier code, another key or
  // zero, gives -1.
  const ShortcutModifiers modifiers[] = {kModifierShift, kModifierNone, kModifierCtrl, kModifierAlt};
  ASSERT_EQ(kEraseKeyChoices.size(), std::size(modifiers));
  for (size_t i = 0; i < kEraseKeyChoices.size(); ++i) {
    EXPECT_EQ(kEraseKeyChoices[i].code, ComposeShortcut(0x08, modifiers[i], TShortcutKind::Key));
    EXPECT_EQ(EraseKeyChoiceIndex(kEraseKeyChoices[i].code), static_cast<int>(i));
  }
  EXPECT_EQ(kEraseKeyChoices[0].caption, u"Shift + Backspace");
  EXPECT_EQ(kEraseKeyChoices[3].caption, u"Alt + Backspace");
  EXPECT_EQ(kEraseKeyChoices[0].code, kDefaultEraseKeystroke);
  EXPECT_EQ(EraseKeyChoiceIndex(kShortcutShift | kShortcutCtrl | 0x08), -1);
  EXPECT_EQ(EraseKeyChoiceIndex(kCtrlV), -1);
  EXPECT_EQ(EraseKeyChoiceIndex(0), -1);
}

TEST(ApplicationProfile, PasteKeysSummary) {
  // One key shows its own text, while two or more show only the count, with no upper limit, as the
  // twelve-key case shows. Checking that ShortcutText(kCtrlV) is not empty keeps the one-key case
  // from passing on an empty text.
  EXPECT_EQ(PasteKeysSummary({}), u"Paste key sequence: default");
  EXPECT_EQ(PasteKeysSummary({kCtrlV}), u"Paste key sequence: " + ShortcutText(kCtrlV));
  EXPECT_NE(ShortcutText(kCtrlV), u"");
  EXPECT_EQ(PasteKeysSummary({kCtrlV, kShiftInsert}), u"Paste key sequence: 2 keys");
  EXPECT_EQ(PasteKeysSummary({kCtrlV, kShiftInsert, 0x0D, kCtrlV, 1, 2, 3, 4, 5, 6, 7, 8}),
            u"Paste key sequence: 12 keys");
}

TEST(ApplicationProfile, AssignCopiesEverythingThroughTheSetter) {
  // Assign copies the raw file name, the flag and the key lists, replacing the target's three
  // paste codes. The target still expands with its own lambda, giving the raw name plus ".x"
  // rather than the source's C:\Windows path.
  TApplicationProfile source(FakeExpander);
  source.SetProcessFileName(u"%WINDIR%\\notepad.exe");
  source.PasteKeys() = {kCtrlV, kShiftInsert};
  source.EraseKeys() = {kCtrlBackspace};
  source.SetAutoInputTextByKeystrokes(true);
  // The target expands with its own expander.
  TApplicationProfile target([](const WideString& text) { return text + u".x"; });
  target.PasteKeys() = {1, 2, 3};
  target.Assign(source);
  EXPECT_EQ(target.ProcessFileName(), u"%WINDIR%\\notepad.exe");
  EXPECT_EQ(target.ExpandedFileName(), u"%WINDIR%\\notepad.exe.x");
  EXPECT_EQ(target.PasteKeys(), (TMixHotkeyCombination{kCtrlV, kShiftInsert}));
  EXPECT_EQ(target.EraseKeys(), TMixHotkeyCombination{kCtrlBackspace});
  EXPECT_TRUE(target.AutoInputTextByKeystrokes());
  // Clearing the source afterwards leaves the target with 2 codes, so the lists were copied.
  // Assigning a profile to itself keeps its name.
  source.PasteKeys().Clear();  // copies, not shares
  EXPECT_EQ(target.PasteKeys().Count(), 2u);
  target.Assign(target);
  EXPECT_EQ(target.ProcessFileName(), u"%WINDIR%\\notepad.exe");
}

TEST(ApplicationProfileManager, AssignReplacesTheListWithCopies) {
  // AddProfile does not set Changed, but Assign does. The old.exe profile is dropped, not kept,
  // and the copies are new objects distinct from the source's.
  TApplicationProfileManager source;
  source.AddProfile().SetProcessFileName(u"a.exe");
  source.AddProfile().SetProcessFileName(u"b.exe");
  source.Profiles()[1]->EraseKeys() = {0x08};
  TApplicationProfileManager target;
  target.AddProfile().SetProcessFileName(u"old.exe");
  EXPECT_FALSE(target.Changed());
  target.Assign(source);
  ASSERT_EQ(target.Profiles().size(), 2u);
  EXPECT_EQ(target.Profiles()[0]->ProcessFileName(), u"a.exe");
  EXPECT_EQ(target.Profiles()[1]->EraseKeystroke(), 0x08u);
  EXPECT_NE(target.Profiles()[0].get(), source.Profiles()[0].get());
  EXPECT_TRUE(target.Changed());
  EXPECT_EQ(target.FindProfileIndexForPath(u"C:\\old.exe"), -1);
}

// A profile file in the binary flavour, written pair by pair as the stored format has it.
struct StoredProfile {
  WideString fileName;
  bool typeText;
  std::vector<uint32_t> eraseKeys;
  std::vector<uint32_t> pasteKeys;
  bool withKeyNodes = true;
};

// Builds a "profiles" node under the root with one child per profile. Each child holds the
// ProcessFileName and AutoInputTextByKeystrokes pairs and, when wanted, ClearCommandKeys for the
// erase keys and PasteKeys, each with one unnamed child per code.
void WriteBinaryProfileFile(const WideString& path, const std::vector<StoredProfile>& profiles) {
  TBinaryNameValueTree tree;
  INameValueNodePtr list = tree.CreateNode();
  list->SetName("profiles");
  tree.GetRoot()->AddNode(list);
  auto addCodes = [&](const INameValueNodePtr& node, const char* name, const std::vector<uint32_t>& codes) {
    INameValueNodePtr keys = tree.CreateNode();
    keys->SetName(name);
    node->AddNode(keys);
    for (const uint32_t code : codes) {
      INameValueNodePtr item = tree.CreateNode();
      // The code is cast to the signed type SetInt takes; static_cast keeps the bit pattern.
      item->SetInt(static_cast<int32_t>(code));
      keys->AddNode(item);
    }
  };
  for (const StoredProfile& stored : profiles) {
    INameValueNodePtr node = tree.CreateNode();
    list->AddNode(node);
    PutWideString(tree, node, "ProcessFileName", stored.fileName);
    PutInt(tree, node, "AutoInputTextByKeystrokes", stored.typeText ? 1 : 0);
    if (stored.withKeyNodes) {
      addCodes(node, "ClearCommandKeys", stored.eraseKeys);
      addCodes(node, "PasteKeys", stored.pasteKeys);
    }
  }
  tree.SaveToFile(path);
}

TEST(ApplicationProfileFile, LoadingAppendsTheStoredProfilesInOrder) {
  ScratchFolder folder;
  const WideString file = folder.File("AppProfiles.dat");
  // The second entry has no key nodes, and the third has a non-ASCII name with a character outside
  // the Basic Multilingual Plane.
  WriteBinaryProfileFile(file, {{u"%WINDIR%\\notepad.exe", true, {0x08}, {kCtrlV, kShiftInsert}},
                                {u"term.exe", false, {}, {}, false},
                                {u"C:\\Tools\\\u00e9dit \U0001F600.exe", false, {kCtrlBackspace, kCtrlV}, {}}});
  TApplicationProfileManager manager;
  manager.SetEnvironmentExpander(FakeExpander);
  manager.AddProfile().SetProcessFileName(u"kept.exe");
  // Loading appends after kept.exe, so the stored profiles land at indexes 1 to 3.
  manager.LoadProfiles(file);
  EXPECT_FALSE(manager.LastLoadFailed());
  ASSERT_EQ(manager.Profiles().size(), 4u);
  const auto& profiles = manager.Profiles();
  EXPECT_EQ(profiles[0]->ProcessFileName(), u"kept.exe");
  EXPECT_EQ(profiles[1]->ProcessFileName(), u"%WINDIR%\\notepad.exe");
  EXPECT_EQ(profiles[1]->ExpandedFileName(), u"C:\\Windows\\notepad.exe");
  EXPECT_TRUE(profiles[1]->AutoInputTextByKeystrokes());
  EXPECT_EQ(profiles[1]->EraseKeystroke(), 0x08u);
  EXPECT_EQ(profiles[1]->PasteKeys(), (TMixHotkeyCombination{kCtrlV, kShiftInsert}));
  EXPECT_EQ(profiles[2]->ProcessFileName(), u"term.exe");
  EXPECT_FALSE(profiles[2]->AutoInputTextByKeystrokes());
  EXPECT_TRUE(profiles[2]->EraseKeys().Empty());
  // Missing key nodes give empty lists, and an empty erase list falls back to the default
  // keystroke.
  EXPECT_EQ(profiles[2]->EraseKeystroke(), kDefaultEraseKeystroke);
  EXPECT_TRUE(profiles[2]->PasteKeys().Empty());
  EXPECT_EQ(profiles[3]->ProcessFileName(), u"C:\\Tools\\\u00e9dit \U0001F600.exe");
  EXPECT_EQ(profiles[3]->EraseKeys(), (TMixHotkeyCombination{kCtrlBackspace, kCtrlV}));
  EXPECT_EQ(manager.FindProfileIndexForPath(u"c:\\windows\\NOTEPAD.exe"), 1);
  // Loading again appends again.
  manager.LoadProfiles(file);
  // A second load appends the same three again, for 7 in all: kept.exe at 0, the first load at 1
  // to 3, the second at 4 to 6. The later notepad profile, at 4, now wins the match.
  EXPECT_EQ(manager.Profiles().size(), 7u);
  EXPECT_EQ(manager.FindProfileIndexForPath(u"c:\\windows\\NOTEPAD.exe"), 4);
}

TEST(ApplicationProfileFile, AMissingFileLeavesTheListAsItWas) {
  ScratchFolder folder;
  TApplicationProfileManager manager;
  // A file that does not exist is not a failed load. The list stays unchanged, LastLoadFailed
  // stays false, and no file is created, as the empty folder shows.
  manager.LoadProfiles(folder.File("AppProfiles.dat"));
  EXPECT_TRUE(manager.Profiles().empty());
  EXPECT_FALSE(manager.LastLoadFailed());
  manager.AddProfile().SetProcessFileName(u"a.exe");
  manager.LoadProfiles(folder.File("AppProfiles.dat"));
  ASSERT_EQ(manager.Profiles().size(), 1u);
  EXPECT_EQ(folder.EntryCount(), 0u);
}

// Files that exist but hold no readable profiles.
std::vector<std::vector<uint8_t>> DamagedFiles() {
  // Each entry is written to disk and must then fail to load.
  std::vector<std::vector<uint8_t>> files;
  files.push_back({});                                    // empty
  files.push_back({'B', 'N', 'V'});                       // shorter than any magic
  files.push_back({'B', 'N', 'V', 3, 0, 0, 0, 0, 7, 0});  // binary, cut short
  files.push_back({'P', 'K', 3, 4, 1, 2, 3});             // zip header, nothing after
  // 200 bytes from a fixed formula, so the content is the same on every run.
  std::vector<uint8_t> garbage(200);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
  files.push_back(garbage);
  return files;
}

TEST(ApplicationProfileFile, AnUnreadableFileAddsNoProfileAndIsKeptBySaving) {
  ScratchFolder folder;
  // path is the filesystem form used by the byte helpers; file is the same location as a
  // WideString, for the manager.
  const auto path = folder.Path("AppProfiles.dat");
  const WideString file = folder.File("AppProfiles.dat");
  for (const std::vector<uint8_t>& bytes : DamagedFiles()) {
    WriteBytes(path, bytes);
    TApplicationProfileManager manager;
    manager.LoadProfiles(file);
    EXPECT_TRUE(manager.Profiles().empty());
    EXPECT_TRUE(manager.LastLoadFailed());
    EXPECT_EQ(manager.FindProfileIndexForPath(u"C:\\Windows\\notepad.exe"), -1);
    // Shutdown saves: the damaged file must survive, however its name is written.
    EXPECT_FALSE(manager.SaveProfiles(file));
    EXPECT_FALSE(manager.SaveProfiles(ToLowerText(file)));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(folder.EntryCount(), 1u);
  }
}

TEST(ApplicationProfileFile, ATreeWithoutProfilesCountsAsUnreadable) {
  ScratchFolder folder;
  const WideString file = folder.File("AppProfiles.dat");
  {
    TBinaryNameValueTree tree;
    // A well-formed tree with no "profiles" node counts as a failed load, not an empty list. The
    // existing a.exe profile stays, and saving over the file is refused.
    PutInt(tree, tree.GetRoot(), "Unrelated", 5);
    tree.SaveToFile(file);
  }
  const std::vector<uint8_t> bytes = ReadBytes(folder.Path("AppProfiles.dat"));
  TApplicationProfileManager manager;
  manager.AddProfile().SetProcessFileName(u"a.exe");
  manager.LoadProfiles(file);
  ASSERT_EQ(manager.Profiles().size(), 1u);
  EXPECT_TRUE(manager.LastLoadFailed());
  EXPECT_FALSE(manager.SaveProfiles(file));
  EXPECT_EQ(ReadBytes(folder.Path("AppProfiles.dat")), bytes);
}

TEST(ApplicationProfileFile, AGoodLoadAfterAFailedOneAllowsSavingAgain) {
  ScratchFolder folder;
  const WideString damaged = folder.File("damaged.dat");
  const WideString good = folder.File("good.dat");
  WriteBytes(folder.Path("damaged.dat"), {'B', 'N', 'V', 3, 9});
  WriteBinaryProfileFile(good, {{u"a.exe", false, {}, {}}});
  TApplicationProfileManager manager;
  // A successful load clears the flag set by the failed one. The damaged file added nothing, so
  // the single profile comes from good.dat.
  manager.LoadProfiles(damaged);
  EXPECT_TRUE(manager.LastLoadFailed());
  manager.LoadProfiles(good);
  EXPECT_FALSE(manager.LastLoadFailed());
  EXPECT_EQ(manager.Profiles().size(), 1u);
}

// Saving writes the XML flavour, which only the Windows build can make.
#ifdef _WIN32

TEST(ApplicationProfileFile, AChangeAfterAFailedLoadIsSaved) {
  // After a failed load, saving to that file is refused until MarkChanged. Then SaveProfiles
  // writes over it and clears both Changed and LastLoadFailed, and a fresh manager reads back the
  // one profile.
  ScratchFolder folder;
  const WideString file = folder.File("AppProfiles.dat");
  WriteBytes(folder.Path("AppProfiles.dat"), {'B', 'N', 'V', 3, 0, 0});
  TApplicationProfileManager manager;
  manager.LoadProfiles(file);
  manager.AddProfile().SetProcessFileName(u"notepad.exe");
  EXPECT_FALSE(manager.SaveProfiles(file));  // not yet marked by the editor
  manager.MarkChanged();
  EXPECT_TRUE(manager.SaveProfiles(file));
  EXPECT_FALSE(manager.Changed());
  EXPECT_FALSE(manager.LastLoadFailed());
  TApplicationProfileManager reloaded;
  reloaded.LoadProfiles(file);
  ASSERT_EQ(reloaded.Profiles().size(), 1u);
  EXPECT_EQ(reloaded.Profiles()[0]->ProcessFileName(), u"notepad.exe");
}

TEST(ApplicationProfileFile, AFailedLoadDoesNotStopSavingToAnotherFile) {
  ScratchFolder folder;
  WriteBytes(folder.Path("AppProfiles.dat"), {1, 2, 3, 4, 5});
  // The failed load guards only its own file: saving under another name succeeds, and the damaged
  // file keeps its bytes.
  TApplicationProfileManager manager;
  manager.LoadProfiles(folder.File("AppProfiles.dat"));
  EXPECT_TRUE(manager.SaveProfiles(folder.File("export.dat")));
  EXPECT_EQ(ReadBytes(folder.Path("AppProfiles.dat")), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

TEST(ApplicationProfileFile, SavingWritesTheStoredLayoutAsXml) {
  ScratchFolder folder;
  const WideString file = folder.File("AppProfiles.dat");
  TApplicationProfileManager manager;
  TApplicationProfile& first = manager.AddProfile();
  first.SetProcessFileName(u"%WINDIR%\\notepad.exe");
  first.EraseKeys() = {0x08};
  first.PasteKeys() = {kCtrlV, kShiftInsert};
  first.SetAutoInputTextByKeystrokes(true);
  manager.AddProfile().SetProcessFileName(u"term \U0001F600.exe");
  EXPECT_TRUE(manager.SaveProfiles(file));
  // Saving writes XML, yet with the same node layout the binary writer above builds, here read
  // back through a generic tree.
  EXPECT_EQ(DetectNameValueTreeFormat(file), "xml");

  const INameValueTreePtr tree = OpenNameValueTree(file);
  const INameValueNodePtr list = tree->GetRoot()->FindNode("profiles");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->NodeCount(), 2u);
  const INameValueNodePtr node = list->GetNode(0);
  // The defaults "?" and -1 make a missing pair fail the comparison instead of matching a default.
  EXPECT_EQ(ReadWideString(node->FindPair("ProcessFileName"), u"?"), u"%WINDIR%\\notepad.exe");
  EXPECT_EQ(ReadInt(node->FindPair("AutoInputTextByKeystrokes"), -1), 1);
  const INameValueNodePtr erase = node->FindNode("ClearCommandKeys");
  ASSERT_TRUE(erase);
  ASSERT_EQ(erase->NodeCount(), 1u);
  EXPECT_EQ(erase->GetNode(0)->GetInt(-1), 0x08);
  const INameValueNodePtr paste = node->FindNode("PasteKeys");
  ASSERT_TRUE(paste);
  ASSERT_EQ(paste->NodeCount(), 2u);
  EXPECT_EQ(paste->GetNode(0)->GetInt(-1), static_cast<int32_t>(kCtrlV));
  EXPECT_EQ(paste->GetNode(1)->GetInt(-1), static_cast<int32_t>(kShiftInsert));
  // A profile with typing off stores 0 rather than leaving out the pair.
  EXPECT_EQ(ReadInt(list->GetNode(1)->FindPair("AutoInputTextByKeystrokes"), -1), 0);

  // Reloading gives back both profiles, including the emoji name and the empty paste list.
  TApplicationProfileManager reloaded;
  reloaded.LoadProfiles(file);
  ASSERT_EQ(reloaded.Profiles().size(), 2u);
  EXPECT_EQ(reloaded.Profiles()[0]->PasteKeys(), first.PasteKeys());
  EXPECT_EQ(reloaded.Profiles()[0]->EraseKeys(), first.EraseKeys());
  EXPECT_TRUE(reloaded.Profiles()[0]->AutoInputTextByKeystrokes());
  EXPECT_EQ(reloaded.Profiles()[1]->ProcessFileName(), u"term \U0001F600.exe");
  EXPECT_TRUE(reloaded.Profiles()[1]->PasteKeys().Empty());
}

#else

TEST(ApplicationProfileFile, AChangeAfterAFailedLoadIsWrittenOverTheFile) {
  ScratchFolder folder;
  const WideString file = folder.File("AppProfiles.dat");
  const std::vector<uint8_t> bytes = {'B', 'N', 'V', 3, 0, 0};
  WriteBytes(folder.Path("AppProfiles.dat"), bytes);
  TApplicationProfileManager manager;
  manager.LoadProfiles(file);
  // Before MarkChanged the save is refused without writing, as in the Windows build.
  EXPECT_FALSE(manager.SaveProfiles(file));
  manager.MarkChanged();
  // Now it writes: this build can't make the XML flavour, so the attempt itself fails,
  // and the atomic save leaves the file as it was.
  EXPECT_THROW(manager.SaveProfiles(file), Exception);
  EXPECT_EQ(ReadBytes(folder.Path("AppProfiles.dat")), bytes);
}

#endif

}  // namespace
}  // namespace quillora
