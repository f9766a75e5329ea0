// The wait window of long tasks: when it appears, what it offers, and that its buttons act on
// the running task.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/win/worker_thread_win.h"
#include "input/notice_window_win.h"
#include "ui/progress_window_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::ButtonOf;
using test::Click;
using test::FindTopLevel;
using test::TakeQuit;
using test::TDriver;
using test::TKeyNoticeRecorder;
using test::WaitFor;
using test::WindowTextOf;

// Counts the wait windows created on this thread while it lives.
class TWaitWindowCounter {
 public:
  // The constructor hooks window creation on the calling thread only and zeroes the count, which
  // is static and shared by every instance, so two counters alive at once would reset each other's
  // count; Hooked() reports whether SetWindowsHookExW failed.
  TWaitWindowCounter() : hook_(SetWindowsHookExW(WH_CBT, &Hook, nullptr, GetCurrentThreadId())) { created_ = 0; }
  ~TWaitWindowCounter() { UnhookWindowsHookEx(hook_); }
  TWaitWindowCounter(const TWaitWindowCounter&) = delete;
  TWaitWindowCounter& operator=(const TWaitWindowCounter&) = delete;
  bool Hooked() const { return hook_ != nullptr; }
  int Created() const { return created_; }

 private:
  // HCBT_CREATEWND arrives before the window is created, with its handle in wParam; the class name
  // is compared with the wait window's, truncated to 63 characters, and the call is always passed
  // on so other hooks still run.
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
      wchar_t name[64] = {};
      GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
      if (std::wstring(name) == TFormSyncThreadWait::kClassName) ++created_;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline int created_ = 0;
  HHOOK hook_;
};

// A task that passes check points until it is let go (or stopped).
struct TLoopingTask {
  // The driver sets this to end the loop; the task never sets it itself, so it stays false when a
  // cancel or a quit ended the body.
  std::atomic<bool> released{false};
  // Counts rounds of the loop, which Held and Moves sample from the driving thread.
  std::atomic<int> passes{0};
  // Set by TExit's destructor, so it becomes true however the body is left, by return or by an
  // exception thrown from inside it.
  std::atomic<bool> leftBody{false};

  TTaskBody Body() {
    return [this](TTaskContext& context) {
      struct TExit {
        std::atomic<bool>& left;
        ~TExit() { left = true; }
      } exit{leftBody};
      // The tests below rely on CheckPause holding the loop while the window is paused and leaving
      // the body on a cancel; one round takes about a millisecond.
      while (!released) {
        context.CheckPause();
        ++passes;
        Sleep(1);
      }
    };
  }
  // From the driver: whether the task stays where it is for a while.
  bool Held() const {
    // True only if not a single pass was counted during 100 ms.
    const int at = passes;
    Sleep(100);
    return passes == at;
  }
  bool Moves() const {
    // True once more than three new passes were counted, giving up after WaitFor's roughly ten
    // seconds.
    const int at = passes;
    return WaitFor([&] { return passes > at + 3; });
  }
};

// A plain window procedure can't capture, so the flag is reached through this global, which must
// point to a live flag before any WM_APP is dispatched.
std::atomic<bool>* handledFlag = nullptr;

// Sets the flag on WM_APP and leaves every other message to the default procedure.
LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_APP) {
    *handledFlag = true;
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The message set here is the one the long-task test reads back from the window's static text.
TSyncThreadWaitSettings Settings(bool pause, bool cancel) {
  TSyncThreadWaitSettings settings;
  settings.message = u"Please wait while saving user database...";
  settings.showPause = pause;
  settings.showCancel = cancel;
  settings.showTotalProgress = true;
  return settings;
}

// The task can only finish after the main thread dispatched its posted WM_APP, so Execute must
// pump this thread's messages while waiting, and a count of 0 shows the wait ended before any wait
// window was created.
TEST(WaitWindowTest, AShortTaskEndsWithoutTheWindowAndTheThreadKeptServingMessages) {
  const TWaitWindowCounter counter;
  ASSERT_TRUE(counter.Hooked());
  // A window of this thread that the task posts to: the task ends only once the main thread
  // has dispatched the message during its wait.
  std::atomic<bool> handled{false};
  handledFlag = &handled;
  // A STATIC window is made, then its procedure replaced; SetWindowLongPtrW returns the previous
  // procedure, which is nonzero on success.
  const HWND receiver = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(receiver, nullptr);
  ASSERT_NE(SetWindowLongPtrW(receiver, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReceiverProc)), 0);

  TFormSyncThreadWait form(Settings(true, true));
  const TWaitResult result = form.Execute([&](TTaskContext&) {
    PostMessageW(receiver, WM_APP, 0, 0);
    WaitFor([&] { return handled.load(); });
  });
  DestroyWindow(receiver);
  EXPECT_EQ(result, TWaitResult::Finished);
  EXPECT_TRUE(handled);
  EXPECT_EQ(counter.Created(), 0);
}

TEST(WaitWindowTest, ALongTaskShowsTheWindowWithWhatTheTaskOffers) {
  struct TCase {
    bool pause, cancel;
  };
  // Each case creates its own counter and form, so Created counts this case's window alone.
  for (const TCase& c : {TCase{true, true}, TCase{false, true}, TCase{false, false}}) {
    const TWaitWindowCounter counter;
    TLoopingTask task;
    std::wstring caption, message;
    bool pauseShown = false, cancelShown = false;
    int position = -1;
    {
      TFormSyncThreadWait form(Settings(c.pause, c.cancel));
      const TDriver driver([&] {
        const HWND window = FindTopLevel(TFormSyncThreadWait::kClassName);
        // If no visible window appeared within about ten seconds, the driver still releases the
        // task so Execute returns, and the checks below fail on the unset values.
        if (window) {
          WaitFor([&] { return test::WindowTextOf(window) == L"Saving 3 of 4"; });
          caption = WindowTextOf(window);
          message = WindowTextOf(FindWindowExW(window, nullptr, L"Static", nullptr));
          pauseShown = ButtonOf(window, TFormSyncThreadWait::kPauseCaption) != nullptr;
          cancelShown = ButtonOf(window, TFormSyncThreadWait::kCancelCaption) != nullptr;
          const HWND bar = FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr);
          // The bar is polled until it reads 750, the value expected for position 3 of a total of
          // 4.
          WaitFor([&] { return SendMessageW(bar, PBM_GETPOS, 0, 0) == 750; });
          position = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
        }
        task.released = true;
      });
      const TWaitResult result = form.Execute([&](TTaskContext& context) {
        context.SetTotal(4);
        context.SetTotalPosition(3);
        context.SetCaption(u"Saving 3 of 4");
        task.Body()(context);
      });
      EXPECT_EQ(result, TWaitResult::Finished);
      // The window is destroyed before Execute returns.
      EXPECT_EQ(form.Handle(), nullptr) << "gone once the task has ended";
    }
    EXPECT_EQ(counter.Created(), 1);
    EXPECT_EQ(caption, L"Saving 3 of 4");
    EXPECT_EQ(message, L"Please wait while saving user database...");
    EXPECT_EQ(pauseShown, c.pause);
    EXPECT_EQ(cancelShown, c.cancel);
    EXPECT_EQ(position, 750);
  }
}

TEST(WaitWindowTest, PauseResumeAndCancelActOnTheRunningTask) {
  TLoopingTask task;
  bool movedAtFirst = false, heldWhilePaused = false, movedAfterResume = false;
  std::wstring pausedCaption, resumedCaption;
  TFormSyncThreadWait form(Settings(true, true));
  const TDriver driver([&] {
    const HWND window = FindTopLevel(TFormSyncThreadWait::kClassName);
    // Without a window there is nothing to click, so the task is released to let Execute return.
    if (!window) {
      task.released = true;
      return;
    }
    const HWND pause = ButtonOf(window, TFormSyncThreadWait::kPauseCaption);
    const HWND cancel = ButtonOf(window, TFormSyncThreadWait::kCancelCaption);
    // The pause caption is awaited after each click because BM_CLICK is only posted, and Held and
    // Moves then check that the task really stopped and restarted.
    movedAtFirst = task.Moves();
    Click(pause);
    WaitFor([&] { return WindowTextOf(pause) == TFormSyncThreadWait::kResumeCaption; });
    pausedCaption = WindowTextOf(pause);
    heldWhilePaused = task.Held();
    Click(pause);
    WaitFor([&] { return WindowTextOf(pause) == TFormSyncThreadWait::kPauseCaption; });
    resumedCaption = WindowTextOf(pause);
    movedAfterResume = task.Moves();
    // Paused again, then cancelled: the stop must reach the task all the same.
    Click(pause);
    WaitFor([&] { return WindowTextOf(pause) == TFormSyncThreadWait::kResumeCaption; });
    // Cancelling while paused: a Cancelled result with released still false shows the cancel ended
    // a paused task.
    Click(cancel);
  });
  const TWaitResult result = form.Execute(task.Body());
  EXPECT_EQ(result, TWaitResult::Cancelled);
  EXPECT_TRUE(task.leftBody) << "the task has ended when Execute returns";
  EXPECT_FALSE(task.released) << "ended by the cancel, not by itself";
  EXPECT_TRUE(movedAtFirst);
  EXPECT_EQ(pausedCaption, L"&Resume");
  EXPECT_TRUE(heldWhilePaused);
  EXPECT_EQ(resumedCaption, L"&Pause");
  EXPECT_TRUE(movedAfterResume);
}

TEST(WaitWindowTest, EscapeCancelsOnlyWhenTheWindowSaysSo) {
  for (const bool cancelOnEscape : {true, false}) {
    TLoopingTask task;
    TSyncThreadWaitSettings settings = Settings(false, true);
    settings.cancelOnEscape = cancelOnEscape;
    TFormSyncThreadWait form(settings);
    const TDriver driver([&] {
      if (const HWND window = FindTopLevel(TFormSyncThreadWait::kClassName)) {
        test::PostKey(window, VK_ESCAPE);
        // A marker posted behind the key: once it shows, the key has been handled (or the
        // window has gone with it).
        const HWND cancel = ButtonOf(window, TFormSyncThreadWait::kCancelCaption);
        // BM_SETSTATE to the cancel button marks that the key was handled, since the button
        // belongs to the same thread and both messages are posted.
        PostMessageW(cancel, BM_SETSTATE, TRUE, 0);
        // IsWindow covers the escape case, where the cancel destroys the window, and its button
        // with it, before the marker is seen.
        WaitFor([&] { return !IsWindow(cancel) || (SendMessageW(cancel, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; });
      }
      // Releasing is what ends the task in the case where escape was ignored and the result is
      // Finished.
      task.released = true;
    });
    EXPECT_EQ(form.Execute(task.Body()),
              cancelOnEscape ? TWaitResult::Cancelled : TWaitResult::Finished) << cancelOnEscape;
  }
}

TEST(WaitWindowTest, TheTasksErrorIsRaisedOnTheCallersThreadWithItsMessage) {
  // Before the window appears and while it is shown.
  for (const bool whileShown : {false, true}) {
    TLoopingTask task;
    TFormSyncThreadWait form(Settings(false, false));
    const TDriver driver([&] {
      // With whileShown the driver waits until the window is visible before releasing the task;
      // otherwise the task is released at once and throws before the window appears.
      if (whileShown) FindTopLevel(TFormSyncThreadWait::kClassName);
      task.released = true;
    });
    std::optional<std::string> raised;
    try {
      form.Execute([&](TTaskContext& context) {
        task.Body()(context);
        throw Exception(u"Can't save user database file.");
      });
    } catch (const Exception& error) {
      // The message is converted to UTF-8 so the optional compares with a plain string.
      raised = WideToUtf8(error.Message());
    }
    EXPECT_EQ(raised, std::optional<std::string>("Can't save user database file.")) << whileShown;
  }
}

TEST(WaitWindowTest, AQuitArrivingDuringAWaitIsLeftForTheThreadsLoop) {
  // ServeMessagesFor must not consume the posted WM_QUIT; TakeQuit removes it with code 7, so it
  // also cannot end a later test's loop.
  PostQuitMessage(7);
  ServeMessagesFor(TMilliseconds(30));
  EXPECT_EQ(TakeQuit(), std::optional<WPARAM>(7));
}

TEST(WaitWindowTest, ATaskRunsCodeOnTheMainThreadWhileTheWindowWaits) {
  const TMainThreadCalls calls;
  const DWORD mainThread = GetCurrentThreadId();
  DWORD ranOn = 0, ranOnDirectly = 0;
  // Called on the main thread, the call runs there at once.
  TMainThreadCalls::RunInMainThread([&] { ranOnDirectly = GetCurrentThreadId(); });
  std::optional<std::string> raised;
  TSyncThreadWaitSettings settings = Settings(false, false);
  settings.initialWaitMilliseconds = 0;  // the window's own loop serves the calls
  TFormSyncThreadWait form(settings);
  try {
    form.Execute([&](TTaskContext&) {
      TMainThreadCalls::RunInMainThread([&] { ranOn = GetCurrentThreadId(); });
      // The exception thrown by the code run on the main thread has to come out of Execute with
      // its message.
      TMainThreadCalls::RunInMainThread([] { throw Exception(u"Can't show the action's window."); });
    });
  } catch (const Exception& error) {
    raised = WideToUtf8(error.Message());
  }
  EXPECT_EQ(ranOnDirectly, mainThread);
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(raised, std::optional<std::string>("Can't show the action's window."));
}

TEST(WaitWindowTest, AQuitEndsTheWaitStopsTheTaskAndIsLeftForTheThreadsLoop) {
  TLoopingTask task;
  TFormSyncThreadWait form(Settings(true, true));
  const DWORD mainThread = GetCurrentThreadId();
  const TDriver driver([&] {
    // The quit is posted to the main thread only once the window is visible, so it arrives during
    // the window's own loop.
    if (FindTopLevel(TFormSyncThreadWait::kClassName)) PostThreadMessageW(mainThread, WM_QUIT, 3, 0);
  });
  // Cancelled, leftBody true and released false together show the quit stopped the task itself,
  // and TakeQuit then finds the quit with code 3 still queued.
  EXPECT_EQ(form.Execute(task.Body()), TWaitResult::Cancelled);
  EXPECT_TRUE(task.leftBody);
  EXPECT_FALSE(task.released);
  EXPECT_EQ(TakeQuit(), std::optional<WPARAM>(3));
}

TEST(WaitWindowTest, HookNoticesReachTheirWindowUntranslatedInEveryWait) {
  // A key notice posted the way the hook library posts it; translated, it would also bring a
  // WM_CHAR (a second typed character).
  TKeyNoticeRecorder notices;
  // An alias for the recorder's list, which the two cases share and which is cleared before each
  // one.
  std::vector<UINT>& seen = notices.seen;
  const auto postNotice = [&notices] { notices.PostKeyNotice(); };
  const auto noticeHandled = [&seen] { return !seen.empty(); };

  struct TCase {
    const char* name;
    std::function<void()> run;
  };
  // Each case runs a separate wait: the initial one before the window, and the window's own loop.
  const std::vector<TCase> cases = {
      {"the wait before the window",
       [&] {
         TFormSyncThreadWait form(Settings(false, false));
         form.Execute([&](TTaskContext&) {
           postNotice();
           WaitFor([&] { return noticeHandled(); });
         });
       }},
      {"the window's loop",
       [&] {
         TSyncThreadWaitSettings settings = Settings(false, false);
         settings.initialWaitMilliseconds = 0;
         TFormSyncThreadWait form(settings);
         form.Execute([&](TTaskContext&) {
           // FindTopLevel returns once the window is visible, so the notice is posted while the
           // window's loop serves messages.
           FindTopLevel(TFormSyncThreadWait::kClassName);
           postNotice();
           WaitFor([&] { return noticeHandled(); });
         });
       }},
  };
  for (const TCase& c : cases) {
    seen.clear();
    c.run();
    // Anything a translation had posted would be in the queue now.
    ServeMessagesFor(TMilliseconds(20));
    // Exactly one WM_KEYDOWN and no WM_CHAR shows the notice was dispatched without
    // TranslateMessage.
    EXPECT_EQ(seen, std::vector<UINT>{WM_KEYDOWN}) << c.name;
  }
}

}  // namespace
}  // namespace quillora
