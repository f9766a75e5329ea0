// Saving the focus of the program in front and giving it back after a prompt, for a program
// whose windows belong to this thread and to another thread (whose input queue Restore has
// to share for SetFocus).
#include <gtest/gtest.h>

#include "window_test_support.h"

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

#include "actions/action_item.h"
#include "framework/exception.h"
#include "input/focus_state_win.h"
#include "input/keystrokes_win.h"
#include "prompt_script.h"
#include "ui/parameter_prompt_win.h"

namespace quillora {
namespace {

using test::PollUntil;
using test::TUniqueWindow;

using test::PostKey;
using test::TPromptScript;

HWND FocusOfThread(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

TUniqueWindow TopLevelWindow(const wchar_t* title, int x) {
  return TUniqueWindow(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW, x, 40, 400, 250, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

// A frame with an edit, in front with the edit focused, as a program the user types into;
// its windows belong to this thread or to a thread of its own with its own message loop.
class TEditorWindow {
 public:
  // With ownThread false the windows are made on the calling thread; otherwise a new thread makes
  // them, signals the promise and runs its own message loop, and the constructor waits on that
  // signal, so Frame, Edit and the thread id are set when it returns.
  explicit TEditorWindow(bool ownThread) {
    if (!ownThread) {
      Create();
      return;
    }
    // The future is taken before the thread starts, so the wait cannot miss the value.
    std::future<void> created = created_.get_future();
    thread_ = std::thread([this] {
      Create();
      // The promise is set even when the frame could not be made, so the constructor never waits
      // forever; the caller checks Frame instead.
      created_.set_value();
      MSG message;
      // GetMessageW gives 0 for WM_QUIT and -1 on error, and the loop ends on either.
      while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      // The frame is released on the thread that made it, before the thread ends, so the
      // destructor's join also waits for this.
      frame_.reset();
    });
    created.wait();
  }
  // Only the own-thread editor has a joinable thread; the WM_QUIT posted to that thread ends its
  // loop. An editor on this thread releases its frame through the member's own destructor.
  ~TEditorWindow() {
    if (!thread_.joinable()) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }
  TEditorWindow(const TEditorWindow&) = delete;
  TEditorWindow& operator=(const TEditorWindow&) = delete;

  HWND Frame() const { return frame_.get(); }
  HWND Edit() const { return edit_; }
  // Asks the windows' own thread, so it gives the right focus in both cases, where GetFocus would
  // only see this thread's queue.
  HWND Focus() const { return FocusOfThread(threadId_); }
  // True only when the frame exists, is the foreground window, and its thread's focus is the edit.
  bool InFrontAndFocused() const {
    return frame_ && GetForegroundWindow() == frame_.get() && FocusOfThread(threadId_) == edit_;
  }

 private:
  // The thread id is recorded first so FocusOfThread queries the thread that owns these windows;
  // if the frame fails, edit_ stays null.
  void Create() {
    threadId_ = GetCurrentThreadId();
    frame_ = TopLevelWindow(L"editor", 30);
    if (!frame_) return;
    edit_ = CreateWindowExW(0, L"EDIT", L"typing here", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 300, 24,
                            frame_.get(), nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(frame_.get(), SW_SHOW);
    TKeystrokeSender::ForceForegroundWindow(frame_.get());
    // Runs on the windows' own thread, after the frame came to the front, so the edit takes that
    // thread's focus.
    SetFocus(edit_);
  }

  std::promise<void> created_;
  std::thread thread_;
  // Written inside Create on the worker thread; it is read only after the promise's signal.
  DWORD threadId_ = 0;
  TUniqueWindow frame_;
  HWND edit_ = nullptr;
};

// A minimal action with a fixed class and an empty body; the prompt uses only its description.
class TDescribedAction : public TAction {
 public:
  const TActionClass& Class() const override {
    static const TActionClass actionClass{TGuid::FromString("{5D7E1C2A-3B4F-4A6E-9C8D-0E1F2A3B4C5D}"), "Described",
                                          nullptr};
    return actionClass;
  }
  uint32_t BodySize() const override { return 0; }
};

struct RestoreCase {
  const char* name;
  bool editorOnItsOwnThread;
  bool throughAction;  // PromptForParameters, which restores by itself
};

// Lets gtest print a parameter by its name in failure messages.
void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

class FocusRestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(FocusRestoreTest, ThePromptGivesTheFocusBackToTheControlTheUserLeft) {
  const RestoreCase& c = GetParam();
  TEditorWindow editor(c.editorOnItsOwnThread);
  ASSERT_TRUE(editor.Frame());
  // Polled, because the foreground and focus change may land later, above all when the windows
  // belong to another thread.
  ASSERT_TRUE(PollUntil([&] { return editor.InFrontAndFocused(); }));
  // Above the editor: the system would activate it when the prompt hides, were the focus
  // not given back.
  const TUniqueWindow above = TopLevelWindow(L"above", 60);
  ASSERT_TRUE(above);
  // SWP_NOACTIVATE raises the window in the z-order without taking the foreground, so the editor
  // stays in front and focused.
  SetWindowPos(above.get(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);

  HWND foregroundDuringPrompt = nullptr;
  WideString pane;
  // The one step runs while the prompt shows: it records what is in front and the description
  // pane, then cancels with Escape.
  TPromptScript script({[&](TFormQAInputParam& form) {
    foregroundDuringPrompt = GetForegroundWindow();
    pane = test::TextOf(form.RichEditDescription());
    PostKey(form.EditParam(), VK_ESCAPE);
  }});
  std::optional<WideString> answer;
  if (c.throughAction) {
    TDescribedAction action;
    action.SetDescription(u"Looks the word up");
    answer = script.Play([&] { return PromptForParameters(action); });
  } else {
    // Saves the editor's foreground and focus before the prompt opens; the restore is expected
    // when it leaves this block.
    const TFocusRestorer restorer;
    EXPECT_EQ(restorer.Saved().Foreground(), editor.Frame());
    EXPECT_EQ(restorer.Saved().Focus(), editor.Edit());
    answer = script.Play(u"Looks the word up");
  }
  // Escape cancels the prompt, so it gives no answer.
  EXPECT_FALSE(answer);
  EXPECT_EQ(script.Fault(), "");
  // While the prompt asks, the prompt itself is the foreground window.
  EXPECT_EQ(foregroundDuringPrompt, TFormQAInputParam::Instance().Handle());
  EXPECT_EQ(WideToUtf8(pane), "Description:\r\nLooks the word up");
  EXPECT_TRUE(PollUntil([&] { return editor.InFrontAndFocused(); }))
      << "foreground " << GetForegroundWindow() << " (editor " << editor.Frame() << ", above " << above.get() << ")"
      << " focus " << editor.Focus() << " (edit " << editor.Edit() << ")";
}

INSTANTIATE_TEST_SUITE_P(Editors, FocusRestoreTest,
                         ::testing::Values(RestoreCase{"ThisThread", false, false},
                                           RestoreCase{"OtherThread", true, false},
                                           RestoreCase{"ThisThreadThroughAction", false, true},
                                           RestoreCase{"OtherThreadThroughAction", true, true}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(FocusStateTest, AnErrorLeavingTheGuardedBlockStillGivesTheFocusBack) {
  TEditorWindow editor(true);
  ASSERT_TRUE(PollUntil([&] { return editor.InFrontAndFocused(); }));
  const TUniqueWindow thief = TopLevelWindow(L"thief", 90);
  ASSERT_TRUE(thief);
  // SW_SHOWNA shows the window without activating it, so the editor stays in front until the
  // explicit SetForegroundWindow below.
  ShowWindow(thief.get(), SW_SHOWNA);
  try {
    const TFocusRestorer restorer;
    SetForegroundWindow(thief.get());
    ASSERT_TRUE(PollUntil([&] { return GetForegroundWindow() == thief.get(); }));
    // Leaving the block by this throw runs the restorer's destructor during unwinding, which is
    // what this test checks.
    throw Exception(u"failed while the focus was away");
  } catch (const Exception&) {
  }
  EXPECT_TRUE(PollUntil([&] { return editor.InFrontAndFocused(); }))
      << "foreground " << GetForegroundWindow() << " (editor " << editor.Frame() << ", thief " << thief.get() << ")"
      << " focus " << editor.Focus() << " edit " << editor.Edit();
}

TEST(FocusStateTest, RestoringAWindowThatIsGoneLeavesTheForegroundAlone) {
  // Held in an optional so the editor can be destroyed in the middle of the test.
  std::optional<TEditorWindow> editor(std::in_place, true);
  ASSERT_TRUE(PollUntil([&] { return editor->InFrontAndFocused(); }));
  const TForegroundFocus saved = TForegroundFocus::Save();
  ASSERT_EQ(saved.Foreground(), editor->Frame());
  // Posts WM_QUIT and joins the editor's thread, so the saved frame and edit handles no longer
  // name live windows.
  editor.reset();
  const TUniqueWindow now = TopLevelWindow(L"in front now", 120);
  ASSERT_TRUE(now);
  ShowWindow(now.get(), SW_SHOW);
  ASSERT_TRUE(TKeystrokeSender::ForceForegroundWindow(now.get()));
  ASSERT_TRUE(PollUntil([&] { return GetForegroundWindow() == now.get(); }));
  saved.Restore();
  // Serves messages for 50 ms so any activation Restore might cause has happened before the
  // foreground is checked.
  ServeMessagesFor(TMilliseconds(50));
  EXPECT_EQ(GetForegroundWindow(), now.get());
}

}  // namespace
}  // namespace quillora
