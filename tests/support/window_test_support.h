#pragma once
// For tests that open windows: a window destroyed with its owner object, and a wait that
// keeps serving the thread's messages.
#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "framework/win/message_pump_win.h"
#include "input/keystrokes_win.h"

namespace quillora::test {

struct WindowDestroyer {
  void operator()(HWND window) const { DestroyWindow(window); }
};
using TUniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// Serves this thread's messages until the condition holds or the time-out passes.
inline bool PollUntil(const std::function<bool()>& condition, int timeoutMs = 5000) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
  for (;;) {
    ServeMessagesFor(TMilliseconds(0));
    if (condition()) return true;
    if (GetTickCount64() > deadline) return false;
    MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace quillora::test
