// The Windows side of the popup boxes: hiding a box disables the thread's other windows only
// for the moment and gives back exactly the state they had; its colours as painted; the
// foreground lock time-out is lifted for the session only and put back on every path.
#include <gtest/gtest.h>

#include "window_test_support.h"

#include <memory>
#include <stdexcept>
#include <vector>

#include "input/keystrokes_win.h"
#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/win/rich_box_host_win.h"
#include "ui/rich_list/win/rich_toolkit_win.h"

namespace quillora {
namespace {

using test::TUniqueWindow;

TUniqueWindow VisibleWindow(const wchar_t* title, bool enabled) {
  TUniqueWindow window(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 200, 100, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr));
  EnableWindow(window.get(), enabled ? TRUE : FALSE);
  return window;
}

// The Windows side installed as the program does it, with a box of two entries.
class RichBoxWindow : public ::testing::Test {
 protected:
  RichBoxWindow() {
    host_.SetManager(&boxes_);
    for (const char16_t* caption : {u"First", u"Second"}) {
      auto item = std::make_unique<TRichMenuItem>();
      item->SetCaption(caption);
      item->SetDescription(u"An entry of the test");
      items_.push_back(&list_.Add(std::move(item)));
    }
  }
  ~RichBoxWindow() override { boxes_.CloseAll(); }
  TRichListPopupContainer& Box() { return list_.PopupContainer(); }
  HWND BoxWindow() { return reinterpret_cast<HWND>(Box().Control()->Handle()); }

  TRichWinToolkit toolkit_;
  TRichToolkitScope scope_{toolkit_};
  TRichBoxHostWin host_;
  TRichBoxManager boxes_{host_};
  TRichList list_;
  std::vector<TRichMenuItem*> items_;
};

TEST_F(RichBoxWindow, HidingGivesBackExactlyTheStateEachWindowHad) {
  // A window a modal dialog disabled stays disabled; the others come back enabled.
  const bool enabledBefore[] = {true, false, true};
  std::vector<TUniqueWindow> windows;
  for (bool enabled : enabledBefore) windows.push_back(VisibleWindow(L"other", enabled));
  Box().ShowAt({100, 100});
  ASSERT_TRUE(IsWindowVisible(BoxWindow()));
  Box().Hide();
  EXPECT_FALSE(IsWindowVisible(BoxWindow()));
  for (size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(IsWindowEnabled(windows[i].get()) != FALSE, enabledBefore[i]) << "window " << i;
}

COLORREF PixelOf(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

TEST_F(RichBoxWindow, PaintsItsBorderBackgroundAndTheSelectedEntry) {
  Box().ShowAt({100, 100});
  boxes_.Select(items_[1]);
  ASSERT_TRUE(test::PollUntil([&] { return items_[1]->Selected(); }));
  RedrawWindow(BoxWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const TRichRect first = items_[0]->Control().Bounds();
  const TRichRect second = items_[1]->Control().Bounds();
  // The border of the top box, the box's colour between entries, the highlight and its frame.
  EXPECT_EQ(PixelOf(BoxWindow(), 0, 0), TRichBoxWindowWin::kTopBorder);
  EXPECT_EQ(PixelOf(BoxWindow(), first.right - 2, first.bottom - 2), TRichBoxWindowWin::kBackground);
  EXPECT_EQ(PixelOf(BoxWindow(), second.right - 2, second.bottom - 2), TRichMenuControlWin::kHighlight);
  EXPECT_EQ(PixelOf(BoxWindow(), second.left, second.top), TRichMenuControlWin::kFrame);
}

DWORD ForegroundLockTimeout() {
  DWORD timeout = 0;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
  return timeout;
}

void SetForegroundLockTimeout(DWORD timeout) {
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)), 0));
}

// The value the user's profile keeps, if any.
std::wstring StoredForegroundLockTimeout() {
  DWORD value = 0, size = sizeof value;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"ForegroundLockTimeout",
                                      RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS ? std::to_wstring(value) : L"none";
}

TEST(ForegroundLockTimeoutOff, LiftedForTheSessionAndPutBackOnEveryPath) {
  const DWORD original = ForegroundLockTimeout();
  const std::wstring stored = StoredForegroundLockTimeout();
  SetForegroundLockTimeout(123456);
  ASSERT_EQ(ForegroundLockTimeout(), 123456u);
  EXPECT_THROW(
      {
        const TForegroundLockTimeoutOff lifted;
        EXPECT_EQ(ForegroundLockTimeout(), 0u);
        throw std::runtime_error("a step failed");
      },
      std::runtime_error);
  EXPECT_EQ(ForegroundLockTimeout(), 123456u);
  {
    const TForegroundLockTimeoutOff lifted;
    EXPECT_EQ(ForegroundLockTimeout(), 0u);
  }
  EXPECT_EQ(ForegroundLockTimeout(), 123456u);
  SetForegroundLockTimeout(original);
  // Nothing of this reached the user's profile.
  EXPECT_EQ(StoredForegroundLockTimeout(), stored);
}

}  // namespace
}  // namespace quillora
