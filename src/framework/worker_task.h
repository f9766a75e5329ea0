#pragma once
// Long tasks on a worker thread: the state the task and its owner share (running, paused,
// stopped), the progress the task reports for the owner's window, and the error it raised.
// The owner's waits go through a wait step so the main thread can serve its messages while
// it waits; time comes from an injected clock.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "framework/exception.h"
#include "framework/wide_string.h"

namespace quillora {

enum class TWorkerState : uint8_t { Running = 0, Paused = 1, Stopped = 2 };

// Raised by a check point when the owner asked the task to stop; ends the task quietly.
class ETaskCancelled : public Exception {
 public:
  ETaskCancelled() : Exception(u"The task was cancelled.") {}
};

using TMilliseconds = std::chrono::milliseconds;
// A monotonic time; tests give one they move themselves.
using TClock = std::function<TMilliseconds()>;
TClock SteadyClock();
// What the owner does between two looks at the worker: sleep, or serve messages for at
// most the time given.
using TWaitStep = std::function<void(TMilliseconds)>;
void SleepWaitStep(TMilliseconds duration);

// A time-out in milliseconds; kWaitForever waits without limit.
inline constexpr int kWaitForever = -1;
// How long an owner's wait sleeps or serves messages between two looks.
inline constexpr TMilliseconds kPollStep{10};

// The state shared by a task and its owner. The task calls CheckPause at convenient points;
// the owner pauses, resumes and stops it.
class TWorkerControl {
 public:
  explicit TWorkerControl(TClock clock = SteadyClock(), TWaitStep waitStep = SleepWaitStep);
  TWorkerControl(const TWorkerControl&) = delete;
  TWorkerControl& operator=(const TWorkerControl&) = delete;

  TWorkerState State() const;
  // Stop was asked for or the task has ended.
  bool IsStopped() const { return State() == TWorkerState::Stopped; }
  // The task's body has ended (or never started).
  bool Finished() const;
  // Nesting depth of pauses not yet resumed.
  int PauseCount() const;

  // Task side. Blocks while paused; raises ETaskCancelled once a stop was asked for.
  void CheckPause();
  // Task side: the body starts and ends.
  void MarkStarted();
  void MarkFinished();

  // Owner side. Pause waits (serving the wait step) until the task reaches a check point;
  // when it does not in time, the task goes on running and the answer is false. Pauses
  // nest: each needs its own Resume.
  bool Pause(int timeoutMilliseconds);
  void Resume();
  // Asks the task to stop (a paused one is resumed first so it sees the request) and waits
  // until the body has ended; when it does not in time, the task goes on running and the
  // answer is false.
  bool Stop(int timeoutMilliseconds);
  // Waits until the task is stopped (ended, or asked to stop) or the time-out passes.
  bool WaitForStop(int timeoutMilliseconds);
  // Waits until the body has ended or the time-out passes.
  bool WaitForFinish(int timeoutMilliseconds);

 private:
  bool WaitUntil(int timeoutMilliseconds, const std::function<bool()>& done);

  TClock clock_;
  TWaitStep waitStep_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  TWorkerState state_ = TWorkerState::Running;
  int pauseCount_ = 0;
  bool pauseAcknowledged_ = false;
  bool started_ = false;
  bool finished_ = true;
};

// What a task reports for its window; any thread writes, the window's timer takes.
class TTaskProgress {
 public:
  // Progress bars run from 0 to this.
  static constexpr int kRange = 1000;

  struct TUpdate {
    std::optional<WideString> caption;
    std::optional<int> position;  // 0..kRange
  };

  void SetCaption(WideString caption);
  void SetTotal(int64_t maximum);
  void SetTotalPosition(int64_t done);
  // The changes since the last call, or none when nothing changed.
  std::optional<TUpdate> TakePending();

 private:
  std::mutex lock_;
  WideString caption_;
  int64_t maximum_ = 0;
  int64_t done_ = 0;
  bool captionPending_ = false;
  bool totalPending_ = false;
};

// What the task's body gets: its check points and its progress.
class TTaskContext {
 public:
  TTaskContext(TWorkerControl& control, TTaskProgress& progress) : control_(control), progress_(progress) {}

  void CheckPause() { control_.CheckPause(); }
  bool IsStopped() const { return control_.IsStopped(); }
  void SetCaption(WideString caption) { progress_.SetCaption(std::move(caption)); }
  void SetTotal(int64_t maximum) { progress_.SetTotal(maximum); }
  void SetTotalPosition(int64_t done) { progress_.SetTotalPosition(done); }

 private:
  TWorkerControl& control_;
  TTaskProgress& progress_;
};

using TTaskBody = std::function<void(TTaskContext&)>;

// One run of a body on a thread of its own: started by Start, asked to stop and joined by
// the destructor. The body's error is kept for the owner; a cancelled body is no error.
class TSyncThread {
 public:
  explicit TSyncThread(TTaskBody body, TClock clock = SteadyClock(), TWaitStep waitStep = SleepWaitStep);
  ~TSyncThread();
  TSyncThread(const TSyncThread&) = delete;
  TSyncThread& operator=(const TSyncThread&) = delete;

  void Start();
  TWorkerControl& Control() { return control_; }
  TTaskProgress& Progress() { return progress_; }
  // The body ended by a check point after a stop request.
  bool WasCancelled() const;
  bool HasError() const;
  // On the owner's thread, once the body has ended: raises the body's error again, the same
  // exception when it was one, "Unknown error occurred." otherwise; nothing when there was none.
  void RethrowError() const;

 private:
  void Run();

  TTaskBody body_;
  TWorkerControl control_;
  TTaskProgress progress_;
  mutable std::mutex resultLock_;
  std::exception_ptr error_;
  bool cancelled_ = false;
  std::thread thread_;
};

// Work that workers hand to the owner's thread (the main thread, which alone may touch the
// windows). A worker's call waits until the owner has run it; the owner runs the queued
// calls from its message handling, which every wait of the owner keeps serving.
class TMainThreadQueue {
 public:
  TMainThreadQueue() = default;
  TMainThreadQueue(const TMainThreadQueue&) = delete;
  TMainThreadQueue& operator=(const TMainThreadQueue&) = delete;

  // From a worker: queues the call, calls wake (which makes the owner run the queue) and
  // waits for the call to have run; its error is raised here again.
  void Call(std::function<void()> call, const std::function<void()>& wake);
  // On the owner: runs the calls queued so far; answers how many.
  size_t RunPending();
  // The owner goes away: queued and later calls fail instead of waiting for ever.
  void Close();

 private:
  struct TPending {
    std::function<void()> call;
    std::promise<void> done;
  };
  std::mutex lock_;
  std::deque<TPending> pending_;
  bool closed_ = false;
};

}  // namespace quillora
