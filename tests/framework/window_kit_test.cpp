// The window kit under Windows: a handler's error reaches the error sink and neither the
// window nor the loop that serves it stops; a creation error fails the creation; nested
// loops leave the quit message to the thread's own loop; the modal loop ends with its window.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/window_win.h"

namespace quillora {
namespace {

constexpr UINT kThrow = WM_APP + 1;
constexpr UINT kCount = WM_APP + 2;

// A hidden window whose handler fails on kThrow and counts kCount.
class TTestWindow : public TWindow {
 public:
  explicit TTestWindow(bool failCreation = false) : failCreation_(failCreation) {
    Create({L"QuilloraKitTestWindow"}, WS_EX_TOOLWINDOW, L"kit test", WS_POPUP, 0, 0, 0, 0);
  }
  int counted = 0;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE && failCreation_) throw Exception(u"no children for this window");
    if (message == kThrow) throw std::runtime_error("handler failed " + std::to_string(wParam));
    if (message == kCount) {
      ++counted;
      return 42;
    }
    return DefaultHandling(message, wParam, lParam);
  }
  bool failCreation_;
};

// Collects what reaches the sink while it lives.
class TSinkRecorder {
 public:
  TSinkRecorder() {
    SetWindowErrorSink([this](const std::exception& error) { reported.emplace_back(error.what()); });
  }
  ~TSinkRecorder() { SetWindowErrorSink({}); }
  std::vector<std::string> reported;
};

std::optional<WPARAM> TakeQuit() {
  MSG message;
  if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
  return message.wParam;
}

TEST(WindowKit, HandlerErrorsReachTheSinkAndTheWindowAndLoopGoOn) {
  TSinkRecorder sink;
  TTestWindow window;
  // Posted: the error comes out of the loop's DispatchMessageW.
  PostMessageW(window.Handle(), kThrow, 1, 0);
  PostMessageW(window.Handle(), kCount, 0, 0);
  PostMessageW(window.Handle(), kThrow, 2, 0);
  PostMessageW(window.Handle(), kCount, 0, 0);
  ServeMessagesFor(TMilliseconds(0));
  EXPECT_EQ(sink.reported, (std::vector<std::string>{"handler failed 1", "handler failed 2"}));
  EXPECT_EQ(window.counted, 2);

  // Sent: the sender gets the fallback answer, and the window still answers afterwards.
  EXPECT_EQ(SendMessageW(window.Handle(), kThrow, 3, 0), 0);
  EXPECT_EQ(SendMessageW(window.Handle(), kCount, 0, 0), 42);
  EXPECT_EQ(sink.reported.size(), 3u);
  EXPECT_EQ(window.counted, 3);

  // A sink that fails itself falls back to the default one; nothing escapes.
  SetWindowErrorSink([](const std::exception&) { throw std::runtime_error("sink failed"); });
  EXPECT_EQ(SendMessageW(window.Handle(), kThrow, 4, 0), 0);
  EXPECT_EQ(SendMessageW(window.Handle(), kCount, 0, 0), 42);
}

TEST(WindowKit, AnErrorWhileCreatingFailsTheCreationWithThatError) {
  TSinkRecorder sink;
  try {
    TTestWindow window(true);
    ADD_FAILURE() << "the window was created";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"no children for this window");
  }
  EXPECT_TRUE(sink.reported.empty());
  EXPECT_EQ(FindWindowW(L"QuilloraKitTestWindow", L"kit test"), nullptr);
}

TEST(WindowKit, TheWindowGoesWithItsObject) {
  HWND handle = nullptr;
  {
    TTestWindow window;
    handle = window.Handle();
    ASSERT_TRUE(IsWindow(handle));
    EXPECT_EQ(TWindow::FromHandle(handle), &window);
  }
  EXPECT_FALSE(IsWindow(handle));
}

TEST(WindowKit, ServeMessagesForLeavesTheQuitToTheOuterLoop) {
  TTestWindow window;
  PostMessageW(window.Handle(), kCount, 0, 0);
  PostQuitMessage(7);
  ServeMessagesFor(TMilliseconds(20));
  EXPECT_EQ(window.counted, 1);
  EXPECT_EQ(TakeQuit(), std::optional<WPARAM>(7));
}

TEST(WindowKit, TheModalLoopLeavesTheQuitToTheOuterLoop) {
  TTestWindow window;
  PostMessageW(window.Handle(), kCount, 0, 0);
  PostQuitMessage(3);
  EXPECT_FALSE(RunModalLoop(window.Handle(), [] { return false; }));
  EXPECT_EQ(window.counted, 1);
  EXPECT_EQ(TakeQuit(), std::optional<WPARAM>(3));
}

TEST(WindowKit, TheModalLoopEndsWhenItsWindowCloses) {
  TTestWindow window;
  // The system's handling of WM_CLOSE destroys the window; done() never says so itself.
  PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
  // A way out should the loop not notice: a thread timer keeps messages coming.
  const auto start = std::chrono::steady_clock::now();
  bool timedOut = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, nullptr);
  const bool ended = RunModalLoop(window.Handle(), [&] {
    timedOut = std::chrono::steady_clock::now() - start > std::chrono::seconds(10);
    return timedOut;
  });
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(window.Handle(), nullptr);
}

}  // namespace
}  // namespace quillora
