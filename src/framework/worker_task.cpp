#include "framework/worker_task.h"

#include <algorithm>

namespace quillora {

TClock SteadyClock() {
  return [] {
    return std::chrono::duration_cast<TMilliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  };
}

void SleepWaitStep(TMilliseconds duration) { std::this_thread::sleep_for(duration); }

TWorkerControl::TWorkerControl(TClock clock, TWaitStep waitStep)
    : clock_(std::move(clock)), waitStep_(std::move(waitStep)) {}

TWorkerState TWorkerControl::State() const {
  const std::lock_guard guard(lock_);
  return state_;
}

bool TWorkerControl::Finished() const {
  const std::lock_guard guard(lock_);
  return finished_;
}

int TWorkerControl::PauseCount() const {
  const std::lock_guard guard(lock_);
  return pauseCount_;
}

void TWorkerControl::CheckPause() {
  std::unique_lock guard(lock_);
  if (state_ == TWorkerState::Paused) {
    pauseAcknowledged_ = true;
    changed_.notify_all();
    changed_.wait(guard, [this] { return state_ != TWorkerState::Paused || !pauseAcknowledged_; });
  }
  if (state_ == TWorkerState::Stopped) throw ETaskCancelled();
}

void TWorkerControl::MarkStarted() {
  const std::lock_guard guard(lock_);
  started_ = true;
  finished_ = false;
}

void TWorkerControl::MarkFinished() {
  const std::lock_guard guard(lock_);
  state_ = TWorkerState::Stopped;
  pauseCount_ = 0;
  finished_ = true;
  changed_.notify_all();
}

bool TWorkerControl::WaitUntil(int timeoutMilliseconds, const std::function<bool()>& done) {
  const TMilliseconds deadline = clock_() + TMilliseconds(std::max(timeoutMilliseconds, 0));
  for (;;) {
    if (done()) return true;
    TMilliseconds step = kPollStep;
    if (timeoutMilliseconds != kWaitForever) {
      const TMilliseconds now = clock_();
      if (now >= deadline) return done();
      step = std::min(step, deadline - now);
    }
    waitStep_(step);
  }
}

bool TWorkerControl::Pause(int timeoutMilliseconds) {
  bool mustWait = false;
  {
    const std::lock_guard guard(lock_);
    if (state_ == TWorkerState::Stopped) return true;
    if (state_ == TWorkerState::Running) {
      pauseAcknowledged_ = false;
      state_ = TWorkerState::Paused;
      mustWait = started_ && !finished_;
    }
  }
  if (mustWait) {
    const bool reached = WaitUntil(timeoutMilliseconds, [this] {
      const std::lock_guard guard(lock_);
      return pauseAcknowledged_ || state_ != TWorkerState::Paused;
    });
    if (!reached) {
      const std::lock_guard guard(lock_);
      if (state_ == TWorkerState::Paused) state_ = TWorkerState::Running;
      changed_.notify_all();
      return false;
    }
  }
  const std::lock_guard guard(lock_);
  if (state_ == TWorkerState::Paused) ++pauseCount_;
  return true;
}

void TWorkerControl::Resume() {
  const std::lock_guard guard(lock_);
  if (state_ != TWorkerState::Paused) return;
  if (--pauseCount_ >= 1) return;
  pauseCount_ = 0;
  state_ = TWorkerState::Running;
  changed_.notify_all();
}

bool TWorkerControl::Stop(int timeoutMilliseconds) {
  {
    const std::lock_guard guard(lock_);
    if (finished_) return true;
    // A paused task is let go so that its check point sees the request.
    pauseCount_ = 0;
    state_ = TWorkerState::Stopped;
    changed_.notify_all();
  }
  if (WaitForFinish(timeoutMilliseconds)) return true;
  const std::lock_guard guard(lock_);
  if (!finished_) state_ = TWorkerState::Running;
  return finished_;
}

bool TWorkerControl::WaitForStop(int timeoutMilliseconds) {
  return WaitUntil(timeoutMilliseconds, [this] { return IsStopped(); });
}

bool TWorkerControl::WaitForFinish(int timeoutMilliseconds) {
  return WaitUntil(timeoutMilliseconds, [this] { return Finished(); });
}

void TTaskProgress::SetCaption(WideString caption) {
  const std::lock_guard guard(lock_);
  caption_ = std::move(caption);
  captionPending_ = true;
}

void TTaskProgress::SetTotal(int64_t maximum) {
  const std::lock_guard guard(lock_);
  maximum_ = maximum;
  totalPending_ = true;
}

void TTaskProgress::SetTotalPosition(int64_t done) {
  const std::lock_guard guard(lock_);
  done_ = done;
  totalPending_ = true;
}

std::optional<TTaskProgress::TUpdate> TTaskProgress::TakePending() {
  const std::lock_guard guard(lock_);
  if (!captionPending_ && !totalPending_) return std::nullopt;
  TUpdate update;
  if (captionPending_) update.caption = caption_;
  if (totalPending_ && maximum_ > 0) {
    // In floating point: done × 1000 overflows 64 bits long before the counts do.
    const long double share = static_cast<long double>(std::clamp<int64_t>(done_, 0, maximum_)) / maximum_;
    update.position = static_cast<int>(share * kRange);
  }
  captionPending_ = totalPending_ = false;
  return update;
}

TSyncThread::TSyncThread(TTaskBody body, TClock clock, TWaitStep waitStep)
    : body_(std::move(body)), control_(std::move(clock), std::move(waitStep)) {}

TSyncThread::~TSyncThread() {
  if (!thread_.joinable()) return;
  control_.Stop(kWaitForever);
  thread_.join();
}

void TSyncThread::Start() {
  if (thread_.joinable()) throw Exception(u"The task has been started already.");
  control_.MarkStarted();
  thread_ = std::thread([this] { Run(); });
}

void TSyncThread::Run() {
  try {
    TTaskContext context(control_, progress_);
    body_(context);
  } catch (const ETaskCancelled&) {
    const std::lock_guard guard(resultLock_);
    cancelled_ = true;
  } catch (...) {
    const std::lock_guard guard(resultLock_);
    error_ = std::current_exception();
  }
  control_.MarkFinished();
}

bool TSyncThread::WasCancelled() const {
  const std::lock_guard guard(resultLock_);
  return cancelled_;
}

bool TSyncThread::HasError() const {
  const std::lock_guard guard(resultLock_);
  return error_ != nullptr;
}

void TSyncThread::RethrowError() const {
  std::exception_ptr error;
  {
    const std::lock_guard guard(resultLock_);
    error = error_;
  }
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception&) {
    throw;
  } catch (...) {
    throw Exception(u"Unknown error occurred.");
  }
}

void TMainThreadQueue::Call(std::function<void()> call, const std::function<void()>& wake) {
  std::future<void> done;
  {
    const std::lock_guard guard(lock_);
    if (closed_) throw Exception(u"The program is ending: the main thread takes no more work.");
    pending_.push_back({std::move(call), {}});
    done = pending_.back().done.get_future();
  }
  wake();
  done.get();
}

size_t TMainThreadQueue::RunPending() {
  size_t count = 0;
  for (;;) {
    TPending next;
    {
      const std::lock_guard guard(lock_);
      if (pending_.empty()) return count;
      next = std::move(pending_.front());
      pending_.pop_front();
    }
    try {
      next.call();
      next.done.set_value();
    } catch (...) {
      next.done.set_exception(std::current_exception());
    }
    ++count;
  }
}

void TMainThreadQueue::Close() {
  std::deque<TPending> dropped;
  {
    const std::lock_guard guard(lock_);
    closed_ = true;
    dropped.swap(pending_);
  }
  for (TPending& pending : dropped)
    pending.done.set_exception(
        std::make_exception_ptr(Exception(u"The program is ending: the main thread takes no more work.")));
}

}  // namespace quillora
