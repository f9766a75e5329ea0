/*
 * Counts one thread's nested entries into a mutex-guarded lock: the owner re-enters by adding
 * depth, and other threads wait on free_ until depth is zero.
 */
#include "scripting/call_lock.h"

namespace quillora {

TCallLock& TCallLock::Instance() {
  static TCallLock lock;
  return lock;
}

void TCallLock::Enter() { EnterAgain(1); }

void TCallLock::EnterAgain(int depth) {
  if (depth <= 0) return;
  std::unique_lock guard(lock_);
  const auto self = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == self) {
    depth_ += depth;
    return;
  }
  // A LeaveAll caller gets its whole depth back here in one step.
  free_.wait(guard, [&] { return depth_ == 0; });
  owner_ = self;
  depth_ = depth;
}

void TCallLock::Leave() {
  std::lock_guard guard(lock_);
  // A thread that does not hold the lock leaves nothing.
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return;
  if (--depth_ == 0) {
    owner_ = {};
    free_.notify_one();
  }
}

int TCallLock::LeaveAll() {
  std::lock_guard guard(lock_);
  if (depth_ == 0 || owner_ != std::this_thread::get_id()) return 0;
  const int depth = depth_;
  depth_ = 0;
  owner_ = {};
  free_.notify_one();
  return depth;
}

}  // namespace quillora
