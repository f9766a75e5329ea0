/*
 * Tests of clipboard stores (TMultiClipboardFilter) attached to a TMultiClipboardManager, fed by a
 * fake clipboard reader instead of the system clipboard. Each fixture wires the fake reader and a
 * profile manager into its manager, and gives each test its own temporary folder, which is removed
 * before and after the test. NewStore sets a store's path, registers it with the manager and loads
 * it, in that order. Copy sets the fake content and calls CaptureIntoStores, so files, index,
 * lists and callbacks can then be checked. Further tests cover the listing tool, capture-time
 * formatting and the multiple clipboard action's store.
 */
#include "clipboard/multi_clipboard_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "actions/action_types.h"
#include "format_names_test_support.h"
#include "framework/ui_exception.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"
#include "tools/nvtree/clip_listing.h"
#include "tools/nvtree/nvtree_command.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// A clipboard whose content the test sets; its digest is the formats' bytes folded (enough
// to tell contents apart).
class TFakeClipboard final : public IClipboardReader {
 public:
  // One clipboard format as the fake offers it: its id and the raw bytes loaded into the format
  // object.
  struct TEntry {
    int32_t Id;
    std::string Bytes;
  };
  // Replacing the content also disarms failNextRead, so a failure has to be armed after Set.
  void Set(std::vector<TEntry> entries) {
    entries_ = std::move(entries);
    failNextRead = false;
  }
  // reads counts every call, including one that then throws; Formats are cleared first so a clip
  // holds only this read's entries.
  void ReadClipboard(TMultiClipboard& clip) override {
    ++reads;
    if (failNextRead) throw Exception(u"clipboard held");
    clip.Formats().Clear();
    for (const TEntry& entry : entries_) {
      // The clip decides per format; this is where a format switched off in the owner's profile is
      // dropped.
      if (!clip.AcceptFormat(entry.Id)) continue;
      auto format = TClipboardFormatClassManager::Instance().CreateForFormat(entry.Id);
      // Ids with no registered format class still get kept, as an unknown format holding the
      // bytes.
      if (!format) format = std::make_unique<TClipboardFormatUnknow>(entry.Id);
      format->LoadFromMemory(entry.Bytes.data(), entry.Bytes.size());
      clip.Formats().Add(std::move(format));
    }
  }
  // XORs each byte plus its running position into one of 16 slots, position modulo 16; position
  // keeps counting across Update calls, so byte 17 of the whole stream lands in slot 1 as (byte +
  // 17) truncated to 8 bits.
  TClipDigest ComputeDigest(const TSystemClipboard& formats) const override {
    struct TFold : IDigest {
      TClipDigest value{};
      size_t position = 0;
      void Update(const void* data, size_t count) override {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < count; ++i, ++position)
          value[position % 16] ^= static_cast<uint8_t>(bytes[i] + position);
      }
    } fold;
    formats.UpdateDigest(fold);
    return fold.value;
  }
  bool failNextRead = false;
  int reads = 0;

 private:
  std::vector<TEntry> entries_;
};

// Keeps the terminator in the stored bytes: "one" becomes 4 bytes.
std::string Text(const char* text) { return std::string(text) + '\0'; }
// Two bytes per UTF-16 unit, terminator included: u"Hello there" becomes 24 bytes.
std::string Unicode(const char16_t* text) {
  const WideString wide = WideString(text) + u'\0';
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

using testing_formats::InstallFormatNames;

// A null value is passed to _putenv_s as an empty string, which removes the variable on Windows;
// elsewhere unsetenv removes it.
void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

class MultiClipboardStoreTest : public ::testing::Test {
 protected:
  // InstallFormatNames does nothing after its first call, so every test sees the same format ids.
  // The folder is named after the running test so tests never share files, and leftovers of an
  // earlier run are removed first.
  MultiClipboardStoreTest() {
    InstallFormatNames();
    folder_ = fs::temp_directory_path() /
              ("qv_store_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    // The manager keeps pointers to clipboard_ and profiles_; manager_ is declared after both, so
    // it is destroyed before them.
    manager_.SetClipboardReader(&clipboard_);
    manager_.SetFormatProfiles(&profiles_);
  }
  ~MultiClipboardStoreTest() override { fs::remove_all(folder_); }

  // Store paths carry a trailing separator.
  WideString StorePath(const char* sub) const { return Utf8ToWide((folder_ / sub).string()) + u"/"; }
  // Stores are added before Load, and the returned pointer must be freed before the fixture, since
  // a store leaves its manager when freed.
  std::unique_ptr<TMultiClipboardFilter> NewStore(const char* sub) {
    auto store = std::make_unique<TMultiClipboardFilter>();
    store->SetStorePath(StorePath(sub));
    manager_.AddStore(*store);
    store->Load();
    return store;
  }
  std::vector<std::string> ClipFiles(const char* sub) const {
    std::vector<std::string> names;
    if (!fs::exists(folder_ / sub)) return names;
    for (const auto& entry : fs::directory_iterator(folder_ / sub))
      if (entry.path().extension() == ".clipdata") names.push_back(entry.path().filename().string());
    return names;
  }
  // The content type comes from ids_, not from entries, so a caller must set ids_ first, as
  // CopyText does. The result is whether some store took the capture.
  bool Copy(std::vector<TFakeClipboard::TEntry> entries, const WideString& owner = u"C:\\Tools\\writer.exe") {
    clipboard_.Set(std::move(entries));
    return manager_.CaptureIntoStores({DetectContentTypeOfFormatIds(Ids()), owner});
  }
  std::vector<int32_t> Ids() const { return ids_; }
  bool CopyText(const char* text, const WideString& owner = u"C:\\Tools\\writer.exe") {
    ids_ = {kFormatText};
    return Copy({{kFormatText, Text(text)}}, owner);
  }

  fs::path folder_;
  TFakeClipboard clipboard_;
  TAppClipboardFormatProfileManager profiles_;
  TMultiClipboardManager manager_;
  std::vector<int32_t> ids_;
};

// Each capture writes its data file at once, while the index waits for the fourth capture; the
// list holds the newest clip first, and its data is not kept in memory.
TEST_F(MultiClipboardStoreTest, ACaptureIsADataFileAtOnceAndTheIndexAfterEveryFourth) {
  auto store = NewStore("a");
  const char* texts[] = {"one", "two", "three", "four", "five"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(CopyText(texts[i]));
    EXPECT_EQ(ClipFiles("a").size(), static_cast<size_t>(i + 1));
    // The index appears with the fourth capture.
    EXPECT_EQ(fs::exists(folder_ / "a" / "clipindex.dat"), i >= 3) << i;
  }
  TMultiClipboardList& list = store->RootCategory().List();
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Item(0).GetCaption(), u"Text: five");
  EXPECT_EQ(list.Item(0).ContentType(), kContentText);
  EXPECT_EQ(list.Item(0).OwnerFile(), u"C:\\Tools\\writer.exe");
  EXPECT_FALSE(list.Item(0).IsLoaded());
  // The fifth capture follows the index written at the fourth, so unsaved changes remain.
  EXPECT_TRUE(store->Changed());
}

TEST_F(MultiClipboardStoreTest, SavedStoreLoadsBackWithItsClipsAndTheirFileSizes) {
  auto store = NewStore("a");
  for (const char* text : {"alpha", "beta", "gamma"}) ASSERT_TRUE(CopyText(text));
  store->Save();
  const uint64_t diskUsage = store->RootCategory().List().TotalDiskUsage();
  ASSERT_GT(diskUsage, 0u);

  // A fresh store that is not attached to any manager reads the saved index on its own, in the
  // same order.
  TMultiClipboardFilter reloaded;
  reloaded.SetStorePath(StorePath("a"));
  reloaded.Load();
  const TMultiClipboardList& list = reloaded.RootCategory().List();
  ASSERT_EQ(list.Count(), 3u);
  const TMultiClipboardList& original = store->RootCategory().List();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list.Item(i).GetCaption(), original.Item(i).GetCaption());
    EXPECT_EQ(list.Item(i).CaptureTime(), original.Item(i).CaptureTime());
    EXPECT_EQ(list.Item(i).StoredDataFileName(), original.Item(i).StoredDataFileName());
  }
  // Disk purging counts the clips of earlier runs.
  EXPECT_EQ(list.TotalDiskUsage(), diskUsage);
  EXPECT_EQ(reloaded.RootCategory().GetCaption(), u"Categories");
}

// Only bare clip file names from an index are kept: relative paths in either separator and the
// index's own name are dropped. A later purge then may delete only the file that was kept.
TEST_F(MultiClipboardStoreTest, IndexNamesOtherThanBareClipFilesAreNotUsed) {
  // An index naming files outside the folder, or the index itself.
  fs::create_directories(folder_ / "a");
  fs::create_directories(folder_ / "outside");
  std::ofstream(folder_ / "outside" / "victim.clipdata") << "keep me";
  std::ofstream(folder_ / "a" / "Text_1.clipdata") << "x";
  // The index is built by hand with the persistence tree: an MC_Items node whose items carry the
  // clip class id, a data file name and a caption.
  INameValueTreePtr tree = CreateNameValueTree("binary");
  INameValueNodePtr items = tree->CreateNode();
  items->SetName("MC_Items");
  tree->GetRoot()->AddNode(items);
  const TGuid clipId = TMultiClipboard::StaticClassId();
  for (const char16_t* name :
       {u"../outside/victim.clipdata", u"..\\outside\\victim.clipdata", u"clipindex.dat", u"Text_1.clipdata"}) {
    INameValueNodePtr item = tree->CreateNode();
    items->AddNode(item);
    PutData(*tree, item, "ClassID", &clipId, sizeof clipId);
    PutString(*tree, item, "dfn_", WideToAnsi(name));
    PutWideString(*tree, item, "cap_", name);
  }
  // An index of the older kind: the list straight in the root.
  tree->SaveToFile(Utf8ToWide((folder_ / "a" / "clipindex.dat").string()));

  auto store = NewStore("a");
  TMultiClipboardList& list = store->RootCategory().List();
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Item(0).StoredDataFileName(), u"Text_1.clipdata");
  // Purging by count with a maximum of zero removes every clip and deletes its file; the checks
  // below show that no dropped name was deleted.
  list.SetPurgeType(TClipPurgeType::ByCount);
  list.SetMaxCount(0);
  list.PurgeByCount();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(fs::exists(folder_ / "outside" / "victim.clipdata"));
  EXPECT_TRUE(fs::exists(folder_ / "a" / "clipindex.dat"));
}

TEST_F(MultiClipboardStoreTest, LoadAndSaveFailuresAreUserErrorsNamingTheIndex) {
  fs::create_directories(folder_ / "bad");
  // Content written as the index that Load must reject.
  const std::string damaged = "BNV\x03 damaged";
  std::ofstream(folder_ / "bad" / "clipindex.dat") << damaged;
  auto bad = std::make_unique<TMultiClipboardFilter>();
  bad->SetStorePath(StorePath("bad"));
  try {
    bad->Load();
    FAIL() << "a damaged index loaded";
  } catch (const EUIException& error) {
    EXPECT_EQ(error.Title(), "Error load Multiple Clipboard");
    // rfind at position 0 tests that the message starts with this prefix, which names the index
    // file.
    EXPECT_EQ(error.Message().rfind(
                  u"Can't load Multiple Clipboard from file\r\n" + bad->IndexFilePath() + u"\r\nMessage:\r\n", 0),
              0u);
  }
  // The store that could not read its index neither captures nor overwrites it.
  manager_.AddStore(*bad);
  // A store whose index failed to load takes no capture, and Save leaves the index at its damaged
  // size.
  EXPECT_FALSE(CopyText("lost"));
  bad->Save();
  EXPECT_EQ(fs::file_size(folder_ / "bad" / "clipindex.dat"), damaged.size());

  // A file where the folder should be.
  std::ofstream(folder_ / "blocked") << "a file";
  auto blocked = std::make_unique<TMultiClipboardFilter>();
  blocked->SetStorePath(Utf8ToWide((folder_ / "blocked" / "store").string()) + u"/");
  try {
    blocked->SaveIndexFile();
    FAIL() << "saved into a file";
  } catch (const EUIException& error) {
    EXPECT_EQ(error.Title(), "Error save Multiple Clipboard");
    EXPECT_NE(error.Message().find(u"Can't save Multiple Clipboard to file"), WideString::npos);
  }
}

// With no path, Load leaves the store unloaded; no store can take a capture, so the clipboard is
// never read.
TEST_F(MultiClipboardStoreTest, AStoreWithoutAPathCapturesAndWritesNothing) {
  TMultiClipboardFilter store;
  manager_.AddStore(store);
  store.Load();
  EXPECT_FALSE(store.Loaded());
  EXPECT_FALSE(CopyText("nowhere"));
  EXPECT_NO_THROW(store.Save());
  EXPECT_EQ(clipboard_.reads, 0);
}

// Load creates the whole folder chain, and SaveIndexFile alone does so too for a store that was
// never loaded.
TEST_F(MultiClipboardStoreTest, FolderIsCreatedWithItsParentsOnLoadAndOnSave) {
  auto loaded = NewStore("deep/one/two");
  EXPECT_TRUE(fs::is_directory(folder_ / "deep" / "one" / "two"));
  TMultiClipboardFilter saved;
  saved.SetStorePath(StorePath("other/three"));
  saved.SaveIndexFile();
  EXPECT_TRUE(fs::exists(folder_ / "other" / "three" / "clipindex.dat"));
}

// Stores are asked in the order they were added: the image-only store passes text on to the next,
// and an image it takes is not also given to the later store.
TEST_F(MultiClipboardStoreTest, TheFirstStoreThatTakesAChangeKeepsIt) {
  auto images = NewStore("images");
  auto all = NewStore("all");
  images->RootCategory().List().SetContentTypes(1u << kContentImage);
  ASSERT_TRUE(CopyText("plain"));
  EXPECT_EQ(images->RootCategory().List().Count(), 0u);
  EXPECT_EQ(all->RootCategory().List().Count(), 1u);

  ids_ = {kFormatDib};
  ASSERT_TRUE(Copy({{kFormatDib, std::string(64, 'p')}}));
  EXPECT_EQ(images->RootCategory().List().Count(), 1u);
  EXPECT_EQ(all->RootCategory().List().Count(), 1u);

  // Nobody takes what no category accepts.
  images->RootCategory().List().SetOptions(0);
  all->RootCategory().List().SetOptions(0);
  EXPECT_FALSE(CopyText("ignored"));
}

TEST_F(MultiClipboardStoreTest, FormatsTheOwnersProfileSwitchedOffAreNotCaptured) {
  auto store = NewStore("a");
  // The rich text id comes from the registered-name lookup installed by InstallFormatNames.
  const int32_t rtf = RtfFormatId();
  ids_ = {rtf, kFormatUnicodeText};
  const std::vector<TFakeClipboard::TEntry> content = {{rtf, Text("{\\rtf1 Hello}")},
                                                       {kFormatUnicodeText, Unicode(u"Hello there")}};
  ASSERT_TRUE(Copy(content, u"C:\\Apps\\Writer.exe"));
  TMultiClipboardList& list = store->RootCategory().List();
  EXPECT_EQ(list.Item(0).ContentType(), kContentRtf);
  // The caption is taken from the Unicode text even though the clip's type is RTF.
  EXPECT_EQ(list.Item(0).GetCaption(), u"RTF: Hello there");

  // The first capture taught the profile both formats; the user switches rich text off.
  ASSERT_EQ(profiles_.Count(), 1u);
  TAppClipboardFormatProfile& profile = profiles_.Profile(0);
  ASSERT_EQ(profile.FormatCount(), 2u);
  EXPECT_EQ(profile.Format(0).Name, u"Rich Text Format");
  EXPECT_EQ(profile.Format(1).Value, TAppClipboardFormatProfile::kEnabledBit | 13u);
  profile.SetFormatEnabled(0, false);

  // Another copy of the program elsewhere shares the profile.
  ASSERT_TRUE(
      Copy({{rtf, Text("{\\rtf1 Other}")}, {kFormatUnicodeText, Unicode(u"Other text")}}, u"D:\\Portable\\writer.exe"));
  TMultiClipboard& clip = list.Item(0);
  // Captured clips are not kept loaded, so the formats have to be read back from the data file
  // first.
  clip.EnsureDataLoaded();
  ASSERT_EQ(clip.Formats().Count(), 1u);
  EXPECT_EQ(clip.Formats().Item(0).FormatId(), kFormatUnicodeText);
  EXPECT_EQ(clip.ContentType(), kContentText);
  EXPECT_EQ(clip.GetCaption(), u"Text: Other text");
}

TEST_F(MultiClipboardStoreTest, ACaptureThatCannotReadTheClipboardLeavesNothing) {
  auto store = NewStore("a");
  clipboard_.Set({{kFormatText, Text("x")}});
  clipboard_.failNextRead = true;
  int ends = 0;
  // Starts non-null so that the nullptr check below shows the callback really set it.
  const TMultiClipboard* endedWith = &store->RootCategory();
  manager_.OnCaptureEnd = [&](const TMultiClipboard* clip) {
    ++ends;
    endedWith = clip;
  };
  // The read failure propagates out of the capture, yet OnCaptureEnd still runs once, with no
  // clip, and no data file is left behind.
  EXPECT_THROW(manager_.CaptureIntoStores({kContentText, u"C:\\a.exe"}), Exception);
  EXPECT_EQ(store->RootCategory().List().Count(), 0u);
  EXPECT_TRUE(ClipFiles("a").empty());
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(endedWith, nullptr);
}

TEST_F(MultiClipboardStoreTest, EmptyingTheTrashDeletesItsClipsFiles) {
  auto store = NewStore("a");
  ASSERT_TRUE(CopyText("to be thrown away"));
  ASSERT_TRUE(CopyText("kept"));
  TMultiClipboardList& list = store->RootCategory().List();
  // Newest first, so Item(1) is the first copy, the one to be thrown away.
  const WideString thrown = list.Item(1).StoredDataFileName();
  store->TrashCan().List().Add(list.Extract(1));
  store->EmptyTrash();
  EXPECT_EQ(store->TrashCan().List().Count(), 0u);
  const auto files = ClipFiles("a");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_NE(Utf8ToWide(files[0]), thrown);
}

// The configured path is kept as written, with a separator appended unless it is empty; only the
// folder expands environment variables, and a name that is not set stays literal. The variable is
// set before the loop and removed after it, since EXPECT failures do not stop the test.
TEST_F(MultiClipboardStoreTest, ConfigKeepsThePathAndExpandsTheFolder) {
  struct TCase {
    const char16_t* configured;
    const char16_t* path;
    const char16_t* folder;
  };
  const TCase cases[] = {
      {u"C:\\Clips", u"C:\\Clips\\", u"C:\\Clips\\"},
      {u"%QV_STORE_TEST%\\Clips\\", u"%QV_STORE_TEST%\\Clips\\", u"D:\\Data\\Clips\\"},
      {u"%QV_UNSET_NAME%\\x", u"%QV_UNSET_NAME%\\x\\", u"%QV_UNSET_NAME%\\x\\"},
      {u"", u"", u""},
  };
  SetEnvironment("QV_STORE_TEST", "D:\\Data");
  for (const TCase& c : cases) {
    TMultiClipboardFilter store;
    store.SetStorePath(c.configured);
    INameValueTreePtr tree = CreateNameValueTree("binary");
    store.SaveConfig(*tree, tree->GetRoot());
    TMultiClipboardFilter loaded;
    loaded.LoadConfig(*tree, tree->GetRoot());
    EXPECT_EQ(loaded.StorePath(), c.path) << WideToUtf8(c.configured);
    EXPECT_EQ(loaded.StoreFolder(), c.folder) << WideToUtf8(c.configured);
  }
  SetEnvironment("QV_STORE_TEST", nullptr);
}

// OnStoresChanged fires once when the store is added and once when freeing it removes it, hence 2.
TEST_F(MultiClipboardStoreTest, AStoreLeavesItsManagerWhenFreed) {
  int changes = 0;
  manager_.OnStoresChanged = [&] { ++changes; };
  {
    auto store = NewStore("a");
    EXPECT_EQ(manager_.StoreCount(), 1u);
    EXPECT_EQ(store->Manager(), &manager_);
  }
  EXPECT_EQ(manager_.StoreCount(), 0u);
  EXPECT_EQ(changes, 2);
  // A negative capture delay falls back to the default.
  manager_.SetCaptureDelay(-1);
  EXPECT_EQ(manager_.CaptureDelay(), TMultiClipboardManager::kDefaultCaptureDelay);
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// FILETIME counts 100 ns ticks since 1601-01-01 UTC; the third case adds 9999999 ticks, just under
// a second, and still prints :05, so fractions of a second are cut off.
TEST(ClipListingTest, CaptureTimesReadAsUtcCalendarTimes) {
  struct TCase {
    int64_t fileTime;
    const char* text;
  };
  // FILETIME values as the system's conversion gives them for these dates.
  const TCase cases[] = {
      {0, "1601-01-01 00:00:00 UTC"},
      {116444736000000000, "1970-01-01 00:00:00 UTC"},
      {128183382050000000 + 9999999, "2007-03-14 09:30:05 UTC"},
      {125963423990000000, "2000-02-29 23:59:59 UTC"},
      {134431488010000000, "2026-12-31 00:00:01 UTC"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatClipTime(c.fileTime), c.text) << c.fileTime;
}

// The category is added to the root list before any capture; the captures go in front of it, so
// the category ends up last and the text clip first.
TEST_F(MultiClipboardStoreTest, TheToolListsAStoresClipsByCategory) {
  auto store = NewStore("listed");
  auto work = std::make_unique<TMultiClipboardCategory>();
  work->SetCaption(u"Work \u00e9");
  work->List().SetContentTypes(1u << kContentImage);
  store->RootCategory().List().Add(std::move(work));
  ASSERT_TRUE(CopyText("first line", u"C:\\Tools\\Writer.exe"));
  ids_ = {kFormatDib};
  ASSERT_TRUE(Copy({{kFormatDib, std::string(300, 'i')}}));
  store->Save();

  std::ostringstream out;
  std::ostringstream err;
  // The clips command reads the saved index from the store path and must exit with 0. The output
  // shows the caption as UTF-8, only the owner's file name, and each clip's time, size and data
  // file name.
  ASSERT_EQ(RunNvTree({u"clips", StorePath("listed")}, out, err), 0) << err.str();
  const std::string text = out.str();
  const TMultiClipboardList& root = store->RootCategory().List();
  const auto& image = static_cast<TMultiClipboardCategory&>(root.Item(root.Count() - 1)).List().Item(0);
  const TMultiClipboard& clip = root.Item(0);
  for (const std::string& expected :
       {std::string("category \"Work \xc3\xa9\""), std::string("\"Image\""), std::string("\"Text: first line\""),
        std::string("from Writer.exe"), FormatClipTime(clip.CaptureTime()),
        std::to_string(clip.DataFileSize()) + " bytes  " + WideToUtf8(clip.StoredDataFileName()),
        std::to_string(image.DataFileSize()) + " bytes",
        // The sum covers the clips of sub-categories too.
        "2 clips in 2 categories, " + std::to_string(clip.DataFileSize() + image.DataFileSize()) + " bytes"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // The image is listed under its category, indented deeper than the root's clips.
  EXPECT_LT(text.find("category"), text.find("\"Image\""));

  std::ostringstream none;
  // Unlike Load, listing a store that does not exist fails with 1 and creates no folder.
  EXPECT_EQ(RunNvTree({u"clips", StorePath("missing")}, none, err), 1);
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The multiple clipboard action owns a store, which the program hands to its manager and
// which leaves the manager with the action.
TEST_F(MultiClipboardStoreTest, TheActionsStoreFollowsItsSettingsAndTheProgramsLife) {
  // A manager separate from the fixture's, holding only the action's store.
  TMultiClipboardManager processWide;
  processWide.SetClipboardReader(&clipboard_);
  {
    TActionMultipleClipboard action;
    processWide.AddStore(action.Store());
    ASSERT_EQ(processWide.StoreCount(), 1u);
    EXPECT_EQ(&processWide.Store(0), &action.Store());

    TBinaryNameValueTree header;
    INameValueNodePtr filter = header.CreateNode();
    filter->SetName("MC_Filter");
    header.GetRoot()->AddNode(filter);
    PutWideString(header, filter, "StorePath", StorePath("action"));
    // A value the action does not use must come back unchanged from SaveHeader.
    PutInt(header, filter, "Other", 5);
    action.LoadHeader(header, header.GetRoot());
    EXPECT_EQ(action.Store().StorePath(), StorePath("action"));
    TBinaryNameValueTree saved;
    action.SaveHeader(saved, saved.GetRoot());
    const INameValueNodePtr savedFilter = saved.GetRoot()->FindNode("MC_Filter");
    ASSERT_NE(savedFilter, nullptr);
    EXPECT_EQ(ReadWideString(savedFilter->FindPair("StorePath"), {}), StorePath("action"));
    EXPECT_EQ(ReadInt(savedFilter->FindPair("Other"), 0), 5);

    // The database-loaded event is what loads the action's store.
    EXPECT_EQ(action.HandleEvent(TActionMultipleClipboard::kEventDatabaseLoaded, 0, 0), 0);
    EXPECT_TRUE(action.Store().Loaded());
    clipboard_.Set({{kFormatText, Text("kept")}});
    ASSERT_TRUE(processWide.CaptureIntoStores({kContentText, u"C:\\a.exe"}));
    clipboard_.Set({{kFormatText, Text("thrown")}});
    ASSERT_TRUE(processWide.CaptureIntoStores({kContentText, u"C:\\a.exe"}));
    TMultiClipboardList& clips = action.Store().RootCategory().List();
    // Item(0) is the newer clip, "thrown"; two captures are fewer than four, so no index exists
    // yet.
    action.Store().TrashCan().List().Add(clips.Extract(0));
    ASSERT_EQ(ClipFiles("action").size(), 2u);
    EXPECT_FALSE(fs::exists(folder_ / "action" / "clipindex.dat"));

    // Shutting down writes the index and empties the trash, deleting the thrown clip's file.
    EXPECT_EQ(action.HandleEvent(TActionMultipleClipboard::kEventShuttingDown, 0, 0), 0);
    EXPECT_TRUE(fs::exists(folder_ / "action" / "clipindex.dat"));
    EXPECT_EQ(ClipFiles("action").size(), 1u);
  }
  // Destroying the action took its store out of processWide.
  EXPECT_EQ(processWide.StoreCount(), 0u);

  TMultiClipboardFilter reloaded;
  reloaded.SetStorePath(StorePath("action"));
  reloaded.Load();
  ASSERT_EQ(reloaded.RootCategory().List().Count(), 1u);
  EXPECT_EQ(reloaded.RootCategory().List().Item(0).GetCaption(), u"Text: kept");
}

}  // namespace
}  // namespace quillora
