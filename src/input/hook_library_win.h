#pragma once
// The hook library "qvh.dll" from the program's folder, and its exports: StartHook,
// TakeNotices, which hands out the notices it queued, and ReleaseHeldKeys.
#include <windows.h>

#include "framework/exception.h"
#include "framework/wide_string.h"
#include "framework/win/owners.h"
#include "framework/win/program_paths.h"
#include "hook/notice_queue.h"

namespace quillora {

// The library is there but refused to install a hook.
class EHookStartError : public Exception {
 public:
  using Exception::Exception;
};

class THookLibrary {
 public:
  // Loads the library beside the program (or from folder, when given); "Can't load." when it
  // or one of its exports is missing.
  explicit THookLibrary(const WideString& folder = WideString());
  THookLibrary(const THookLibrary&) = delete;
  THookLibrary& operator=(const THookLibrary&) = delete;

  // Installs or removes both hooks, kind 0 then kind 1, reporting to the window. A hook the
  // library did not install is an EHookStartError naming it.
  void SetHooks(HWND noticeWindow, bool on);
  // Takes the oldest queued notice; false when there is none.
  bool TakeNotice(TNoticeRecord& notice);
  // The first `handled` notices marked kNoticeHoldsKeys were handled: the user's keys held
  // back after them go out again.
  void ReleaseHeldKeys(uint32_t handled);

 private:
  using TStartHook = DWORD(WINAPI*)(DWORD window, DWORD kind, DWORD remove);
  using TTakeNotices = DWORD(WINAPI*)(TNoticeRecord* records, DWORD capacity);
  TOwnedModule module_;
  TStartHook startHook_ = nullptr;
  TTakeNotices takeNotices_ = nullptr;
  using TReleaseHeldKeys = DWORD(WINAPI*)(DWORD handled);
  TReleaseHeldKeys releaseHeldKeys_ = nullptr;
};

}  // namespace quillora
