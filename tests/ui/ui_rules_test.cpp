// The windows' platform-free rules: scaling by DPI, where a kept placement goes back, the
// multiple selection of a tree and the one event for a burst of selection notifications.
#include <gtest/gtest.h>

#include <vector>

#include "framework/dpi_scale.h"
#include "ui/multi_selection.h"
#include "ui/placement_rule.h"
#include "ui/selection_events.h"
#include "ui/splitter_rule.h"

namespace quillora {
namespace {

TEST(DpiScaleTest, ValuesAndRectanglesGrowWithTheDpi) {
  struct TCase {
    int value, dpi, scaled;
  };
  for (const TCase& c : {TCase{8, 96, 8}, TCase{8, 144, 12}, TCase{23, 144, 35}, TCase{75, 120, 94},
                         TCase{-20, 144, -30}, TCase{1, 72, 1}, TCase{0, 192, 0}, TCase{23, 192, 46}})
    EXPECT_EQ(ScaleForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
  // 1.5 times at 144 DPI; neighbours that touch keep touching at odd factors.
  EXPECT_EQ(ScaleForDpi(TLayoutRect{8, 4, 100, 23}, 144), (TLayoutRect{12, 6, 150, 35}));
  const TLayoutRect left = ScaleForDpi(TLayoutRect{0, 0, 75, 23}, 120);
  const TLayoutRect right = ScaleForDpi(TLayoutRect{75, 0, 75, 23}, 120);
  EXPECT_EQ(left.Left + left.Width, right.Left);
}

TEST(SplitterRuleTest, TheBarFollowsTheGrabPointAndKeepsBothPanesAtTheirMinimums) {
  // A span of 20..320 with a 6-pixel bar: the pane before keeps 40, the pane after 60.
  const TSplitRange range = SplitRange(20, 320, 6, 40, 60);
  EXPECT_EQ(range, (TSplitRange{60, 254}));
  struct TCase {
    int mouse, grab, position;
  };
  for (const TCase& c : {TCase{150, 3, 147},   // follows the mouse, less where it was grabbed
                         TCase{150, 0, 150},   // grabbed at its leading edge
                         TCase{61, 0, 61}, TCase{60, 0, 60}, TCase{59, 0, 60}, TCase{-500, 2, 60},
                         TCase{254, 0, 254}, TCase{255, 0, 254}, TCase{5000, 3, 254}})
    EXPECT_EQ(SplitterPosition(c.mouse, c.grab, range), c.position) << c.mouse << " grabbed at " << c.grab;
  // Too small for both minimums: the pane before keeps its own.
  const TSplitRange cramped = SplitRange(0, 80, 6, 40, 60);
  EXPECT_EQ(cramped, (TSplitRange{40, 40}));
  EXPECT_EQ(SplitterPosition(0, 0, cramped), 40);
  EXPECT_EQ(SplitterPosition(500, 0, cramped), 40);
  // Negative minimums count as none.
  EXPECT_EQ(SplitRange(0, 100, 4, -5, -5), (TSplitRange{0, 96}));
}

TEST(PlacementRuleTest, AKeptPlacementKeepsAStripOnTheArea) {
  const TScreenArea area{0, 0, 1920, 1040};
  struct TCase {
    TKeptPlacement stored, applied;
  };
  const TCase cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},       // inside: unchanged
      {{5000, 100, 400, 300}, {1900, 100, 400, 300}},     // beyond the right edge
      {{1900, 1020, 400, 300}, {1900, 1020, 400, 300}},   // exactly 20 pixels left: stays
      {{-500, 100, 400, 300}, {-380, 100, 400, 300}},     // beyond the left edge
      {{-381, -281, 400, 300}, {-380, -280, 400, 300}},   // one pixel too far up and left
      {{100, 3000, 400, 300}, {100, 1020, 400, 300}},     // below the bottom
      {{5000, 100, 9000, 300}, {1900, 100, 9000, 300}},   // wider than the area
  };
  for (const TCase& c : cases) EXPECT_EQ(KeepOnScreen(c.stored, area), c.applied) << c.stored.Left;
  // Another monitor's area (left of the primary one) is kept the same way.
  EXPECT_EQ(KeepOnScreen({0, 0, 400, 300}, {-1280, 0, 0, 1024}), (TKeptPlacement{-20, 0, 400, 300}));
}

class MultiSelectionTest : public ::testing::Test {
 protected:
  std::vector<TSelectableItem> shown_{1, 2, 3, 4, 5, 6};
  TMultiSelection selection_{[this] { return shown_; }};
  using Items = std::vector<TSelectableItem>;
};

TEST_F(MultiSelectionTest, ClicksWithModifiersSelectAsInAFileList) {
  struct TStep {
    TSelectableItem item;
    TSelectModifiers modifiers;
    Items selected;
  };
  const TStep steps[] = {
      {2, {}, {2}},                  // plain: one item
      {4, {true, false}, {2, 4}},    // Ctrl: added
      {2, {true, false}, {4}},       // Ctrl again: taken away, and the anchor is 2
      {5, {false, true}, {2, 3, 4, 5}},  // Shift: the range from the anchor
      {1, {false, true}, {2, 1}},    // Shift the other way: replaces the range
      {6, {true, false}, {2, 1, 6}}, // Ctrl: the anchor moves to 6
      {4, {true, true}, {2, 1, 6, 5, 4}},  // Ctrl+Shift: the range is added
      {3, {}, {3}},
  };
  for (const TStep& step : steps) {
    selection_.Click(step.item, step.modifiers);
    EXPECT_EQ(selection_.Selected(), step.selected) << "after item " << step.item;
  }
}

TEST_F(MultiSelectionTest, RangesRunOverTheItemsShownOnly) {
  selection_.Click(2, {});
  // The branch holding 3 and 4 was collapsed.
  shown_ = {1, 2, 5, 6};
  selection_.Click(6, {false, true});
  EXPECT_EQ(selection_.Selected(), (Items{2, 5, 6}));
  // An anchor no longer shown gives just the clicked item.
  selection_.Click(4, {});
  selection_.Click(6, {false, true});
  EXPECT_EQ(selection_.Selected(), (Items{6}));
}

TEST_F(MultiSelectionTest, KeysAndRemovalsKeepTheSetRight) {
  EXPECT_TRUE(selection_.KeyMove(3, {}));
  EXPECT_FALSE(selection_.KeyMove(4, {true, false}));  // Ctrl+arrow moves the focus only
  EXPECT_EQ(selection_.Selected(), (Items{3}));
  EXPECT_TRUE(selection_.KeyMove(5, {false, true}));
  EXPECT_EQ(selection_.Selected(), (Items{3, 4, 5}));
  EXPECT_TRUE(selection_.Toggle(4));
  EXPECT_EQ(selection_.Selected(), (Items{3, 5}));
  EXPECT_TRUE(selection_.Forget(5));
  EXPECT_FALSE(selection_.Forget(5));
  EXPECT_FALSE(selection_.IsSelected(5));
  EXPECT_FALSE(selection_.Click(3, {}));  // already exactly that
  EXPECT_TRUE(selection_.Clear());
  EXPECT_FALSE(selection_.Anchor().has_value());
}

TEST(SelectionEventsTest, ABurstGivesOneEventAndGuardedChangesNone) {
  TSelectionEvents events;
  // A click: the old item loses the selection, the new one gains it, the focus moves.
  EXPECT_TRUE(events.Notified());
  EXPECT_FALSE(events.Notified());
  EXPECT_FALSE(events.Notified());
  EXPECT_TRUE(events.Deliver());
  EXPECT_FALSE(events.Deliver());
  {
    const TSelectionEvents::TGuard guard(events);
    EXPECT_FALSE(events.Notified());
    const TSelectionEvents::TGuard nested(events);
    EXPECT_FALSE(events.Notified());
  }
  EXPECT_FALSE(events.Deliver());
  // A burst that began before a guard is delivered after it.
  EXPECT_TRUE(events.Notified());
  {
    const TSelectionEvents::TGuard guard(events);
    EXPECT_FALSE(events.Deliver());
    EXPECT_FALSE(events.Notified());
  }
  EXPECT_TRUE(events.Notified());
  EXPECT_TRUE(events.Deliver());
}

}  // namespace
}  // namespace quillora
