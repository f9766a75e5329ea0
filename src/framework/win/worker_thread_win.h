#pragma once
// The main thread's side of worker tasks: waits that go on serving the thread's messages
// (hook notices untranslated, a quit left for the loop that owns the thread), and the modal
// loop of the program's own dialogs.
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/win/message_pump_win.h"
#include "framework/win/window_win.h"
#include "framework/worker_task.h"

namespace quillora {

// The wait step of a task owned by a thread with windows.
TWaitStep MessageServingWaitStep();

// A worker whose owner's waits serve the owner's messages.
class TWindowedSyncThread : public TSyncThread {
 public:
  explicit TWindowedSyncThread(TTaskBody body) : TSyncThread(std::move(body), SteadyClock(), MessageServingWaitStep()) {}
};

// Lets workers run code on the main thread (the thread that creates it, once, at start):
// a hidden window there runs their calls whenever the main thread serves its messages, in
// its own loop, in ours, or in a system dialog's.
class TMainThreadCalls : private TWindow {
 public:
  TMainThreadCalls();
  ~TMainThreadCalls();
  TMainThreadCalls(const TMainThreadCalls&) = delete;
  TMainThreadCalls& operator=(const TMainThreadCalls&) = delete;

  // On the main thread the call runs at once; elsewhere it runs there while the caller waits,
  // and its error is raised to the caller. Without a TMainThreadCalls alive, calls from other
  // threads fail.
  static void RunInMainThread(const std::function<void()>& call);

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  DWORD threadId_;
  TMainThreadQueue queue_;
};

// While it lives, the other top-level windows of this thread take no input: a modal window
// or a wait stands in front of them.
class TThreadWindowsDisabled {
 public:
  explicit TThreadWindowsDisabled(HWND except = nullptr);
  ~TThreadWindowsDisabled();
  TThreadWindowsDisabled(const TThreadWindowsDisabled&) = delete;
  TThreadWindowsDisabled& operator=(const TThreadWindowsDisabled&) = delete;

 private:
  std::vector<HWND> disabled_;
};

// The hourglass while it lives.
class TWaitCursor {
 public:
  TWaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { SetCursor(previous_); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace quillora
