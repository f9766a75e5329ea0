// The action database as a compound file: its layout seen through the raw structured-storage
// API, bodies read only when used, how failures to open are told apart, the backup, and the
// recovery that keeps a damaged file aside.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/win/wide_view.h"
#include "compound_directory_reader.h"
#include "actions/win/action_database_win.h"
#include "tree_test_support.h"

namespace quillora {
namespace {

using testing::CountNamed;
using testing::MisrecordedNames;
using testing::ReadBytes;
using testing::ReadRawDirectory;
using testing::ScratchFolder;
using testing::WriteBytes;

// The elements of a storage: name -> true for a storage, false for a stream.
std::map<WideString, bool> ElementsOf(IStorage& storage) {
  // Lists direct children only. Each name STATSTG returns is allocated by the enumerator and freed
  // here after conversion. The loop ends on any result other than S_OK, including S_FALSE at the
  // end of the list.
  std::map<WideString, bool> elements;
  TComPtr<IEnumSTATSTG> enumerator;
  EXPECT_HRESULT_SUCCEEDED(storage.EnumElements(0, nullptr, 0, enumerator.Put()));
  STATSTG status;
  while (enumerator->Next(1, &status, nullptr) == S_OK) {
    elements[FromWin(status.pwcsName)] = status.type == STGTY_STORAGE;
    CoTaskMemFree(status.pwcsName);
  }
  return elements;
}

TComPtr<IStorage> OpenRaw(const WideString& path) {
  TComPtr<IStorage> root;
  // Shared exclusively, so while this pointer lives no other open, including the database's own,
  // can succeed; the callers release it first.
  EXPECT_HRESULT_SUCCEEDED(StgOpenStorageEx(AsWin(path), STGM_READWRITE | STGM_SHARE_EXCLUSIVE, STGFMT_DOCFILE, 0,
                                            nullptr, nullptr, IID_IStorage, reinterpret_cast<void**>(root.Put())));
  return root;
}

TComPtr<IStorage> SubStorage(IStorage& parent, const WideString& name) {
  TComPtr<IStorage> child;
  EXPECT_HRESULT_SUCCEEDED(parent.OpenStorage(AsWin(name), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                              child.Put()));
  return child;
}

// Puts the stream's bytes in place of what the storage holds under that name; none drops it.
void SetRawStream(IStorage& storage, const WideString& name, const std::optional<std::vector<uint8_t>>& bytes) {
  // A name that is already absent is accepted; any other failure of DestroyElement fails the test.
  const HRESULT dropped = storage.DestroyElement(AsWin(name));
  if (dropped != STG_E_FILENOTFOUND) {
    EXPECT_HRESULT_SUCCEEDED(dropped);
  }
  // nullopt leaves the name absent, while an empty vector creates a stream of zero length; the two
  // are different states below.
  if (!bytes) return;
  TComPtr<IStream> stream;
  ASSERT_HRESULT_SUCCEEDED(
      storage.CreateStream(AsWin(name), STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put()));
  if (bytes->empty()) return;
  ULONG written = 0;
  ASSERT_HRESULT_SUCCEEDED(stream->Write(bytes->data(), static_cast<ULONG>(bytes->size()), &written));
  ASSERT_EQ(written, bytes->size());
}

// Reads the whole stream in one Read sized by Stat, and returns an empty vector if the stream
// can't be opened.
std::vector<uint8_t> RawStream(IStorage& storage, const WideString& name) {
  TComPtr<IStream> stream;
  EXPECT_HRESULT_SUCCEEDED(storage.OpenStream(AsWin(name), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put()));
  if (!stream) return {};
  STATSTG status{};
  EXPECT_HRESULT_SUCCEEDED(stream->Stat(&status, STATFLAG_NONAME));
  std::vector<uint8_t> bytes(static_cast<size_t>(status.cbSize.QuadPart));
  ULONG read = 0;
  EXPECT_HRESULT_SUCCEEDED(stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read));
  EXPECT_EQ(read, bytes.size());
  return bytes;
}

// A whole action as a copy stores it: header and body, children included.
std::vector<uint8_t> FullForm(TAction& action) {
  // Serialises header and body into a fresh tree, so comparing these bytes checks a loaded action
  // field by field against the original.
  TBinaryNameValueTree tree;
  action.SaveFull(tree, tree.GetRoot());
  return tree.SaveToBytes();
}

class ActionDatabaseFile : public ::testing::Test {
 protected:
  void SetUp() override { RegisterActionTypes(); }
  // Clears the global body store so it never points at a storage destroyed with the test.
  void TearDown() override { SetActionBodyStore(nullptr); }

  template <class T>
  T& Add(TActionList& list, const std::string& command) {
    auto action = std::make_unique<T>();
    action->NewIdentity();
    action->SetCommand(command);
    // The é and € characters make every round trip also check non-ASCII wide text.
    action->SetDescription(u"about " + Utf8ToWide(command) + u" \u00e9\u20ac");
    action->MarkModified();
    return static_cast<T&>(list.Add(std::move(action)));
  }
  TActionSubstituteText& AddText(TActionList& list, const std::string& command, const WideString& text) {
    auto& action = Add<TActionSubstituteText>(list, command);
    action.SetText(text);
    return action;
  }
  // A saved database with a category of two texts and one text at the top.
  void SaveSample() {
    auto& category = Add<TActionCategory>(root_, "cat");
    AddText(category.Children(), "c1", u"child one");
    AddText(category.Children(), "c2", u"child two");
    AddText(root_, "top", u"top text");
    TActionDatabaseFile storage(path_);
    storage.Open(true);
    ASSERT_TRUE(storage.Save(root_));
  }
  std::vector<std::string> LoadedCommands(TActionDatabase& storage) {
    TActionList list(nullptr, true);
    storage.LoadIndex(list);
    std::vector<std::string> commands;
    // The lambda pushes the command and returns true through the comma operator. The expected
    // lists show parents visited before their children.
    list.ForEach([&](TAction& action) { return commands.push_back(action.Command()), true; });
    return commands;
  }

  ScratchFolder folder_;
  WideString path_ = folder_.File("user.qdb");
  WideString backup_ = BackupPathOf(path_);
  TActionList root_{nullptr, true};
};

// Checks the layout: the root holds storages "entities" and "sindex", "sindex" holds only
// "sindexstream", and "entities" holds one stream for each of the four actions, children included.
TEST_F(ActionDatabaseFile, TheFileHasTheIndexAndOneBodyStreamPerAction) {
  SaveSample();
  std::map<WideString, bool> expectedBodies;
  root_.ForEach([&](TAction& action) { return expectedBodies[EntityStreamName(action.Identity())] = false, true; });

  TComPtr<IStorage> root = OpenRaw(path_);
  EXPECT_EQ(ElementsOf(*root), (std::map<WideString, bool>{{u"entities", true}, {u"sindex", true}}));
  EXPECT_EQ(ElementsOf(*SubStorage(*root, u"sindex")), (std::map<WideString, bool>{{u"sindexstream", false}}));
  EXPECT_EQ(ElementsOf(*SubStorage(*root, u"entities")), expectedBodies);
  // Releases the exclusive open before the file's raw bytes are read.
  root = nullptr;

  // Sector shift 12 in the header: 4096-byte sectors.
  const std::vector<uint8_t> bytes = ReadBytes(folder_.Path("user.qdb"));
  ASSERT_GT(bytes.size(), 0x20u);
  // Bytes 0x1E..0x1F hold the sector shift as a little-endian 16-bit value, and 1 << 12 = 4096.
  EXPECT_EQ(bytes[0x1E] | bytes[0x1F] << 8, 12);
}

// Each of the nine types is saved with its fields set and compared, after loading, with its full
// form taken before the save. Nothing is read at load time, and each FullForm reads exactly one
// body.
TEST_F(ActionDatabaseFile, AllNineTypesComeBackAndBodiesAreReadOnlyWhenUsed) {
  Add<TActionSubstituteText>(root_, "text").SetText(u"typed \u00e9\r\nline two");
  auto& launch = Add<TActionLaunchApplication>(root_, "launch");
  launch.SetFileNamePath(u"C:\\Programs\\tool.exe");
  launch.SetCommandLine(u"--open %1");
  launch.SetWorkDirectory(u"C:\\Work");
  launch.SetWindowShowFlag(3);
  Add<TActionOpenDocument>(root_, "doc").SetFileNamePath(u"C:\\Docs\\report.txt");
  Add<TActionOpenFolder>(root_, "folder").SetFileNamePath(u"C:\\Docs");
  auto& mail = Add<TActionSendMail>(root_, "mail");
  mail.SetRecipients(u"a@example.org");
  mail.SetSubject(u"Subject \u20ac");
  mail.SetContent(u"Body");
  auto& web = Add<TActionBrowseWebsite>(root_, "web");
  web.SetURL(u"http://example.org/?q=%1");
  web.SetSendAsUTF8(true);
  Add<TActionClipboardContent>(root_, "clip").SetLeaveContentOnClipboard(true);
  Add<TActionMultipleClipboard>(root_, "multi");
  Add<TActionAutoCorrect>(root_, "auto");
  std::vector<std::vector<uint8_t>> expected;
  // The expected forms come from the originals while they are still in memory.
  for (size_t i = 0; i < root_.Count(); ++i) expected.push_back(FullForm(root_[i]));
  {
    TActionDatabaseFile storage(path_);
    storage.Open(true);
    ASSERT_TRUE(storage.Save(root_));
  }

  TActionDatabaseFile storage(path_);
  storage.Open(false);
  TActionList loaded(nullptr, true);
  storage.LoadIndex(loaded);
  EXPECT_EQ(storage.BodyLoads(), 0u);
  ASSERT_EQ(loaded.Count(), 9u);
  SetActionBodyStore(&storage);
  for (size_t i = 0; i < loaded.Count(); ++i) {
    EXPECT_EQ(loaded[i].TypeName(), root_[i].TypeName());
    EXPECT_FALSE(loaded[i].IsBodyLoaded()) << loaded[i].TypeName();
    const uint64_t before = storage.BodyLoads();
    EXPECT_EQ(FullForm(loaded[i]), expected[i]) << loaded[i].TypeName();
    EXPECT_EQ(storage.BodyLoads(), before + 1) << loaded[i].TypeName();
  }
}

// Deleting the category also drops the bodies of c1 and c2. After the save, only "top" has a
// record in "entities".
TEST_F(ActionDatabaseFile, DeletingACategoryRemovesTheBodiesOfItsWholeSubtree) {
  SaveSample();
  std::vector<WideString> gone;
  root_[0].Children().ForEach([&](TAction& a) { return gone.push_back(EntityStreamName(a.Identity())), true; });
  gone.push_back(EntityStreamName(root_[0].Identity()));
  const WideString kept = EntityStreamName(root_[1].Identity());
  {
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    storage.DeleteItem(root_[0]);
    root_.RemoveAt(0);
    ASSERT_TRUE(storage.Save(root_));
    EXPECT_EQ(LoadedCommands(storage), std::vector<std::string>{"top"});
  }
  TComPtr<IStorage> root = OpenRaw(path_);
  EXPECT_EQ(ElementsOf(*SubStorage(*root, u"entities")), (std::map<WideString, bool>{{kept, false}}));
}

TEST_F(ActionDatabaseFile, CompactingGivesBackTheSpaceOfDeletedBodies) {
  // 200 texts of 2000 units each, about 4000 bytes apiece, fill the file before all but "t0" are
  // deleted. 'a' + i % 26 gives t0 a text of only 'a'.
  for (int i = 0; i < 200; ++i) AddText(root_, "t" + std::to_string(i), WideString(2000, u'a' + i % 26));
  TActionDatabaseFile storage(path_);
  storage.Open(true);
  ASSERT_TRUE(storage.Save(root_));
  while (root_.Count() > 1) {
    storage.DeleteItem(root_[1]);
    root_.RemoveAt(1);
  }
  ASSERT_TRUE(storage.Save(root_));
  const auto before = std::filesystem::file_size(folder_.Path("user.qdb"));
  storage.Compact();
  // After Compact the file must be under a quarter of its size following the deleting save, and
  // "t0" must still load with its text.
  EXPECT_LT(std::filesystem::file_size(folder_.Path("user.qdb")), before / 4);
  EXPECT_EQ(LoadedCommands(storage), std::vector<std::string>{"t0"});
  SetActionBodyStore(&storage);
  TActionList loaded(nullptr, true);
  storage.LoadIndex(loaded);
  EXPECT_EQ(dynamic_cast<TActionSubstituteText&>(loaded[0]).Text(), WideString(2000, u'a'));
}

// A second database object on the same path and a plain handle with no sharing both make Open
// throw EDatabaseInUse, not EDatabaseCorrupt; the plain-handle case must also name the path and
// the reason. After the handle closes, the same object opens.
TEST_F(ActionDatabaseFile, AFileHeldByAnotherProgramIsInUseNotCorrupt) {
  SaveSample();
  {
    // The running program's own open.
    TActionDatabaseFile running(path_);
    running.Open(false);
    TActionDatabaseFile second(path_);
    EXPECT_THROW(second.Open(false), EDatabaseInUse);
  }
  // Share mode 0 refuses every other open while this handle is held.
  HANDLE held = CreateFileW(AsWin(path_), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TActionDatabaseFile storage(path_);
  try {
    storage.Open(false);
    ADD_FAILURE() << "opened a file held open elsewhere";
  } catch (const EDatabaseInUse& error) {
    EXPECT_NE(error.Message().find(path_), WideString::npos);
    EXPECT_NE(error.Message().find(u"in use by a running program"), WideString::npos);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "wrong kind of error: " << error.what();
  }
  CloseHandle(held);
  // The comma operator opens the storage and then passes it to LoadedCommands.
  EXPECT_EQ(LoadedCommands((storage.Open(false), storage)), (std::vector<std::string>{"cat", "c1", "c2", "top"}));
}

// A text file, an empty file and a compound file lacking the two storages all give
// EDatabaseCorrupt; for the first two the message must also name the path.
TEST_F(ActionDatabaseFile, WhatIsNotADatabaseIsCorrupt) {
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {{"a text file", {'h', 'e', 'l', 'l', 'o', '\r', '\n'}}, {"an empty file", {}}};
  for (const auto& c : cases) {
    WriteBytes(folder_.Path("user.qdb"), c.bytes);
    TActionDatabaseFile storage(path_);
    try {
      storage.Open(false);
      ADD_FAILURE() << c.what << " opened";
    } catch (const EDatabaseCorrupt& error) {
      EXPECT_NE(error.Message().find(path_), WideString::npos) << c.what;
    } catch (const std::exception& error) {
      ADD_FAILURE() << c.what << ": wrong kind of error: " << error.what();
    }
  }
  // A compound file without the two storages.
  {
    // The scope releases the new storage so the file is closed before Open.
    TComPtr<IStorage> other;
    ASSERT_HRESULT_SUCCEEDED(StgCreateStorageEx(AsWin(path_), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                STGFMT_DOCFILE, 0, nullptr, nullptr, IID_IStorage,
                                                reinterpret_cast<void**>(other.Put())));
  }
  TActionDatabaseFile storage(path_);
  EXPECT_THROW(storage.Open(false), EDatabaseCorrupt);
}

// The new backup is swapped in only once it is complete. While the old backup is held open, Save
// throws: the old backup stays as it was, the folder still has only the database and its backup,
// and the new action stays modified.
TEST_F(ActionDatabaseFile, TheBackupIsSwappedInOnlyWhenComplete) {
  SaveSample();
  TActionDatabaseFile storage(path_);
  storage.Open(false);
  // With all actions saved and a backup path given, this save makes the first backup.
  ASSERT_TRUE(storage.Save(root_, backup_, false));
  const std::vector<uint8_t> firstBackup = ReadBytes(folder_.Path("user.qdb.bak"));
  AddText(root_, "later", u"added later");

  // The new copy can't be swapped in (the old one is held open): the old backup stays, no
  // temporary file is left, and the save reports it.
  HANDLE blocker = CreateFileW(AsWin(backup_), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  EXPECT_THROW(storage.Save(root_, backup_), Exception);
  CloseHandle(blocker);
  EXPECT_EQ(ReadBytes(folder_.Path("user.qdb.bak")), firstBackup);
  // Two entries, user.qdb and user.qdb.bak; no temporary copy is left.
  EXPECT_EQ(folder_.EntryCount(), 2u);
  EXPECT_TRUE(root_[2].IsModified()) << "a failed save is not counted as saved";

  ASSERT_TRUE(storage.Save(root_, backup_));
  EXPECT_EQ(folder_.EntryCount(), 2u);
  TActionDatabaseFile copy(backup_);
  copy.Open(false);
  // The backup holds what was committed before this save.
  EXPECT_EQ(LoadedCommands(copy), (std::vector<std::string>{"cat", "c1", "c2", "top"}));
  EXPECT_EQ(LoadedCommands(storage), (std::vector<std::string>{"cat", "c1", "c2", "top", "later"}));
}

// While the program backs its database up, another program trying to open the file (a second
// tool, a sync client) must always be refused: the file is never closed in between.
TEST_F(ActionDatabaseFile, TheFileStaysHeldWhileItIsBackedUp) {
  SaveSample();
  TActionDatabaseFile storage(path_);
  storage.Open(false);
  // 300 texts of 2000 units make each backup long enough for the intruder to try many opens while
  // it runs.
  for (int i = 0; i < 300; ++i) AddText(root_, "pad" + std::to_string(i), WideString(2000, u'p'));
  ASSERT_TRUE(storage.Save(root_));

  std::atomic<bool> saving{true};
  std::atomic<int> attempts{0}, openedMeanwhile{0};
  // The intruder asks for full sharing, so its open fails only if the database's own handle denies
  // sharing. Any success means the file was open to others during a save.
  std::thread intruder([&] {
    while (saving) {
      HANDLE file = CreateFileW(AsWin(path_), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
      ++attempts;
      if (file != INVALID_HANDLE_VALUE) {
        ++openedMeanwhile;
        CloseHandle(file);
      }
    }
  });
  for (int i = 0; i < 20; ++i) {
    root_[root_.Count() - 1].MarkModified();
    try {
      EXPECT_TRUE(storage.Save(root_, backup_));
    } catch (const std::exception& error) {
      ADD_FAILURE() << "save " << i << ": " << error.what();
      break;
    }
  }
  saving = false;
  intruder.join();
  // More than 20 attempts shows the intruder was actually running during the 20 saves.
  EXPECT_GT(attempts.load(), 20);
  EXPECT_EQ(openedMeanwhile.load(), 0);

  // The backups were real copies: the last one opens with every action.
  storage.Close();
  TActionDatabaseFile copy(backup_);
  copy.Open(false);
  // The root has 302 top-level actions (cat, top and 300 pads), and the load also counts c1 and
  // c2, giving 304 commands.
  EXPECT_EQ(LoadedCommands(copy).size(), root_.Count() + 2);
}

// After two saves the backup holds a good copy; the index stream is then overwritten with bytes
// that don't parse. Loading, saving and backing up all throw, and the backup is left alone.
// RecoverFromBackup keeps the damaged file as .corrupt-1 and loads the backup; CreateAnew keeps
// the current file as .corrupt-2 and starts empty.
TEST_F(ActionDatabaseFile, ADamagedIndexIsNeverSavedOverAndIsKeptAsideOnRecovery) {
  SaveSample();
  {
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    ASSERT_TRUE(storage.Save(root_, backup_, false));
    // After the second save, the backup holds the sample as the first save committed it.
    ASSERT_TRUE(storage.Save(root_, backup_, false));
  }
  {
    TComPtr<IStorage> root = OpenRaw(path_);
    TComPtr<IStorage> indexStorage = SubStorage(*root, u"sindex");
    TComPtr<IStream> index;
    ASSERT_HRESULT_SUCCEEDED(indexStorage->CreateStream(
        L"sindexstream", STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, index.Put()));
    // STGM_CREATE replaces the existing index stream with these 11 bytes.
    ASSERT_HRESULT_SUCCEEDED(index->Write("BNV\x03garbage", 11, nullptr));
  }
  const std::vector<uint8_t> damaged = ReadBytes(folder_.Path("user.qdb"));
  const std::vector<uint8_t> backupBytes = ReadBytes(folder_.Path("user.qdb.bak"));

  TActionDatabaseFile storage(path_);
  storage.Open(false);
  TActionList loaded(nullptr, true);
  EXPECT_THROW(storage.LoadIndex(loaded), EDatabaseCorrupt);
  EXPECT_THROW(storage.Save(loaded, backup_), EDatabaseCorrupt);
  EXPECT_THROW(storage.Backup(backup_), EDatabaseCorrupt);
  EXPECT_EQ(ReadBytes(folder_.Path("user.qdb.bak")), backupBytes);

  const WideString aside = storage.RecoverFromBackup(backup_);
  EXPECT_EQ(aside, path_ + u".corrupt-1");
  // The file kept aside holds exactly the damaged bytes.
  EXPECT_EQ(ReadBytes(std::filesystem::path(aside)), damaged);
  EXPECT_EQ(LoadedCommands(storage), (std::vector<std::string>{"cat", "c1", "c2", "top"}));

  // ".corrupt-1" is taken, so the next free number is 2.
  EXPECT_EQ(storage.CreateAnew(), path_ + u".corrupt-2");
  EXPECT_TRUE(LoadedCommands(storage).empty());
  EXPECT_TRUE(storage.Save(root_));
}

// Replacing the index and a body twice must leave every name with a correct recorded length and
// exactly one entry. That makes eight entries: the root, two storages, the index and four bodies.
TEST_F(ActionDatabaseFile, ReplacedRecordsKeepTheirNamesExactly) {
  SaveSample();
  auto& top = dynamic_cast<TActionSubstituteText&>(root_[1]);
  {
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    for (int save = 0; save < 2; ++save) {
      top.SetText(u"changed " + Utf8ToWide(std::to_string(save)));
      top.MarkModified();
      ASSERT_TRUE(storage.Save(root_));  // the index and the body of "top" are replaced
    }
  }
  const std::vector<testing::TRawEntry> entries = ReadRawDirectory(ReadBytes(folder_.Path("user.qdb")));
  EXPECT_EQ(MisrecordedNames(entries), std::vector<std::string>{});
  // Found by a reader that compares names with their recorded lengths, and nothing else left.
  EXPECT_EQ(CountNamed(entries, u"sindexstream"), 1u);
  root_.ForEach([&](TAction& action) {
    EXPECT_EQ(CountNamed(entries, EntityStreamName(action.Identity())), 1u) << action.Command();
    return true;
  });
  EXPECT_EQ(entries.size(), 3u + 1u + 4u) << "the root, two storages, the index and four bodies";
}

TEST_F(ActionDatabaseFile, NamesAnEarlierVersionLeftTooLongAreMendedWhenTheFileIsOpened) {
  SaveSample();
  const WideString body = EntityStreamName(root_[0].Children()[0].Identity());
  // As an earlier version left them, renaming "sindexstream~" and a body's "...~" into place:
  // the recorded lengths still count the "~".
  std::vector<uint8_t> bytes = ReadBytes(folder_.Path("user.qdb"));
  for (const testing::TRawEntry& entry : ReadRawDirectory(bytes)) {
    if (entry.name != u"sindexstream" && entry.name != body) continue;
    // Recorded lengths count bytes, so adding 2 counts one extra UTF-16 unit, as if the "~" were
    // still there.
    bytes[entry.offset + 0x40] = static_cast<uint8_t>(entry.recordedLength + 2);
  }
  WriteBytes(folder_.Path("user.qdb"), bytes);
  // A reader that compares lengths now fails to find the index, and both altered names are
  // reported.
  ASSERT_EQ(CountNamed(ReadRawDirectory(bytes), u"sindexstream"), 0u) << "a reader that compares lengths misses it";
  ASSERT_EQ(MisrecordedNames(ReadRawDirectory(bytes)).size(), 2u);

  {
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    TActionList loaded(nullptr, true);
    storage.LoadIndex(loaded);
    // After Open mends the names, all four actions and their bodies are found.
    ASSERT_EQ(loaded.CountAll(), 4u);
    EXPECT_EQ(storage.MissingBodies(), 0u);
    SetActionBodyStore(&storage);
    EXPECT_EQ(dynamic_cast<TActionSubstituteText&>(loaded[0].Children()[0]).Text(), u"child one");
    loaded[1].MarkModified();
    ASSERT_TRUE(storage.Save(loaded));
    SetActionBodyStore(nullptr);
  }
  const std::vector<testing::TRawEntry> entries = ReadRawDirectory(ReadBytes(folder_.Path("user.qdb")));
  // Once saved, no misrecorded name remains and each mended name has exactly one entry.
  EXPECT_EQ(MisrecordedNames(entries), std::vector<std::string>{});
  EXPECT_EQ(CountNamed(entries, u"sindexstream"), 1u);
  EXPECT_EQ(CountNamed(entries, body), 1u);
}

// A crash in the middle of linking or unlinking an element can leave the directory's tree
// linking one twice; the next change around it loses whole branches, so the file is refused.
TEST_F(ActionDatabaseFile, ADirectoryThatLinksAnElementTwiceIsCorrupt) {
  SaveSample();
  std::vector<uint8_t> bytes = ReadBytes(folder_.Path("user.qdb"));
  const std::vector<testing::TRawEntry> entries = ReadRawDirectory(bytes);
  ASSERT_FALSE(entries.empty());
  // Directory entries are 128 bytes apart, counted from the root entry.
  const size_t root = entries.front().offset;
  for (const testing::TRawEntry& entry : entries) {
    if (entry.name != u"sindexstream") continue;
    // Its left link to the storage "entities", which the root links already.
    for (const testing::TRawEntry& other : entries)
      if (other.name == u"entities") {
        // The difference in offsets divided by 128 gives the directory index of "entities", which
        // is written little-endian into the link field at 0x44 of the "sindexstream" entry.
        const uint32_t index = static_cast<uint32_t>((other.offset - root) / 128);
        for (int i = 0; i < 4; ++i) bytes[entry.offset + 0x44 + i] = static_cast<uint8_t>(index >> (8 * i));
      }
  }
  WriteBytes(folder_.Path("user.qdb"), bytes);
  TActionDatabaseFile storage(path_);
  EXPECT_THROW(storage.Open(false), EDatabaseCorrupt);
  // Open throws without writing, so the file's bytes are unchanged.
  EXPECT_EQ(ReadBytes(folder_.Path("user.qdb")), bytes) << "nothing is mended in such a file";
}

// Each state a crash can leave while the body of "top" is replaced: the record, the complete
// or cut-off replacement, and the seal that marks the replacement complete.
TEST_F(ActionDatabaseFile, AReplacementCutOffAnywhereLeavesTheOldOrTheNewRecord) {
  SaveSample();
  auto& top = dynamic_cast<TActionSubstituteText&>(root_[1]);
  const WideString record = EntityStreamName(top.Identity());
  // Reads the raw body of "top" from "entities" while no database object has the file open.
  auto storedBody = [&] {
    TComPtr<IStorage> root = OpenRaw(path_);
    return RawStream(*SubStorage(*root, u"entities"), record);
  };
  const std::vector<uint8_t> oldBytes = storedBody();
  {
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    top.SetText(u"new text");
    top.MarkModified();
    ASSERT_TRUE(storage.Save(root_));
  }
  const std::vector<uint8_t> newBytes = storedBody();
  // The first half of the new body; for example, 100 bytes give 50.
  const std::vector<uint8_t> cut(newBytes.begin(), newBytes.begin() + newBytes.size() / 2);
  const std::vector<uint8_t> file = ReadBytes(folder_.Path("user.qdb"));
  using Bytes = std::optional<std::vector<uint8_t>>;
  // Each case sets the record, the replacement and the seal, and gives the text expected. In the
  // cases listed, a sealed replacement is read; without the seal the record is read, unless it is
  // absent or empty, in which case the replacement is read.
  const struct {
    const char* state;
    Bytes record, replacement;
    bool sealed;
    const char16_t* read;
  } cases[] = {
      {"the replacement cut off", oldBytes, cut, false, u"top text"},
      {"the replacement complete, not sealed yet", oldBytes, newBytes, false, u"top text"},
      {"the replacement sealed", oldBytes, newBytes, true, u"new text"},
      {"the record dropped to be written again", std::nullopt, newBytes, true, u"new text"},
      {"the record cut off while written again", cut, newBytes, true, u"new text"},
      {"the record written again", newBytes, newBytes, true, u"new text"},
      {"the seal dropped", newBytes, newBytes, false, u"new text"},
      {"an earlier version's replacement, the record dropped", std::nullopt, newBytes, false, u"new text"},
      // Opening the file empties a record whose sectors a cut-off drop had freed already.
      {"an earlier version's replacement, the record's drop cut off", std::vector<uint8_t>{}, newBytes, false,
       u"new text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    // Each case starts from the same saved file.
    WriteBytes(folder_.Path("user.qdb"), file);
    {
      TComPtr<IStorage> root = OpenRaw(path_);
      TComPtr<IStorage> entities = SubStorage(*root, u"entities");
      SetRawStream(*entities, record, c.record);
      SetRawStream(*entities, record + kReplacementSuffix, c.replacement);
      // The seal is an empty stream; these cases depend only on whether it exists.
      SetRawStream(*entities, record + kSealSuffix, c.sealed ? Bytes(std::vector<uint8_t>{}) : std::nullopt);
    }
    {
      TActionDatabaseFile storage(path_);
      storage.Open(false);
      TActionList loaded(nullptr, true);
      storage.LoadIndex(loaded);
      EXPECT_EQ(storage.MissingBodies(), 0u);
      SetActionBodyStore(&storage);
      auto& loadedTop = dynamic_cast<TActionSubstituteText&>(loaded[1]);
      try {
        EXPECT_EQ(loadedTop.Text(), c.read);
      } catch (const std::exception& error) {
        ADD_FAILURE() << "the body can't be read: " << error.what();
      }
      // The next write of the record leaves nothing of the replacement behind.
      loadedTop.SetText(u"written after");
      loadedTop.MarkModified();
      // A new write of the body must succeed from every state.
      EXPECT_TRUE(storage.Save(loaded));
      SetActionBodyStore(nullptr);
    }
    {
      TComPtr<IStorage> root = OpenRaw(path_);
      // After that write, only 16-unit body names remain, so no replacement or seal stream is left
      // behind.
      for (const auto& [name, isStorage] : ElementsOf(*SubStorage(*root, u"entities")))
        EXPECT_EQ(name.size(), 16u) << WideToUtf8(name);
    }
    TActionDatabaseFile storage(path_);
    storage.Open(false);
    TActionList loaded(nullptr, true);
    storage.LoadIndex(loaded);
    SetActionBodyStore(&storage);
    // Reopened from scratch, the body reads the text written after the damage.
    EXPECT_EQ(dynamic_cast<TActionSubstituteText&>(loaded[1]).Text(), u"written after");
    SetActionBodyStore(nullptr);
  }
}

}  // namespace
}  // namespace quillora
