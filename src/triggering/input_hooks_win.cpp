#include "triggering/input_hooks_win.h"

namespace quillora {

namespace {
// A program that doesn't answer within this time is taken to show no password field.
constexpr UINT kPasswordQueryTimeoutMs = 20;
}  // namespace

TInputHooks::TInputHooks(TVoduvAduderHookPumper& pumper)
    : pumper_(pumper),
      window_([this](UINT message, WPARAM wParam, LPARAM lParam) { return HandleMessage(message, wParam, lParam); }) {
  block_.SetNoticeWindow(window_.Handle());
}

bool TInputHooks::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kNoticesWaiting:
      TakeQueuedNotices();
      return true;
    case kNoticeActivate:
      // Posted by a second instance; it only brings the program forward.
      return pumper_.HandleNotice(message, wParam, static_cast<int64_t>(lParam));
    default:
      return false;
  }
}

void TInputHooks::TakeQueuedNotices() {
  // One at a time: handling one may run a message loop (an action's waits, the prompt) that
  // is woken for the next ones and takes them there, in their order.
  TNoticeRecord notice;
  while (library_ && library_->TakeNotice(notice))
    pumper_.HandleNotice(notice.message, notice.wParam, static_cast<int64_t>(notice.lParam));
}

TInputHooks::~TInputHooks() {
  try {
    Stop();
  } catch (const std::exception&) {
    // Shutting down: the block's mutex may be held by a hung program; the hooks go with us.
  }
}

void TInputHooks::Start(const WideString& libraryFolder) {
  if (!library_) library_ = std::make_unique<THookLibrary>(libraryFolder);
  library_->SetHooks(window_.Handle(), true);
  block_.SetKeyboardReporting(true);
  block_.SetMouseReporting(true);
}

void TInputHooks::Stop() {
  if (!library_) return;
  block_.SetMouseReporting(false);
  block_.SetKeyboardReporting(false);
  library_->SetHooks(window_.Handle(), false);
  library_.reset();
}

bool IsPasswordFieldFocused() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const HWND foreground = GetForegroundWindow();
  if (!foreground || !GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) || !info.hwndFocus)
    return false;
  DWORD_PTR passwordChar = 0;
  // Edit controls answer with their password character, other windows with 0.
  if (!SendMessageTimeoutW(info.hwndFocus, EM_GETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG, kPasswordQueryTimeoutMs,
                           &passwordChar))
    return false;
  return passwordChar != 0;
}

}  // namespace quillora
