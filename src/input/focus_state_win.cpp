#include "input/focus_state_win.h"

#include "input/keystrokes_win.h"

namespace quillora {
namespace {

// SetFocus works only on windows of the caller's input queue: share the target thread's
// queue for the call and separate again on every path.
class TInputQueueShare {
 public:
  explicit TInputQueueShare(DWORD target)
      : thread_(GetCurrentThreadId()),
        target_(target),
        attached_(target != 0 && target != thread_ && AttachThreadInput(thread_, target, TRUE)) {}
  ~TInputQueueShare() {
    if (attached_) AttachThreadInput(thread_, target_, FALSE);
  }
  TInputQueueShare(const TInputQueueShare&) = delete;
  TInputQueueShare& operator=(const TInputQueueShare&) = delete;

 private:
  DWORD thread_;
  DWORD target_;
  bool attached_;
};

// Under Wine, forcing can leave no foreground window at all (separating the input shared
// with the old foreground thread takes it along); asking plainly always works there.
void BringToFront(HWND window) {
  TKeystrokeSender::ForceForegroundWindow(window);
}

// How long a busy program may take to handle being brought back to the front, and one
// round trip of its message queue.
constexpr ULONGLONG kActivationWaitMs = 500;
constexpr UINT kSettleWaitMs = 100;

HWND FocusOfThread(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

}  // namespace

TForegroundFocus TForegroundFocus::Save() noexcept {
  TForegroundFocus saved;
  saved.foreground_ = GetForegroundWindow();
  if (!saved.foreground_) return saved;
  saved.thread_ = GetWindowThreadProcessId(saved.foreground_, nullptr);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (saved.thread_ && GetGUIThreadInfo(saved.thread_, &info)) saved.focus_ = info.hwndFocus;
  return saved;
}

void TForegroundFocus::Restore() const noexcept {
  if (!foreground_ || !IsWindow(foreground_)) return;
  // The window may have changed hands meanwhile (a handle reused by another thread).
  if (GetWindowThreadProcessId(foreground_, nullptr) != thread_) return;
  BringToFront(foreground_);
  if (!focus_ || !IsWindow(focus_) || GetWindowThreadProcessId(focus_, nullptr) != thread_) return;
  // Only now: forcing the foreground attaches to and detaches from the foreground thread
  // itself, which would cut this attachment when that thread is the target's.
  const TInputQueueShare share(thread_);
  // Another thread handles its activation in its own time and then focuses what it likes
  // (the frame itself, by default), possibly after our SetFocus: check and set again until
  // the control keeps the focus, within a bound.
  const ULONGLONG deadline = GetTickCount64() + kActivationWaitMs;
  for (bool first = true;; first = false) {
    if (thread_ != GetCurrentThreadId()) {
      // Returns once the thread has handled what was sent to it before; serves what it sends
      // us meanwhile (the old foreground window was probably ours).
      DWORD_PTR ignored = 0;
      SendMessageTimeoutW(foreground_, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, kSettleWaitMs, &ignored);
    }
    if (!first && FocusOfThread(thread_) == focus_) return;
    if (GetTickCount64() > deadline) return;
    SetFocus(focus_);
  }
}

}  // namespace quillora
