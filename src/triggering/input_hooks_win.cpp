#include "triggering/input_hooks_win.h"

#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"

namespace quillora {

namespace {
// A program that doesn't answer within this time is taken to show no password field.
constexpr UINT kPasswordQueryTimeoutMs = 20;
}  // namespace

TInputHooks::TInputHooks(THookPumper& pumper)
    : pumper_(pumper),
      window_([this](UINT message, WPARAM wParam, LPARAM lParam) { return HandleMessage(message, wParam, lParam); }) {
  block_.SetNoticeWindow(window_.Handle());
}

bool TInputHooks::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  try {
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
  } catch (const std::exception& error) {
    // Nothing may leave through the window procedure. What was typed so far is dropped with
    // the notice; the next notices are taken on the next wake.
    pumper_.Reset();
    const WideString line = u"Quillora: a notice could not be handled: " + Utf8ToWide(error.what()) + u"\n";
    OutputDebugStringW(AsWin(line));
    return true;
  }
}

void TInputHooks::TakeQueuedNotices() {
  // One at a time: handling one may run a message loop (an action's waits, the prompt) that
  // is woken for the next ones and takes them there, in their order.
  TNoticeRecord notice;
  while (library_ && library_->TakeNotice(notice)) {
    const bool holds = (notice.lParam & kNoticeHoldsKeys) != 0;
    if (holds) ++holdNoticesTaken_;
    // However the handling ends, the user's keys held after this notice go out.
    const TScopeExit release([&] {
      if (holds) ReleaseHeldKeys();
    });
    pumper_.HandleNotice(notice.message, notice.wParam, static_cast<int64_t>(notice.lParam & ~kNoticeHoldsKeys));
  }
}

void TInputHooks::ReleaseHeldKeys() {
  if (library_) library_->ReleaseHeldKeys(holdNoticesTaken_);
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

HWND FocusedControl() {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const HWND foreground = GetForegroundWindow();
  if (!foreground || !GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool IsPasswordField(HWND control) {
  if (!control) return false;
  DWORD_PTR passwordChar = 0;
  // Edit controls answer with their password character, other windows with 0.
  if (!SendMessageTimeoutW(control, EM_GETPASSWORDCHAR, 0, 0, SMTO_ABORTIFHUNG, kPasswordQueryTimeoutMs,
                           &passwordChar))
    return false;
  return passwordChar != 0;
}

void UseSystemPasswordProbe(TPumperContext& context) {
  // Window handles are 32 bits wide on both architectures; as numbers they compare as handles.
  context.FocusedControl = [] { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(FocusedControl())); };
  context.IsPasswordField = [](uint64_t control) {
    return IsPasswordField(reinterpret_cast<HWND>(static_cast<uintptr_t>(control)));
  };
}

}  // namespace quillora
