// The flicker damper: WM_SIZE deferred while a themed window is dragged, one WM_SIZE after.
#include <gtest/gtest.h>

#include <vector>

#include "framework/win/window_win.h"
#include "ui/anti_theme_flicker_win.h"

namespace quillora {
namespace {

struct TFakeSystem {
  bool themes = true;
  bool dragging = false;
};

// A window whose layout (its WM_SIZE handling) the damper decides on.
class TSizedWindow : public TWindow {
 public:
  explicit TSizedWindow(TAntiThemeFlicker& damper) : damper_(damper) {
    Create({L"QuilloraSizedWindow"}, 0, L"Sized", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
    laidOut.clear();
  }
  using TWindow::Destroy;
  std::vector<WPARAM> laidOut;  // the size types of the layouts done

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE && damper_.HandleSize(Handle(), lParam)) laidOut.push_back(wParam);
    return DefaultHandling(message, wParam, lParam);
  }
  TAntiThemeFlicker& damper_;
};

class AntiThemeFlickerTest : public ::testing::Test {
 protected:
  TFakeSystem system_;
  TAntiThemeFlicker damper_{{[this] { return system_.themes; }, [this](HWND) { return system_.dragging; }}};
};

TEST_F(AntiThemeFlickerTest, LayoutWaitsForTheEndOfADragAndHappensOnce) {
  TSizedWindow window(damper_);
  system_.dragging = true;
  MoveWindow(window.Handle(), 50, 50, 320, 220, FALSE);
  MoveWindow(window.Handle(), 50, 50, 340, 240, FALSE);
  EXPECT_TRUE(window.laidOut.empty());
  EXPECT_NE(GetPropW(window.Handle(), TAntiThemeFlicker::kSizingProperty), nullptr);
  damper_.Idle();  // still dragging
  EXPECT_TRUE(window.laidOut.empty());
  system_.dragging = false;
  damper_.Idle();
  damper_.Idle();
  EXPECT_EQ(window.laidOut, std::vector<WPARAM>{SIZE_RESTORED});
  EXPECT_EQ(GetPropW(window.Handle(), TAntiThemeFlicker::kSizingProperty), nullptr);
}

TEST_F(AntiThemeFlickerTest, WithoutThemesOrADragLayoutHappensAtOnce) {
  struct TCase {
    bool themes, dragging;
  };
  for (const TCase c : {TCase{false, true}, TCase{true, false}, TCase{false, false}}) {
    system_ = {c.themes, c.dragging};
    TSizedWindow window(damper_);
    MoveWindow(window.Handle(), 50, 50, 320, 220, FALSE);
    EXPECT_EQ(window.laidOut.size(), 1u) << c.themes << c.dragging;
  }
  // A size of zero is laid out at once even while dragging.
  system_ = {true, true};
  TSizedWindow window(damper_);
  EXPECT_TRUE(damper_.HandleSize(window.Handle(), 0));
}

TEST_F(AntiThemeFlickerTest, AWindowGoneBeforeTheDragEndedIsForgotten) {
  auto window = std::make_unique<TSizedWindow>(damper_);
  system_.dragging = true;
  MoveWindow(window->Handle(), 50, 50, 320, 220, FALSE);
  window.reset();
  system_.dragging = false;
  EXPECT_NO_THROW(damper_.Idle());
  // A new window (even one given the same handle) is not laid out for the old one.
  TSizedWindow other(damper_);
  damper_.Idle();
  EXPECT_TRUE(other.laidOut.empty());
}

}  // namespace
}  // namespace quillora
