#pragma once
// A compound file's bytes on a file handle that we own. The storage works on this handle
// and never on a second one, so the database can be copied (the backup) while it stays
// open, shared with nobody: another program can't slip in while it would be closed.
#include <objidl.h>

#include <atomic>
#include <cstdint>

#include "framework/wide_string.h"
#include "framework/win/com.h"
#include "framework/win/owners.h"

namespace quillora {

class TFileLockBytes final : public ILockBytes {
 public:
  // Takes over an open file handle (read and write access).
  static TComPtr<TFileLockBytes> Create(TOwnedHandle file, WideString path);

  TFileLockBytes(const TFileLockBytes&) = delete;
  TFileLockBytes& operator=(const TFileLockBytes&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER offset, void* buffer, ULONG size, ULONG* read) override;
  HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER offset, const void* buffer, ULONG size, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE Flush() override;
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override;
  // Sharing is the handle's: region locks are not offered.
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER size, DWORD type) override;
  HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD flags) override;

  // Waits until what was written is on the disk; throws an error naming the file.
  void FlushToDisk();
  // Writes every byte of the file to a temporary file beside `target` and swaps it in
  // once complete; throws an error naming the file that failed.
  void CopyTo(const WideString& target);

 private:
  TFileLockBytes(TOwnedHandle file, WideString path);
  ~TFileLockBytes() = default;

  std::atomic<ULONG> references_{1};
  TOwnedHandle file_;
  WideString path_;
};

}  // namespace quillora
