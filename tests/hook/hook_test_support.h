#pragma once
// Windows, input and message polling for the hook library's tests.
#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "hook/notice_queue.h"

namespace quillora::test {

struct TNotice {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A hidden top-level window of this process that only receives notices.
class TTestWindow {
 public:
  TTestWindow();
  TTestWindow(const TTestWindow&) = delete;
  TTestWindow& operator=(const TTestWindow&) = delete;
  ~TTestWindow();
  HWND Get() const { return window_; }

 private:
  HWND window_ = nullptr;
};

// Collects the notices the hook library queued: each kNoticesWaiting posted to one of this
// thread's windows takes them, as the program does, and notes them for that window.
// Messages with a notice number posted to a window are counted apart (the library posts
// none); everything else is dispatched.
class TNoticeCollector {
 public:
  using TTakeNotices = DWORD(WINAPI*)(TNoticeRecord* records, DWORD capacity);
  using TReleaseHeldKeys = DWORD(WINAPI*)(DWORD handled);
  void SetTake(TTakeNotices take) { take_ = take; }
  // As the program does, the user's keys held after a notice marked kNoticeHoldsKeys are let
  // go as soon as it is taken; unless switched off, for a test that releases them itself.
  void SetRelease(TReleaseHeldKeys release) { release_ = release; }
  void SetAutoRelease(bool on) { autoRelease_ = on; }
  // Notices marked kNoticeHoldsKeys taken so far.
  uint32_t HoldNoticesTaken() const { return holdNotices_; }
  void Pump();
  // Pumps until the condition holds or the time-out passes; the condition's last value.
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  size_t Count(HWND window, UINT message, WPARAM wParam) const;
  size_t Count(HWND window, UINT message) const;
  const std::vector<TNotice>& Notices() const { return notices_; }
  // Window messages with a notice number, posted by anyone.
  size_t PostedNoticeMessages() const { return postedNoticeMessages_; }
  void Clear() {
    notices_.clear();
    postedNoticeMessages_ = 0;
  }

 private:
  TTakeNotices take_ = nullptr;
  TReleaseHeldKeys release_ = nullptr;
  bool autoRelease_ = true;
  uint32_t holdNotices_ = 0;
  std::vector<TNotice> notices_;
  size_t postedNoticeMessages_ = 0;
};

// A low-level keyboard hook of the test itself, installed before the library's, so it is
// called after it: it sees what the library let through, in order.
class TKeyWitness {
 public:
  TKeyWitness();
  TKeyWitness(const TKeyWitness&) = delete;
  TKeyWitness& operator=(const TKeyWitness&) = delete;
  ~TKeyWitness();
  size_t DownCount(DWORD vk) const;
  bool SawDown(DWORD vk) const { return DownCount(vk) > 0; }
  // Every key down it saw, in order.
  const std::vector<DWORD>& Downs() const;
  void Clear();

 private:
  HHOOK hook_ = nullptr;
};

void SendKey(WORD vk, bool up, ULONG_PTR extraInfo = 0);
void TapKey(WORD vk, ULONG_PTR extraInfo = 0);
void TypeUnit(wchar_t unit);
void SendMouse(DWORD flags, ULONG_PTR extraInfo = 0);

// A key no test uses otherwise: once the witness saw it, the library has handled everything
// sent before it and posted what it had to.
constexpr WORD kSentinelKey = VK_F24;
// Taps the sentinel and waits for the witness to see it, then collects what is left.
bool SyncWithSentinel(TNoticeCollector& collector, TKeyWitness& witness);

}  // namespace quillora::test
