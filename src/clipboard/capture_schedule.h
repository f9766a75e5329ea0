#pragma once
// When the clipboard is captured after it changed: a burst of changes gives one capture a
// delay after the last one; a clipboard another program holds is tried again on a short
// timer (never waited for), up to a limit counted from the last change. Time and the timer
// are injected, so the decisions are the same on every platform.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

#include "framework/wide_string.h"
#include "framework/worker_task.h"

namespace quillora {

// The one-shot timer of the capture (on Windows a window timer of the main thread).
class ICaptureTimer {
 public:
  virtual ~ICaptureTimer() = default;
  // (Re)starts the timer; a running one is replaced.
  virtual void Start(TMilliseconds delay) = 0;
  virtual void Stop() = 0;
};

enum class TCaptureOutcome : uint8_t {
  Done,             // stored, or nothing for the stores to take
  ClipboardBusy,    // the clipboard could not be opened or read: worth another try
  FailedAfterStore  // a clip was stored but saving it failed: another try would store a copy
};

struct TCaptureAttempt {
  TCaptureOutcome Outcome = TCaptureOutcome::Done;
  WideString Error;  // why it failed, for the outcomes other than Done
  // The clipboard holds another copy than the one just read, which may never be announced
  // (a change made while the capture held the clipboard open): capture again.
  bool MovedOn = false;
};

class TClipboardCaptureSchedule {
 public:
  static constexpr int kDefaultDelay = 300;
  static constexpr TMilliseconds kRetryInterval{100};
  static constexpr TMilliseconds kRetryLimit{10000};

  struct TEvents {
    // Reads the clipboard into the stores.
    std::function<TCaptureAttempt()> Attempt;
    // A failure after a clip was stored: told once, as the user must hear about it.
    std::function<void(const WideString& error)> Failed;
    // The clipboard stayed busy past the limit; the change is dropped.
    std::function<void(const WideString& lastError)> GaveUp;
  };

  TClipboardCaptureSchedule(TClock clock, ICaptureTimer& timer, TEvents events);

  // Milliseconds after the last change; 0 captures at each change at once, below 0 is the
  // default.
  void SetDelay(int milliseconds);
  int Delay() const { return delay_; }

  // A change worth capturing (the caller has already passed over the program's own).
  void ClipboardChanged();
  // The timer went off.
  void TimerFired();
  // Drops a waiting capture (the monitor stops).
  void Cancel();

  // A change is waiting for its capture or a retry.
  bool Pending() const { return pending_; }
  // Attempts made for the current change.
  int Attempts() const { return attempts_; }

 private:
  void Capture();

  TClock clock_;
  ICaptureTimer& timer_;
  TEvents events_;
  int delay_ = kDefaultDelay;
  TMilliseconds lastChange_{0};
  bool pending_ = false;
  bool capturing_ = false;
  bool changedMeanwhile_ = false;
  int attempts_ = 0;
};

// The watchdog's side of keeping the monitor at the head of the viewer chain. It runs on a
// worker; rejoining is posted to the main thread, and no second request is posted while one
// is still on its way (a busy main thread would otherwise find a queue full of them).
class TChainWatchdog {
 public:
  // Whether to post a rejoin now, given the chain's head and the monitor's window.
  bool ShouldRequestRejoin(uintptr_t chainHead, uintptr_t ownWindow);
  // The main thread has rejoined (or found no need to).
  void RejoinHandled();
  bool RejoinPending() const { return pending_; }

 private:
  std::atomic<bool> pending_{false};
};

}  // namespace quillora
