// The action database's index as stored in its stream: a binary tree of action headers,
// categories nested under "ss", classes this build may not know. Loaded through the
// database (as the program opens "user.qdb"), saved, and loaded again to the same index.
#include <map>
#include <optional>

#include "actions/action_database.h"
#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "fuzz_support.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// The database's streams in memory: the index, and no body records.
class TMemoryDatabase final : public TActionDatabase {
 public:
  TMemoryDatabase() : TActionDatabase(u"fuzz.qdb") {}
  std::optional<TBytes> index;

 protected:
  void SaveIndexStream(const TBytes& bytes) override { index = bytes; }
  std::optional<TBytes> LoadIndexStream() override { return index; }
  void SaveEntity(const TGuid&, const TBytes&) override {}
  std::optional<TBytes> LoadEntity(const TGuid&) override { return std::nullopt; }
  void DeleteEntity(const TGuid&) override {}
  std::vector<TGuid> StoredEntities() override { return {}; }
  void Commit() override {}
  void CreateStorageFile() override { open_ = true; }
  void CreateLayout() override {}
  void OpenStorageFile() override { open_ = true; }
  void CloseStorageFile() override { open_ = false; }
  bool StorageFileOpen() const override { return open_; }
  bool StorageFileExists() const override { return true; }
  void CopyInto(const WideString&) override {}
  void CopyCommittedFile(const WideString&) override {}

 private:
  bool open_ = false;
};

TBytes LoadAndSave(const TBytes& index, bool mayFail) {
  TMemoryDatabase database;
  database.index = index;
  database.Open(false);
  TActionList list(nullptr, true);
  try {
    database.LoadIndex(list);
  } catch (const EDatabaseCorrupt&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(list.Empty());
    FUZZ_CHECK(database.IndexFailed());
    // A database whose index failed is never written over.
    bool refused = false;
    try {
      database.SaveIndex(list);
    } catch (const std::exception&) {
      refused = true;
    }
    FUZZ_CHECK(refused && database.index == index);
    return {};
  }
  list.ForEach([](TAction& action) {
    (void)action.Identity();
    return true;
  });
  database.SaveIndex(list);
  FUZZ_CHECK(database.index.has_value());
  return *database.index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterActionTypes(), true);
  (void)registered;
  const TBytes first = LoadAndSave(TBytes(data, data + size), true);
  if (first.empty()) return 0;
  FUZZ_CHECK(LoadAndSave(first, false) == first);
  return 0;
}
