#pragma once
// Tiny owners of kernel handles, mapped views and hooks; exception-free for the hook library.
#include <windows.h>

#include <utility>

namespace quillora {

class TOwnedHandle {
 public:
  TOwnedHandle() = default;
  explicit TOwnedHandle(HANDLE handle) : handle_(handle) {}
  TOwnedHandle(TOwnedHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  TOwnedHandle& operator=(TOwnedHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ~TOwnedHandle() { Reset(); }
  void Reset(HANDLE handle = nullptr) {
    if (handle_) CloseHandle(handle_);
    handle_ = handle;
  }
  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  HANDLE handle_ = nullptr;
};

class TMappedView {
 public:
  TMappedView() = default;
  explicit TMappedView(void* view) : view_(view) {}
  TMappedView(TMappedView&& other) noexcept : view_(std::exchange(other.view_, nullptr)) {}
  TMappedView& operator=(TMappedView&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.view_, nullptr));
    return *this;
  }
  ~TMappedView() { Reset(); }
  void Reset(void* view = nullptr) {
    if (view_) UnmapViewOfFile(view_);
    view_ = view;
  }
  unsigned char* Bytes() const { return static_cast<unsigned char*>(view_); }
  explicit operator bool() const { return view_ != nullptr; }

 private:
  void* view_ = nullptr;
};

class THook {
 public:
  THook() = default;
  THook(const THook&) = delete;
  THook& operator=(const THook&) = delete;
  ~THook() { Reset(); }
  void Reset(HHOOK hook = nullptr) {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = hook;
  }
  HHOOK Get() const { return hook_; }
  explicit operator bool() const { return hook_ != nullptr; }

 private:
  HHOOK hook_ = nullptr;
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

}  // namespace quillora
