/*
 * Keeps a per-thread list of idle callbacks behind one thread timer. Add starts the timer on the
 * first registration and returns a TRegistration; destroying it removes the entry and stops the
 * timer once the list is empty. On each tick, IdleTimer calls RunNow unless input or posted
 * messages are queued. RunNow calls every registered callback once, in registration order.
 */
#include "ui/idle_win.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "framework/win/window_win.h"

namespace quillora {
namespace {

struct TEntry {
  std::function<void()> callback;
};

struct TThreadIdle {
  std::vector<std::unique_ptr<TEntry>> entries;
  UINT_PTR timer = 0;
  bool running = false;
};

TThreadIdle& ThisThread() {
  // thread_local gives each thread its own list and timer, so registrations belong to the thread
  // that made them.
  thread_local TThreadIdle idle;
  return idle;
}

void CALLBACK IdleTimer(HWND, UINT, UINT_PTR, DWORD) {
  // Input waiting means the thread is busy: the next tick will do.
  if (HIWORD(GetQueueStatus(QS_INPUT | QS_POSTMESSAGE)) != 0) return;
  TIdleCallbacks::RunNow();
}

}  // namespace

TIdleCallbacks::TRegistration& TIdleCallbacks::TRegistration::operator=(TRegistration&& other) noexcept {
  if (this != &other) {
    // The temporary takes the entry held before and unregisters it when the block ends, while this
    // object takes over the other's entry.
    TRegistration old(std::exchange(entry_, std::exchange(other.entry_, nullptr)));
  }
  return *this;
}

TIdleCallbacks::TRegistration::~TRegistration() {
  if (!entry_) return;
  TThreadIdle& idle = ThisThread();
  std::erase_if(idle.entries, [this](const std::unique_ptr<TEntry>& entry) { return entry.get() == entry_; });
  if (idle.entries.empty() && idle.timer) {
    KillTimer(nullptr, idle.timer);
    idle.timer = 0;
  }
}

TIdleCallbacks::TRegistration TIdleCallbacks::Add(std::function<void()> callback) {
  TThreadIdle& idle = ThisThread();
  if (!idle.timer) {
    // A timer with no window is a thread timer: any message loop of the thread dispatches its
    // WM_TIMER to IdleTimer.
    idle.timer = SetTimer(nullptr, 0, kPeriodMilliseconds, &IdleTimer);
    if (!idle.timer) throw std::runtime_error("Can't start the idle timer.");
  }
  idle.entries.push_back(std::make_unique<TEntry>(TEntry{std::move(callback)}));
  return TRegistration(idle.entries.back().get());
}

void TIdleCallbacks::RunNow() {
  TThreadIdle& idle = ThisThread();
  // A callback showing a message box would come back here from its loop.
  if (idle.running) return;
  idle.running = true;
  std::vector<TEntry*> entries;
  // Raw pointers are copied first because a callback may add or remove registrations, which
  // changes entries while the loop runs.
  for (const auto& entry : idle.entries) entries.push_back(entry.get());
  for (TEntry* entry : entries) {
    // One may have removed another.
    const bool live = std::any_of(idle.entries.begin(), idle.entries.end(),
                                  [entry](const std::unique_ptr<TEntry>& e) { return e.get() == entry; });
    if (!live) continue;
    // A copy is called, so the function object stays alive even when the callback destroys its own
    // registration.
    const std::function<void()> callback = entry->callback;  // it may unregister itself
    GuardedHandling([&]() -> LRESULT {
      callback();
      return 0;
    }, 0);
  }
  idle.running = false;
}

}  // namespace quillora
