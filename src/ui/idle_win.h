#pragma once
// Work to do when the thread has nothing else to do (bringing commands and hints up to
// date). It also runs while a loop the program does not own serves the thread (a system
// message box, a menu, a common dialog): a thread timer is dispatched by every loop, and
// its callbacks run when no input is waiting.
#include <windows.h>

#include <functional>
#include <utility>

namespace quillora {

class TIdleCallbacks {
 public:
  static constexpr UINT kPeriodMilliseconds = 100;

  // Registered while it lives.
  class TRegistration {
   public:
    TRegistration() = default;
    TRegistration(TRegistration&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
    TRegistration& operator=(TRegistration&& other) noexcept;
    ~TRegistration();
    TRegistration(const TRegistration&) = delete;
    TRegistration& operator=(const TRegistration&) = delete;

   private:
    friend class TIdleCallbacks;
    explicit TRegistration(void* entry) : entry_(entry) {}
    void* entry_ = nullptr;
  };

  // For the calling thread.
  [[nodiscard]] static TRegistration Add(std::function<void()> callback);
  // Runs this thread's callbacks now (a window's WM_ENTERIDLE, tests).
  static void RunNow();
};

}  // namespace quillora
