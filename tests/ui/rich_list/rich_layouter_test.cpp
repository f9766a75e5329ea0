// Layouters of the rich list popups: which items a box shows, where, the "More" item, and the
// moves of the arrow keys, against a toolkit whose controls have a fixed size.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "rich_test_support.h"

namespace quillora {
namespace {

using namespace rich_test;

class RichLayouter : public ::testing::Test {
 protected:
  Calls calls_;
  TFakeToolkit toolkit_{calls_};
  TRichToolkitScope scope_{toolkit_};
  TRichList list_;

  // The list's box with its default grid, laid out.
  TRichListLayouterGrid& Grid() {
    auto& grid = static_cast<TRichListLayouterGrid&>(list_.PopupContainer().Layouter());
    return grid;
  }
  template <class L>
  static std::unique_ptr<L> WithOwnSource(std::unique_ptr<L> layouter) {
    layouter->Source();
    return layouter;
  }
  template <class L>
  L& LaidOut(L& layouter) {
    layouter.RequestLayout(true);
    layouter.Layout();
    return layouter;
  }
};

TEST_F(RichLayouter, TheDefaultGridShowsNineAndMoreWhenTheListHasMoreThanTen) {
  struct Case {
    int count;
    const char* shown;
    const char* inMore;  // nullptr: no "More" shown
  };
  const Case cases[] = {
      {12, "1 2 3 4 5 6 7 8 9 More", "10 11 12"},
      {11, "1 2 3 4 5 6 7 8 9 More", "10 11"},
      {10, "1 2 3 4 5 6 7 8 9 10", nullptr},
      {3, "1 2 3", nullptr},
      {0, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    list_.Clear();
    AddItems(list_, c.count);
    auto& grid = LaidOut(Grid());
    EXPECT_EQ(Captions(grid.Visible()), c.shown);
    EXPECT_EQ(grid.MoreShown(), c.inMore != nullptr);
    if (c.inMore) {
      EXPECT_EQ(Captions(grid.MoreItem().SubList().Items()), c.inMore);
    }
    // Items in "More" are not shown in the box; shown ones are placed and shown.
    for (size_t i = 0; i < list_.Count(); ++i) {
      const bool shown = std::find(grid.Visible().begin(), grid.Visible().end(), &list_[i]) != grid.Visible().end();
      EXPECT_EQ(list_[i].Control().Shown(), shown) << i;
      EXPECT_EQ(list_[i].InLayout(), shown) << i;
    }
  }
}

TEST_F(RichLayouter, MoreIsAMenuEntryWithItsCaptionDescriptionArrowAndANonOwningSubList) {
  AddItems(list_, 12);
  auto& more = LaidOut(Grid()).MoreItem();
  EXPECT_EQ(more.Caption(), u"More");
  EXPECT_EQ(more.Description(), u"Show more items");
  EXPECT_TRUE(more.ShowsArrow());
  EXPECT_TRUE(more.OpensSubList());
  EXPECT_FALSE(more.SubList().Owning());
  EXPECT_EQ(more.SubList().ParentItem(), &more);
  // Removing items from the list frees them and lays out again: the sub-list follows.
  list_.Remove(list_[11]);
  list_.Remove(list_[10]);
  EXPECT_TRUE(Grid().Pending());
  EXPECT_EQ(Captions(LaidOut(Grid()).Visible()), "1 2 3 4 5 6 7 8 9 10");
  EXPECT_TRUE(more.SubList().Empty());
}

// An item that writes down when it is freed.
class TCountedItem : public TRichMenuItem {
 public:
  explicit TCountedItem(int& freed) : freed_(freed) {}
  ~TCountedItem() override { ++freed_; }

 private:
  int& freed_;
};

TEST_F(RichLayouter, ReshufflingKeepsRemovedItemsUntilTheyAreAddedBackOrTheReshuffleEnds) {
  int freed = 0;
  TRichItem* items[3];
  for (auto*& item : items) item = &list_.Add(std::make_unique<TCountedItem>(freed));
  list_.BeginReshuffle();
  list_.Remove(*items[0]);
  list_.Remove(*items[2]);
  EXPECT_EQ(freed, 0);
  list_.InsertRef(0, *items[2]);
  EXPECT_EQ(list_.Items(), (std::vector<TRichItem*>{items[2], items[1]}));
  EXPECT_EQ(items[2]->List(), &list_);
  list_.EndReshuffle();
  EXPECT_EQ(freed, 1);  // the one not added back
  list_.Move(0, 1);
  EXPECT_EQ(list_.Items(), (std::vector<TRichItem*>{items[1], items[2]}));
  list_.Remove(*items[1]);
  EXPECT_EQ(freed, 2);
  // An owning list holds only what it owns.
  TRichMenuItem stranger;
  EXPECT_THROW(list_.AddRef(stranger), Exception);
  TRichList refs(false);
  EXPECT_THROW(refs.Add(std::make_unique<TRichMenuItem>()), Exception);
  // A list that only refers to an item loses it when the item is freed.
  refs.AddRef(*items[2]);
  list_.Clear();
  EXPECT_EQ(freed, 3);
  EXPECT_TRUE(refs.Empty());
}

TEST_F(RichLayouter, HiddenItemsAndTheIndexRangeAreLeftOut) {
  auto items = AddItems(list_, 6);
  items[1]->SetVisible(false);
  auto& grid = Grid();
  grid.SetFirstIndex(1);
  grid.SetLastIndex(4);
  EXPECT_EQ(Captions(LaidOut(grid).Visible()), "3 4 5");
}

TEST_F(RichLayouter, GridCellsFollowTheOrderAndBoundsCoverTheCellsUsed) {
  struct Case {
    int order, rows, columns, count;
    TRichPoint lastAt;  // the last item's cell origin
    TRichRect bounds;
  };
  // Cells of 100 x 30 with gaps of 8, from the box's inset (3, 3).
  const Case cases[] = {
      {1, 3, 2, 5, {3 + 108, 3 + 38}, {3, 3, 3 + 208, 3 + 106}},  // column by column
      {0, 3, 2, 5, {3, 3 + 76}, {3, 3, 3 + 208, 3 + 106}},        // row by row
      {0, 3, 4, 3, {3 + 216, 3}, {3, 3, 3 + 316, 3 + 30}},
      {1, 1, 1, 1, {3, 3}, {3, 3, 103, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.order << " " << c.rows << "x" << c.columns << " " << c.count);
    list_.Clear();
    AddItems(list_, c.count);
    auto& grid = Grid();
    grid.SetOrder(c.order);
    grid.SetRows(c.rows);
    grid.SetColumns(c.columns);
    LaidOut(grid);
    EXPECT_EQ(list_[list_.Count() - 1].Control().Bounds(), TRichRect::At(c.lastAt, {100, 30}));
    EXPECT_EQ(grid.Bounds(), c.bounds);
  }
}

TEST_F(RichLayouter, CellSizeIsTheLargestControlUnlessGiven) {
  auto items = AddItems(list_, 3);
  items[1]->Control().SetPreferredSize({140, 20});
  items[2]->Control().SetPreferredSize({90, 44});
  auto& grid = LaidOut(Grid());
  EXPECT_EQ(grid.CellSize(), (TRichSize{140, 44}));
  grid.SetCellWidth(200);
  grid.SetCellHeight(10);
  LaidOut(grid);
  EXPECT_EQ(items[2]->Control().Bounds(), TRichRect::At({3, 3 + 2 * 18}, {200, 10}));
}

TEST_F(RichLayouter, AGridWithNoCellsShowsNothing) {
  AddItems(list_, 4);
  for (auto [rows, columns] : {std::pair{0, 3}, std::pair{3, 0}, std::pair{-1, 2}}) {
    auto& grid = Grid();
    grid.SetRows(rows);
    grid.SetColumns(columns);
    EXPECT_TRUE(LaidOut(grid).Visible().empty());
    EXPECT_FALSE(list_[0].Control().Shown());
  }
}

// The grid's moves, with the limits one past the cells in use, as the table says.
TEST_F(RichLayouter, GridNavigationWrapsAtTheLimitsOnePastTheCellsInUse) {
  using D = TRichDirection;
  struct Case {
    int order, rows, columns, count, from;
    D direction;
    bool wrap;
    int expected;  // index of the item reached, -1: none
  };
  const Case cases[] = {
      // Column by column, 3 x 3 with 7 items: 4 row places, 3 column places.
      {1, 3, 3, 7, 0, D::Up, true, 3},
      {1, 3, 3, 7, 0, D::Up, false, -1},
      {1, 3, 3, 7, 2, D::Down, true, 3},
      {1, 3, 3, 7, 3, D::Down, true, 4},
      {1, 3, 3, 7, 6, D::Right, true, 0},
      {1, 3, 3, 7, 6, D::Right, false, -1},
      {1, 3, 3, 7, 5, D::Right, true, -1},
      {1, 3, 3, 7, 0, D::Left, true, 6},
      {1, 3, 3, 7, 1, D::Left, true, -1},
      {1, 3, 3, 7, 4, D::Left, false, 1},
      // Row by row, 3 x 3 with 7 items: 3 row places, 4 column places.
      {0, 3, 3, 7, 2, D::Right, true, 3},
      {0, 3, 3, 7, 0, D::Left, true, 3},
      {0, 3, 3, 7, 6, D::Down, true, 0},
      {0, 3, 3, 7, 6, D::Down, false, -1},
      {0, 3, 3, 7, 4, D::Down, true, -1},
      {0, 3, 3, 7, 1, D::Up, true, -1},
      {0, 3, 3, 7, 0, D::Up, true, 6},
      {0, 3, 3, 7, 4, D::Up, false, 1},
      // One column of 5 (the default grid): down on the last stays, up on the first too.
      {1, 10, 1, 5, 4, D::Down, true, -1},
      {1, 10, 1, 5, 0, D::Up, true, -1},
      {1, 10, 1, 5, 1, D::Down, true, 2},
      // A full column of 10: down on the last has nowhere to go.
      {1, 10, 1, 10, 9, D::Down, true, -1},
      // Previous, next, first and last over the shown items.
      {1, 10, 1, 5, 0, D::Previous, true, 4},
      {1, 10, 1, 5, 0, D::Previous, false, -1},
      {1, 10, 1, 5, 4, D::Next, true, 0},
      {1, 10, 1, 5, 2, D::First, true, 0},
      {1, 10, 1, 5, 2, D::Last, true, 4},
      // From no item: up gives the last, down the first, left and right nothing.
      {1, 10, 1, 5, -1, D::Up, true, 4},
      {1, 10, 1, 5, -1, D::Down, true, 0},
      {1, 10, 1, 5, -1, D::Left, true, -1},
      {1, 10, 1, 5, -1, D::Next, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " " << c.rows << "x" << c.columns << " of " << c.count
                                    << " from " << c.from << " dir " << static_cast<int>(c.direction) << " wrap "
                                    << c.wrap);
    list_.Clear();
    AddItems(list_, c.count);
    auto& grid = Grid();
    grid.SetOrder(c.order);
    grid.SetRows(c.rows);
    grid.SetColumns(c.columns);
    LaidOut(grid);
    TRichItem* from = c.from < 0 ? nullptr : &list_[static_cast<size_t>(c.from)];
    TRichItem* reached = grid.Navigate(from, c.direction, c.wrap);
    EXPECT_EQ(reached ? list_.IndexOf(*reached) : -1, c.expected);
  }
}

TEST_F(RichLayouter, GridEdgeFlagsTellTheBordersOfTheGrid) {
  AddItems(list_, 7);
  auto& grid = Grid();
  grid.SetOrder(0);
  grid.SetRows(3);
  grid.SetColumns(3);
  LaidOut(grid);
  const unsigned expected[] = {1 | 2, 2, 2 | 4, 1, 0, 4, 1 | 8};
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(grid.EdgeFlags(list_[i]), expected[i]) << i;
}

TEST_F(RichLayouter, FlowShowsWhatFitsTheWidthAndPutsTheRestInMore) {
  struct Case {
    int width;
    const char* shown;
  };
  // Items 100 wide with gaps of 8; "More" is 100 wide too.
  const Case cases[] = {
      {1000, "1 2 3 4 5"},
      {540, "1 2 3 4 5"},  // the last fits in the place "More" would take
      {531, "1 2 3 More"},
      {431, "1 2 3 More"},
      {323, "1 2 More"},
      {100, "More"},
  };
  auto owned = std::make_unique<TRichListLayouterFlow>();
  auto& flow = *owned;
  list_.PopupContainer().SetLayouter(std::move(owned));
  AddItems(list_, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    flow.SetWidth(c.width);
    EXPECT_EQ(Captions(LaidOut(flow).Visible()), c.shown);
  }
  EXPECT_FALSE(flow.MoreItem().ShowDescription());
  // Placed left to right from the origin, each at its own width and the tallest height.
  flow.SetWidth(1000);
  list_[2].Control().SetPreferredSize({60, 40});
  LaidOut(flow);
  EXPECT_EQ(list_[3].Control().Bounds(), TRichRect::At({3 + 108 + 108 + 68, 3}, {100, 40}));
  EXPECT_EQ(flow.Bounds(), (TRichRect{3, 3, 3 + 4 * 108 + 68, 43}));
  // Right and down go to the next, left and up to the previous; edges: first left, last right.
  EXPECT_EQ(flow.Navigate(&list_[1], TRichDirection::Down, true), &list_[2]);
  EXPECT_EQ(flow.Navigate(&list_[1], TRichDirection::Up, true), &list_[0]);
  EXPECT_EQ(flow.Navigate(&list_[4], TRichDirection::Right, true), &list_[0]);
  EXPECT_EQ(flow.EdgeFlags(list_[0]), 1u | 2u | 8u);
  EXPECT_EQ(flow.EdgeFlags(list_[2]), 2u | 8u);
  EXPECT_EQ(flow.EdgeFlags(list_[4]), 2u | 4u | 8u);
}

TEST_F(RichLayouter, ItemAtFindsTheShownItemUnderAPoint) {
  AddItems(list_, 3);
  auto& grid = LaidOut(Grid());
  EXPECT_EQ(grid.ItemAt({10, 10}), &list_[0]);
  EXPECT_EQ(grid.ItemAt({10, 3 + 38 + 29}), &list_[1]);
  EXPECT_EQ(grid.ItemAt({10, 3 + 30 + 2}), nullptr);  // in the gap
  EXPECT_EQ(grid.ItemAt({200, 10}), nullptr);
}

// A flow of three entries above a grid of two columns: the arrows cross between them to the
// first entry that overlaps across the move.
TEST_F(RichLayouter, CompoundMovesAcrossChildrenAtTheirEdges) {
  auto compound = std::make_unique<TRichListCompoundLayouter>();
  auto& flow = compound->Add(WithOwnSource(std::make_unique<TRichListLayouterFlow>()));
  auto& grid = compound->Add(WithOwnSource(std::make_unique<TRichListLayouterGrid>()));
  auto top = AddItems(flow.Source(), 3, "f");
  for (TRichItem* item : top) item->Control();  // made at 100 x 30
  toolkit_.itemSize = {150, 30};
  auto cells = AddItems(grid.Source(), 4, "g");
  flow.SetWidth(1000);
  grid.SetOrder(0);
  grid.SetColumns(2);
  grid.SetRows(2);
  grid.SetOrigin({0, 50});
  TRichListCompoundLayouter& c = *compound;
  list_.PopupContainer().SetLayouter(std::move(compound));
  LaidOut(c);
  ASSERT_EQ(Captions(c.Visible()), "f1 f2 f3 g1 g2 g3 g4");
  // The flow's entries are at x 3, 111, 219 (100 wide); the grid's columns at x 3 and 161.
  EXPECT_EQ(c.Navigate(cells[1], TRichDirection::Up, true), top[1]);  // 161..311 meets f2 first
  EXPECT_EQ(c.Navigate(cells[0], TRichDirection::Up, true), top[0]);
  EXPECT_EQ(c.Navigate(top[2], TRichDirection::Down, true), cells[1]);
  EXPECT_EQ(c.Navigate(top[0], TRichDirection::Down, true), cells[0]);
  // Inside a child, its own moves; away from the other child, the child's own wrap.
  EXPECT_EQ(c.Navigate(cells[0], TRichDirection::Down, true), cells[2]);
  EXPECT_EQ(c.Navigate(cells[2], TRichDirection::Down, true), nullptr);
  // Previous and next run on into the neighbouring child.
  EXPECT_EQ(c.Navigate(top[2], TRichDirection::Next, true), cells[0]);
  EXPECT_EQ(c.Navigate(cells[0], TRichDirection::Previous, true), top[2]);
  EXPECT_EQ(c.Navigate(cells[3], TRichDirection::Next, true), top[0]);
  // A disabled child is passed over.
  flow.SetEnabled(false);
  LaidOut(c);
  EXPECT_EQ(c.Navigate(cells[0], TRichDirection::Up, true), nullptr);
  EXPECT_FALSE(top[0]->Control().Shown());
  EXPECT_EQ(c.Bounds(), grid.Bounds());
}

TEST_F(RichLayouter, CompoundBoundsAreTheUnionOfItsChildrenOffsetByItsOrigin) {
  auto compound = std::make_unique<TRichListCompoundLayouter>();
  auto& a = compound->Add(WithOwnSource(std::make_unique<TRichListLayouterGrid>()));
  auto& b = compound->Add(WithOwnSource(std::make_unique<TRichListLayouterGrid>()));
  AddItems(a.Source(), 2, "a");
  AddItems(b.Source(), 1, "b");
  b.SetOrigin({200, 10});
  TRichListCompoundLayouter& c = *compound;
  list_.PopupContainer().SetLayouter(std::move(compound));
  LaidOut(c);
  // The box's inset (3, 3) is the compound's origin; the children are placed from it.
  EXPECT_EQ(a.Source()[1].Control().Bounds(), TRichRect::At({3, 3 + 38}, {100, 30}));
  EXPECT_EQ(b.Source()[0].Control().Bounds(), TRichRect::At({203, 13}, {100, 30}));
  EXPECT_EQ(c.Bounds(), (TRichRect{3, 3, 303, 71}));
  EXPECT_EQ(c.ItemAt({250, 20}), &b.Source()[0]);
}

TEST_F(RichLayouter, ALayouterGivenFromOutsideLetsGoOfItsControlsWhenItsBoxGoesAway) {
  TRichListLayouterGrid grid;  // outlives the box
  AddItems(grid.Source(), 12);
  {
    TRichList boxList;
    boxList.PopupContainer().SetLayouter(grid);
    LaidOut(grid);
    ASSERT_EQ(grid.Source()[0].Control().Container(), &boxList.PopupContainer());
    ASSERT_TRUE(grid.MoreShown());
  }
  EXPECT_EQ(grid.Container(), nullptr);
  for (TRichItem* item : grid.Source().Items()) EXPECT_EQ(item->Control().Container(), nullptr);
  EXPECT_EQ(grid.MoreItem().Control().Container(), nullptr);
}

TEST_F(RichLayouter, GapsAndTheBoxInsetScaleWithTheDpi) {
  TFakeToolkit large{calls_, 144};
  TRichToolkitScope scope{large};
  TRichList list;
  large.itemSize = {150, 45};
  AddItems(list, 3);
  auto& grid = static_cast<TRichListLayouterGrid&>(list.PopupContainer().Layouter());
  LaidOut(grid);
  EXPECT_EQ(grid.VerticalGap(), 12);
  EXPECT_EQ(grid.Origin(), (TRichPoint{5, 5}));  // (1 + 2) * 1.5, rounded
  EXPECT_EQ(list[2].Control().Bounds(), TRichRect::At({5, 5 + 2 * 57}, {150, 45}));
  list.PopupContainer().AdjustSize(grid.Bounds());
  EXPECT_EQ(list.PopupContainer().Control()->ClientSize(), (TRichSize{160, 5 + 45 * 3 + 24 + 5}));
}

}  // namespace
}  // namespace quillora
