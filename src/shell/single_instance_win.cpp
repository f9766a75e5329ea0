#include "shell/single_instance_win.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "hook/user_only_security.h"

namespace quillora {

namespace {

constexpr DWORD kWindowFieldSize = sizeof(uint64_t);
// A stale atom may have been added more than once; each delete takes one reference.
constexpr int kMaxStaleAtomReferences = 64;
constexpr DWORD kSignalPollMs = 50;

// The mutex is recursive for its owning thread: a second object in the same process must not
// count as another first instance.
std::atomic<bool> heldInThisProcess{false};

[[noreturn]] void ThrowSystemError(const char16_t* what) {
  throw Exception(WideString(what) + u": " + SystemErrorText(GetLastError()));
}

TOwnedHandle CreateOrOpenWindowMapping(TUserOnlySecurity& security) {
  TOwnedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                                          kWindowFieldSize, kSingleInstanceWindowName));
  if (!mapping) ThrowSystemError(u"The running instance's window can't be shared");
  return mapping;
}

TOwnedHandle CreateOrOpenReadyEvent(TUserOnlySecurity& security) {
  TOwnedHandle event(CreateEventW(security.Attributes(), TRUE, FALSE, kSingleInstanceReadyName));
  if (!event) ThrowSystemError(u"The running instance's window can't be shared");
  return event;
}

TMappedView MapWindowField(HANDLE mapping, DWORD access) {
  TMappedView view(MapViewOfFile(mapping, access, 0, 0, kWindowFieldSize));
  if (!view) ThrowSystemError(u"The running instance's window can't be shared");
  return view;
}

void WriteWindowField(const TMappedView& view, HWND window) {
  const uint64_t value = reinterpret_cast<uintptr_t>(window);
  std::memcpy(view.Bytes(), &value, sizeof value);
}

HWND ReadWindowField(const TMappedView& view) {
  uint64_t value = 0;
  std::memcpy(&value, view.Bytes(), sizeof value);
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

}  // namespace

TSingleInstance::TSingleInstance() {
  TUserOnlySecurity security;
  mutex_.Reset(CreateMutexW(security.Attributes(), FALSE, kSingleInstanceMutexName));
  if (!mutex_) ThrowSystemError(u"Quillora can't tell whether it runs already");
  const DWORD wait = WaitForSingleObject(mutex_.Get(), 0);
  // Abandoned: the former first instance ended without giving it back (a crash); ours now.
  if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return;
  if (heldInThisProcess.exchange(true)) {
    ReleaseMutex(mutex_.Get());
    return;
  }
  first_ = true;
  windowMapping_ = CreateOrOpenWindowMapping(security);
  windowView_ = MapWindowField(windowMapping_.Get(), FILE_MAP_WRITE);
  ready_ = CreateOrOpenReadyEvent(security);
  // Until PublishWindow, a later instance waits instead of signalling a window of a former run.
  WriteWindowField(windowView_, nullptr);
  ResetEvent(ready_.Get());

  // The mutex is ours, so an atom found now was left by a run that crashed.
  for (int i = 0; i < kMaxStaleAtomReferences; ++i) {
    const ATOM stale = GlobalFindAtomW(kSingleInstanceAtom);
    if (!stale) break;
    GlobalDeleteAtom(stale);
  }
  atom_ = GlobalAddAtomW(kSingleInstanceAtom);
}

TSingleInstance::~TSingleInstance() {
  if (!first_) return;
  WriteWindowField(windowView_, nullptr);
  ResetEvent(ready_.Get());
  if (atom_) GlobalDeleteAtom(atom_);
  ReleaseMutex(mutex_.Get());
  heldInThisProcess = false;
}

void TSingleInstance::PublishWindow(HWND window) {
  if (!first_) throw Exception(u"Only the first instance publishes its window.");
  WriteWindowField(windowView_, window);
  SetEvent(ready_.Get());
}

bool TSingleInstance::SignalFirstInstance(DWORD timeoutMs) {
  TUserOnlySecurity security;
  // Created here when the first instance has not got that far yet: both then share them.
  const TOwnedHandle mapping = CreateOrOpenWindowMapping(security);
  const TMappedView view = MapWindowField(mapping.Get(), FILE_MAP_READ);
  const TOwnedHandle ready = CreateOrOpenReadyEvent(security);
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD remaining = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(ready.Get(), std::min(remaining, kSignalPollMs)) == WAIT_OBJECT_0) {
      const HWND window = ReadWindowField(view);
      if (window && IsWindow(window) && PostMessageW(window, kActivateInstanceMessage, 0, 0)) return true;
      // Published but gone: the first instance is ending; a new one may publish soon.
      Sleep(std::min(remaining, kSignalPollMs));
    }
    if (remaining == 0) return false;
  }
}

}  // namespace quillora
