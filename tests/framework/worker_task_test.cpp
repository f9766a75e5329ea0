// Tasks on worker threads: pausing, resuming and stopping at check points, progress for the
// window, and the task's error handed back to its owner.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/worker_task.h"

namespace quillora {
namespace {

// A task that counts check points until it is stopped.
struct TCountingTask {
  // Goes up once per check point passed. It is atomic because the worker writes it while the owner
  // reads it.
  std::atomic<int> passes{0};
  // The loop has no exit of its own, so the task can only end at CheckPause once a stop has been
  // asked for.
  TTaskBody Body() {
    return [this](TTaskContext& context) {
      for (;;) {
        context.CheckPause();
        ++passes;
        std::this_thread::yield();
      }
    };
  }
  // Waits until the task has passed more check points than now.
  void WaitForProgress() const {
    // The loop exits once passes reaches from + 3, so at least three new check points have passed.
    // For example, from 10 it waits until 13.
    const int from = passes.load();
    while (passes.load() <= from + 2) std::this_thread::yield();
  }
};

// A task that holds until it is released, without any check point meanwhile.
struct THeldTask {
  // The owner sets released. checked is set after the single CheckPause returns, which shows the
  // check point let the task through.
  std::atomic<bool> released{false};
  std::atomic<bool> checked{false};
  TTaskBody Body() {
    return [this](TTaskContext& context) {
      while (!released.load()) std::this_thread::yield();
      // While the task spins on released there is no check point, so a Stop or Pause asked
      // meanwhile can act only here, after release.
      context.CheckPause();
      checked = true;
    };
  }
};

// Time that moves only when the owner waits; an optional event fires when it is reached.
struct TFakeTime {
  // Starts at 1000, so the time waited is now - 1000. For example, a 200 timeout leaves now at
  // 1200 or more.
  std::atomic<int64_t> now{1000};
  // The maximum means the event never fires unless a test sets eventAt.
  int64_t eventAt = std::numeric_limits<int64_t>::max();
  std::function<void()> event;

  TClock Clock() {
    return [this] { return TMilliseconds(now.load()); };
  }
  TWaitStep Step() {
    // The worker object calls this instead of sleeping, and the time moves on by the step. The
    // event fires once now reaches eventAt. exchange clears it before calling it, so it cannot
    // fire twice.
    return [this](TMilliseconds step) {
      now += step.count();
      if (event && now.load() >= eventAt) std::exchange(event, nullptr)();
    };
  }
};

// Asserts that the paused task does not move while the owner looks a few times.
void ExpectHeld(const TCountingTask& task) {
  // Samples passes, waits about 20 ms in 1 ms sleeps, and expects no change. A paused task that
  // kept running would show up here.
  const int held = task.passes.load();
  for (int i = 0; i < 20; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(task.passes.load(), held);
}

TEST(WorkerTask, PauseHoldsTheTaskAtItsCheckPointUntilResumed) {
  TCountingTask task;
  TSyncThread worker(task.Body());
  worker.Start();
  task.WaitForProgress();

  // With kWaitForever, Pause returns true once the task is held at a check point, and the state
  // reads Paused.
  ASSERT_TRUE(worker.Control().Pause(kWaitForever));
  EXPECT_EQ(worker.Control().State(), TWorkerState::Paused);
  ExpectHeld(task);

  worker.Control().Resume();
  EXPECT_EQ(worker.Control().State(), TWorkerState::Running);
  task.WaitForProgress();
}

TEST(WorkerTask, PausesNestAndEachNeedsItsResume) {
  TCountingTask task;
  TSyncThread worker(task.Body());
  worker.Start();
  ASSERT_TRUE(worker.Control().Pause(kWaitForever));
  ASSERT_TRUE(worker.Control().Pause(kWaitForever));
  // Each Pause adds one. The first Resume brings the count from 2 to 1 and the task stays held.
  // Only the second Resume lets it run.
  EXPECT_EQ(worker.Control().PauseCount(), 2);

  worker.Control().Resume();
  EXPECT_EQ(worker.Control().State(), TWorkerState::Paused);
  ExpectHeld(task);

  worker.Control().Resume();
  EXPECT_EQ(worker.Control().State(), TWorkerState::Running);
  task.WaitForProgress();
}

TEST(WorkerTask, StopEndsTheTaskAtItsNextCheckPointEvenWhenPaused) {
  // Runs twice, with and without a pause first. Stop must end even a paused task: the worker ends
  // Finished and cancelled, with no error, and RethrowError throws nothing.
  for (const bool pausedFirst : {false, true}) {
    TCountingTask task;
    TSyncThread worker(task.Body());
    worker.Start();
    task.WaitForProgress();
    if (pausedFirst) {
      ASSERT_TRUE(worker.Control().Pause(kWaitForever));
    }

    ASSERT_TRUE(worker.Control().Stop(kWaitForever)) << pausedFirst;
    EXPECT_TRUE(worker.Control().Finished());
    EXPECT_TRUE(worker.WasCancelled());
    EXPECT_FALSE(worker.HasError());
    EXPECT_NO_THROW(worker.RethrowError());
    const int ended = task.passes.load();
    // After the stop, passes must stay fixed across this short sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(task.passes.load(), ended);
  }
}

TEST(WorkerTask, AStopThatTheTaskDoesNotSeeInTimeLeavesItRunning) {
  TFakeTime time;
  THeldTask task;
  TSyncThread worker(task.Body(), time.Clock(), time.Step());
  worker.Start();

  // With fake time the owner's waits move now from 1000 to at least 1200, and Stop returns false.
  // The later check point does not cancel the task, so an unanswered stop is withdrawn.
  EXPECT_FALSE(worker.Control().Stop(200));
  EXPECT_GE(time.now.load(), 1200);
  EXPECT_EQ(worker.Control().State(), TWorkerState::Running);

  task.released = true;
  ASSERT_TRUE(worker.Control().WaitForFinish(kWaitForever));
  EXPECT_TRUE(task.checked);  // its check point did not cancel it
  EXPECT_FALSE(worker.WasCancelled());
}

TEST(WorkerTask, APauseThatTheTaskDoesNotReachInTimeLeavesItRunning) {
  TFakeTime time;
  THeldTask task;
  TSyncThread worker(task.Body(), time.Clock(), time.Step());
  worker.Start();

  // The timed-out Pause is withdrawn: the count is back at 0 and the state is Running, so the
  // task's later check point does not hold it.
  EXPECT_FALSE(worker.Control().Pause(300));
  EXPECT_GE(time.now.load(), 1300);
  EXPECT_EQ(worker.Control().State(), TWorkerState::Running);
  EXPECT_EQ(worker.Control().PauseCount(), 0);
  task.released = true;
}

TEST(WorkerTask, WaitingForStopEndsWithTheTaskOrAfterTheTimeOut) {
  struct TCase {
    int64_t releaseAfter;  // owner's time before the task may end
    bool stopped;
  };
  // Release at 300 falls within the 500 wait, giving true at time 1300. Release at 800 does not,
  // giving false at 1000 + min(800, 500) = 1500.
  for (const TCase& c : {TCase{300, true}, TCase{800, false}}) {
    TFakeTime time;
    THeldTask task;
    TSyncThread worker(task.Body(), time.Clock(), time.Step());
    time.eventAt = 1000 + c.releaseAfter;
    // Runs on the owner's thread inside a wait step. It releases the task and spins until
    // Finished, so the next check already sees the end and the outcome does not depend on thread
    // timing.
    time.event = [&] {
      task.released = true;
      while (!worker.Control().Finished()) std::this_thread::yield();
    };
    worker.Start();

    EXPECT_EQ(worker.Control().WaitForStop(500), c.stopped) << c.releaseAfter;
    EXPECT_EQ(time.now.load(), 1000 + std::min<int64_t>(c.releaseAfter, 500)) << c.releaseAfter;
    // In the second case the wait ended at 1500 before the event fired, so the task is released
    // here.
    task.released = true;
  }
}

TEST(WorkerTask, TheTasksErrorReachesTheOwnerWithItsMessage) {
  struct TCase {
    std::function<void()> raise;
    std::string message;
  };
  // An Exception's non-ASCII message comes back as UTF-8 in what(). A standard exception keeps its
  // text. A thrown non-exception value becomes the generic "Unknown error occurred.".
  const std::vector<TCase> cases = {
      {[] { throw Exception(u"Can't load database file \u00e9.qdb."); }, "Can't load database file \xC3\xA9.qdb."},
      {[] { throw std::runtime_error("disk full"); }, "disk full"},
      {[] { throw 42; }, "Unknown error occurred."},
  };
  for (const TCase& c : cases) {
    // c is captured by reference. It lives in cases, which outlasts this worker.
    TSyncThread worker([&c](TTaskContext&) { c.raise(); });
    worker.Start();
    ASSERT_TRUE(worker.Control().WaitForFinish(kWaitForever));
    EXPECT_TRUE(worker.HasError());
    EXPECT_FALSE(worker.WasCancelled());
    try {
      worker.RethrowError();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(WorkerTask, OurOwnErrorKeepsItsTypeAcrossThreads) {
  TSyncThread worker([](TTaskContext&) { throw EFileError(u"user.qdb is locked"); });
  worker.Start();
  ASSERT_TRUE(worker.Control().WaitForFinish(kWaitForever));
  // The rethrown error is still an EFileError, not a general exception type.
  EXPECT_THROW(worker.RethrowError(), EFileError);
}

TEST(WorkerTask, ProgressReportedOnTheWorkerReachesTheOwner) {
  TSyncThread worker([](TTaskContext& context) {
    context.SetCaption(u"Saving");
    context.SetTotal(40);
    for (int i = 1; i <= 10; ++i) context.SetTotalPosition(i);
  });
  worker.Start();
  ASSERT_TRUE(worker.Control().WaitForFinish(kWaitForever));
  // The calls collapse into one pending update with the last values. The position is in
  // thousandths of the total: 10 of 40 gives 10 * 1000 / 40 = 250. Once taken, nothing more is
  // pending.
  const auto update = worker.Progress().TakePending();
  ASSERT_TRUE(update.has_value());
  EXPECT_EQ(update->caption, WideString(u"Saving"));
  EXPECT_EQ(update->position, 250);
  EXPECT_FALSE(worker.Progress().TakePending().has_value());
}

TEST(WorkerTask, ProgressPositionsRunFromZeroToTheRange) {
  constexpr int64_t kHuge = std::numeric_limits<int64_t>::max();
  struct TCase {
    int64_t maximum, done;
    std::optional<int> position;
  };
  // A total of 0 gives no position. 1 of 3 gives 333, rounded down. 25 of 10 is clamped to 1000
  // and -4 to 0. For the huge total, the expected 500 shows the ratio is found without done * 1000
  // overflowing.
  for (const TCase& c : {TCase{0, 5, std::nullopt}, TCase{3, 1, 333}, TCase{10, 25, 1000}, TCase{10, -4, 0},
                         TCase{kHuge, kHuge / 2 + 1, 500}}) {
    TTaskProgress progress;
    progress.SetTotal(c.maximum);
    progress.SetTotalPosition(c.done);
    const auto update = progress.TakePending();
    ASSERT_TRUE(update.has_value());
    EXPECT_FALSE(update->caption.has_value());
    EXPECT_EQ(update->position, c.position) << c.maximum << " " << c.done;
  }
}

TEST(WorkerTask, ANotStartedOrEndedTaskAnswersAtOnce) {
  TFakeTime time;
  TSyncThread worker([](TTaskContext&) {}, time.Clock(), time.Step());
  // Stop before Start returns true at once. After the task has ended, Pause(0) also returns true,
  // the state is Stopped, and a second Start throws.
  EXPECT_TRUE(worker.Control().Stop(kWaitForever));
  worker.Start();
  ASSERT_TRUE(worker.Control().WaitForFinish(kWaitForever));
  EXPECT_TRUE(worker.Control().Pause(0));
  EXPECT_EQ(worker.Control().State(), TWorkerState::Stopped);
  EXPECT_THROW(worker.Start(), Exception);
}

TEST(MainThreadQueue, AWorkersCallRunsOnTheOwnerAndItsErrorComesBack) {
  TMainThreadQueue queue;
  std::atomic<int> wakes{0};
  std::atomic<bool> workerDone{false};
  std::thread::id ranOn;
  std::string errorSeen;
  std::thread worker([&] {
    // Call blocks the worker until the owner's RunPending runs the function on the owner's thread.
    // The second function is called to wake the owner, once per call. An error thrown on the owner
    // is rethrown from the worker's Call.
    queue.Call([&] { ranOn = std::this_thread::get_id(); }, [&] { ++wakes; });
    try {
      queue.Call([] { throw Exception(u"no window"); }, [&] { ++wakes; });
    } catch (const Exception& error) {
      errorSeen = error.what();
    }
    workerDone = true;
  });
  size_t ran = 0;
  while (!workerDone) ran += queue.RunPending();
  worker.join();
  EXPECT_EQ(ran, 2u);
  EXPECT_EQ(wakes.load(), 2);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(errorSeen, "no window");
}

TEST(MainThreadQueue, ClosingFailsWaitingAndLaterCalls) {
  TMainThreadQueue queue;
  std::atomic<bool> queued{false};
  std::string waitingError, laterError;
  std::thread worker([&] {
    try {
      queue.Call([] {}, [&] { queued = true; });
    } catch (const Exception& error) {
      waitingError = error.what();
    }
  });
  while (!queued) std::this_thread::yield();
  // Close makes the waiting Call throw. A Call after closing throws the same "program is ending"
  // message.
  queue.Close();
  worker.join();
  try {
    queue.Call([] {}, [] {});
  } catch (const Exception& error) {
    laterError = error.what();
  }
  EXPECT_NE(waitingError.find("program is ending"), std::string::npos);
  EXPECT_EQ(laterError, waitingError);
}

}  // namespace
}  // namespace quillora
