#include "persistence/win/file_lock_bytes_win.h"

#include <algorithm>
#include <vector>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/win/wide_view.h"

namespace quillora {

namespace {

// Reads and writes move the file position first: the storage is used by one thread at a time
// (under the database's lock), and an offset passed in OVERLAPPED costs about 30 times as
// much per call under some systems.
bool MoveTo(HANDLE file, ULARGE_INTEGER offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset.QuadPart);
  return SetFilePointerEx(file, position, nullptr, FILE_BEGIN) != 0;
}

HRESULT LastError() { return HRESULT_FROM_WIN32(GetLastError()); }

}  // namespace

TComPtr<TFileLockBytes> TFileLockBytes::Create(TOwnedHandle file, WideString path) {
  return TComPtr<TFileLockBytes>::Attach(new TFileLockBytes(std::move(file), std::move(path)));
}

TFileLockBytes::TFileLockBytes(TOwnedHandle file, WideString path) : file_(std::move(file)), path_(std::move(path)) {}

HRESULT TFileLockBytes::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ILockBytes)) {
    *object = static_cast<ILockBytes*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG TFileLockBytes::AddRef() { return ++references_; }

ULONG TFileLockBytes::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT TFileLockBytes::ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG size, ULONG* read) {
  if (read) *read = 0;
  DWORD done = 0;
  // Reading at or beyond the end is no error: it reads fewer bytes, maybe none.
  if (!MoveTo(file_.Get(), offset) || !ReadFile(file_.Get(), buffer, size, &done, nullptr)) return STG_E_READFAULT;
  if (read) *read = done;
  return S_OK;
}

HRESULT TFileLockBytes::WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG size, ULONG* written) {
  if (written) *written = 0;
  DWORD done = 0;
  if (!MoveTo(file_.Get(), offset) || !WriteFile(file_.Get(), buffer, size, &done, nullptr))
    return GetLastError() == ERROR_DISK_FULL ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
  if (written) *written = done;
  return S_OK;
}

// The storage flushes after every record it commits; waiting for the disk each time would
// make a save of many records crawl. The owner flushes once per commit of its own
// (FlushToDisk); a program killed in between loses nothing WriteFile has taken.
HRESULT TFileLockBytes::Flush() { return S_OK; }

void TFileLockBytes::FlushToDisk() {
  if (!FlushFileBuffers(file_.Get()))
    throw EFileError(u"Can't write file " + path_ + u" to disk: " + SystemErrorText(GetLastError()));
}

HRESULT TFileLockBytes::SetSize(ULARGE_INTEGER size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size.QuadPart);
  return SetFileInformationByHandle(file_.Get(), FileEndOfFileInfo, &end, sizeof end) ? S_OK : LastError();
}

HRESULT TFileLockBytes::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT TFileLockBytes::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }

HRESULT TFileLockBytes::Stat(STATSTG* status, DWORD flags) {
  if (!status) return STG_E_INVALIDPOINTER;
  *status = STATSTG{};
  // Only the size: the full file information is a slow call under some systems, and the
  // storage asks for it often.
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_.Get(), &size)) return LastError();
  status->type = STGTY_LOCKBYTES;
  status->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
  status->grfMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  status->grfLocksSupported = 0;
  if (!(flags & STATFLAG_NONAME)) {
    const size_t bytes = (path_.size() + 1) * sizeof(char16_t);
    status->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!status->pwcsName) return STG_E_INSUFFICIENTMEMORY;
    std::copy_n(AsWin(path_), path_.size() + 1, status->pwcsName);
  }
  return S_OK;
}

void TFileLockBytes::CopyTo(const WideString& target) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file_.Get(), &size))
    throw EFileError(u"Can't read file " + path_ + u": " + SystemErrorText(GetLastError()));
  SaveFileAtomically(target, [&](TStream& copy) {
    std::vector<uint8_t> chunk(1 << 20);
    for (uint64_t done = 0; done < static_cast<uint64_t>(size.QuadPart);) {
      ULARGE_INTEGER offset;
      offset.QuadPart = done;
      const ULONG wanted = static_cast<ULONG>(std::min<uint64_t>(chunk.size(), size.QuadPart - done));
      ULONG read = 0;
      if (FAILED(ReadAt(offset, chunk.data(), wanted, &read)))
        throw EFileError(u"Can't read file " + path_ + u": " + SystemErrorText(GetLastError()));
      if (read == 0) throw EFileError(u"File " + path_ + u" ended early while it was copied.");
      copy.Write(chunk.data(), read);
      done += read;
    }
  });
}

}  // namespace quillora
