// OLE drag and drop between two windows, driven by the mouse and keys as a person would:
// the block arrives whole at the target with the effect the target chose, Esc and a refusing
// target drop nothing, and the source learns what happened.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "clipboard/win/clipboard_win.h"
#include "framework/win/window_win.h"
#include "ui/ole_drag_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::TDriver;
using test::WaitFor;

UINT BlockFormat() {
  static const UINT format = RegisterClipboardFormatW(L"Quillora drag test block");
  return format;
}

UINT OtherFormat() {
  static const UINT format = RegisterClipboardFormatW(L"Quillora drag test other");
  return format;
}

const std::vector<uint8_t> kBlock{'t', 'r', 'e', 'e', 0, 1, 2, 0xFF, 0x80, 'x'};

// The source window: a press of the left button drags the block; the result is kept.
class TSourceWindow : public TWindow {
 public:
  TSourceWindow() {
    Create(DialogWindowClass(L"QuilloraDragTestSource"), WS_EX_TOPMOST, L"Source", WS_POPUP | WS_BORDER | WS_VISIBLE,
           60, 60, 200, 200);
  }
  std::optional<TDropEffect> result;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_LBUTTONDOWN) {
      result = RunDrag({TDragBlock{OtherFormat(), {'o'}}, TDragBlock{BlockFormat(), kBlock}},
                       {TDropEffect::Copy, TDropEffect::Move});
      return 0;
    }
    return DefaultHandling(message, wParam, lParam);
  }
};

class TTargetWindow : public TWindow {
 public:
  TTargetWindow() {
    Create(DialogWindowClass(L"QuilloraDragTestTarget"), WS_EX_TOPMOST, L"Target", WS_POPUP | WS_BORDER | WS_VISIBLE,
           400, 60, 200, 200);
  }
};

POINT CenterOf(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

void SendMouse(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof input);
}

void SendKey(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

enum class TEnd { Release, Escape };

// Shift is not pressed here: Wine takes the modifiers' state from X at every mouse event, so
// a Shift sent with SendInput does not hold during the drag. The explorer's scenarios hold it
// through X (xdotool), where it works.
struct TDragCase {
  const char* name;
  TDropEffect targetAnswers;
  TEnd end;
  TDropEffect sourceSees;
  bool dropped;
  // The target's drop raises an error (a bad block): the user sees it, the source gets none.
  bool dropFails = false;
};

class OleDragTest : public ::testing::TestWithParam<TDragCase> {
 protected:
  void SetUp() override { EnsureOleInitialized(); }
};

TEST_P(OleDragTest, ADragFromOneWindowToAnotherDeliversTheBlockOrNothing) {
  const TDragCase& drag = GetParam();
  TSourceWindow source;
  TTargetWindow targetWindow;
  int drops = 0;
  int leaves = 0;
  std::vector<uint8_t> arrived;
  TDropEffect arrivedAs = TDropEffect::None;
  POINT arrivedAt{};
  bool offeredOnEntry = false;
  std::vector<std::string> errors;
  SetWindowErrorSink([&](const std::exception& error) { errors.push_back(error.what()); });
  struct TSinkRestore {
    ~TSinkRestore() { SetWindowErrorSink({}); }
  } restore;
  TDropTarget target(targetWindow.Handle(),
                     {[&](const TDragOver& over) {
                        offeredOnEntry = OffersBlock(over.Data, BlockFormat());
                        return drag.targetAnswers;
                      },
                      [&](const TDragOver& over, TDropEffect effect) {
                        ++drops;
                        arrived = ReadBlock(over.Data, BlockFormat()).value_or(std::vector<uint8_t>{});
                        arrivedAs = effect;
                        arrivedAt = over.Point;
                        if (drag.dropFails) throw std::runtime_error("the block is bad");
                      },
                      [&] { ++leaves; }});

  // Keys go to the foreground window's thread, where the drag loop reads them.
  SetForegroundWindow(source.Handle());
  const POINT from = CenterOf(source.Handle());
  const POINT to = CenterOf(targetWindow.Handle());
  std::atomic<bool> finished{false};
  const DWORD mainThread = GetCurrentThreadId();
  {
    TDriver driver([&] {
      SendMouse(from, 0);
      Sleep(150);
      SendMouse(from, MOUSEEVENTF_LEFTDOWN);
      Sleep(150);
      for (int step = 1; step <= 12; ++step) {
        SendMouse({from.x + (to.x - from.x) * step / 12, from.y + (to.y - from.y) * step / 12}, 0);
        Sleep(60);
      }
      Sleep(200);
      if (drag.end == TEnd::Escape) {
        SendKey(VK_ESCAPE, false);
        SendKey(VK_ESCAPE, true);
        Sleep(200);
      }
      SendMouse(to, MOUSEEVENTF_LEFTUP);
      WaitFor([&] { return finished.load(); });
      PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
    });
    MSG message;
    const ULONGLONG deadline = GetTickCount64() + 15000;
    while (GetTickCount64() < deadline) {
      if (source.result) finished = true;
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
      } else {
        Sleep(5);
      }
    }
    finished = true;
  }

  ASSERT_TRUE(source.result.has_value()) << "the drag never started";
  EXPECT_EQ(*source.result, drag.sourceSees);
  EXPECT_TRUE(offeredOnEntry);
  EXPECT_EQ(drops, drag.dropped ? 1 : 0);
  EXPECT_EQ(errors, drag.dropFails ? std::vector<std::string>{"the block is bad"} : std::vector<std::string>{});
  if (drag.dropped) {
    EXPECT_EQ(arrived, kBlock);
    if (!drag.dropFails) EXPECT_EQ(arrivedAs, drag.sourceSees);
    // The point is in the target's client area, near its middle.
    EXPECT_NEAR(arrivedAt.x, 100, 10);
    EXPECT_NEAR(arrivedAt.y, 100, 10);
  } else {
    EXPECT_GE(leaves, 1) << "a drag that drops nothing leaves the target";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, OleDragTest,
    ::testing::Values(TDragCase{"Move", TDropEffect::Move, TEnd::Release, TDropEffect::Move, true},
                      TDragCase{"Copy", TDropEffect::Copy, TEnd::Release, TDropEffect::Copy, true},
                      TDragCase{"EscapeCancels", TDropEffect::Move, TEnd::Escape, TDropEffect::None, false},
                      TDragCase{"RefusingTarget", TDropEffect::None, TEnd::Release, TDropEffect::None, false},
                      TDragCase{"FailingDrop", TDropEffect::Move, TEnd::Release, TDropEffect::None, true, true}),
    [](const ::testing::TestParamInfo<TDragCase>& info) { return std::string(info.param.name); });

TEST(OleDragBlocks, TheDataObjectGivesEachBlockWholeAndNothingItDoesNotHold) {
  EnsureOleInitialized();
  const std::vector<uint8_t> other{'o', 't', 'h', 'e', 'r', 0};
  TComPtr<IDataObject> data =
      MakeBlockDataObject({TDragBlock{BlockFormat(), kBlock}, TDragBlock{OtherFormat(), other}});
  EXPECT_TRUE(OffersBlock(*data, BlockFormat()));
  EXPECT_EQ(ReadBlock(*data, BlockFormat()), std::optional<std::vector<uint8_t>>(kBlock));
  EXPECT_EQ(ReadBlock(*data, OtherFormat()), std::optional<std::vector<uint8_t>>(other));
  const UINT absent = RegisterClipboardFormatW(L"Quillora drag test absent");
  EXPECT_FALSE(OffersBlock(*data, absent));
  EXPECT_FALSE(ReadBlock(*data, absent).has_value());
}

TEST(OleDragBlocks, EffectsMapBothWays) {
  for (const TDropEffect effect : {TDropEffect::None, TDropEffect::Copy, TDropEffect::Move})
    EXPECT_EQ(FromDropEffectMask(ToDropEffectMask(effect)), effect);
  EXPECT_EQ(FromDropEffectMask(DROPEFFECT_COPY | DROPEFFECT_MOVE), TDropEffect::Move);
  EXPECT_EQ(FromDropEffectMask(DROPEFFECT_LINK), TDropEffect::None);
}

TEST(OleDragBlocks, ATargetRegistersOnceAndRevokesWithItsOwner) {
  EnsureOleInitialized();
  TTargetWindow window;
  {
    TDropTarget target(window.Handle(), {});
    // A second registration is refused while the first holds the window.
    EXPECT_THROW(TDropTarget(window.Handle(), {}), std::exception);
  }
  // Revoked: the window can take a target again.
  EXPECT_NO_THROW(TDropTarget(window.Handle(), {}));
}

}  // namespace
}  // namespace quillora
