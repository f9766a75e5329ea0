#include "actions/win/action_database_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "framework/win/wide_view.h"
#include "persistence/compound_file_mending.h"
#include "persistence/win/file_lock_bytes_win.h"

namespace quillora {

namespace {

constexpr DWORD kOpenMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_DIRECT;
constexpr DWORD kChildMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
const WideString kIndexStorage = u"sindex";
const WideString kIndexStream = u"sindexstream";
const WideString kEntitiesStorage = u"entities";

STGOPTIONS SectorOptions() {
  STGOPTIONS options{};
  options.usVersion = 1;
  options.ulSectorSize = 4096;
  return options;
}

WideString HResultText(HRESULT result) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  return SystemErrorText(static_cast<unsigned long>(result)) + u" (" + Utf8ToWide(code) + u")";
}

bool IsSharingFailure(HRESULT result) {
  return result == STG_E_SHAREVIOLATION || result == STG_E_LOCKVIOLATION ||
         result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION) || result == HRESULT_FROM_WIN32(ERROR_LOCK_VIOLATION);
}

// The compound file's bytes as a stream, for reading and mending its directory directly.
class TLockBytesStream : public TStream {
 public:
  TLockBytesStream(ILockBytes& bytes, const WideString& path) : bytes_(bytes), path_(path) {}

  size_t Read(void* buffer, size_t count) override {
    ULONG read = 0;
    if (FAILED(bytes_.ReadAt(Offset(), buffer, static_cast<ULONG>(count), &read))) return 0;
    position_ += read;
    return read;
  }
  void Write(const void* data, size_t count) override {
    ULONG written = 0;
    if (FAILED(bytes_.WriteAt(Offset(), data, static_cast<ULONG>(count), &written)) || written != count)
      throw EDatabaseError(u"Can't write database file " + path_ + u".");
    position_ += count;
  }
  uint64_t Position() const override { return position_; }
  void Seek(uint64_t position) override { position_ = position; }
  uint64_t Size() const override {
    STATSTG status{};
    if (FAILED(bytes_.Stat(&status, STATFLAG_NONAME))) return 0;
    return status.cbSize.QuadPart;
  }

 private:
  ULARGE_INTEGER Offset() const {
    ULARGE_INTEGER offset;
    offset.QuadPart = position_;
    return offset;
  }
  ILockBytes& bytes_;
  const WideString& path_;
  uint64_t position_ = 0;
};

bool IsAccessFailure(HRESULT result) {
  return result == STG_E_ACCESSDENIED || result == E_ACCESSDENIED || result == HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
}

// What opening the file plainly (sharing everything) says about it, as a Win32 error code.
DWORD ProbeFile(const WideString& path) {
  const TOwnedFileHandle file(CreateFileW(AsWin(path), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  return file ? ERROR_SUCCESS : GetLastError();
}

}  // namespace

void ThrowDatabaseOpenError(HRESULT result, const WideString& path, bool creating) {
  const DWORD probe = ProbeFile(path);
  if (IsSharingFailure(result) || probe == ERROR_SHARING_VIOLATION || probe == ERROR_LOCK_VIOLATION)
    throw EDatabaseInUse(u"Database file " + path + u" is in use by a running program.");
  if (IsAccessFailure(result) || probe == ERROR_ACCESS_DENIED)
    throw EDatabaseAccessDenied(u"Access to database file " + path + u" is denied.");
  if (creating) throw EDatabaseError(u"Can't create storage file\r\n" + path + u"\r\n" + HResultText(result));
  if (probe == ERROR_FILE_NOT_FOUND || probe == ERROR_PATH_NOT_FOUND) throw EFileError(u"File " + path + u" doesn't exist");
  throw EDatabaseCorrupt(u"Can't open storage file\r\n" + path + u"\r\nSeems it has been corrupted.");
}

TActionDatabaseFile::TActionDatabaseFile(WideString path) : TActionDatabase(std::move(path)) {}

TActionDatabaseFile::~TActionDatabaseFile() {
  try {
    Close();
  } catch (const std::exception& error) {
    ReportActionError(error);
  }
}

void TActionDatabaseFile::Check(HRESULT result, const char16_t* operation) const {
  if (FAILED(result))
    throw EDatabaseError(WideString(u"Can't ") + operation + u" in database file " + Path() + u": " + HResultText(result) + u".");
}

void TActionDatabaseFile::CreateStorageFile() {
  {
    STGOPTIONS options = SectorOptions();
    TComPtr<IStorage> created;
    const HRESULT result = StgCreateStorageEx(AsWin(Path()), STGM_CREATE | kOpenMode, STGFMT_DOCFILE, 0, &options,
                                              nullptr, IID_IStorage, reinterpret_cast<void**>(created.Put()));
    if (FAILED(result)) ThrowDatabaseOpenError(result, Path(), true);
  }
  // The empty file is opened again on our own handle, which it keeps from now on.
  root_ = OpenRootOnOwnHandle(true);
}

TComPtr<IStorage> TActionDatabaseFile::OpenRootOnOwnHandle(bool creating) {
  HANDLE file = CreateFileW(AsWin(Path()), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowDatabaseOpenError(HRESULT_FROM_WIN32(GetLastError()), Path(), creating);
  TComPtr<TFileLockBytes> bytes = TFileLockBytes::Create(TOwnedHandle(file), Path());
  if (!creating) {
    // Mended before the storage reads them: names an earlier version left with a wrong length,
    // and streams whose deletion a crash cut off (deleting them again would free sectors that
    // other streams have taken since).
    TLockBytesStream stream(*bytes.Get(), Path());
    if (MendCompoundFile(stream).TreeDamaged)
      throw EDatabaseCorrupt(u"Can't open storage file\r\n" + Path() + u"\r\nSeems it has been corrupted.");
  }
  TComPtr<IStorage> root;
  const HRESULT result = StgOpenStorageOnILockBytes(bytes.Get(), nullptr, kOpenMode, nullptr, 0, root.Put());
  if (FAILED(result)) {
    if (creating) ThrowDatabaseOpenError(result, Path(), true);
    throw EDatabaseCorrupt(u"Can't open storage file\r\n" + Path() + u"\r\nSeems it has been corrupted.");
  }
  lockBytes_ = std::move(bytes);
  return root;
}

void TActionDatabaseFile::CreateLayout() {
  try {
    Check(root_->CreateStorage(AsWin(kIndexStorage), STGM_CREATE | kChildMode, 0, 0, index_.Put()), u"create the index");
    Check(index_->Commit(STGC_DEFAULT), u"create the index");
    Check(root_->CreateStorage(AsWin(kEntitiesStorage), STGM_CREATE | kChildMode, 0, 0, entities_.Put()),
          u"create the bodies");
    Check(entities_->Commit(STGC_DEFAULT), u"create the bodies");
    Check(root_->Commit(STGC_DEFAULT), u"create the layout");
  } catch (...) {
    CloseStorageFile();
    throw;
  }
}

void TActionDatabaseFile::OpenStorageFile() {
  TComPtr<IStorage> root = OpenRootOnOwnHandle(false);
  TComPtr<IStorage> index, entities;
  // A compound file without the two storages is not a database.
  if (FAILED(root->OpenStorage(AsWin(kIndexStorage), nullptr, kChildMode, nullptr, 0, index.Put())) ||
      FAILED(root->OpenStorage(AsWin(kEntitiesStorage), nullptr, kChildMode, nullptr, 0, entities.Put()))) {
    root = nullptr;
    lockBytes_ = nullptr;
    throw EDatabaseCorrupt(u"Can't open storage file\r\n" + Path() + u"\r\nSeems it has been corrupted.");
  }
  root_ = std::move(root);
  index_ = std::move(index);
  entities_ = std::move(entities);
}

void TActionDatabaseFile::CloseStorageFile() {
  entities_ = nullptr;
  index_ = nullptr;
  root_ = nullptr;
  lockBytes_ = nullptr;  // closes the file
}

void TActionDatabaseFile::CopyCommittedFile(const WideString& path) {
  if (!lockBytes_) throw Exception(u"Can't copy database file " + Path() + u": it is not open.");
  lockBytes_->CopyTo(path);
}

void TActionDatabaseFile::Commit() {
  if (!root_) return;
  Check(entities_->Commit(STGC_DEFAULT), u"commit the bodies");
  Check(index_->Commit(STGC_DEFAULT), u"commit the index");
  Check(root_->Commit(STGC_DEFAULT), u"commit");
  // On the disk before the next step of a save: bodies before the index that names them.
  lockBytes_->FlushToDisk();
}

// A record is replaced without renaming anything (a renamed element keeps its old name's
// length under some implementations of structured storage, and other readers then miss it),
// so that a crash at any point leaves the old record or the new one readable:
//   1. the new bytes go, complete, into the replacement (the name + kReplacementSuffix);
//   2. the seal, an empty stream (the name + kSealSuffix), says the replacement is complete;
//   3. the record is made anew under its own name (never written over in place);
//   4. the seal goes, then the replacement.
// Each step is committed before the next. Reading takes the replacement while it is sealed,
// else the record, else a replacement left alone (by a crash of an earlier version, which
// dropped the record and then renamed the replacement into place). A record is never empty:
// an empty one is what opening the file leaves of a record whose dropping a crash cut off.
void TActionDatabaseFile::WriteStream(IStorage& storage, const WideString& name,
                                                 const std::vector<uint8_t>& bytes) {
  FinishReplacement(storage, name);
  // A new record is written in place: nothing names it yet.
  if (FillStream(storage, name, bytes, STGM_FAILIFTHERE)) return;
  const WideString replacement = name + kReplacementSuffix;
  const WideString seal = name + kSealSuffix;
  FillStream(storage, replacement, bytes, STGM_CREATE);
  CommitStep(storage);
  FillStream(storage, seal, {}, STGM_CREATE);
  CommitStep(storage);
  FillStream(storage, name, bytes, STGM_CREATE);
  CommitStep(storage);
  DropStream(storage, seal);
  DropStream(storage, replacement);
}

void TActionDatabaseFile::FinishReplacement(IStorage& storage, const WideString& name) {
  const WideString replacement = name + kReplacementSuffix;
  const WideString seal = name + kSealSuffix;
  if (!StreamExists(storage, replacement)) return;
  const bool sealed = StreamExists(storage, seal);
  if (!sealed && HasContent(storage, name)) {
    // Cut off before its seal: the record is still the one to keep.
    DropStream(storage, replacement);
    return;
  }
  // The replacement holds the record's content: its replacement is carried to the end.
  const std::optional<std::vector<uint8_t>> bytes = ReadWholeStream(storage, replacement);
  if (!sealed) {
    FillStream(storage, seal, {}, STGM_CREATE);
    CommitStep(storage);
  }
  FillStream(storage, name, *bytes, STGM_CREATE);
  CommitStep(storage);
  DropStream(storage, seal);
  DropStream(storage, replacement);
}

bool TActionDatabaseFile::FillStream(IStorage& storage, const WideString& name,
                                                const std::vector<uint8_t>& bytes, DWORD createMode) {
  TComPtr<IStream> stream;
  const HRESULT result =
      storage.CreateStream(AsWin(name), createMode | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.Put());
  if (result == STG_E_FILEALREADYEXISTS) return false;
  Check(result, u"create a stream");
  WriteAll(*stream, bytes);
  return true;
}

void TActionDatabaseFile::WriteAll(IStream& stream, const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
    ULONG written = 0;
    Check(stream.Write(bytes.data() + done, chunk, &written), u"write a stream");
    if (written == 0) Check(STG_E_WRITEFAULT, u"write a stream");
    done += written;
  }
  Check(stream.Commit(STGC_DEFAULT), u"write a stream");
}

void TActionDatabaseFile::CommitStep(IStorage& storage) {
  Check(storage.Commit(STGC_DEFAULT), u"replace a stream");
  Check(root_->Commit(STGC_DEFAULT), u"replace a stream");
}

bool TActionDatabaseFile::StreamExists(IStorage& storage, const WideString& name) {
  TComPtr<IStream> stream;
  const HRESULT result = storage.OpenStream(AsWin(name), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
  if (result == STG_E_FILENOTFOUND) return false;
  Check(result, u"open a stream");
  return true;
}

bool TActionDatabaseFile::HasContent(IStorage& storage, const WideString& name) {
  TComPtr<IStream> stream;
  const HRESULT result = storage.OpenStream(AsWin(name), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
  if (result == STG_E_FILENOTFOUND) return false;
  Check(result, u"open a stream");
  STATSTG status{};
  Check(stream->Stat(&status, STATFLAG_NONAME), u"read a stream");
  return status.cbSize.QuadPart > 0;
}

void TActionDatabaseFile::DropStream(IStorage& storage, const WideString& name) {
  const HRESULT result = storage.DestroyElement(AsWin(name));
  if (result != STG_E_FILENOTFOUND) Check(result, u"delete a stream");
}

std::optional<std::vector<uint8_t>> TActionDatabaseFile::ReadStream(IStorage& storage, const WideString& name) {
  if (StreamExists(storage, name + kSealSuffix))
    if (auto sealed = ReadWholeStream(storage, name + kReplacementSuffix)) return sealed;
  std::optional<std::vector<uint8_t>> record = ReadWholeStream(storage, name);
  if (record && !record->empty()) return record;
  if (auto left = ReadWholeStream(storage, name + kReplacementSuffix)) return left;
  return record;
}

std::optional<std::vector<uint8_t>> TActionDatabaseFile::ReadWholeStream(IStorage& storage,
                                                                                   const WideString& name) {
  TComPtr<IStream> stream;
  const HRESULT result = storage.OpenStream(AsWin(name), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Put());
  if (result == STG_E_FILENOTFOUND) return std::nullopt;
  Check(result, u"open a stream");
  STATSTG status{};
  Check(stream->Stat(&status, STATFLAG_NONAME), u"read a stream");
  if (status.cbSize.QuadPart > (uint64_t{1} << 31)) Check(STG_E_DOCFILECORRUPT, u"read a stream");
  std::vector<uint8_t> bytes(static_cast<size_t>(status.cbSize.QuadPart));
  for (size_t done = 0; done < bytes.size();) {
    ULONG read = 0;
    Check(stream->Read(bytes.data() + done, static_cast<ULONG>(bytes.size() - done), &read), u"read a stream");
    if (read == 0) throw EDatabaseCorrupt(u"A stream of database file " + Path() + u" ends early.");
    done += read;
  }
  return bytes;
}

void TActionDatabaseFile::DestroyStream(IStorage& storage, const WideString& name) {
  // The seal first: without it a replacement left behind is never read over the record.
  for (const WideString& element : {name + kSealSuffix, name + kReplacementSuffix, name}) DropStream(storage, element);
}

void TActionDatabaseFile::SaveIndexStream(const std::vector<uint8_t>& bytes) {
  WriteStream(*index_, kIndexStream, bytes);
}

std::optional<std::vector<uint8_t>> TActionDatabaseFile::LoadIndexStream() {
  return ReadStream(*index_, kIndexStream);
}

void TActionDatabaseFile::SaveEntity(const TGuid& identity, const std::vector<uint8_t>& bytes) {
  WriteStream(*entities_, EntityStreamName(identity), bytes);
}

std::optional<std::vector<uint8_t>> TActionDatabaseFile::LoadEntity(const TGuid& identity) {
  return ReadStream(*entities_, EntityStreamName(identity));
}

void TActionDatabaseFile::DeleteEntity(const TGuid& identity) {
  if (entities_) DestroyStream(*entities_, EntityStreamName(identity));
}

std::vector<TGuid> TActionDatabaseFile::StoredEntities() {
  std::vector<TGuid> identities;
  TComPtr<IEnumSTATSTG> elements;
  Check(entities_->EnumElements(0, nullptr, 0, elements.Put()), u"list the bodies");
  STATSTG status;
  for (;;) {
    const HRESULT result = elements->Next(1, &status, nullptr);
    if (result != S_OK) {
      Check(result, u"list the bodies");
      break;
    }
    const WideString name = FromWin(status.pwcsName);
    CoTaskMemFree(status.pwcsName);
    // 16 name characters, maybe followed by the suffix of a replacement or of its seal.
    if (status.type != STGTY_STREAM || name.size() < 16) continue;
    const std::u16string_view suffix = std::u16string_view(name).substr(16);
    if (!suffix.empty() && suffix != kReplacementSuffix && suffix != kSealSuffix) continue;
    TGuid identity;
    bool valid = true;
    for (size_t i = 0; i < 16; ++i) {
      valid = valid && name[i] >= 0x4000 && name[i] <= 0x40FF;
      identity.Bytes[i] = static_cast<uint8_t>(name[i] - 0x4000);
    }
    if (valid) identities.push_back(identity);
  }
  return identities;
}

void TActionDatabaseFile::CopyInto(const WideString& path) {
  STGOPTIONS options = SectorOptions();
  TComPtr<IStorage> copy;
  const HRESULT result = StgCreateStorageEx(AsWin(path), STGM_CREATE | kOpenMode, STGFMT_DOCFILE, 0, &options, nullptr,
                                            IID_IStorage, reinterpret_cast<void**>(copy.Put()));
  if (FAILED(result)) ThrowDatabaseOpenError(result, path, true);
  const HRESULT copied = root_->CopyTo(0, nullptr, nullptr, copy.Get());
  if (FAILED(copied)) throw EDatabaseError(u"Can't copy database file " + Path() + u" to " + path + u": " + HResultText(copied) + u".");
  const HRESULT committed = copy->Commit(STGC_DEFAULT);
  if (FAILED(committed)) throw EDatabaseError(u"Can't write file " + path + u": " + HResultText(committed) + u".");
}

}  // namespace quillora
