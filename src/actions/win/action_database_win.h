#pragma once
// The action database on the system's structured storage: a compound file (4096-byte
// sectors, direct mode, opened shared with nobody, on a file handle of our own) with the storage "sindex" holding the
// stream "sindexstream" and the storage "entities" holding one stream per action body.
#include <objidl.h>

#include "framework/win/com.h"
#include "actions/action_database.h"
#include "persistence/win/file_lock_bytes_win.h"

namespace quillora {

// A record being replaced is written complete under its name + kReplacementSuffix first; the
// empty stream name + kSealSuffix marks that replacement complete until the record is
// rewritten (see WriteStream).
inline constexpr char16_t kReplacementSuffix[] = u"~";
inline constexpr char16_t kSealSuffix[] = u"~~";

class TActionDatabaseFile : public TActionDatabase {
 public:
  explicit TActionDatabaseFile(WideString path);
  ~TActionDatabaseFile() override;

 protected:
  void SaveIndexStream(const std::vector<uint8_t>& bytes) override;
  std::optional<std::vector<uint8_t>> LoadIndexStream() override;
  void SaveEntity(const TGuid& identity, const std::vector<uint8_t>& bytes) override;
  std::optional<std::vector<uint8_t>> LoadEntity(const TGuid& identity) override;
  void DeleteEntity(const TGuid& identity) override;
  std::vector<TGuid> StoredEntities() override;
  void Commit() override;
  void CreateStorageFile() override;
  void CreateLayout() override;
  void OpenStorageFile() override;
  void CloseStorageFile() override;
  bool StorageFileOpen() const override { return static_cast<bool>(root_); }
  void CopyInto(const WideString& path) override;
  void CopyCommittedFile(const WideString& path) override;

 private:
  // A record: written so that a crash leaves the old or the new bytes, read as the last
  // complete bytes, destroyed with what a replacement left.
  void WriteStream(IStorage& storage, const WideString& name, const std::vector<uint8_t>& bytes);
  std::optional<std::vector<uint8_t>> ReadStream(IStorage& storage, const WideString& name);
  void DestroyStream(IStorage& storage, const WideString& name);
  // Completes or undoes a replacement that a crash cut off.
  void FinishReplacement(IStorage& storage, const WideString& name);
  // One stream: false when it exists and createMode is STGM_FAILIFTHERE.
  bool FillStream(IStorage& storage, const WideString& name, const std::vector<uint8_t>& bytes, DWORD createMode);
  void WriteAll(IStream& stream, const std::vector<uint8_t>& bytes);
  std::optional<std::vector<uint8_t>> ReadWholeStream(IStorage& storage, const WideString& name);
  bool StreamExists(IStorage& storage, const WideString& name);
  // Exists and holds bytes.
  bool HasContent(IStorage& storage, const WideString& name);
  void DropStream(IStorage& storage, const WideString& name);
  void CommitStep(IStorage& storage);
  void Check(HRESULT result, const char16_t* operation) const;
  // The root storage on a handle of our own, shared with nobody; the handle stays in lockBytes_.
  TComPtr<IStorage> OpenRootOnOwnHandle(bool creating);

  TComPtr<TFileLockBytes> lockBytes_;
  TComPtr<IStorage> root_;
  TComPtr<IStorage> index_;
  TComPtr<IStorage> entities_;
};

// How a failed open of a database file is reported: in use, access denied, missing or
// corrupt (the last only when the file could be reached and still didn't open).
[[noreturn]] void ThrowDatabaseOpenError(HRESULT result, const WideString& path, bool creating);

}  // namespace quillora
