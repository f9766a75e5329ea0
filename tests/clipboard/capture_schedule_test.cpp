/*
 * Exercises TClipboardCaptureSchedule against a fake clock and timer, with each capture attempt's
 * outcome scripted by the test. The fixture's clock reads TFakeTimer::now, its attempt callback
 * logs the time and returns the next scripted outcome, and its other two callbacks collect the
 * messages they receive. Advance moves the clock in 10 ms steps and calls TimerFired once the
 * armed deadline is reached, so every timing checked is measured in those steps. The tests cover
 * debouncing, delay 0, retrying a busy clipboard up to a limit counted from the latest change,
 * failures, re-entrant change notices, Cancel and the TChainWatchdog's one-shot request.
 */
#include "clipboard/capture_schedule.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace quillora {
namespace {

// A timer that fires only when the test moves the clock past its deadline.
class TFakeTimer : public ICaptureTimer {
 public:
  // Only one deadline exists: a second Start replaces the first and is measured from the current
  // fake time.
  void Start(TMilliseconds delay) override {
    deadline = now + delay;
    ++starts;
  }
  void Stop() override { deadline.reset(); }

  TMilliseconds now{0};
  std::optional<TMilliseconds> deadline;
  int starts = 0;
};

class CaptureScheduleTest : public ::testing::Test {
 protected:
  // timer_ is declared before schedule_, so it is built first; the callbacks are the attempt, the
  // failure report and the give-up report, in that order.
  CaptureScheduleTest()
      : schedule_([this] { return timer_.now; }, timer_,
                  {[this] { return NextAttempt(); }, [this](const WideString& e) { failures_.push_back(e); },
                   [this](const WideString& e) { givenUp_.push_back(e); }}) {}

  // Every attempt is logged, even with an empty script, which yields a default TCaptureAttempt
  // that the tests treat as a finished capture. The front outcome is removed only while others
  // follow, so a one-entry script answers every attempt the same.
  TCaptureAttempt NextAttempt() {
    attemptTimes_.push_back(timer_.now);
    if (outcomes_.empty()) return {};
    TCaptureAttempt next = outcomes_.front();
    if (outcomes_.size() > 1) outcomes_.pop_front();  // the last outcome repeats
    return next;
  }

  // Moves the clock in steps of 10 ms, firing the timer when its deadline passes.
  void Advance(TMilliseconds duration) {
    const TMilliseconds end = timer_.now + duration;
    while (timer_.now < end) {
      timer_.now += TMilliseconds(10);
      // A deadline fires at the first step that reaches it: one at 125 ms fires at 130 ms, and one
      // armed with delay 0 fires at the next step.
      if (timer_.deadline && *timer_.deadline <= timer_.now) {
        // Cleared before TimerFired so a deadline the schedule re-arms from inside the call is not
        // wiped.
        timer_.deadline.reset();
        schedule_.TimerFired();
      }
    }
  }

  TFakeTimer timer_;
  TClipboardCaptureSchedule schedule_;
  std::deque<TCaptureAttempt> outcomes_;
  std::vector<TMilliseconds> attemptTimes_;
  std::vector<WideString> failures_;
  std::vector<WideString> givenUp_;
};

TEST_F(CaptureScheduleTest, BurstOfChangesGivesOneCaptureADelayAfterTheLast) {
  // Changes at 0, 60 and 120 ms each restart the wait, so nothing runs by 180 ms; the one attempt
  // lands at exactly 120 ms plus kDefaultDelay.
  for (int i = 0; i < 3; ++i) {
    schedule_.ClipboardChanged();
    Advance(TMilliseconds(60));
  }
  EXPECT_TRUE(attemptTimes_.empty());
  Advance(TMilliseconds(1000));
  ASSERT_EQ(attemptTimes_.size(), 1u);
  // The last change came at 120 ms.
  EXPECT_EQ(attemptTimes_[0], TMilliseconds(120 + TClipboardCaptureSchedule::kDefaultDelay));
  EXPECT_FALSE(schedule_.Pending());
}

// A copy made while the capture held the clipboard open may never be announced: the capture
// says the clipboard moved on, and another capture follows, at the next timer with delay 0.
TEST_F(CaptureScheduleTest, AClipboardThatMovedOnUnannouncedIsCapturedAgain) {
  struct TCase {
    int delay;
    TMilliseconds expectedSecond;
  };
  // Expected gap between the two attempts: one 10 ms step when the delay is 0, the full 300 ms
  // otherwise.
  for (const TCase& c : {TCase{0, TMilliseconds(10)}, TCase{300, TMilliseconds(300)}}) {
    SCOPED_TRACE(c.delay);
    attemptTimes_.clear();
    timer_.now = TMilliseconds(0);
    schedule_.SetDelay(c.delay);
    TCaptureAttempt movedOn;
    movedOn.MovedOn = true;
    outcomes_ = {movedOn, TCaptureAttempt{}};
    schedule_.ClipboardChanged();
    Advance(TMilliseconds(2000));
    ASSERT_EQ(attemptTimes_.size(), 2u);
    EXPECT_EQ(attemptTimes_[1] - attemptTimes_[0], c.expectedSecond);
    EXPECT_FALSE(schedule_.Pending());
  }
}

TEST_F(CaptureScheduleTest, DelayZeroCapturesEachChangeAtOnce) {
  // With delay 0 each change is captured inside ClipboardChanged itself, so two attempts are
  // logged without the clock moving and no deadline stays armed.
  schedule_.SetDelay(0);
  schedule_.ClipboardChanged();
  schedule_.ClipboardChanged();
  EXPECT_EQ(attemptTimes_.size(), 2u);
  EXPECT_FALSE(timer_.deadline.has_value());
}

TEST_F(CaptureScheduleTest, NegativeDelayIsTheDefault) {
  schedule_.SetDelay(-5);
  EXPECT_EQ(schedule_.Delay(), TClipboardCaptureSchedule::kDefaultDelay);
}

TEST_F(CaptureScheduleTest, BusyClipboardIsRetriedUntilItIsFree) {
  // The first attempt waits the 300 ms delay; each busy result then retries kRetryInterval later,
  // independent of that delay, until Done ends the run with neither report.
  outcomes_ = {{TCaptureOutcome::ClipboardBusy, u"held"},
               {TCaptureOutcome::ClipboardBusy, u"held"},
               {TCaptureOutcome::Done, {}}};
  schedule_.SetDelay(300);
  schedule_.ClipboardChanged();
  Advance(TMilliseconds(2000));
  ASSERT_EQ(attemptTimes_.size(), 3u);
  EXPECT_EQ(attemptTimes_[1] - attemptTimes_[0], TClipboardCaptureSchedule::kRetryInterval);
  EXPECT_EQ(attemptTimes_[2] - attemptTimes_[1], TClipboardCaptureSchedule::kRetryInterval);
  EXPECT_FALSE(schedule_.Pending());
  EXPECT_TRUE(givenUp_.empty());
  EXPECT_TRUE(failures_.empty());
}

TEST_F(CaptureScheduleTest, RetriesStopAtTheLimitCountedFromTheChange) {
  // Busy repeats forever; the last attempt falls in [kRetryLimit, kRetryLimit + kRetryInterval)
  // from the change at 0 ms, and the give-up report carries the last busy message once.
  outcomes_ = {{TCaptureOutcome::ClipboardBusy, u"held by another program"}};
  schedule_.ClipboardChanged();
  Advance(TMilliseconds(30000));
  ASSERT_FALSE(attemptTimes_.empty());
  EXPECT_LT(attemptTimes_.back(), TClipboardCaptureSchedule::kRetryLimit + TClipboardCaptureSchedule::kRetryInterval);
  EXPECT_GE(attemptTimes_.back(), TClipboardCaptureSchedule::kRetryLimit);
  ASSERT_EQ(givenUp_.size(), 1u);
  EXPECT_EQ(givenUp_[0], u"held by another program");
  EXPECT_FALSE(schedule_.Pending());
  EXPECT_FALSE(timer_.deadline.has_value());
}

TEST_F(CaptureScheduleTest, ANewChangeGivesTheRetriesANewLimit) {
  // The second change at 8000 ms restarts the limit: at 16000 ms nothing has been given up, by
  // 19000 ms exactly once.
  outcomes_ = {{TCaptureOutcome::ClipboardBusy, u"held"}};
  schedule_.ClipboardChanged();
  Advance(TMilliseconds(8000));
  schedule_.ClipboardChanged();
  Advance(TMilliseconds(8000));
  EXPECT_TRUE(givenUp_.empty());
  EXPECT_TRUE(schedule_.Pending());
  Advance(TMilliseconds(3000));
  EXPECT_EQ(givenUp_.size(), 1u);
}

TEST_F(CaptureScheduleTest, FailureAfterAClipWasStoredIsReportedOnceAndNotRetried) {
  // Though the outcome repeats, a failure after storing is reported once and ends the run.
  outcomes_ = {{TCaptureOutcome::FailedAfterStore, u"disk full"}};
  schedule_.ClipboardChanged();
  Advance(TMilliseconds(15000));
  EXPECT_EQ(attemptTimes_.size(), 1u);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], u"disk full");
  EXPECT_FALSE(schedule_.Pending());
}

TEST_F(CaptureScheduleTest, AnAttemptThatThrowsIsReportedAndNotRetried) {
  TFakeTimer timer;
  std::vector<WideString> failures;
  int attempts = 0;
  // Delay 0 makes the throw happen inside ClipboardChanged; the checks after it run only because
  // the exception is caught there and its message reaches the failure callback.
  TClipboardCaptureSchedule schedule([&] { return timer.now; }, timer,
                                     {[&]() -> TCaptureAttempt {
                                        ++attempts;
                                        throw Exception(u"index not written");
                                      },
                                      [&](const WideString& e) { failures.push_back(e); },
                                      {}});
  schedule.SetDelay(0);
  schedule.ClipboardChanged();
  EXPECT_EQ(attempts, 1);
  EXPECT_EQ(failures, std::vector<WideString>{u"index not written"});
  EXPECT_FALSE(timer.deadline.has_value());
}

TEST(CaptureScheduleReentryTest, AChangeDuringAnAttemptGetsACaptureOfItsOwn) {
  TFakeTimer timer;
  std::vector<TMilliseconds> attempts;
  // Set after construction because the attempt lambda needs the schedule's address; the change
  // raised inside the first attempt at 300 ms must arm its own wait, to 600 ms, not be absorbed by
  // the attempt in progress.
  TClipboardCaptureSchedule* self = nullptr;
  TClipboardCaptureSchedule schedule([&] { return timer.now; }, timer,
                                     {[&]() -> TCaptureAttempt {
                                        attempts.push_back(timer.now);
                                        // A notice served while the clipboard is read.
                                        if (attempts.size() == 1) self->ClipboardChanged();
                                        return {};
                                      },
                                      {},
                                      {}});
  self = &schedule;
  schedule.ClipboardChanged();
  timer.now = TMilliseconds(300);
  schedule.TimerFired();
  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_TRUE(schedule.Pending());
  ASSERT_TRUE(timer.deadline.has_value());
  EXPECT_EQ(*timer.deadline, TMilliseconds(600));
  timer.now = TMilliseconds(600);
  schedule.TimerFired();
  EXPECT_EQ(attempts.size(), 2u);
  EXPECT_FALSE(schedule.Pending());
}

TEST_F(CaptureScheduleTest, CancelDropsTheWaitingCapture) {
  schedule_.ClipboardChanged();
  schedule_.Cancel();
  Advance(TMilliseconds(1000));
  EXPECT_TRUE(attemptTimes_.empty());
  EXPECT_FALSE(schedule_.Pending());
}

TEST(ChainWatchdogTest, AsksOnceUntilTheMainThreadHasRejoined) {
  struct TCase {
    uintptr_t head;
    uintptr_t own;
    bool expected;
  };
  // Fresh watchdogs because a true answer changes state: equal head and own, or own 0, give false;
  // a different or zero head gives true. After one true the same inputs give false until
  // RejoinHandled.
  const TCase cases[] = {{0x10, 0x10, false}, {0x20, 0x10, true}, {0, 0x10, true}, {0x20, 0, false}};
  for (const TCase& c : cases) {
    TChainWatchdog watchdog;
    EXPECT_EQ(watchdog.ShouldRequestRejoin(c.head, c.own), c.expected) << c.head << " " << c.own;
  }
  TChainWatchdog watchdog;
  EXPECT_TRUE(watchdog.ShouldRequestRejoin(0x20, 0x10));
  EXPECT_FALSE(watchdog.ShouldRequestRejoin(0x20, 0x10));
  watchdog.RejoinHandled();
  EXPECT_TRUE(watchdog.ShouldRequestRejoin(0x20, 0x10));
}

}  // namespace
}  // namespace quillora
