#pragma once
// The owners of the system's handles: kernel handles, file handles, mapped views, hooks,
// global memory and its locks, registry keys, loaded modules, and guards for the two kinds of
// lock the program and the hook library share. Header-only and exception-free, with nothing
// but <windows.h>, so the hook library can use them without the rest of the framework.
#include <windows.h>

#include <utility>

namespace quillora {

// One owner for every handle type: Traits names the handle type, the value meaning "none"
// and how a held handle is given back.
template <class Traits>
class TUniqueHandle {
 public:
  using THandle = typename Traits::THandle;

  TUniqueHandle() = default;
  explicit TUniqueHandle(THandle handle) : handle_(handle) {}
  TUniqueHandle(TUniqueHandle&& other) noexcept : handle_(other.Release()) {}
  TUniqueHandle& operator=(TUniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~TUniqueHandle() { Reset(); }

  void Reset(THandle handle = Traits::None()) noexcept {
    if (handle_ != Traits::None()) Traits::Close(handle_);
    handle_ = handle;
  }
  // Hands the handle to a new owner (the clipboard, a caller).
  THandle Release() noexcept { return std::exchange(handle_, Traits::None()); }
  THandle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::None(); }

 private:
  THandle handle_ = Traits::None();
};

// Kernel objects (processes, threads, events, mutexes, mappings, tokens): none is null.
struct TKernelHandleTraits {
  using THandle = HANDLE;
  static HANDLE None() { return nullptr; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using TOwnedHandle = TUniqueHandle<TKernelHandleTraits>;

// What CreateFileW returns: none is INVALID_HANDLE_VALUE.
struct TFileHandleTraits {
  using THandle = HANDLE;
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using TOwnedFileHandle = TUniqueHandle<TFileHandleTraits>;

struct TMappedViewTraits {
  using THandle = void*;
  static void* None() { return nullptr; }
  static void Close(void* view) { UnmapViewOfFile(view); }
};
class TMappedView : public TUniqueHandle<TMappedViewTraits> {
 public:
  using TUniqueHandle::TUniqueHandle;
  unsigned char* Bytes() const { return static_cast<unsigned char*>(Get()); }
};

struct THookTraits {
  using THandle = HHOOK;
  static HHOOK None() { return nullptr; }
  static void Close(HHOOK hook) { UnhookWindowsHookEx(hook); }
};
using THook = TUniqueHandle<THookTraits>;

// A global memory block until it is handed on (Release: the clipboard or a medium takes it).
struct TGlobalTraits {
  using THandle = HGLOBAL;
  static HGLOBAL None() { return nullptr; }
  static void Close(HGLOBAL block) { GlobalFree(block); }
};
using TOwnedGlobal = TUniqueHandle<TGlobalTraits>;

struct TRegistryKeyTraits {
  using THandle = HKEY;
  static HKEY None() { return nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
using TOwnedRegistryKey = TUniqueHandle<TRegistryKeyTraits>;

struct TModuleTraits {
  using THandle = HMODULE;
  static HMODULE None() { return nullptr; }
  static void Close(HMODULE module) { FreeLibrary(module); }
};
using TOwnedModule = TUniqueHandle<TModuleTraits>;

// GDI objects (fonts, brushes, bitmaps), icons and memory device contexts.
struct TGdiObjectTraits {
  using THandle = HGDIOBJ;
  static HGDIOBJ None() { return nullptr; }
  static void Close(HGDIOBJ object) { DeleteObject(object); }
};
using TOwnedGdiObject = TUniqueHandle<TGdiObjectTraits>;

struct TIconTraits {
  using THandle = HICON;
  static HICON None() { return nullptr; }
  static void Close(HICON icon) { DestroyIcon(icon); }
};
using TOwnedIcon = TUniqueHandle<TIconTraits>;

struct TMemoryDcTraits {
  using THandle = HDC;
  static HDC None() { return nullptr; }
  static void Close(HDC dc) { DeleteDC(dc); }
};
using TOwnedMemoryDc = TUniqueHandle<TMemoryDcTraits>;

// A global memory block's bytes, locked for as long as the guard lives. Data() is null when
// the block could not be locked (a discarded block, a handle that is no memory).
class TGlobalLock {
 public:
  explicit TGlobalLock(HGLOBAL block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
  TGlobalLock(const TGlobalLock&) = delete;
  TGlobalLock& operator=(const TGlobalLock&) = delete;
  ~TGlobalLock() {
    if (data_) GlobalUnlock(block_);
  }
  void* Data() const { return data_; }
  size_t Size() const { return data_ ? GlobalSize(block_) : 0; }

 private:
  HGLOBAL block_;
  void* data_;
};

// Holds a mutex taken with WaitForSingleObject; an abandoned mutex counts as taken.
class TMutexLock {
 public:
  TMutexLock(HANDLE mutex, DWORD timeoutMs) {
    const DWORD result = mutex ? WaitForSingleObject(mutex, timeoutMs) : WAIT_FAILED;
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) mutex_ = mutex;
  }
  TMutexLock(const TMutexLock&) = delete;
  TMutexLock& operator=(const TMutexLock&) = delete;
  ~TMutexLock() {
    if (mutex_) ReleaseMutex(mutex_);
  }
  bool Held() const { return mutex_ != nullptr; }

 private:
  HANDLE mutex_ = nullptr;
};

// Holds a slim reader/writer lock exclusively for the guard's life.
class TExclusiveLock {
 public:
  explicit TExclusiveLock(SRWLOCK& lock) noexcept : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  TExclusiveLock(const TExclusiveLock&) = delete;
  TExclusiveLock& operator=(const TExclusiveLock&) = delete;
  ~TExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }

 private:
  SRWLOCK& lock_;
};

}  // namespace quillora
