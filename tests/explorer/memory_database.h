#pragma once
// Databases kept in memory, in a set of "files" of their own: each file is a map of elements
// (the index and the body records), so operations that copy, replace and delete database
// files can be followed without a disk.
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "actions/action_database.h"
#include "explorer/database_operations.h"

namespace quillora::testing {

using TMemoryElements = std::map<WideString, std::vector<uint8_t>>;
using TMemoryFiles = std::map<WideString, TMemoryElements>;

class TMemoryDatabase : public TActionDatabase {
 public:
  TMemoryDatabase(WideString path, TMemoryFiles& files) : TActionDatabase(std::move(path)), files_(files) {}
  bool failCopies = false;

 protected:
  void SaveIndexStream(const std::vector<uint8_t>& bytes) override { Elements()[u"index"] = bytes; }
  std::optional<std::vector<uint8_t>> LoadIndexStream() override { return Find(u"index"); }
  void SaveEntity(const TGuid& identity, const std::vector<uint8_t>& bytes) override {
    Elements()[EntityStreamName(identity)] = bytes;
  }
  std::optional<std::vector<uint8_t>> LoadEntity(const TGuid& identity) override {
    return Find(EntityStreamName(identity));
  }
  std::vector<TGuid> StoredEntities() override {
    std::vector<TGuid> identities;
    for (const auto& [name, bytes] : Elements()) {
      if (name.size() != 16) continue;
      TGuid identity;
      for (size_t i = 0; i < 16; ++i) identity.Bytes[i] = static_cast<uint8_t>(name[i] - 0x4000);
      identities.push_back(identity);
    }
    return identities;
  }
  void DeleteEntity(const TGuid& identity) override { Elements().erase(EntityStreamName(identity)); }
  void Commit() override {}
  void CreateStorageFile() override {
    files_[Path()] = {};
    open_ = true;
  }
  void CreateLayout() override {}
  void OpenStorageFile() override {
    if (!files_.contains(Path())) throw EFileError(u"File " + Path() + u" doesn't exist");
    // Not a database: a file with an element the layout never has.
    if (files_[Path()].contains(u"garbage")) throw EDatabaseCorrupt(u"Can't open storage file " + Path());
    open_ = true;
  }
  void CloseStorageFile() override { open_ = false; }
  bool StorageFileOpen() const override { return open_; }
  bool StorageFileExists() const override { return files_.contains(Path()); }
  void CopyInto(const WideString& path) override {
    if (failCopies) throw EDatabaseError(u"Can't write " + path + u": the disk is full.");
    files_[path] = Elements();
  }
  void CopyCommittedFile(const WideString& path) override { files_[path] = Elements(); }

 private:
  TMemoryElements& Elements() { return files_[Path()]; }
  std::optional<std::vector<uint8_t>> Find(const WideString& name) {
    const auto found = Elements().find(name);
    if (found == Elements().end()) return std::nullopt;
    return found->second;
  }

  TMemoryFiles& files_;
  bool open_ = false;
};

// The file operations over the same memory; a file's size is the bytes of its elements.
inline TDatabaseFiles MemoryDatabaseFiles(TMemoryFiles& files) {
  TDatabaseFiles result;
  result.Make = [&files](const WideString& path) { return std::make_unique<TMemoryDatabase>(path, files); };
  result.Size = [&files](const WideString& path) -> std::optional<uint64_t> {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    uint64_t size = 0;
    for (const auto& [name, bytes] : found->second) size += name.size() * 2 + bytes.size();
    return size;
  };
  result.Exists = [&files](const WideString& path) { return files.contains(path); };
  result.Delete = [&files](const WideString& path) { files.erase(path); };
  result.Replace = [&files](const WideString& from, const WideString& to) {
    files[to] = files.at(from);
    files.erase(from);
  };
  return result;
}

}  // namespace quillora::testing
