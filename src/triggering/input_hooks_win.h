#pragma once
// The program's ears on the desktop: the shared block, the notice window and the hook
// library, started and stopped in the order the hooks need. The notice window hands the
// pumper only the notices the hook library queued (woken by kNoticesWaiting) and the
// activation of a second instance (kNoticeActivate); notice numbers posted to it by anyone
// are not notices.
#include <windows.h>

#include <memory>

#include "input/hook_library_win.h"
#include "triggering/hook_pumper.h"
#include "input/notice_window_win.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {

class TInputHooks {
 public:
  // The notices go to the pumper; the hook library is loaded on Start.
  explicit TInputHooks(THookPumper& pumper);
  ~TInputHooks();
  TInputHooks(const TInputHooks&) = delete;
  TInputHooks& operator=(const TInputHooks&) = delete;

  // Hooks on, then keyboard and mouse reporting on; Stop does the reverse.
  void Start(const WideString& libraryFolder = WideString());
  void Stop();

  TSharedBlock& SharedBlock() { return block_; }
  // The user's keys held back after the notices taken so far go out again: called once the
  // program's own input for them is out, or before a window of the program opens. Each such
  // notice is released after it was handled in any case.
  void ReleaseHeldKeys();
  HWND NoticeWindow() const { return window_.Handle(); }

 private:
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void TakeQueuedNotices();

  THookPumper& pumper_;
  TSharedBlock block_;
  TNoticeWindow window_;
  std::unique_ptr<THookLibrary> library_;
  // Notices marked kNoticeHoldsKeys taken so far.
  uint32_t holdNoticesTaken_ = 0;
};

// The focused control of the foreground window; null when there is none.
HWND FocusedControl();
// Whether the control is a password field. Asks the control, waiting a little for its program.
bool IsPasswordField(HWND control);
// The two above as the pumper takes them.
void UseSystemPasswordProbe(TPumperContext& context);

}  // namespace quillora
