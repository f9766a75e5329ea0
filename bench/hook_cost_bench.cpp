// What the hook library adds to every key event: the time of SendInput for key events with
// no hook, with an empty low-level hook on a thread of its own (the baseline), and with the
// hook library's hooks, reporting on, queuing notices that a notice window takes meanwhile.
//   hook_cost_bench [--quick]
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "input/hook_library_win.h"
#include "input/notice_window_win.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;
constexpr WORD kUnusedKey = VK_F24;  // no program reacts to it

LRESULT CALLBACK EmptyHook(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

// Microseconds per event, over count presses and releases of the unused key.
double SendInputMicroseconds(int count) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = kUnusedKey;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  const auto start = Clock::now();
  for (int i = 0; i < count; ++i) SendInput(2, inputs, sizeof(INPUT));
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Let queued notices arrive and be dropped.
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  return seconds * 1e6 / (2.0 * count);
}

// An empty hook on its own thread, as the hook library has one.
class TEmptyHookThread {
 public:
  TEmptyHookThread() {
    thread_ = std::thread([this] {
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, EmptyHook, GetModuleHandleW(nullptr), 0);
      threadId_ = GetCurrentThreadId();
      ready_ = true;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      UnhookWindowsHookEx(hook);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~TEmptyHookThread() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }

 private:
  std::thread thread_;
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
};

int Run(bool quick) {
  const int count = quick ? 50 : 3000;
  SendInputMicroseconds(count / 10);  // warm up
  const double noHook = SendInputMicroseconds(count);
  double emptyHook = 0;
  {
    TEmptyHookThread empty;
    emptyHook = SendInputMicroseconds(count);
  }
  size_t notices = 0;
  THookLibrary library;
  TNoticeWindow window([&](UINT message, WPARAM, LPARAM) {
    if (message != kNoticesWaiting) return false;
    TNoticeRecord notice;
    while (library.TakeNotice(notice)) notices += notice.message == kNoticeKeyDown;
    return true;
  });
  TSharedBlock block;
  block.SetNoticeWindow(window.Handle());
  block.SetKeyboardReporting(true);
  library.SetHooks(window.Handle(), true);
  const double withLibrary = SendInputMicroseconds(count);
  library.SetHooks(window.Handle(), false);

  // The time inside the hook procedure itself, as the library measures it.
  using TCost = void(WINAPI*)(uint64_t*, uint64_t*);
  HMODULE module = GetModuleHandleW(L"qvh.dll");
  auto cost = module ? reinterpret_cast<TCost>(reinterpret_cast<void*>(GetProcAddress(module, "QvhTestKeyboardHookCost")))
                     : nullptr;
  uint64_t ticks = 0, calls = 0;
  if (cost) cost(&ticks, &calls);
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  const double inside = calls ? static_cast<double>(ticks) * 1e6 / static_cast<double>(frequency.QuadPart) /
                                    static_cast<double>(calls)
                              : 0;

  std::printf("per key event: no hook %.2f us, empty hook %.2f us, hook library %.2f us\n", noHook, emptyHook,
              withLibrary);
  std::printf("the hook library adds %.2f us per event over an empty hook (%zu key-down notices received)\n",
              withLibrary - emptyHook, notices);
  std::printf("inside the hook procedure: %.2f us per event over %llu events\n", inside,
              static_cast<unsigned long long>(calls));
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
