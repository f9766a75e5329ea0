// The action database's rules that don't depend on the file: body stream names, the order
// in which a save writes, and what it refuses to do. A storage in memory stands in for the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <thread>

#include "../actions/action_test_support.h"
#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "actions/action_database.h"
#include "persistence/binary_tree.h"

namespace quillora {
namespace {

// Each of the 16 identity bytes, in the order TGuid keeps them in memory, becomes one UTF-16 unit
// 0x4000 + byte. The name is therefore always 16 units in the range 0x4000..0x40FF. For example,
// "{04030201-0605-0807-090A-0B0C0D0E0F10}" is stored as bytes 01..10, which gives units
// 0x4001..0x4010.
TEST(EntityStreamNames, EachIdentityByteBecomesOneCharacterFrom0x4000) {
  struct Case {
    const char* identity;
    char16_t first, last;
  };
  for (const Case& c : {Case{"{00000000-0000-0000-0000-000000000000}", 0x4000, 0x4000},
                        Case{"{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}", 0x40FF, 0x40FF},
                        Case{"{04030201-0605-0807-090A-0B0C0D0E0F10}", 0x4001, 0x4010}}) {
    const TGuid guid = TGuid::FromString(c.identity);
    const WideString name = EntityStreamName(guid);
    ASSERT_EQ(name.size(), 16u) << c.identity;
    EXPECT_EQ(name.front(), c.first) << c.identity;
    EXPECT_EQ(name.back(), c.last) << c.identity;
    // Each unit is compared with guid.Bytes rather than with the text, so the expected value
    // follows whatever byte order FromString stores.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(name[i], 0x4000 + guid.Bytes[i]) << c.identity << " byte " << i;
  }
  // Memory order: the first field little-endian.
  EXPECT_EQ(EntityStreamName(TGuid::FromString("{04030201-0605-0807-090A-0B0C0D0E0F10}")).substr(0, 4),
            WideString(u"\u4001\u4002\u4003\u4004"));
}

// AsideNameFor appends ".corrupt-N" with the lowest N that the callback reports as free. With -1
// and -2 taken it yields -3, and with nothing taken it yields -1. BackupPathOf just appends
// ".bak".
TEST(DatabaseFileNames, TheAsideNameIsTheFirstFreeNumber) {
  const std::set<WideString> taken = {u"db.qdb.corrupt-1", u"db.qdb.corrupt-2"};
  EXPECT_EQ(AsideNameFor(u"db.qdb", [&](const WideString& n) { return taken.count(n) > 0; }), u"db.qdb.corrupt-3");
  EXPECT_EQ(AsideNameFor(u"x.qdb", [](const WideString&) { return false; }), u"x.qdb.corrupt-1");
  EXPECT_EQ(BackupPathOf(u"C:\\data\\user.qdb"), u"C:\\data\\user.qdb.bak");
}

// Keeps the elements in a map and writes down every write, delete and commit in order.
class TMemoryStorage : public TActionDatabase {
 public:
  TMemoryStorage() : TActionDatabase(u"memory.qdb") {}
  // Streams are keyed by name: "index" holds the index, and each 16-unit name produced by
  // EntityStreamName holds one body.
  std::map<WideString, std::vector<uint8_t>> elements;
  // Records the order of body writes, index writes, deletes, commits and copies, which the save
  // tests compare against exact sequences.
  std::vector<std::string> log;
  bool open = false;
  // When set, SaveEntity throws before storing anything, to simulate a failing disk.
  bool failBodyWrites = false;

 protected:
  // Logged as "index" so the tests can check that the index lands after the bodies it names.
  void SaveIndexStream(const std::vector<uint8_t>& bytes) override {
    elements[u"index"] = bytes;
    log.push_back("index");
  }
  std::optional<std::vector<uint8_t>> LoadIndexStream() override { return Find(u"index"); }
  void SaveEntity(const TGuid& identity, const std::vector<uint8_t>& bytes) override {
    // The throw comes before both the store and the log entry, so a failed body leaves no element
    // and no "body" line.
    if (failBodyWrites) throw EDatabaseError("disk full");
    elements[EntityStreamName(identity)] = bytes;
    log.push_back("body");
  }
  std::optional<std::vector<uint8_t>> LoadEntity(const TGuid& identity) override {
    return Find(EntityStreamName(identity));
  }
  // Rebuilds identities by reversing EntityStreamName on every element name. Only 16-unit names
  // count, so "index" (5 units) is skipped.
  std::vector<TGuid> StoredEntities() override {
    std::vector<TGuid> identities;
    for (const auto& [name, bytes] : elements) {
      if (name.size() != 16) continue;
      TGuid identity;
      // Subtracting 0x4000 undoes the name mapping. For example, unit 0x40FF gives back byte 0xFF.
      for (size_t i = 0; i < 16; ++i) identity.Bytes[i] = static_cast<uint8_t>(name[i] - 0x4000);
      identities.push_back(identity);
    }
    return identities;
  }
  void DeleteEntity(const TGuid& identity) override {
    elements.erase(EntityStreamName(identity));
    log.push_back("delete");
  }
  // Commit only logs. Writes reach elements at once, so the log is the only record of where
  // commits fall.
  void Commit() override { log.push_back("commit"); }
  void CreateStorageFile() override { open = true; }
  void CreateLayout() override {}
  void OpenStorageFile() override { open = true; }
  void CloseStorageFile() override { open = false; }
  bool StorageFileOpen() const override { return open; }
  bool StorageFileExists() const override { return true; }
  void CopyInto(const WideString&) override {}
  void CopyCommittedFile(const WideString&) override { log.push_back("copy"); }

 private:
  // Returns a copy of the stored bytes, or nullopt when no element has that name; the load methods
  // pass that on as "not stored".
  std::optional<std::vector<uint8_t>> Find(const WideString& name) const {
    auto found = elements.find(name);
    if (found == elements.end()) return std::nullopt;
    return found->second;
  }
};

class DatabaseSaving : public ::testing::Test {
 protected:
  // Each test starts with types registered and with a new storage created through CreateNew.
  void SetUp() override {
    RegisterActionTypes();
    storage_.CreateNew();
  }

  // The fresh identity gives the action its own body name, and MarkModified makes the next save
  // write that body. The reference returned is the one owned by the list, since the unique_ptr has
  // been moved into it.
  TActionSubstituteText& AddText(TActionList& list, const std::string& command, const WideString& text) {
    auto action = std::make_unique<TActionSubstituteText>();
    action->NewIdentity();
    action->SetCommand(command);
    action->SetText(text);
    action->MarkModified();
    return static_cast<TActionSubstituteText&>(list.Add(std::move(action)));
  }

  TMemoryStorage storage_;
  TActionList root_{nullptr, true};
};

// A first save of two new actions logs two bodies, then commit, index, commit and a final commit.
// The second save writes only the modified body, and removes the deleted body only after the new
// index is committed.
TEST_F(DatabaseSaving, BodiesAreCommittedBeforeTheIndexAndDeletedRecordsGoAfterIt) {
  AddText(root_, "a", u"first");
  AddText(root_, "b", u"second");
  ASSERT_TRUE(storage_.Save(root_));
  EXPECT_EQ(storage_.log, (std::vector<std::string>{"body", "body", "commit", "index", "commit", "commit"}));

  storage_.log.clear();
  root_[0].MarkModified();
  // The name is taken before RemoveAt destroys the action.
  const WideString deleted = EntityStreamName(root_[1].Identity());
  storage_.DeleteItem(root_[1]);
  root_.RemoveAt(1);
  // DeleteItem alone does not remove the body; the committed index still names it until the next
  // save replaces that index.
  EXPECT_TRUE(storage_.elements.count(deleted)) << "the saved index still names it";
  ASSERT_TRUE(storage_.Save(root_));
  // One "body" entry because only root_[0] was marked modified. The "delete" entry comes after the
  // index commit.
  EXPECT_EQ(storage_.log, (std::vector<std::string>{"body", "commit", "index", "commit", "delete", "commit"}));
  EXPECT_FALSE(storage_.elements.count(deleted));
}

// The body write throws before any index is written, so the storage holds no index naming a body
// it lacks. The action stays modified, so the next save writes it again and clears the flag.
TEST_F(DatabaseSaving, AFailedBodyWriteIsReportedAndKeepsTheActionModified) {
  TAction& action = AddText(root_, "a", u"text");
  storage_.failBodyWrites = true;
  EXPECT_THROW(storage_.Save(root_), EDatabaseError);
  EXPECT_TRUE(action.IsModified());
  EXPECT_FALSE(storage_.elements.count(u"index")) << "no index may name an unwritten body";

  storage_.failBodyWrites = false;
  EXPECT_TRUE(storage_.Save(root_));
  EXPECT_FALSE(action.IsModified());
}

// Save returns false instead of waiting, both when another thread holds the lock and when it is
// called again from OnProgress during a save.
TEST_F(DatabaseSaving, ASaveThatCannotRunReturnsFalseAndWritesNothing) {
  AddText(root_, "a", u"text");
  {
    // Another thread holds the lock.
    std::promise<void> locked, release;
    // The two promises order the threads: Save runs only once the holder has the lock, and the
    // holder keeps the lock until Save has returned.
    std::thread holder([&] {
      auto lock = storage_.Lock();
      locked.set_value();
      release.get_future().wait();
    });
    locked.get_future().wait();
    EXPECT_FALSE(storage_.Save(root_));
    release.set_value();
    holder.join();
  }
  // An empty log and a still-modified action show that the refused save wrote and cleared nothing.
  EXPECT_TRUE(storage_.log.empty());
  EXPECT_TRUE(root_[0].IsModified());

  // A save started while one is running (from its progress report).
  bool nestedResult = true;
  // The nested Save runs while the outer save is in progress, so it is refused while the outer
  // save still succeeds.
  storage_.OnProgress = [&](TActionDatabase&, size_t) { nestedResult = storage_.Save(root_); };
  EXPECT_TRUE(storage_.Save(root_));
  EXPECT_FALSE(nestedResult);
}

// Cutting the index in half makes LoadIndex throw and sets IndexFailed. From then on, Save,
// SaveIndex and Backup throw rather than overwrite the damaged index with the empty list, and
// closing and reopening does not clear the state.
TEST_F(DatabaseSaving, AnIndexThatFailedToLoadIsNeverSavedOver) {
  AddText(root_, "a", u"text");
  ASSERT_TRUE(storage_.Save(root_));
  const std::vector<uint8_t> goodIndex = storage_.elements[u"index"];
  // Keeps only the first half of the bytes; for example, a 200-byte index becomes 100 bytes.
  storage_.elements[u"index"].resize(goodIndex.size() / 2);

  TActionList loaded(nullptr, true);
  EXPECT_THROW(storage_.LoadIndex(loaded), EDatabaseCorrupt);
  EXPECT_TRUE(storage_.IndexFailed());
  EXPECT_EQ(loaded.Count(), 0u);
  storage_.log.clear();
  EXPECT_THROW(storage_.Save(loaded), EDatabaseCorrupt);
  EXPECT_THROW(storage_.SaveIndex(loaded), EDatabaseCorrupt);
  EXPECT_THROW(storage_.Backup(u"memory.qdb.bak"), EDatabaseCorrupt);
  storage_.Close();
  storage_.Open(false);
  EXPECT_THROW(storage_.Save(loaded), EDatabaseCorrupt) << "reopening the same file doesn't mend it";
  // At most a lone commit, coming from Close or Open, may appear; no body, index or delete may be
  // logged.
  EXPECT_TRUE(storage_.log.empty() || storage_.log == std::vector<std::string>{"commit"});

  storage_.elements[u"index"] = goodIndex;
  // A successful load of the restored index clears IndexFailed, so the following Save succeeds.
  storage_.LoadIndex(loaded);
  EXPECT_EQ(loaded.Count(), 1u);
  EXPECT_TRUE(storage_.Save(loaded));
}

// Save writes a body for every action the index names, whether or not it was marked modified.
// MissingBodies counts indexed actions whose body stream is absent at load time, without failing
// the load.
TEST_F(DatabaseSaving, EveryIndexedActionHasABodyRecordAndMissingOnesAreCounted) {
  AddText(root_, "a", u"changed");
  // Never marked modified: it still needs a record, since the index will name it.
  auto unchanged = std::make_unique<TActionSubstituteText>();
  unchanged->NewIdentity();
  const TGuid unchangedIdentity = unchanged->Identity();
  root_.Add(std::move(unchanged));
  ASSERT_TRUE(storage_.Save(root_));
  EXPECT_TRUE(storage_.elements.count(EntityStreamName(unchangedIdentity)));

  TActionList loaded(nullptr, true);
  storage_.LoadIndex(loaded);
  EXPECT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(storage_.MissingBodies(), 0u);
  // Erasing the body only; the index still names the action.
  storage_.elements.erase(EntityStreamName(unchangedIdentity));
  // The action stays with its defaults; the count lets the program offer the backup.
  storage_.LoadIndex(loaded);
  EXPECT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(storage_.MissingBodies(), 1u);
  EXPECT_FALSE(storage_.IndexFailed());
  // The next save gives it a record again.
  ASSERT_TRUE(storage_.Save(loaded));
  EXPECT_TRUE(storage_.elements.count(EntityStreamName(unchangedIdentity)));
  storage_.LoadIndex(loaded);
  EXPECT_EQ(storage_.MissingBodies(), 0u);
}

// With no index and no bodies, LoadIndex treats the storage as a new, empty database. With bodies
// but no index, it throws EDatabaseCorrupt naming the file and sets IndexFailed, so a later save
// can't write an empty index over those bodies.
TEST_F(DatabaseSaving, AMissingIndexIsANewDatabaseOnlyWhenThereAreNoBodies) {
  TActionList loaded(nullptr, true);
  storage_.LoadIndex(loaded);
  EXPECT_EQ(loaded.Count(), 0u) << "a new database";
  EXPECT_FALSE(storage_.IndexFailed());

  AddText(root_, "a", u"text");
  AddText(root_, "b", u"more");
  ASSERT_TRUE(storage_.Save(root_));
  storage_.elements.erase(u"index");
  try {
    storage_.LoadIndex(loaded);
    ADD_FAILURE() << "a file with bodies and no index was taken for a new database";
  } catch (const EDatabaseCorrupt& error) {
    EXPECT_NE(error.Message().find(u"memory.qdb"), WideString::npos) << error.what();
  }
  EXPECT_TRUE(storage_.IndexFailed());
  storage_.log.clear();
  EXPECT_THROW(storage_.Save(loaded), EDatabaseCorrupt);
  EXPECT_TRUE(storage_.log.empty()) << "no body may go";
  // Only the two bodies remain: the erased index was not written again.
  EXPECT_EQ(storage_.elements.size(), 2u);
}

// The saved index is rebuilt with a header for a class this build doesn't know, placed before the
// known action, and that action's body is stored too. Loading keeps it as an unknown action with
// its usage count. Every save leaves the index byte for byte and the unknown body untouched, and
// writes only the known body.
TEST_F(DatabaseSaving, AnActionOfAnUnknownClassKeepsItsHeaderAndRecordThroughEverySave) {
  AddText(root_, "a", u"text");
  ASSERT_TRUE(storage_.Save(root_));
  // The file as a newer build leaves it: an action of a class this one doesn't know first.
  TBinaryNameValueTree index;
  index.LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(storage_.elements[u"index"]));
  const TGuid unknownIdentity = TGuid::FromString("{0D0D0D0D-AAAA-4BBB-8CCC-123456789ABC}");
  // The known node is kept, removed, then added back after the unknown header, so the unknown
  // action becomes entry 0.
  const INameValueNodePtr known = index.GetRoot()->GetNode(0);
  index.GetRoot()->DeleteNodeAt(0);
  index.GetRoot()->AddNode(testing::UnknownClassHeader(index, unknownIdentity, "future", 0, 7));
  index.GetRoot()->AddNode(known);
  const std::vector<uint8_t> storedIndex = index.SaveToBytes();
  storage_.elements[u"index"] = storedIndex;
  storage_.elements[EntityStreamName(unknownIdentity)] = testing::UnknownClassBody();

  TActionList loaded(nullptr, true);
  storage_.LoadIndex(loaded);
  ASSERT_EQ(loaded.Count(), 2u);
  EXPECT_FALSE(loaded[0].IsKnownClass());
  // The 7 passed to UnknownClassHeader comes back as the usage count.
  EXPECT_EQ(loaded[0].UsageCount(), 7u);
  EXPECT_EQ(storage_.MissingBodies(), 0u);
  loaded[1].MarkModified();
  for (bool onlyModified : {true, false}) {
    storage_.log.clear();
    // The third argument chooses between saving only modified actions and saving all; the loop
    // runs both. The backup path argument is left empty.
    ASSERT_TRUE(storage_.Save(loaded, {}, onlyModified));
    EXPECT_EQ(storage_.elements[u"index"], storedIndex) << "only modified: " << onlyModified;
    EXPECT_EQ(storage_.elements[EntityStreamName(unknownIdentity)], testing::UnknownClassBody());
    EXPECT_EQ(std::count(storage_.log.begin(), storage_.log.end(), "delete"), 0);
    // The one body written is the known action's.
    EXPECT_EQ(std::count(storage_.log.begin(), storage_.log.end(), "body"), 1) << "only modified: " << onlyModified;
    // Marked again so the next pass also has exactly one modified body to write.
    loaded[1].MarkModified();
  }
  // Read after it was shown, it still isn't written.
  SetActionBodyStore(&storage_);
  // Reading the description goes through the registered body store. The full save that follows
  // must still leave the unknown body exactly as stored.
  EXPECT_EQ(loaded[0].Description(), u"A newer kind \u20ac\r\nwith more");
  SetActionBodyStore(nullptr);
  storage_.log.clear();
  ASSERT_TRUE(storage_.Save(loaded, {}, false));
  EXPECT_EQ(storage_.elements[EntityStreamName(unknownIdentity)], testing::UnknownClassBody());
  EXPECT_EQ(std::count(storage_.log.begin(), storage_.log.end(), "body"), 1);
}

// LoadIndex reads no body. Each body is read once, when first needed, either through LoadBody or
// on reading a field while a body store is set. The child, already loaded, costs nothing more, so
// the total ends at 2.
TEST_F(DatabaseSaving, BodiesAreReadOnlyWhenUsed) {
  AddText(root_, "a", u"alpha");
  // root_.operator[](0) is root_[0], so "b" becomes a child of "a" and CountAll sees 2.
  AddText(root_.operator[](0).Children(), "b", u"beta");
  ASSERT_TRUE(storage_.Save(root_));

  TActionList loaded(nullptr, true);
  storage_.LoadIndex(loaded);
  EXPECT_EQ(storage_.BodyLoads(), 0u);
  ASSERT_EQ(loaded.CountAll(), 2u);
  auto& child = dynamic_cast<TActionSubstituteText&>(loaded[0].Children()[0]);
  storage_.LoadBody(child);
  EXPECT_EQ(storage_.BodyLoads(), 1u);
  SetActionBodyStore(&storage_);
  EXPECT_EQ(child.Text(), u"beta");
  EXPECT_EQ(dynamic_cast<TActionSubstituteText&>(loaded[0]).Text(), u"alpha");
  SetActionBodyStore(nullptr);
  EXPECT_EQ(storage_.BodyLoads(), 2u);
}

}  // namespace
}  // namespace quillora
