/*
 * Tests the per-program clipboard format switches, where each format's Value holds an enabled bit
 * together with the format id. A profile answers whether a format is enabled, adding any format it
 * has not seen yet as switched on. The manager gives one profile per executable file name,
 * ignoring folder and case. It saves to and appends from a tree file and tracks whether the user
 * changed anything. Lookups and learned formats alone never save over a file that failed to load,
 * and a damaged file is copied aside before the first real save.
 */
#include "clipboard/app_format_profiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

// The bit that marks a format enabled; the rest of Value is the id, so id 1 is kOn | 1 when on and
// 1 when off.
constexpr uint32_t kOn = TAppClipboardFormatProfile::kEnabledBit;

// The folder name joins the object's address and the test's name so tests get separate folders; it
// is removed before creation to drop leftovers of an earlier run, and again on destruction.
class TempFolder {
 public:
  TempFolder() {
    path_ = std::filesystem::temp_directory_path() /
            ("qv_profiles_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  // File gives the wide path the manager takes; Utf8File gives the narrow path for std streams.
  WideString File(const char* name) const { return Utf8ToWide((path_ / name).string()); }
  std::string Utf8File(const char* name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

TEST(AppFormatProfileTest, LearnsNewFormatsSwitchedOnAndKeepsTheUsersChoice) {
  TAppClipboardFormatProfile profile;
  // The first question about a format adds it switched on: "Rich Text Format" has id 0, so its
  // Value is kOn alone.
  EXPECT_TRUE(profile.IsFormatEnabled(u"Rich Text Format", 0));
  EXPECT_TRUE(profile.IsFormatEnabled(u"ANSI Text", 1));
  ASSERT_EQ(profile.FormatCount(), 2u);
  EXPECT_EQ(profile.Format(0).Value, kOn);
  EXPECT_EQ(profile.Format(1).Value, kOn | 1u);

  profile.SetFormatEnabled(0, false);
  EXPECT_EQ(profile.Format(0).Value, 0u);
  // Switching off clears only the enabled bit, and a format with id 0 is matched by name ignoring
  // case.
  EXPECT_FALSE(profile.IsFormatEnabled(u"rich text FORMAT", 0));
  profile.SetFormatEnabled(1, false);
  EXPECT_EQ(profile.Format(1).Value, 1u);  // the id stays
  EXPECT_FALSE(profile.IsFormatEnabled(u"ANSI Text", 1));
  EXPECT_EQ(profile.FormatCount(), 2u);
}

TEST(AppFormatProfileTest, PredefinedFormatsAreFoundByIdRegisteredOnesByName) {
  struct TCase {
    const char16_t* name;
    int32_t id;
    bool enabled;
    size_t countAfter;
  };
  // Stored: "oem text" (id 7) and "HTML Format" (registered), both switched off.
  const TCase cases[] = {
      {u"OEM Text", 7, false, 2},                              // id wins over the name's case
      {u"Other Name", 7, false, 2},                            // id wins over any name
      {u"OEM TEXT", 0, false, 2},                              // without an id, by name ignoring case
      {u"html format", 0, false, 2}, {u"Local", 16, true, 3},  // an id not seen yet is learned, switched on
      {u"PNG", 0, true, 3},
  };
  for (const TCase& c : cases) {
    // A fresh profile each case, since a format learned in one case would change the count seen by
    // the next.
    TAppClipboardFormatProfile profile;
    profile.AddFormat(u"oem text", 7);
    profile.AddFormat(u"HTML Format", 0);
    EXPECT_EQ(profile.IsFormatEnabled(c.name, c.id), c.enabled) << WideToUtf8(c.name) << " " << c.id;
    EXPECT_EQ(profile.FormatCount(), c.countAfter) << WideToUtf8(c.name);
  }
}

TEST(AppFormatProfileManagerTest, OneProfilePerExecutableNameWhereverItIsInstalled) {
  TAppClipboardFormatProfileManager manager;
  // ProfileFor matches on the file name alone, and the latest path replaces the stored one; the
  // format learned through the first path is seen through the second.
  TAppClipboardFormatProfile& first = manager.ProfileFor(u"C:\\Program Files\\Editor\\WRITER.EXE");
  first.IsFormatEnabled(u"Rich Text Format", 0);
  TAppClipboardFormatProfile& second = manager.ProfileFor(u"D:\\Portable\\writer.exe");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(manager.Count(), 1u);
  EXPECT_EQ(second.ProgramFile(), u"D:\\Portable\\writer.exe");  // the latest path is kept
  EXPECT_EQ(second.FormatCount(), 1u);

  // Case of non-ASCII letters is ignored too.
  TAppClipboardFormatProfile& greek = manager.ProfileFor(u"C:\\\u03b1\u03b2.exe");
  EXPECT_EQ(&manager.ProfileFor(u"E:\\\u0391\u0392.EXE"), &greek);
  // writer2.exe is another name, so this is a third profile, after writer.exe and the Greek one.
  EXPECT_NE(&manager.ProfileFor(u"C:\\Editor\\writer2.exe"), &first);
  EXPECT_EQ(manager.Count(), 3u);
}

TEST(AppFormatProfileManagerTest, SavedProfilesLoadBackAndAppend) {
  TempFolder folder;
  TAppClipboardFormatProfileManager saved;
  TAppClipboardFormatProfile& writer = saved.ProfileFor(u"C:\\Editor\\writer.exe");
  writer.IsFormatEnabled(u"Rich Text Format", 0);
  writer.IsFormatEnabled(u"Unicode Text", 13);
  writer.SetFormatEnabled(0, false);
  saved.ProfileFor(u"C:\\Viewer\\\u00e9t\u00e9.exe").IsFormatEnabled(u"PNG", 0);
  const WideString file = folder.File("AppClipsProfiles.dat");
  // SaveToFile returns true on a write and uses the "binary" tree kind.
  ASSERT_TRUE(saved.SaveToFile(file));
  EXPECT_EQ(DetectNameValueTreeFormat(file), "binary");

  TAppClipboardFormatProfileManager loaded;
  // A profile made before the load shows that loading appends: it stays at index 0 and the saved
  // profiles follow in saved order at 1 and 2.
  loaded.ProfileFor(u"C:\\first.exe");
  loaded.LoadFromFile(file);
  EXPECT_TRUE(loaded.LoadError().empty());
  ASSERT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(loaded.Profile(0).ProgramFile(), u"C:\\first.exe");
  for (size_t p = 0; p < 2; ++p) {
    const TAppClipboardFormatProfile& a = saved.Profile(p);
    const TAppClipboardFormatProfile& b = loaded.Profile(p + 1);
    EXPECT_EQ(b.ProgramFile(), a.ProgramFile());
    ASSERT_EQ(b.FormatCount(), a.FormatCount());
    for (size_t f = 0; f < a.FormatCount(); ++f) {
      EXPECT_EQ(b.Format(f).Name, a.Format(f).Name);
      EXPECT_EQ(b.Format(f).Value, a.Format(f).Value);
    }
  }
  // Index 0 of writer.exe, "Rich Text Format", was switched off before saving and loads back off.
  EXPECT_FALSE(loaded.Profile(1).IsFormatEnabledAt(0));
}

// The layout read is a root child "clipformatsprofiles", one child per profile holding
// "ProcessFileNameW", and under it one child per format holding "format" and an optional "data".
TEST(AppFormatProfileManagerTest, ReadsTheFileLayoutAndDefaultsAMissingDataToOn) {
  TempFolder folder;
  INameValueTreePtr tree = CreateNameValueTree("singlezip");  // any kind is read
  INameValueNodePtr list = tree->CreateNode();
  list->SetName("clipformatsprofiles");
  tree->GetRoot()->AddNode(list);
  INameValueNodePtr profile = tree->CreateNode();
  list->AddNode(profile);
  PutWideString(*tree, profile, "ProcessFileNameW", u"C:\\x\\app.exe");
  const auto addFormat = [&](const char16_t* name, std::optional<int32_t> data) {
    INameValueNodePtr node = tree->CreateNode();
    profile->AddNode(node);
    PutWideString(*tree, node, "format", name);
    if (data) PutInt(*tree, node, "data", *data);
  };
  addFormat(u"Kept", std::nullopt);
  addFormat(u"", static_cast<int32_t>(kOn));  // an empty name is skipped
  addFormat(u"Off", 13);
  const WideString file = folder.File("profiles.dat");
  tree->SaveToFile(file);

  TAppClipboardFormatProfileManager manager;
  manager.LoadFromFile(file);
  ASSERT_EQ(manager.Count(), 1u);
  const TAppClipboardFormatProfile& loaded = manager.Profile(0);
  ASSERT_EQ(loaded.FormatCount(), 2u);
  EXPECT_EQ(loaded.Format(0).Name, u"Kept");
  // A format without "data" loads as kOn; a "data" of 13 is taken as the Value unchanged.
  EXPECT_EQ(loaded.Format(0).Value, kOn);
  EXPECT_EQ(loaded.Format(1).Value, 13u);
}

// Reads the whole file as raw bytes so the damaged content can be compared exactly.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(AppFormatProfileManagerTest, ADamagedFileOutlivesCapturesAndGoesAsideBeforeTheUsersChangeIsSaved) {
  TempFolder folder;
  const WideString file = folder.File("AppClipsProfiles.dat");
  const std::string damaged = "BNV\x03 this is not a tree";
  {
    std::ofstream out(folder.Utf8File("AppClipsProfiles.dat"), std::ios::binary);
    out << damaged;
  }
  TAppClipboardFormatProfileManager manager;
  // The failed load leaves no profiles and a load error; with nothing changed, SaveToFile refuses
  // and returns false.
  manager.LoadFromFile(file);
  EXPECT_EQ(manager.Count(), 0u);
  EXPECT_FALSE(manager.LoadError().empty());
  EXPECT_FALSE(manager.SaveToFile(file));

  // Captures look programs up and learn their formats: nothing the user changed.
  manager.ProfileFor(u"C:\\a.exe").IsFormatEnabled(u"PNG", 0);
  manager.ProfileFor(u"C:\\Other\\A.EXE").IsFormatEnabled(u"OEM Text", 7);
  manager.ProfileFor(u"C:\\b.exe");
  EXPECT_FALSE(manager.Changed());
  EXPECT_FALSE(manager.SaveToFile(file));
  EXPECT_EQ(FileBytes(folder.Utf8File("AppClipsProfiles.dat")), damaged);
  EXPECT_TRUE(manager.KeptCopy().empty());

  // The user's choice is saved, the damaged file kept aside first.
  manager.Profile(0).SetFormatEnabled(0, false);
  EXPECT_TRUE(manager.SaveToFile(file));
  EXPECT_EQ(manager.KeptCopy(), file + u".unreadable-1");
  EXPECT_EQ(FileBytes(folder.Utf8File("AppClipsProfiles.dat.unreadable-1")), damaged);
  TAppClipboardFormatProfileManager reloaded;
  reloaded.LoadFromFile(file);
  ASSERT_EQ(reloaded.Count(), 2u);
  EXPECT_FALSE(reloaded.Profile(0).IsFormatEnabledAt(0));

  // From then on the file is the program's own: saved over, nothing more kept aside.
  EXPECT_TRUE(manager.SaveToFile(file));
  EXPECT_TRUE(manager.KeptCopy().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.Utf8File("AppClipsProfiles.dat.unreadable-2")));
}

TEST(AppFormatProfileManagerTest, LookupsAndLearningAreNoChangeTheUsersChoicesAre) {
  TAppClipboardFormatProfileManager manager;
  TAppClipboardFormatProfile& profile = manager.ProfileFor(u"C:\\Editor\\writer.exe");
  profile.IsFormatEnabled(u"Rich Text Format", 0);
  manager.ProfileFor(u"D:\\Elsewhere\\WRITER.EXE");  // another path for the same program
  EXPECT_FALSE(manager.Changed());
  profile.SetFormatEnabled(0, false);
  EXPECT_TRUE(manager.Changed());

  TAppClipboardFormatProfileManager edited;
  EXPECT_FALSE(edited.Changed());
  // Assign counts as a change on the target even though the source's contents are copied
  // unaltered.
  edited.Assign(manager);  // the configuration page applied
  EXPECT_TRUE(edited.Changed());
}

TEST(AppFormatProfileManagerTest, MissingFileAddsNothingWithoutError) {
  TempFolder folder;
  TAppClipboardFormatProfileManager manager;
  // A missing file adds no profiles and leaves no load error.
  manager.LoadFromFile(folder.File("none.dat"));
  EXPECT_EQ(manager.Count(), 0u);
  EXPECT_TRUE(manager.LoadError().empty());
}

TEST(AppFormatProfileManagerTest, AssignMakesIndependentCopies) {
  TAppClipboardFormatProfileManager source;
  source.ProfileFor(u"C:\\a.exe").IsFormatEnabled(u"PNG", 0);
  TAppClipboardFormatProfileManager copy;
  copy.ProfileFor(u"C:\\old.exe");
  // Assign replaces the target's profiles (old.exe is gone) and copies each profile, so switching
  // a format in the copy leaves the source on.
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 1u);
  copy.Profile(0).SetFormatEnabled(0, false);
  EXPECT_TRUE(source.Profile(0).IsFormatEnabledAt(0));
  EXPECT_FALSE(copy.Profile(0).IsFormatEnabledAt(0));
}

}  // namespace
}  // namespace quillora
