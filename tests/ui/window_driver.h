#pragma once
// Drives a modal window of the test's main thread from a second thread, as a person would:
// it waits for the window to appear, looks at it, and clicks or posts keys. What it saw is
// checked on the main thread once the window has gone.
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "input/notice_window_win.h"

namespace quillora::test {

inline std::wstring WindowTextOf(HWND window) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Polls (from the driving thread) until the condition holds or about ten seconds pass.
inline bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

inline HWND FindTopLevel(const wchar_t* className) {
  HWND found = nullptr;
  WaitFor([&] { return (found = FindWindowW(className, nullptr)) != nullptr && IsWindowVisible(found); });
  return found;
}

inline HWND ButtonOf(HWND window, const wchar_t* caption) { return FindWindowExW(window, nullptr, L"Button", caption); }

inline void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }
// A key as the window's loop would get it; no character comes of it.
inline void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
}

// Runs the driver on its own thread; joined on destruction.
class TDriver {
 public:
  explicit TDriver(std::function<void()> drive) : thread_(std::move(drive)) {}
  ~TDriver() { thread_.join(); }
  TDriver(const TDriver&) = delete;
  TDriver& operator=(const TDriver&) = delete;

 private:
  std::thread thread_;
};

// A notice window that records the key notices it receives. Posted untranslated, a key
// notice arrives alone; translated, a WM_CHAR would follow it (a second typed character).
class TKeyNoticeRecorder {
 public:
  TKeyNoticeRecorder()
      : window_([this](UINT message, WPARAM, LPARAM) {
          const bool key = message == WM_KEYDOWN || message == WM_CHAR;
          if (key) seen.push_back(message);
          return key;
        }) {}
  HWND Handle() const { return window_.Handle(); }
  // Posted the way the hook library posts a key notice.
  void PostKeyNotice() const { PostMessageW(Handle(), WM_KEYDOWN, 'A', 0x001E0001); }

  std::vector<UINT> seen;

 private:
  TNoticeWindow window_;
};

// The mouse at a screen point, with the buttons' flags (MOUSEEVENTF_LEFTDOWN, ...), as the
// user's mouse would send it.
inline void SendMouseAt(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

// Presses the left button at one screen point, moves in steps to another and releases it
// there (from the driving thread).
inline void DragMouse(POINT from, POINT to, int steps = 8) {
  SendMouseAt(from, 0);
  Sleep(100);
  SendMouseAt(from, MOUSEEVENTF_LEFTDOWN);
  Sleep(100);
  for (int step = 1; step <= steps; ++step) {
    SendMouseAt({from.x + (to.x - from.x) * step / steps, from.y + (to.y - from.y) * step / steps}, 0);
    Sleep(40);
  }
  Sleep(100);
  SendMouseAt(to, MOUSEEVENTF_LEFTUP);
}

inline POINT CenterOfWindow(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The exit code of a WM_QUIT waiting in this thread's queue (taken from it), or none.
inline std::optional<WPARAM> TakeQuit() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
  return message.wParam;
}

}  // namespace quillora::test
