/*
 * Implements the storage-independent action database on top of stream operations that a subclass
 * supplies. Each public operation takes the recursive mutex, and where actions read or write their
 * own bodies it installs this object as the current body store through TBodyStoreScope. A save
 * writes the bodies, commits, writes the index, commits, then removes the records queued by
 * DeleteBody, so the index never names a record that is absent. stored_ mirrors the record
 * identities in the file, and pendingDeletes_ holds identities to drop after the next index. A
 * failed index load sets indexFailed_, which makes RequireWritable refuse writes until a reload,
 * recovery or a new file.
 */
#include "actions/action_database.h"

#include <memory>
#include <string>

#include "actions/action_item.h"
#include "actions/action_item_list.h"
#include "framework/file_stream.h"
#include "persistence/binary_tree.h"

namespace quillora {

namespace {

// Added to each identity byte to form one name character: byte 0x2A gives character 0x402A, so
// every character falls between 0x4000 and 0x40FF.
constexpr char16_t kEntityNameBase = 0x4000;

// Actions reach their bodies through the current store: while this storage works on a
// tree, that is this storage (the maintenance opens further storages beside the program's).
class TBodyStoreScope {
 public:
  // Saves the store in effect and installs the given one; the destructor restores the previous
  // store even when the guarded work throws, so nested scopes unwind in order.
  explicit TBodyStoreScope(IActionBodyStore* store) : previous_(CurrentActionBodyStore()) { SetActionBodyStore(store); }
  ~TBodyStoreScope() { SetActionBodyStore(previous_); }
  TBodyStoreScope(const TBodyStoreScope&) = delete;
  TBodyStoreScope& operator=(const TBodyStoreScope&) = delete;

 private:
  IActionBodyStore* previous_;
};

std::vector<uint8_t> BytesOf(INameValueTree& tree) {
  // A binary tree already has the body format and is written directly.
  if (auto* binary = dynamic_cast<TBinaryNameValueTree*>(&tree)) return binary->SaveToBytes();
  // Bodies are binary trees; another kind is converted through its own writer.
  TBinaryNameValueTree copy;
  TMemoryStream stream;
  tree.SaveToStream(stream);
  // Rewinds so that the copy reads what was just written from its first byte.
  stream.Seek(0);
  copy.LoadFromStream(stream);
  return copy.SaveToBytes();
}

}  // namespace

WideString EntityStreamName(const TGuid& identity) {
  WideString name;
  name.reserve(identity.Bytes.size());
  // One character per byte, in the order of identity.Bytes, so different identities give different
  // names.
  for (uint8_t byte : identity.Bytes) name.push_back(static_cast<char16_t>(kEntityNameBase + byte));
  return name;
}

WideString BackupPathOf(const WideString& databasePath) { return databasePath + u".bak"; }

WideString AsideNameFor(const WideString& path, const std::function<bool(const WideString&)>& exists,
                        const WideString& suffix) {
  // Tries numbers from 1 upward: with the default suffix and "user.qdb.corrupt-1" taken,
  // "user.qdb" gets "user.qdb.corrupt-2". Once 100000 has also been found taken it throws instead
  // of looping on.
  for (unsigned n = 1;; ++n) {
    WideString candidate = path + suffix + Utf8ToWide(std::to_string(n));
    if (!exists(candidate)) return candidate;
    if (n == 100000) throw EFileError(u"No free name to keep the file " + path + u" aside.");
  }
}

void CopyFileAtomically(const WideString& from, const WideString& to) {
  std::unique_ptr<TFileStream> source = TFileStream::OpenRead(from);
  SaveFileAtomically(to, [&](TStream& target) {
    // Copies 1 MiB at a time until Read returns 0.
    std::vector<uint8_t> chunk(1 << 20);
    while (size_t read = source->Read(chunk.data(), chunk.size())) target.Write(chunk.data(), read);
  });
}

TActionDatabase::TActionDatabase(WideString path) : path_(std::move(path)) {}

TActionDatabase::~TActionDatabase() = default;

bool TActionDatabase::IsOpen() const {
  std::lock_guard lock(mutex_);
  return StorageFileOpen();
}

bool TActionDatabase::StorageFileExists() const { return FileExists(path_); }

void TActionDatabase::Open(bool createIfMissing) {
  std::lock_guard lock(mutex_);
  // Opening a storage that is already open does nothing.
  if (StorageFileOpen()) return;
  if (!StorageFileExists()) {
    // The recursive mutex lets CreateNew lock again on this thread.
    if (createIfMissing) return CreateNew();
    throw EFileError(u"File " + path_ + u" doesn't exist");
  }
  OpenStorageFile();
}

void TActionDatabase::CreateNew() {
  std::lock_guard lock(mutex_);
  // Any open file is closed first; afterwards neither set keeps identities from the previous file.
  if (StorageFileOpen()) CloseStorageFile();
  CreateStorageFile();
  CreateLayout();
  pendingDeletes_.clear();
  stored_.clear();
}

void TActionDatabase::Close() {
  std::lock_guard lock(mutex_);
  if (!StorageFileOpen()) return;
  // Records of deleted actions stay until an index without them is saved.
  pendingDeletes_.clear();
  try {
    Commit();
  } catch (...) {
    // The file is closed even when the commit fails, and the error still reaches the caller.
    CloseStorageFile();
    throw;
  }
  CloseStorageFile();
}

void TActionDatabase::LoadIndex(TActionList& list) {
  std::lock_guard lock(mutex_);
  TBodyStoreScope scope(this);
  list.Clear();
  missingBodies_ = 0;
  try {
    if (!StorageFileOpen()) throw Exception(u"the file is not open");
    // The record directory is read before the index, so a missing index can be checked against it
    // and missing bodies can be counted.
    const std::vector<TGuid> stored = StoredEntities();
    stored_ = std::set<TGuid>(stored.begin(), stored.end());
    if (std::optional<std::vector<uint8_t>> bytes = LoadIndexStream()) {
      TBinaryNameValueTree tree;
      tree.LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
      list.LoadHeaders(tree, tree.GetRoot());
    } else if (!stored_.empty()) {
      // Only a new database has no index, and it has no bodies either: taken for new, this
      // file's next save would drop every action.
      throw Exception(u"its index is missing, while it holds " + Utf8ToWide(std::to_string(stored_.size())) +
                      u" action bodies");
    }
    list.ForEach([&](TAction& action) {
      // Counts an action whose identity is non-null and has no record; actions with a null
      // identity are never counted.
      missingBodies_ += !action.Identity().IsNull() && !stored_.count(action.Identity());
      return true;
    });
  } catch (const std::exception& error) {
    // On failure the list is left empty and indexFailed_ blocks later saves; the cause's text goes
    // into the EDatabaseCorrupt message.
    list.Clear();
    indexFailed_ = true;
    throw EDatabaseCorrupt(u"Can't load database file " + path_ + u".\r\nMaybe it has been destroyed (" +
                           Utf8ToWide(error.what()) + u").");
  }
  // Reached only after a full load, so a successful reload lifts an earlier refusal.
  indexFailed_ = false;
}

void TActionDatabase::RequireWritable(const char16_t* operation) const {
  // Openness is checked before the index state, so a closed file reports "not open" even after a
  // failed load.
  if (!StorageFileOpen()) throw Exception(WideString(u"Can't ") + operation + u" database file " + path_ + u": it is not open.");
  if (indexFailed_)
    throw EDatabaseCorrupt(WideString(u"Can't ") + operation + u" database file " + path_ +
                           u": its index could not be read, so saving now would lose its actions. "
                           u"Recover it from the backup or create it anew first.");
}

void TActionDatabase::SaveIndex(TActionList& list) {
  std::lock_guard lock(mutex_);
  RequireWritable(u"save");
  TBodyStoreScope scope(this);
  TBinaryNameValueTree tree;
  // A fresh tree holds only the list's current headers, and the commit follows at once.
  list.SaveHeaders(tree, tree.GetRoot());
  SaveIndexStream(tree.SaveToBytes());
  Commit();
}

bool TActionDatabase::LoadBody(TAction& action) {
  std::lock_guard lock(mutex_);
  TBodyStoreScope scope(this);
  // Returns the action's loaded state after the attempt, not whether a record was read.
  action.EnsureBodyLoaded();
  return action.IsBodyLoaded();
}

void TActionDatabase::SaveBody(TAction& action) {
  std::lock_guard lock(mutex_);
  RequireWritable(u"save");
  TBodyStoreScope scope(this);
  action.StoreBody();
}

void TActionDatabase::DeleteItem(TAction& action) {
  std::lock_guard lock(mutex_);
  // Only queues identities; nothing leaves the file until Save writes an index without them.
  DeleteBody(action.Identity());
  if (TActionList* children = action.ChildrenIfAny()) {
    children->ForEach([&](TAction& descendant) {
      DeleteBody(descendant.Identity());
      return true;
    });
  }
}

void TActionDatabase::LoadAllBodies(TActionList& list) {
  std::lock_guard lock(mutex_);
  TBodyStoreScope scope(this);
  list.ForEach([](TAction& action) {
    action.EnsureBodyLoaded();
    return true;
  });
}

size_t TActionDatabase::SaveBodies(TActionList& list, bool onlyModified) {
  std::lock_guard lock(mutex_);
  RequireWritable(u"save");
  TBodyStoreScope scope(this);
  // The callback is taken out for this walk only, so a later walk reports nothing unless
  // OnProgress is set again.
  auto progress = std::move(OnProgress);
  OnProgress = nullptr;
  size_t count = 0;
  list.ForEach([&](TAction& action) {
    const bool hasRecord = stored_.count(action.Identity()) > 0;
    // An action of a class this build doesn't know keeps its record exactly as it is.
    if (!action.IsKnownClass() && hasRecord) return true;
    // An action without a record gets one even when unchanged: the index will name it.
    if (onlyModified && !action.IsModified() && hasRecord) return true;
    // The modified mark is cleared only once the record is written.
    action.StoreBody();
    // Counts only stored bodies: with onlyModified, five recorded actions of known classes and
    // three of them unchanged, the result is 2.
    ++count;
    if (progress) progress(*this, count);
    return true;
  });
  return count;
}

bool TActionDatabase::Save(TActionList& root, const WideString& backupPath, bool onlyModified) {
  // TryLock never waits: if another thread holds the mutex, Save returns false at once.
  TLock lock = TryLock();
  // The recursive mutex would let this same thread in again, so saving_ is what refuses a nested
  // Save.
  if (!lock.owns_lock() || saving_) return false;
  saving_ = true;
  struct TSavingMark {
    bool& flag;
    ~TSavingMark() { flag = false; }
  } mark{saving_};
  RequireWritable(u"save");
  if (!backupPath.empty()) Backup(backupPath);
  // Bodies first: an index never names an action whose record isn't written yet.
  SaveBodies(root, onlyModified);
  Commit();
  SaveIndex(root);
  // Only now that the index no longer names them may the deleted actions' records go.
  while (!pendingDeletes_.empty()) {
    DeleteEntity(*pendingDeletes_.begin());
    stored_.erase(*pendingDeletes_.begin());
    pendingDeletes_.erase(pendingDeletes_.begin());
  }
  Commit();
  return true;
}

void TActionDatabase::Backup(const WideString& backupPath) {
  std::lock_guard lock(mutex_);
  RequireWritable(u"back up");
  // Commits first so that the byte copy holds every change made so far.
  Commit();
  // A byte copy of the committed file, taken while it stays open (closing it would let another
  // program take it meanwhile). The structured copy, SaveCopyAs, recreates every record one
  // by one, which takes minutes for a large database under some implementations.
  CopyCommittedFile(backupPath);
}

void TActionDatabase::SaveCopyAs(const WideString& path) {
  std::lock_guard lock(mutex_);
  if (!StorageFileOpen()) throw Exception(u"Can't copy database file " + path_ + u": it is not open.");
  Commit();
  CopyInto(path);
}

void TActionDatabase::Compact() {
  std::lock_guard lock(mutex_);
  RequireWritable(u"compact");
  // The compacted copy goes to a sibling file, cleared first of any leftover copy.
  const WideString temporary = path_ + u".~compact";
  DeleteFileIfPresent(temporary);
  SaveCopyAs(temporary);
  CloseStorageFile();
  try {
    MoveFileReplacing(temporary, path_);
  } catch (...) {
    // Reopens the unchanged original and removes the copy before rethrowing, so the storage stays
    // usable.
    OpenStorageFile();
    DeleteFileIfPresent(temporary);
    throw;
  }
  OpenStorageFile();
}

// Callers hold the mutex. The tracked sets are reset because the file they describe is leaving;
// with no file, nothing moves and the result is empty.
WideString TActionDatabase::MoveAside() {
  if (StorageFileOpen()) CloseStorageFile();
  pendingDeletes_.clear();
  stored_.clear();
  if (!FileExists(path_)) return {};
  WideString aside = AsideNameFor(path_, [](const WideString& name) { return FileExists(name); });
  MoveFileReplacing(path_, aside);
  return aside;
}

WideString TActionDatabase::RecoverFromBackup(const WideString& backupPath) {
  std::lock_guard lock(mutex_);
  // Checked before anything moves, so a missing backup leaves the current file as it was.
  if (!FileExists(backupPath)) throw EFileError(u"File " + backupPath + u" doesn't exist");
  WideString aside = MoveAside();
  // The damaged file is already aside, so the copy never writes over it.
  CopyFileAtomically(backupPath, path_);
  OpenStorageFile();
  indexFailed_ = false;
  return aside;
}

WideString TActionDatabase::CreateAnew() {
  std::lock_guard lock(mutex_);
  WideString aside = MoveAside();
  CreateNew();
  indexFailed_ = false;
  return aside;
}

INameValueTreePtr TActionDatabase::LoadBody(const TGuid& identity) {
  std::lock_guard lock(mutex_);
  if (!StorageFileOpen()) return nullptr;
  std::optional<std::vector<uint8_t>> bytes = LoadEntity(identity);
  // Incremented for each read attempt, also when the record turns out to be missing.
  ++bodyLoads_;
  // A closed storage or a missing record gives no tree; only a record that is not a valid tree
  // throws, naming the file.
  if (!bytes) return nullptr;
  auto tree = std::make_shared<TBinaryNameValueTree>();
  try {
    tree->LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(std::move(*bytes)));
  } catch (const Exception& error) {
    RethrowNamingFile(error, path_);
  }
  return tree;
}

void TActionDatabase::StoreBody(const TGuid& identity, INameValueTree& body) {
  std::lock_guard lock(mutex_);
  RequireWritable(u"save");
  // A body stored again after its action was deleted leaves the queue, so the coming save keeps
  // its record.
  pendingDeletes_.erase(identity);
  SaveEntity(identity, BytesOf(body));
  stored_.insert(identity);
}

void TActionDatabase::DeleteBody(const TGuid& identity) {
  std::lock_guard lock(mutex_);
  // Null identities are never queued, and duplicates collapse in the set.
  if (!identity.IsNull()) pendingDeletes_.insert(identity);
}

}  // namespace quillora
