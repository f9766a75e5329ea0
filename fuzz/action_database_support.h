/*
 * Keeps the action database's index stream and body records in two in-memory members, so the fuzz
 * targets can set or read them directly around the inherited load and save calls. The storage-file
 * hooks only flip an open flag, or do nothing. MakeActionOfType turns any number into one of the
 * ten action types.
 */
#pragma once
// The action database's streams in memory, and the action types by number, for the targets
// of the index and of the body records and for their seeds.
#include <map>
#include <optional>

#include "actions/action_database.h"
#include "actions/action_item.h"
#include "actions/action_types.h"
#include "fuzz_support.h"

namespace quillora::fuzzing {

class TMemoryDatabase final : public TActionDatabase {
 public:
  TMemoryDatabase() : TActionDatabase(u"fuzz.qdb") {}
  // Empty until set or saved; LoadIndexStream then returns nullopt, as a missing stream would.
  std::optional<TBytes> index;
  // Body records keyed by action identity; being a std::map, StoredEntities lists the identities
  // in key order.
  std::map<TGuid, TBytes> bodies;

 protected:
  void SaveIndexStream(const TBytes& bytes) override { index = bytes; }
  std::optional<TBytes> LoadIndexStream() override { return index; }
  void SaveEntity(const TGuid& identity, const TBytes& bytes) override { bodies[identity] = bytes; }
  std::optional<TBytes> LoadEntity(const TGuid& identity) override {
    const auto found = bodies.find(identity);
    if (found == bodies.end()) return std::nullopt;
    return found->second;
  }
  void DeleteEntity(const TGuid& identity) override { bodies.erase(identity); }
  std::vector<TGuid> StoredEntities() override {
    std::vector<TGuid> identities;
    for (const auto& [identity, bytes] : bodies) identities.push_back(identity);
    return identities;
  }
  // Nothing is written anywhere, so committing, creating the layout and copying have nothing to
  // do; only open_ tracks state.
  void Commit() override {}
  void CreateStorageFile() override { open_ = true; }
  void CreateLayout() override {}
  void OpenStorageFile() override { open_ = true; }
  void CloseStorageFile() override { open_ = false; }
  bool StorageFileOpen() const override { return open_; }
  // Reported as present even before Open, so opening always takes the open-existing path rather
  // than creating.
  bool StorageFileExists() const override { return true; }
  void CopyInto(const WideString&) override {}
  void CopyCommittedFile(const WideString&) override {}

 private:
  bool open_ = false;
};

constexpr size_t kActionTypeCount = 10;

// A new action of the type with that number (modulo the count).
inline std::unique_ptr<TAction> MakeActionOfType(size_t number) {
  // The modulo lets any byte pick a type: 13 and 23 both give 3, TActionOpenFolder; every number
  // ending in 9 gives TActionCategory.
  switch (number % kActionTypeCount) {
    case 0: return std::make_unique<TActionSubstituteText>();
    case 1: return std::make_unique<TActionLaunchApplication>();
    case 2: return std::make_unique<TActionOpenDocument>();
    case 3: return std::make_unique<TActionOpenFolder>();
    case 4: return std::make_unique<TActionSendMail>();
    case 5: return std::make_unique<TActionBrowseWebsite>();
    case 6: return std::make_unique<TActionClipboardContent>();
    case 7: return std::make_unique<TActionMultipleClipboard>();
    case 8: return std::make_unique<TActionAutoCorrect>();
    default: return std::make_unique<TActionCategory>();
  }
}

}  // namespace quillora::fuzzing
