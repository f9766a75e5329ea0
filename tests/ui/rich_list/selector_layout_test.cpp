// The action selector's box: its sections, the cell sizes, fitting the grid to the work area
// and scaling with the DPI, against a toolkit whose controls have a fixed size.
#include <gtest/gtest.h>

#include "rich_test_support.h"
#include "ui/rich_list/selector_layout.h"

namespace quillora {
namespace {

using namespace rich_test;

class SelectorLayout : public ::testing::Test {
 protected:
  // The members start in declaration order, and each later one takes an earlier one: toolkit from
  // the log, host from both, manager from the host.
  Calls calls_;
  TFakeToolkit toolkit_{calls_};
  // The layouts built in these tests get their 100 x 30 controls from this toolkit while the scope
  // lives.
  TRichToolkitScope scope_{toolkit_};
  TFakeHost host_{calls_, toolkit_};
  TRichBoxManager manager_{host_};
  TRichRect screen_{0, 0, 1024, 768};

  // A selector with actions and most used entries (controls of 100 x 30, labels of 80 x 13);
  // the sample action item measures 40 high.
  struct TSelector {
    // Action captions are "a1", "a2", ... and most used captions are "m1", "m2", ..., so the tests
    // can name items in expectations.
    explicit TSelector(int actions, int mostUsed) {
      AddItems(layout.ActionItems(), actions, "a");
      AddItems(layout.MostUsedItems(), mostUsed, "m");
    }
    TSelectorLayout layout;
  };
  // At 144 DPI this gives a cell 60 high and labels of 120 x 20, half as large again as at 96.
  static TSelectorMeasures Measures(int dpi = 96) {
    TSelectorMeasures measures;
    measures.cellHeight = Scaled(40, dpi);
    // fill gives all three section labels (input, most used, actions) the same size.
    measures.labels.fill({Scaled(80, dpi), Scaled(13, dpi)});
    return measures;
  }
  // Columns and rows keep their default values, which the first test shows to be 2 x 8.
  static TSelectorSettings Defaults() {
    TSelectorSettings settings;
    settings.inputBoxVisible = true;
    settings.mostUsedVisible = true;
    return settings;
  }
};

TEST_F(SelectorLayout, DefaultsGiveTitleInputMostUsedAndATwoByEightGridOf200PixelCells) {
  TSelector s(20, 3);
  // False means no candidate list; with screen_ as the work area and no point given, the box is
  // centred.
  const TSelectorPlacement p = s.layout.Arrange(Defaults(), false, Measures(), screen_);
  EXPECT_EQ(p.sections, kSelectorInputSection | kSelectorMostUsedSection | kSelectorActionSection);
  EXPECT_EQ(p.columns, 2);
  EXPECT_EQ(p.rows, 8);
  EXPECT_EQ(p.cellWidth, 200);
  EXPECT_EQ(p.cellHeight, 40);
  // Title 14 high; input label at 15, box at 27 (21 high); most used label at 56, flow at 68;
  // action label at 106, grid at 118: 8 rows of 40 with gaps of 8 end at 494.
  EXPECT_EQ(p.clientSize, (TRichSize{3 + 408 + 3, 494 + 3}));
  EXPECT_EQ(p.title, (TRichRect{0, 0, 414, 14}));
  // The box is centred in the work area: (1024 - 414) / 2 = 305 and (768 - 497) / 2 = 135.
  EXPECT_EQ(p.position, (TRichPoint{(1024 - 414) / 2, (768 - 497) / 2}));
  // Labels are centred across the client width: (414 - 80) / 2 = 167.
  const int labelLeft = (414 - 80) / 2;
  EXPECT_EQ(p.labels[0], TRichRect::At({labelLeft, 15}, {80, 13}));
  EXPECT_EQ(p.labels[1], TRichRect::At({labelLeft, 56}, {80, 13}));
  EXPECT_EQ(p.labels[2], TRichRect::At({labelLeft, 106}, {80, 13}));
  EXPECT_EQ(s.layout.InputItem().Control().Bounds(), TRichRect::At({3, 27}, {408, 21}));
  EXPECT_EQ(s.layout.MostUsedItems()[0].Control().Bounds(), TRichRect::At({3, 68}, {100, 30}));
  // Item 8 sits at the top of the second column, so with 8 rows the grid fills down each column
  // before moving right; 208 is one 200-pixel cell plus its 8-pixel gap.
  EXPECT_EQ(s.layout.ActionItems()[8].Control().Bounds(), TRichRect::At({3 + 208, 118}, {200, 40}));
  // 16 cells: 15 actions and "More" with the other five.
  auto& grid = s.layout.ActionGrid();
  // 20 actions do not fit in 2 x 8 = 16 cells, so the last cell becomes "More" and holds the five
  // left over.
  EXPECT_EQ(grid.Visible().size(), 16u);
  EXPECT_EQ(CaptionOf(grid.Visible().back()), "More");
  EXPECT_EQ(Captions(grid.MoreItem().SubList().Items()), "a16 a17 a18 a19 a20");
  // Shown where it was placed, it stays there with that size.
  s.layout.Box().ShowAt(p.position);
  EXPECT_EQ(s.layout.Box().Control()->ScreenBounds(), TRichRect::At(p.position, p.clientSize));
}

TEST_F(SelectorLayout, TheCellWidthFollowsTheColumnCount) {
  // Pairs of column count and cell width: one column (or 0) gives 300, two or three give 200, four
  // and more give 150.
  const std::pair<int, int> cases[] = {{1, 300}, {2, 200}, {3, 200}, {4, 150}, {5, 150}, {10, 150}, {0, 300}, {99, 150}};
  for (auto [columns, width] : cases) {
    EXPECT_EQ(SelectorCellWidth(columns), width) << columns;
    TSelector s(40, 0);
    TSelectorSettings settings = Defaults();
    settings.columnCount = columns;
    // The work area is so large that fitting never cuts the column count, so only the width rule
    // is under test.
    const TSelectorPlacement p = s.layout.Arrange(settings, false, Measures(), {0, 0, 4000, 3000});
    EXPECT_EQ(p.cellWidth, width) << columns;
    EXPECT_EQ(s.layout.ActionItems()[0].Control().Bounds().Width(), width) << columns;
  }
}

TEST_F(SelectorLayout, CountsAreClampedAndFittedToTheWorkAreaBelowTheUpperSections) {
  struct Case {
    TRichRect area;
    int columns, rows;
    int expectedColumns, expectedRows;
  };
  // Rows fit into the height below the grid top at 118, with a pitch of 40 + 8 = 48. Columns fit
  // into the width with a pitch of cell width plus gap, and 5 columns of 150 give 158.
  const Case cases[] = {
      {{0, 0, 1024, 768}, 2, 8, 2, 8},
      {{0, 0, 640, 480}, 2, 8, 2, 7},      // (480 - 118) / 48 rows
      {{0, 0, 640, 480}, 5, 8, 4, 7},      // 640 / 158 columns
      {{0, 0, 200, 150}, 2, 8, 1, 1},      // a tiny screen still shows a cell
      {{0, 0, 1024, 768}, 0, 0, 1, 1},     // no setting gives an empty grid
      {{0, 0, 1024, 768}, -3, -1, 1, 1},
      {{0, 0, 1024, 768}, 99, 500, 6, 13},  // clamped to 10 x 50, then fitted
      {{0, 0, 4000, 4000}, 99, 500, 10, 50},
      {{1024, 100, 1664, 580}, 2, 8, 2, 7},  // a second monitor's work area
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " on " << c.area.Width() << "x" << c.area.Height());
    // 600 actions are more than the largest grid of 10 x 50 cells can hold, so every grid is full
    // and its visible count equals columns times rows.
    TSelector s(600, 3);
    TSelectorSettings settings = Defaults();
    settings.columnCount = c.columns;
    settings.rowCount = c.rows;
    const TSelectorPlacement p = s.layout.Arrange(settings, false, Measures(), c.area);
    EXPECT_EQ(p.columns, c.expectedColumns);
    EXPECT_EQ(p.rows, c.expectedRows);
    EXPECT_EQ(s.layout.ActionGrid().Visible().size(), static_cast<size_t>(p.columns * p.rows));
    // The 200 x 150 case is too small for even one cell, so the box is only checked to lie inside
    // the larger areas.
    if (c.area.Width() >= 640) {
      // The whole box fits where it goes.
      EXPECT_GE(p.position.x, c.area.left);
      EXPECT_GE(p.position.y, c.area.top);
      EXPECT_LE(p.position.x + p.clientSize.cx, c.area.right);
      EXPECT_LE(p.position.y + p.clientSize.cy, c.area.bottom);
    }
  }
  EXPECT_EQ(ClampSelectorColumns(11), 10);
  EXPECT_EQ(ClampSelectorRows(51), 50);
}

TEST_F(SelectorLayout, SectionsFollowThePreferencesTheCandidatesAndTheMostUsedList) {
  struct Case {
    const char* name;
    bool input, mostUsed, candidates;
    int mostUsedCount;
    unsigned sections;
    int gridTop;
  };
  // Section bits seen here are 1 for input, 2 for most used and 4 for actions, so 7 is all three.
  // An empty most used list drops that section like the preference does, and a candidate list
  // drops both upper sections.
  const Case cases[] = {
      {"all", true, true, false, 3, 7, 118},
      {"empty most used list", true, true, false, 0, 5, 68},
      {"most used off", true, false, false, 3, 5, 68},
      {"input off", false, true, false, 3, 6, 77},
      {"candidates", true, true, true, 3, 4, 27},
      {"only actions", false, false, false, 3, 4, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSelector s(3, c.mostUsedCount);
    TSelectorSettings settings = Defaults();
    settings.inputBoxVisible = c.input;
    settings.mostUsedVisible = c.mostUsed;
    // The third argument says whether a candidate list is shown.
    const TSelectorPlacement p = s.layout.Arrange(settings, c.candidates, Measures(), screen_);
    EXPECT_EQ(p.sections, c.sections);
    EXPECT_EQ(p.labels[0].has_value(), (c.sections & kSelectorInputSection) != 0);
    EXPECT_EQ(p.labels[1].has_value(), (c.sections & kSelectorMostUsedSection) != 0);
    EXPECT_TRUE(p.labels[2].has_value());
    EXPECT_EQ(s.layout.InputGrid().Enabled(), (c.sections & kSelectorInputSection) != 0);
    EXPECT_EQ(s.layout.InputItem().Control().Shown(), (c.sections & kSelectorInputSection) != 0);
    EXPECT_EQ(s.layout.MostUsedFlow().Enabled(), (c.sections & kSelectorMostUsedSection) != 0);
    // With input off, the most used label is at 15 and its 30-high flow at 27; after the 8 gap the
    // action label is at 65 and the grid at 77.
    EXPECT_EQ(s.layout.ActionItems()[0].Control().Bounds().top, c.gridTop);
    // Three actions take three rows of 40 with two gaps of 8, and the bottom margin of 3 follows.
    EXPECT_EQ(p.clientSize.cy, c.gridTop + 3 * 40 + 2 * 8 + 3);
  }
}

TEST_F(SelectorLayout, ItemStyleFollowsThePreferencesAndMostUsedEntriesShowCaptionsOnly) {
  TSelector s(2, 2);
  TSelectorSettings settings = Defaults();
  // The same layout is arranged twice, so the second pass has to turn the flags back on and not
  // just keep what the first pass set.
  for (bool on : {false, true}) {
    settings.showDescription = on;
    settings.showTip = on;
    s.layout.Arrange(settings, false, Measures(), screen_);
    auto& action = static_cast<TRichMenuItem&>(s.layout.ActionItems()[1]);
    auto& used = static_cast<TRichMenuItem&>(s.layout.MostUsedItems()[1]);
    EXPECT_EQ(action.ShowDescription(), on);
    EXPECT_EQ(action.ShowTip(), on);
    EXPECT_FALSE(used.ShowDescription());
    EXPECT_FALSE(used.ShowTip());
  }
}

TEST_F(SelectorLayout, OpenedFromTheMonitorWindowItGoesToTheGivenPoint) {
  TSelector s(3, 0);
  // The extra point is where the box is asked to go, in place of centring in the work area.
  const TSelectorPlacement p = s.layout.Arrange(Defaults(), false, Measures(), screen_, TRichPoint{900, 700});
  EXPECT_EQ(p.position, (TRichPoint{900, 700}));
  // ShowAt then keeps it inside the work area.
  s.layout.Box().ShowAt(p.position);
  const TRichRect shown = s.layout.Box().Control()->ScreenBounds();
  // From 900,700 a 414-wide box would run past the 1024 x 768 area, so it is shown with its
  // bottom-right corner on the point instead.
  EXPECT_EQ(shown.right, 900);
  EXPECT_EQ(shown.bottom, 700);
}

TEST_F(SelectorLayout, At144DpiEveryFigureIsOneAndAHalfTimesAsLargeAndTheBoxStillFits) {
  TFakeToolkit large{calls_, 144};
  // This inner scope makes the 144-DPI toolkit the one the layouts in this test get their controls
  // from; 150 x 45 is 100 x 30 scaled by 1.5.
  TRichToolkitScope scope{large};
  large.itemSize = {150, 45};
  for (TRichRect area : {TRichRect{0, 0, 1536, 1152}, TRichRect{0, 0, 800, 600}}) {
    SCOPED_TRACE(area.Width());
    TSelector s(40, 3);
    const TSelectorPlacement p = s.layout.Arrange(Defaults(), false, Measures(144), area);
    EXPECT_EQ(p.cellWidth, 300);
    EXPECT_EQ(p.title.Height(), 21);
    EXPECT_EQ(s.layout.ActionGrid().HorizontalGap(), 12);
    // The edit box is Scaled(21, 144), which is 31.5, and halves go up to 32; the 3-pixel margins
    // become 5 the same way.
    EXPECT_EQ(s.layout.InputItem().Control().Bounds().Height(), 32);  // the edit box, 21 at 96 DPI
    EXPECT_LE(p.position.y + p.clientSize.cy, area.bottom);
    EXPECT_LE(p.position.x + p.clientSize.cx, area.right);
    EXPECT_GE(p.position.y, area.top);
    if (area.Width() == 1536) {
      // The 96-DPI box at 1024 x 768 is 414 x 497: here every part is 1.5 times as large.
      EXPECT_EQ(p.columns, 2);
      EXPECT_EQ(p.rows, 8);
      // The width 612 is two 300-pixel cells and one 12-pixel gap; the grid is 8 rows of 60 with 7
      // gaps of 12.
      EXPECT_EQ(p.clientSize, (TRichSize{5 + 612 + 5, 22 + 19 + 32 + 12 + 19 + 45 + 12 + 19 + 8 * 60 + 7 * 12 + 5}));
    } else {
      // The 800 x 600 area cannot hold eight 60-pixel rows below the upper sections, so fitting
      // cuts the rows.
      EXPECT_LT(p.rows, 8);
    }
  }
}

}  // namespace
}  // namespace quillora
