#pragma once
// A notepad the typing benchmarks start and type into: how long until it holds the whole
// text a sender sent, and its own insertion of the same text as the baseline.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "input/keystrokes_win.h"

namespace quillora::bench {

using Clock = std::chrono::steady_clock;
inline constexpr auto kTimeout = std::chrono::seconds(120);

// Closes the process's windows and waits for it at the end.
class TNotepad {
 public:
  TNotepad() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    wchar_t commandLine[] = L"notepad.exe";
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      throw std::runtime_error("notepad did not start");
    WaitForInputIdle(process_.hProcess, 10000);
    for (int i = 0; i < 500 && !edit_; ++i) {
      window_ = FindWindowW(L"Notepad", nullptr);
      if (window_) edit_ = FindWindowExW(window_, nullptr, L"Edit", nullptr);
      if (!edit_) Sleep(20);
    }
    if (!edit_) throw std::runtime_error("notepad's window did not appear");
  }
  ~TNotepad() {
    SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  TNotepad(const TNotepad&) = delete;
  TNotepad& operator=(const TNotepad&) = delete;

  void Clear() {
    SetWindowTextW(edit_, L"");
    SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  }
  void Focus() {
    TKeystrokeSender::ForceForegroundWindow(window_);
    SetFocus(edit_);
  }
  LRESULT Length() const { return SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0); }
  HWND Edit() const { return edit_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
  HWND edit_ = nullptr;
};

struct TTiming {
  double SentMilliseconds = 0;      // until the sending call returned
  double CompleteMilliseconds = -1;  // until notepad held the whole text; negative on time-out
};

// Runs the sending on this thread while another thread watches notepad.
template <class Send>
TTiming TimeUntilComplete(TNotepad& notepad, const WideString& text, Send send) {
  notepad.Clear();
  notepad.Focus();
  const auto expected = static_cast<LRESULT>(text.size());
  std::atomic<double> elapsed{-1};
  std::atomic<bool> done{false};
  const auto start = Clock::now();
  std::thread watcher([&] {
    while (!done && Clock::now() - start < kTimeout) {
      if (notepad.Length() >= expected) {
        elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        break;
      }
      Sleep(10);
    }
  });
  send();
  const double sent = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Pasting returns only after the clipboard is given back; typing may finish before notepad.
  while (elapsed < 0 && Clock::now() - start < kTimeout) ServeMessagesFor(TMilliseconds(5));
  done = true;
  watcher.join();
  return {sent, elapsed};
}

inline double BaselineMilliseconds(TNotepad& notepad, const WideString& text) {
  notepad.Clear();
  const auto start = Clock::now();
  SendMessageW(notepad.Edit(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWin(text)));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace quillora::bench
