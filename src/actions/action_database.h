#pragma once
// The action database: one index of action headers and one body record per action, kept
// in a storage file. This part is the storage-independent logic (what is written in which
// order, locking, the refusal to overwrite a database whose index could not be read); the
// Windows layer (win/action_database_win.h) puts it on a compound file.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

#include "actions/action_environment.h"
#include "framework/exception.h"
#include "framework/guid.h"
#include "framework/wide_string.h"

namespace quillora {

class TAction;
class TActionList;

// Opening or reading the database failed; the message names the file.
class EDatabaseError : public EFileError {
 public:
  using EFileError::EFileError;
};
// Not a database file, or its index can't be read: recovery or a new database may help.
class EDatabaseCorrupt : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};
// Another program holds the file open: the file itself is fine, it must not be replaced.
class EDatabaseInUse : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};
class EDatabaseAccessDenied : public EDatabaseError {
 public:
  using EDatabaseError::EDatabaseError;
};

// A body stream's name: for each byte of the identity the character 0x4000 + byte.
WideString EntityStreamName(const TGuid& identity);
// "user.qdb" -> "user.qdb.bak".
WideString BackupPathOf(const WideString& databasePath);
// The first "<path><suffix><n>" (n from 1) for which exists is false.
WideString AsideNameFor(const WideString& path, const std::function<bool(const WideString&)>& exists,
                        const WideString& suffix = u".corrupt-");
// Copies a file's bytes so that the target is either wholly old or wholly new.
void CopyFileAtomically(const WideString& from, const WideString& to);

class TActionDatabase : public IActionBodyStore {
 public:
  using TLock = std::unique_lock<std::recursive_mutex>;

  explicit TActionDatabase(WideString path);
  virtual ~TActionDatabase();
  TActionDatabase(const TActionDatabase&) = delete;
  TActionDatabase& operator=(const TActionDatabase&) = delete;

  const WideString& Path() const { return path_; }
  bool IsOpen() const;

  // Called by SaveBodies after each stored body with the count so far; cleared after each walk.
  std::function<void(TActionDatabase&, size_t)> OnProgress;

  // ---- opening ----
  // Throws EDatabaseInUse, EDatabaseAccessDenied, EDatabaseCorrupt or EFileError (missing file).
  void Open(bool createIfMissing);
  void CreateNew();
  void Close();

  // ---- index ----
  // Replaces the list's actions. Any failure is EDatabaseCorrupt (so is a missing index beside
  // stored bodies: only a new database has no index), and from then on this
  // storage refuses to save or back up until the index loads or the file is recovered or made anew.
  // An action whose body record is missing keeps its defaults; MissingBodies tells how many
  // there were, so the caller can offer the backup (a crash in the middle of a write can leave
  // such a file, and so can a file written elsewhere without records).
  void LoadIndex(TActionList& list);
  void SaveIndex(TActionList& list);
  bool IndexFailed() const { return indexFailed_; }
  size_t MissingBodies() const { return missingBodies_; }

  // ---- bodies ----
  bool LoadBody(TAction& action);
  void SaveBody(TAction& action);
  // The records go when the next index no longer names the actions (see Save).
  void DeleteItem(TAction& action);
  void LoadAllBodies(TActionList& list);
  size_t SaveBodies(TActionList& list, bool onlyModified);
  // How many body records were read since the storage was made.
  uint64_t BodyLoads() const { return bodyLoads_; }

  // ---- the application's save ----
  // Backs up first when a backup path is given, then writes the (modified) bodies, then the
  // index that points to them, then drops the records of deleted actions. False when it could
  // not run (the lock is held by another thread, or a save is in progress); errors are thrown.
  bool Save(TActionList& root, const WideString& backupPath = {}, bool onlyModified = true);
  // Copies the committed database to a temporary file beside backupPath, then swaps it in.
  void Backup(const WideString& backupPath);
  void SaveCopyAs(const WideString& path);
  // Rewrites the file without the space that replaced and deleted records left; the storage
  // is open again afterwards, also when swapping the copy in failed (which is then thrown).
  void Compact();

  // ---- recovery (the file stays beside, renamed; returns the name it got, or "") ----
  WideString RecoverFromBackup(const WideString& backupPath);
  WideString CreateAnew();

  // Serialises loading and saving between threads; every operation takes it as well.
  TLock Lock() { return TLock(mutex_); }
  TLock TryLock() { return TLock(mutex_, std::try_to_lock); }

  // IActionBodyStore
  INameValueTreePtr LoadBody(const TGuid& identity) override;
  void StoreBody(const TGuid& identity, INameValueTree& body) override;
  void DeleteBody(const TGuid& identity) override;

 protected:
  // What a storage file supplies; called with the lock held.
  virtual void SaveIndexStream(const std::vector<uint8_t>& bytes) = 0;
  // None when there is no index yet.
  virtual std::optional<std::vector<uint8_t>> LoadIndexStream() = 0;
  virtual void SaveEntity(const TGuid& identity, const std::vector<uint8_t>& bytes) = 0;
  virtual std::optional<std::vector<uint8_t>> LoadEntity(const TGuid& identity) = 0;
  virtual void DeleteEntity(const TGuid& identity) = 0;
  // The identities that have a body record (read from the file's directory, no body read).
  virtual std::vector<TGuid> StoredEntities() = 0;
  virtual void Commit() = 0;
  virtual void CreateStorageFile() = 0;
  virtual void CreateLayout() = 0;
  virtual void OpenStorageFile() = 0;
  virtual void CloseStorageFile() = 0;
  virtual bool StorageFileOpen() const = 0;
  virtual bool StorageFileExists() const;
  // A compacted whole copy of what is committed, in a new file.
  virtual void CopyInto(const WideString& path) = 0;
  // The committed file's bytes as they are, written beside `path` and swapped in when complete.
  virtual void CopyCommittedFile(const WideString& path) = 0;

 private:
  void RequireWritable(const char16_t* operation) const;
  WideString MoveAside();

  WideString path_;
  mutable std::recursive_mutex mutex_;
  bool saving_ = false;
  bool indexFailed_ = false;
  size_t missingBodies_ = 0;
  std::set<TGuid> pendingDeletes_;
  // The body records in the file, so that a save writes one for every action it indexes.
  std::set<TGuid> stored_;
  std::atomic<uint64_t> bodyLoads_{0};
};

}  // namespace quillora
