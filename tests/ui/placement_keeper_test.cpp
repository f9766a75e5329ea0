// The placement keeper: what it records of a window and where Apply puts one back.
#include <gtest/gtest.h>

#include <vector>

#include "framework/win/window_win.h"
#include "ui/placement_keeper_win.h"

namespace quillora {
namespace {

// Creates a top-level window at 100,80, 320 by 240, shown without activation. sizeable picks a
// resizable frame or a fixed caption-and-menu popup.
class TPlacedWindow : public TWindow {
 public:
  explicit TPlacedWindow(bool sizeable) {
    const DWORD style = sizeable ? WS_OVERLAPPEDWINDOW : WS_POPUP | WS_CAPTION | WS_SYSMENU;
    Create({L"QuilloraPlacedWindow"}, 0, L"Placed", style, 100, 80, 320, 240);
    ShowWindow(Handle(), SW_SHOWNA);
  }
  using TWindow::Destroy;
};

RECT WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

RECT BoundsOf(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  return bounds;
}

// Supplies the keeper's stored placement and keeps every placement it writes, so tests see both
// the latest and how many writes happened.
struct TStore {
  TStoredPlacement stored;
  std::vector<TStoredPlacement> written;
  TPlacementKeeper keeper{[this] { return stored; }, [this](const TStoredPlacement& placement) {
                            stored = placement;
                            written.push_back(placement);
                          }};
};

TEST(PlacementKeeperTest, ApplyPutsTheWindowBackWithAStripOnTheWorkArea) {
  const RECT area = WorkArea();
  struct TCase {
    const char* name;
    bool sizeable;
    TStoredPlacement stored;
    RECT expected;  // left, top, right, bottom
  };
  // Placements are left, top, width, height. A width of -1 keeps the created bounds
  // 100,80,420,320. Far right, left becomes area.right - 20; far above, top becomes area.top - 180
  // for height 200. Either way 20 pixels stay on the work area. Without a sizeable frame only the
  // position applies: 150+320 gives 470 and 120+240 gives 360.
  const TCase cases[] = {
      {"nothing stored", true, {500, 400, -1, 0}, {100, 80, 420, 320}},
      {"inside", true, {150, 120, 300, 200}, {150, 120, 450, 320}},
      {"beyond the right edge", true, {5000, 120, 300, 200}, {area.right - 20, 120, area.right + 280, 320}},
      {"above the top", true, {150, -900, 300, 200}, {150, area.top - 180, 450, area.top + 20}},
      {"not sizeable keeps its size", false, {150, 120, 900, 900}, {150, 120, 470, 360}},
  };
  for (const TCase& c : cases) {
    TPlacedWindow window(c.sizeable);
    TStore store;
    store.stored = c.stored;
    store.keeper.Attach(window.Handle());
    store.keeper.Apply();
    const RECT bounds = BoundsOf(window.Handle());
    EXPECT_EQ(bounds.left, c.expected.left) << c.name;
    EXPECT_EQ(bounds.top, c.expected.top) << c.name;
    EXPECT_EQ(bounds.right, c.expected.right) << c.name;
    EXPECT_EQ(bounds.bottom, c.expected.bottom) << c.name;
    // Applying records nothing.
    EXPECT_TRUE(store.written.empty()) << c.name;
  }
}

TEST(PlacementKeeperTest, MovesSizesStatesAndTheEndAreRecorded) {
  TPlacedWindow window(true);
  TStore store;
  store.keeper.Attach(window.Handle());
  MoveWindow(window.Handle(), 60, 70, 400, 300, TRUE);
  // MoveWindow runs no modal move loop, so the end-of-move message is sent by hand; the keeper
  // records there.
  SendMessageW(window.Handle(), WM_EXITSIZEMOVE, 0, 0);
  ASSERT_FALSE(store.written.empty());
  EXPECT_EQ(store.stored, (TStoredPlacement{60, 70, 400, 300, TKeptWindowState::Normal}));
  // Maximised: only the state; the normal placement stays for the next run.
  SendMessageW(window.Handle(), WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_EQ(store.stored, (TStoredPlacement{60, 70, 400, 300, TKeptWindowState::Maximized}));
  ShowWindow(window.Handle(), SW_RESTORE);
  EXPECT_EQ(store.stored.State, TKeptWindowState::Normal);
  MoveWindow(window.Handle(), 90, 95, 410, 310, TRUE);
  const size_t before = store.written.size();
  // Destroying the window writes its last normal placement 90,95,410,310 and detaches the keeper.
  window.Destroy();
  EXPECT_GT(store.written.size(), before);
  EXPECT_EQ(store.stored, (TStoredPlacement{90, 95, 410, 310, TKeptWindowState::Normal}));
  EXPECT_EQ(store.keeper.Attached(), nullptr);
}

}  // namespace
}  // namespace quillora
