#pragma once
// The one process-wide lock that members flagged for it run under, so two scripts never
// type, print or call libraries at the same time. A script thread may enter it again (a
// member that runs script text whose calls need it too); a long wait leaves it completely.
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillora {

class TCallLock {
 public:
  static TCallLock& Instance();

  void Enter();
  void Leave();
  // Leaves every level this thread holds and answers how many it were.
  int LeaveAll();
  void EnterAgain(int depth);

 private:
  std::mutex lock_;
  std::condition_variable free_;
  std::thread::id owner_;
  int depth_ = 0;
};

// Holds the call lock while alive.
class TCallLockHold {
 public:
  TCallLockHold() { TCallLock::Instance().Enter(); }
  ~TCallLockHold() { TCallLock::Instance().Leave(); }
  TCallLockHold(const TCallLockHold&) = delete;
  TCallLockHold& operator=(const TCallLockHold&) = delete;
};

// Leaves the call lock while alive (a wait that must not block other scripts).
class TCallLockReleased {
 public:
  TCallLockReleased() : depth_(TCallLock::Instance().LeaveAll()) {}
  ~TCallLockReleased() { TCallLock::Instance().EnterAgain(depth_); }
  TCallLockReleased(const TCallLockReleased&) = delete;
  TCallLockReleased& operator=(const TCallLockReleased&) = delete;

 private:
  int depth_;
};

}  // namespace quillora
