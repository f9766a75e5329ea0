/*
 * Decides when the clipboard is captured after a change. A change records its time, resets the
 * attempt count and marks a capture pending. It then captures at once when the delay is 0, or else
 * restarts the one-shot timer, whose firing captures if a change is still pending. Capture turns
 * exceptions from Attempt into FailedAfterStore. It restarts the delay when the clipboard changed
 * meanwhile or moved on, retries a busy clipboard on a short timer, and otherwise settles the
 * change. TChainWatchdog uses an atomic flag so that only one rejoin request is outstanding at a
 * time.
 */
#include "clipboard/capture_schedule.h"

#include <exception>
#include <utility>

#include "framework/exception.h"

namespace quillora {

TClipboardCaptureSchedule::TClipboardCaptureSchedule(TClock clock, ICaptureTimer& timer, TEvents events)
    : clock_(std::move(clock)), timer_(timer), events_(std::move(events)) {}

// Any negative value falls back to the default: -5 becomes 300, while 0 is kept and means capture
// at once.
void TClipboardCaptureSchedule::SetDelay(int milliseconds) { delay_ = milliseconds < 0 ? kDefaultDelay : milliseconds; }

void TClipboardCaptureSchedule::ClipboardChanged() {
  lastChange_ = clock_();
  attempts_ = 0;
  pending_ = true;
  if (capturing_) {
    // The attempt under way may have read the older content: the end of it schedules anew.
    changedMeanwhile_ = true;
    return;
  }
  if (delay_ == 0) {
    Capture();
    return;
  }
  timer_.Start(TMilliseconds(delay_));
}

void TClipboardCaptureSchedule::TimerFired() {
  timer_.Stop();
  if (pending_ && !capturing_) Capture();
}

void TClipboardCaptureSchedule::Cancel() {
  timer_.Stop();
  pending_ = false;
  changedMeanwhile_ = false;
}

void TClipboardCaptureSchedule::Capture() {
  timer_.Stop();
  capturing_ = true;
  changedMeanwhile_ = false;
  ++attempts_;
  TCaptureAttempt result;
  try {
    result = events_.Attempt();
  } catch (const Exception& error) {
    // Whether a clip was stored is unknown: a retry might store it twice.
    result = {TCaptureOutcome::FailedAfterStore, error.Message()};
  } catch (const std::exception& error) {
    result = {TCaptureOutcome::FailedAfterStore, Utf8ToWide(error.what())};
  }
  capturing_ = false;

  // A change seen during the attempt outranks its outcome: even a busy clipboard then waits a full
  // delay afresh instead of retrying at the short interval.
  if (changedMeanwhile_ || (result.Outcome == TCaptureOutcome::Done && result.MovedOn)) {
    // A move that was never announced counts as a change of its own, made now.
    if (!changedMeanwhile_) lastChange_ = clock_();
    changedMeanwhile_ = false;
    attempts_ = 0;
    timer_.Start(TMilliseconds(delay_));
    if (result.Outcome == TCaptureOutcome::FailedAfterStore && events_.Failed) events_.Failed(result.Error);
    return;
  }
  switch (result.Outcome) {
    case TCaptureOutcome::Done:
      pending_ = false;
      break;
    case TCaptureOutcome::FailedAfterStore:
      pending_ = false;
      if (events_.Failed) events_.Failed(result.Error);
      break;
    case TCaptureOutcome::ClipboardBusy:
      // The limit is counted from the last change, not from the first attempt. With a 300 ms delay
      // and 100 ms retries, a clipboard busy for 10 s is tried about 97 times before GaveUp.
      if (clock_() - lastChange_ < kRetryLimit) {
        timer_.Start(kRetryInterval);
      } else {
        pending_ = false;
        if (events_.GaveUp) events_.GaveUp(result.Error);
      }
      break;
  }
}

bool TChainWatchdog::ShouldRequestRejoin(uintptr_t chainHead, uintptr_t ownWindow) {
  if (ownWindow == 0 || chainHead == ownWindow) return false;
  bool expected = false;
  // The exchange succeeds only while no request is pending, so between two RejoinHandled calls
  // only the first caller gets true, even across threads.
  return pending_.compare_exchange_strong(expected, true);
}

void TChainWatchdog::RejoinHandled() { pending_ = false; }

}  // namespace quillora
