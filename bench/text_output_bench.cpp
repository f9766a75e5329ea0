// How fast text reaches another program: typing 20, 200 and 2,000 characters and pasting
// 2,000 and 200,000, each timed from the first input event until notepad holds the whole
// text. The baselines, measured in the same run: notepad inserting the same text handed to it
// directly (EM_REPLACESEL), and the same keystrokes sent in one single SendInput call.
//   text_output_bench [--quick]
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "input/keystrokes_win.h"
#include "input/text_input_win.h"
#include "sample_text.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(120);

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

double BaselineMilliseconds(TNotepad& notepad, const WideString& text) {
  notepad.Clear();
  const auto start = Clock::now();
  SendMessageW(notepad.Edit(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWin(text)));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void Report(const char* what, size_t length, TTiming timing, double baseline) {
  const double milliseconds = timing.CompleteMilliseconds;
  if (milliseconds < 0) {
    std::printf("%-6s %7zu chars: did not complete within %lld s\n", what, length,
                static_cast<long long>(kTimeout.count()));
    return;
  }
  std::printf(
      "%-6s %7zu chars: complete in %9.1f ms (%8.0f chars/s, sending call %9.1f ms), %7.1fx notepad's own "
      "insertion (%.2f ms)\n",
      what, length, milliseconds, length / (milliseconds / 1000.0), timing.SentMilliseconds,
      milliseconds / (baseline > 0.001 ? baseline : 0.001), baseline);
}

int Run(bool quick) {
  InstallSystemFormatNames();
  TNotepad notepad;
  TKeystrokeSender sender;
  TTextInput input(sender);
  bool complete = true;
  const std::vector<size_t> typedLengths = quick ? std::vector<size_t>{20, 200} : std::vector<size_t>{20, 200, 2000};
  const std::vector<size_t> pastedLengths = quick ? std::vector<size_t>{2000} : std::vector<size_t>{2000, 200000};
  for (size_t length : typedLengths) {
    const WideString text = SampleText(length);
    const double baseline = BaselineMilliseconds(notepad, text);
    const TTiming typed = TimeUntilComplete(notepad, text, [&] { sender.SendText(text, true); });
    Report("type", length, typed, baseline);
    // The same keystrokes in a single SendInput call: how fast notepad can take keys at all.
    const TTiming batch = TimeUntilComplete(notepad, text, [&] {
      std::vector<INPUT> inputs;
      for (char16_t c : text) {
        if (c == u'\r') continue;
        TKeystrokeSender::AppendCharacter(inputs, c, false);
        TKeystrokeSender::AppendCharacter(inputs, c, true);
      }
      SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    });
    Report("batch", length, batch, baseline);
    complete = complete && typed.CompleteMilliseconds >= 0;
  }
  for (size_t length : pastedLengths) {
    const WideString text = SampleText(length);
    const double baseline = BaselineMilliseconds(notepad, text);
    const TTiming pasted = TimeUntilComplete(notepad, text, [&] { input.InputText(text, true, false, {}); });
    Report("paste", length, pasted, baseline);
    complete = complete && pasted.CompleteMilliseconds >= 0;
  }
  notepad.Clear();
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  try {
    return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "text_output_bench: %s\n", error.what());
    return 1;
  }
}
