/*
 * Test helpers that stand in for the program around the hook library. A test window receives
 * kNoticesWaiting, and TNoticeCollector::Pump drains the library's queue into a list, optionally
 * releasing held keys as it goes. TKeyWitness records every key down that reaches a low-level hook
 * installed by the test. The input helpers inject keys, Unicode units and mouse events.
 * SyncWithSentinel ties these together by tapping a spare key and pumping until the witness sees
 * it.
 */
#include "hook_test_support.h"

#include <algorithm>
#include <array>

namespace quillora::test {
namespace {

// Shared by the hook procedure and every TKeyWitness; constructing a witness empties it.
std::vector<DWORD> witnessed;

// Only key downs, including system key downs, are recorded; every event is passed on unchanged.
LRESULT CALLBACK WitnessProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN))
    witnessed.push_back(reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

const wchar_t* TestWindowClass() {
  // Registered once on first use; if registration fails the class name is null and TTestWindow
  // ends up with a null window, which the tests assert against.
  static const ATOM atom = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QuilloraHookTestWindow";
    return RegisterClassW(&windowClass);
  }();
  return atom ? L"QuilloraHookTestWindow" : nullptr;
}

// Pump counts these message numbers when they arrive posted to a window instead of dispatching
// them.
constexpr std::array<UINT, 6> kNoticeMessages = {256, 258, 1162, 1166, 1262, 1263};

}  // namespace

TTestWindow::TTestWindow()
    : window_(CreateWindowExW(0, TestWindowClass(), L"hook test", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr)) {}

TTestWindow::~TTestWindow() {
  if (window_) DestroyWindow(window_);
}

// Thread messages (null hwnd) are dispatched. Each kNoticesWaiting drains TakeNotices in batches
// of 16 until it returns 0. Every hold-marked record raises holdNotices_, and with auto-release on
// it is released up to that count at once.
void TNoticeCollector::Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.hwnd && message.message == kNoticesWaiting) {
      TNoticeRecord records[16];
      while (const DWORD taken = take_ ? take_(records, 16) : 0) {
        for (DWORD i = 0; i < taken; ++i) {
          notices_.push_back({message.hwnd, records[i].message, records[i].wParam, static_cast<LPARAM>(records[i].lParam)});
          if (records[i].lParam & kNoticeHoldsKeys) {
            ++holdNotices_;
            if (autoRelease_ && release_) release_(holdNotices_);
          }
        }
      }
    } else if (message.hwnd && std::find(kNoticeMessages.begin(), kNoticeMessages.end(), message.message) !=
                                   kNoticeMessages.end()) {
      ++postedNoticeMessages_;
    } else {
      DispatchMessageW(&message);  // never TranslateMessage: posted 256s would become characters
    }
  }
}

// The condition is checked after each pump and before the time check, so a condition met in the
// last round still counts. Between rounds the thread sleeps up to 20 ms or until input or a
// message arrives.
bool TNoticeCollector::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

size_t TNoticeCollector::Count(HWND window, UINT message, WPARAM wParam) const {
  return std::count_if(notices_.begin(), notices_.end(), [&](const TNotice& notice) {
    return notice.window == window && notice.message == message && notice.wParam == wParam;
  });
}

size_t TNoticeCollector::Count(HWND window, UINT message) const {
  return std::count_if(notices_.begin(), notices_.end(),
                       [&](const TNotice& notice) { return notice.window == window && notice.message == message; });
}

// Thread 0 hooks every thread on the desktop; a low-level hook is called through this thread's
// messages, so witnessed only grows while the thread pumps.
TKeyWitness::TKeyWitness() : hook_(SetWindowsHookExW(WH_KEYBOARD_LL, WitnessProc, GetModuleHandleW(nullptr), 0)) {
  witnessed.clear();
}

TKeyWitness::~TKeyWitness() {
  if (hook_) UnhookWindowsHookEx(hook_);
}

size_t TKeyWitness::DownCount(DWORD vk) const { return std::count(witnessed.begin(), witnessed.end(), vk); }

const std::vector<DWORD>& TKeyWitness::Downs() const { return witnessed; }

void TKeyWitness::Clear() { witnessed.clear(); }

void SendKey(WORD vk, bool up, ULONG_PTR extraInfo) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  // The scan code is derived from the virtual key through the current layout.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  input.ki.dwExtraInfo = extraInfo;
  SendInput(1, &input, sizeof(INPUT));
}

void TapKey(WORD vk, ULONG_PTR extraInfo) {
  SendKey(vk, false, extraInfo);
  SendKey(vk, true, extraInfo);
}

void TypeUnit(wchar_t unit) {
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    // The UTF-16 unit goes in wScan with wVk left 0; the down and the up are sent in one SendInput
    // call.
    inputs[i].ki.wScan = static_cast<WORD>(unit);
    inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
  }
  SendInput(2, inputs, sizeof(INPUT));
}

void SendMouse(DWORD flags, ULONG_PTR extraInfo) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  input.mi.dwExtraInfo = extraInfo;
  SendInput(1, &input, sizeof(INPUT));
}

bool SyncWithSentinel(TNoticeCollector& collector, TKeyWitness& witness) {
  // Counting from the current total lets earlier sentinels in the same test not satisfy the wait.
  const size_t before = witness.DownCount(kSentinelKey);
  TapKey(kSentinelKey);
  const bool seen = collector.WaitFor([&] { return witness.DownCount(kSentinelKey) > before; });
  // A last pump takes notices queued after the witness already saw the sentinel.
  collector.Pump();
  return seen;
}

}  // namespace quillora::test
