// The box manager: boxes placed in the work area, the stack of open boxes, keys, mouse and
// hovering, with every call to its host and every box shown or hidden written down in order.
#include <gtest/gtest.h>

#include "rich_test_support.h"

namespace quillora {
namespace {

using namespace rich_test;
using K = TRichShift;

class RichBoxManager : public ::testing::Test {
 protected:
  Calls calls_;
  TFakeToolkit toolkit_{calls_};
  TRichToolkitScope scope_{toolkit_};
  TFakeHost host_{calls_, toolkit_};
  TRichBoxManager manager_{host_};
  TRichList root_;
  std::vector<TRichMenuItem*> items_;
  std::vector<TRichMenuItem*> sub_;

  // Five entries, the third opening three more; each writes down its click.
  void SetUp() override {
    items_ = AddItems(root_, 5);
    sub_ = AddItems(items_[2]->SubList(), 3, "3.");
    for (TRichMenuItem* item : items_) Clicks(*item);
    for (TRichMenuItem* item : sub_) Clicks(*item);
  }
  void Clicks(TRichItem& item) {
    item.OnClick = [this](TRichItem& clicked) { calls_.push_back("click " + CaptionOf(&clicked)); };
  }
  TRichListPopupContainer& Root() { return root_.PopupContainer(); }
  TRichListPopupContainer& SubBox() { return items_[2]->SubList().PopupContainer(); }
  TRichRect ScreenRect(TRichItem& item) { return manager_.ContainerOfItem(item)->ScreenRectOf(item); }
  TRichPoint Centre(TRichItem& item) {
    const TRichRect r = ScreenRect(item);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Key(unsigned key, K shift = K::None) {
    manager_.KeyDown(key, shift, Has(shift, K::Alt) || key == rich_keys::kMenu);
    manager_.KeyUp(key, shift, Has(shift, K::Alt) || key == rich_keys::kMenu);
  }
  void OpenRoot(TRichPoint at = {100, 100}) {
    Root().ShowAt(at);
    calls_.clear();
  }
  // The root box open with the third entry's sub-box beside it.
  void OpenBoth() {
    OpenRoot();
    manager_.Select(items_[2]);
    Key(rich_keys::kReturn);
    ASSERT_EQ(manager_.Stack().size(), 2u);
    calls_.clear();
  }
};

// A box of the five entries is 106 x 188 (entries of 100 x 30, gaps of 8, inset 3).
TEST_F(RichBoxManager, ShowAtKeepsTheBoxInsideTheWorkAreaOfTheMonitorHoldingThePoint) {
  const TRichRect primary{0, 0, 1024, 768}, right{1024, 0, 2048, 768}, left{-1280, -200, 0, 824};
  struct Case {
    TRichRect area;
    TRichPoint at;
    TRichPoint expected;
  };
  const Case cases[] = {
      {primary, {100, 100}, {100, 100}},
      {primary, {1000, 100}, {894, 100}},  // past the right edge: ends at the point
      {primary, {100, 700}, {100, 512}},   // past the bottom likewise
      {{0, 0, 150, 768}, {60, 100}, {22, 100}},  // fits neither side: centred
      {{0, 40, 1024, 768}, {100, 10}, {100, 40}},  // above a work area under a top task bar
      // On a second monitor, right of the primary: placed against its own edges.
      {right, {1100, 100}, {1100, 100}},
      {right, {2000, 700}, {1894, 512}},
      // On a monitor left of the primary, at negative coordinates: kept there.
      {left, {-500, -100}, {-500, -100}},
      {left, {-50, 700}, {-156, 512}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
    host_.workAreas = {c.area, right, left};
    Root().ShowAt(c.at);
    EXPECT_EQ(Root().Control()->ScreenBounds(), TRichRect::At(c.expected, {106, 188}));
    EXPECT_TRUE(Root().Showing());
    manager_.CloseAll();
  }
}

TEST_F(RichBoxManager, ASubBoxOpensRightOfItsEntryOrLeftOfItNearTheEdgeOverlappingByOnePixel) {
  struct Case {
    TRichPoint rootAt;
    bool leftOfParent;
  };
  for (const Case& c : {Case{{100, 100}, false}, Case{{900, 100}, true}}) {
    SCOPED_TRACE(c.rootAt.x);
    OpenRoot(c.rootAt);
    items_[2]->OpenSubList();
    const TRichRect parent = ScreenRect(*items_[2]);
    const TRichRect box = SubBox().Control()->ScreenBounds();
    EXPECT_EQ(box.top, parent.top);
    if (c.leftOfParent)
      EXPECT_EQ(box.right, parent.left + 1);
    else
      EXPECT_EQ(box.left, parent.right - 1);
    manager_.CloseAll();
  }
  // Near the bottom the box ends one pixel below its entry.
  host_.workAreas = {{0, 0, 1024, 290}};
  OpenRoot({100, 100});
  items_[2]->OpenSubList();
  EXPECT_EQ(SubBox().Control()->ScreenBounds().bottom, ScreenRect(*items_[2]).bottom + 1);
}

TEST_F(RichBoxManager, TheInputStateIsSavedOnTheFirstBoxAndGivenBackAfterTheLastBeforeTheClick) {
  Root().ShowAt({100, 100});
  manager_.Select(items_[2]);
  Key(rich_keys::kReturn);                      // opens the sub-box
  Key(rich_keys::kDown);                        // 3.1
  Key(rich_keys::kDown);                        // 3.2
  Key(rich_keys::kReturn);                      // runs it
  EXPECT_EQ(calls_, (Calls{"save input", "show root 100,100 106x188", "hooks on", "foreground root",
                           "show 3 202,179 106x112", "foreground 3", "foreground root", "hide 3", "hide root",
                           "restore input", "hooks off", "click 3.2"}));
  EXPECT_FALSE(manager_.AnyOpen());
  EXPECT_EQ(manager_.Selected(), nullptr);
  EXPECT_FALSE(sub_[1]->Selected());
}

TEST_F(RichBoxManager, EscapeInASubBoxClosesOnlyItAndSelectsTheEntryThatOpenedIt) {
  OpenBoth();
  Key(rich_keys::kDown);
  ASSERT_EQ(manager_.Selected(), sub_[0]);
  Key(rich_keys::kEscape);
  EXPECT_EQ(calls_, (Calls{"foreground root", "hide 3", "foreground root"}));
  EXPECT_EQ(manager_.Stack(), (std::vector<TRichListPopupContainer*>{&Root()}));
  EXPECT_EQ(manager_.Selected(), items_[2]);
  EXPECT_TRUE(items_[2]->Selected());
  EXPECT_FALSE(sub_[0]->Selected());
  // A second Escape closes the last box and gives the input state back.
  calls_.clear();
  Key(rich_keys::kEscape);
  EXPECT_EQ(calls_, (Calls{"hide root", "restore input", "hooks off"}));
}

TEST_F(RichBoxManager, AltPressedAndReleasedAloneClosesAllButAltWithAnotherKeyDoesNot) {
  using namespace rich_keys;
  struct Step {
    bool down;
    unsigned key;
    bool system;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    bool open;
  };
  const Case cases[] = {
      {"Alt alone", {{true, kMenu, true}, {false, kMenu, true}}, false},
      {"Alt+F4", {{true, kMenu, true}, {true, 0x73, true}, {false, 0x73, true}, {false, kMenu, true}}, true},
      {"F10", {{true, kF10, true}, {false, kF10, true}}, false},
      {"left Windows key", {{true, kLWin, false}}, false},
      {"right Windows key", {{true, kRWin, false}}, false},
      {"Applications key", {{true, kApps, false}}, false},
      {"a letter", {{true, 'A', false}, {false, 'A', false}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBoth();
    for (const Step& s : c.steps)
      s.down ? manager_.KeyDown(s.key, K::None, s.system) : manager_.KeyUp(s.key, K::None, s.system);
    EXPECT_EQ(manager_.AnyOpen(), c.open);
    EXPECT_EQ(SubBox().Showing(), c.open);
    manager_.CloseAll();
  }
}

TEST_F(RichBoxManager, KeysMoveTheSelectionInTheTopBox) {
  using namespace rich_keys;
  struct Step {
    unsigned key;
    K shift;
    const char* selected;
  };
  const Step steps[] = {
      {kDown, K::None, "1"},  {kDown, K::None, "2"},    {kDown, K::Ctrl, "3"},    {kK, K::Ctrl, "4"},
      {kI, K::Ctrl, "3"},     {kUp, K::None, "2"},      {kEnd, K::None, "5"},     {kDown, K::None, "5"},
      {kHome, K::None, "1"},  {kTab, K::Shift, "5"},    {kTab, K::None, "1"},     {kTab, K::None, "2"},
      {kDown, K::Shift, "2"}, {kHome, K::Ctrl, "2"},
  };
  OpenRoot();
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.key << " " << static_cast<unsigned>(s.shift));
    Key(s.key, s.shift);
    EXPECT_EQ(CaptionOf(manager_.Selected()), s.selected);
  }
  EXPECT_TRUE(manager_.Selected()->Selected());
  EXPECT_TRUE(manager_.Selected()->Focused());
  EXPECT_FALSE(items_[0]->Selected());
}

TEST_F(RichBoxManager, EnterAndSpaceActivateOnlyItemsThatTakeThem) {
  struct Case {
    uint8_t keys;
    unsigned key;
    bool runs;
  };
  const Case cases[] = {
      {kRichActivateByEnter, rich_keys::kReturn, true},  {kRichActivateByEnter, rich_keys::kSpace, false},
      {kRichActivateBySpace, rich_keys::kSpace, true},   {kRichActivateByClick, rich_keys::kReturn, false},
      {kRichActivateByClick, rich_keys::kSpace, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.keys) << " " << c.key);
    OpenRoot();
    items_[1]->SetActivationKeys(c.keys);
    manager_.Select(items_[1]);
    Key(c.key);
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "click 2"), c.runs ? 1 : 0);
    EXPECT_EQ(manager_.AnyOpen(), !c.runs);
    manager_.CloseAll();
  }
  // Enter with Alt is not the manager's.
  OpenRoot();
  manager_.Select(items_[1]);
  EXPECT_FALSE(manager_.KeyDown(rich_keys::kReturn, K::Alt, true));
  EXPECT_TRUE(manager_.AnyOpen());
}

TEST_F(RichBoxManager, TheQuickInputBoxReportsItsTextOnEnter) {
  auto& box = root_.Add(std::make_unique<TRichEditBoxItem>());
  WideString entered;
  box.OnTextEntered = [&](const WideString& text) { entered = text; };
  OpenRoot();
  box.SetText(u"sig x");
  manager_.Select(&box);
  Key(rich_keys::kSpace);
  EXPECT_EQ(entered, u"");
  Key(rich_keys::kReturn);
  EXPECT_EQ(entered, u"sig x");
  EXPECT_FALSE(manager_.AnyOpen());
}

TEST_F(RichBoxManager, MovingTheMouseDownAColumnMovesTheSelection) {
  OpenRoot();
  const TRichPoint first = Centre(*items_[0]);
  struct Step {
    int dy;
    const char* selected;
  };
  // Entries are 38 apart; between them (in the gap) the selection stays.
  const Step steps[] = {{0, "1"}, {38, "2"}, {57, "2"}, {76, "3"}, {114, "4"}, {152, "5"}, {300, "5"}};
  for (const Step& s : steps) {
    host_.now += 50;
    manager_.Mouse(TRichMouseEvent::Move, {first.x, first.y + s.dy});
    EXPECT_EQ(CaptionOf(manager_.Selected()), s.selected) << s.dy;
  }
}

TEST_F(RichBoxManager, HoveringOpensASubListAfterTheDelayAndNotBefore) {
  OpenRoot();
  const TRichPoint over = Centre(*items_[2]);
  host_.cursor = over;
  manager_.Mouse(TRichMouseEvent::Move, over);
  const uint64_t start = host_.now;
  for (uint64_t elapsed : {0, 150, 300}) {
    host_.now = start + elapsed;
    manager_.Idle();
    EXPECT_FALSE(SubBox().Showing()) << elapsed;
  }
  host_.now = start + 301;
  manager_.Idle();
  EXPECT_TRUE(SubBox().Showing());
  EXPECT_EQ(manager_.Top(), &SubBox());
  // Once: closed with Escape while the cursor stays, it does not come back by itself.
  Key(rich_keys::kEscape);
  host_.now += 1000;
  manager_.Idle();
  EXPECT_FALSE(SubBox().Showing());
}

TEST_F(RichBoxManager, AHoverThatMovesOnBeforeTheDelayOpensNothing) {
  OpenRoot();
  host_.cursor = Centre(*items_[2]);
  manager_.Mouse(TRichMouseEvent::Move, host_.cursor);
  host_.now += 200;
  host_.cursor = Centre(*items_[3]);
  manager_.Mouse(TRichMouseEvent::Move, host_.cursor);
  host_.now += 400;
  manager_.Idle();
  EXPECT_FALSE(SubBox().Showing());
  // The cursor left the entry without a move reaching the manager: nothing opens either.
  manager_.Mouse(TRichMouseEvent::Move, Centre(*items_[2]));
  host_.cursor = {5000, 5000};
  host_.now += 400;
  manager_.Idle();
  EXPECT_FALSE(SubBox().Showing());
}

TEST_F(RichBoxManager, AClickRunsTheEntryPressedAndReleasedOnIt) {
  struct Case {
    int down, up;  // entries pressed and released on
    uint8_t keys;
    bool runs;
  };
  const Case cases[] = {{1, 1, 7, true}, {1, 0, 7, false}, {1, 1, kRichActivateByEnter, false}};
  for (const Case& c : cases) {
    OpenRoot();
    items_[1]->SetActivationKeys(c.keys);
    manager_.Mouse(TRichMouseEvent::LeftDown, Centre(*items_[static_cast<size_t>(c.down)]));
    EXPECT_EQ(manager_.Selected(), items_[static_cast<size_t>(c.down)]);
    manager_.Mouse(TRichMouseEvent::LeftUp, Centre(*items_[static_cast<size_t>(c.up)]));
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "click 2"), c.runs ? 1 : 0);
    EXPECT_EQ(manager_.Pressed(), nullptr);
    manager_.CloseAll();
  }
}

TEST_F(RichBoxManager, OnlyPressesAndReleasesOnDrawnEntriesGoNoFurther) {
  auto& box = root_.Add(std::make_unique<TRichEditBoxItem>());
  box.SetActivationKeys(kRichActivateByClick);
  int boxClicks = 0, entryClicks = 0;
  box.OnClick = [&](TRichItem&) { ++boxClicks; };
  items_[1]->OnClick = [&](TRichItem&) { ++entryClicks; };
  OpenRoot();
  struct Step {
    const char* name;
    TRichMouseEvent event;
    TRichPoint at;
    bool stops;
  };
  const Step steps[] = {
      {"move over an entry", TRichMouseEvent::Move, Centre(*items_[0]), false},
      {"press on an entry", TRichMouseEvent::LeftDown, Centre(*items_[0]), true},
      {"release elsewhere", TRichMouseEvent::LeftUp, Centre(*items_[1]), false},
      {"press on the edit box", TRichMouseEvent::LeftDown, Centre(box), false},
      {"release on it", TRichMouseEvent::LeftUp, Centre(box), false},
      {"press on an entry", TRichMouseEvent::LeftDown, Centre(*items_[1]), true},
      {"release on it", TRichMouseEvent::LeftUp, Centre(*items_[1]), true},
      {"non-client press outside", TRichMouseEvent::NonClientDown, {900, 700}, false},
      {"press outside", TRichMouseEvent::LeftDown, {900, 700}, false},
  };
  for (const Step& s : steps) {
    if (!manager_.AnyOpen()) OpenRoot();
    EXPECT_EQ(manager_.Mouse(s.event, s.at), s.stops) << s.name;
  }
  // The edit box's click ran (closing the boxes) though its release went on to it.
  EXPECT_EQ(boxClicks, 1);
  EXPECT_EQ(entryClicks, 1);
}

TEST_F(RichBoxManager, ClicksOutsideTheBoxesAndDeactivationCloseThemAll) {
  struct Case {
    const char* name;
    std::function<void(TRichBoxManager&)> act;
    bool open;
  };
  const Case cases[] = {
      {"non-client press outside", [](TRichBoxManager& m) { m.Mouse(TRichMouseEvent::NonClientDown, {900, 600}); }, false},
      {"non-client press on a box", [](TRichBoxManager& m) { m.Mouse(TRichMouseEvent::NonClientDown, {101, 101}); }, true},
      {"left press outside", [](TRichBoxManager& m) { m.Mouse(TRichMouseEvent::LeftDown, {900, 600}); }, false},
      {"another program activated", [](TRichBoxManager& m) { m.Deactivated(true); }, false},
      {"a window of this program activated", [](TRichBoxManager& m) { m.Deactivated(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenBoth();
    c.act(manager_);
    EXPECT_EQ(manager_.AnyOpen(), c.open);
    if (!c.open) {
      EXPECT_EQ(calls_.back(), "hooks off");
    }
    manager_.CloseAll();
  }
}

TEST_F(RichBoxManager, PressingOnTheRootBoxOutsideAnEntryClosesTheBoxesAboveIt) {
  OpenBoth();
  const TRichRect root = Root().Control()->ScreenBounds();
  manager_.Mouse(TRichMouseEvent::LeftDown, {root.left + 1, root.bottom - 2});
  EXPECT_EQ(manager_.Stack(), (std::vector<TRichListPopupContainer*>{&Root()}));
  EXPECT_EQ(manager_.Selected(), nullptr);
}

TEST_F(RichBoxManager, SelectingAnEntryOfALowerBoxClosesTheBoxesAboveIt) {
  OpenBoth();
  Key(rich_keys::kDown);
  manager_.Mouse(TRichMouseEvent::Move, Centre(*items_[4]));
  EXPECT_EQ(manager_.Selected(), items_[4]);
  EXPECT_EQ(manager_.Top(), &Root());
  EXPECT_FALSE(SubBox().Showing());
}

TEST_F(RichBoxManager, ShowingAnotherTopLevelBoxClosesTheOpenOnes) {
  OpenBoth();
  TRichList other;
  AddItems(other, 2, "o");
  other.PopupContainer().ShowAt({400, 100});
  EXPECT_EQ(manager_.Stack(), (std::vector<TRichListPopupContainer*>{&other.PopupContainer()}));
  EXPECT_EQ(calls_, (Calls{"foreground root", "hide 3", "hide root", "restore input", "hooks off", "save input",
                           "show root 400,100 106x74", "hooks on", "foreground root"}));
  manager_.CloseAll();
}

TEST_F(RichBoxManager, ItemsAndBoxesThatGoAwayAreForgotten) {
  OpenBoth();
  Key(rich_keys::kDown);
  ASSERT_EQ(manager_.Selected(), sub_[0]);
  EXPECT_EQ(SubBox().Control()->ClientSize(), (TRichSize{106, 112}));
  items_[2]->SubList().Remove(*sub_[0]);
  EXPECT_EQ(manager_.Selected(), nullptr);
  EXPECT_EQ(SubBox().Control()->ClientSize(), (TRichSize{106, 74}));  // laid out again and fitted
  calls_.clear();
  root_.Remove(*items_[2]);  // the sub-box goes with its entry, closed first
  EXPECT_EQ(calls_, (Calls{"foreground root", "hide 3", "foreground root"}));
  EXPECT_EQ(manager_.Stack(), (std::vector<TRichListPopupContainer*>{&Root()}));
  manager_.CloseAll();
  EXPECT_FALSE(manager_.AnyOpen());
  // The last open box going away gives the input state back.
  {
    TRichList other;
    AddItems(other, 2, "o");
    other.PopupContainer().ShowAt({400, 100});
    calls_.clear();
  }
  EXPECT_EQ(calls_, (Calls{"hide root", "restore input", "hooks off"}));
  EXPECT_FALSE(manager_.AnyOpen());
}

TEST_F(RichBoxManager, MoreOpensTheEntriesThatDidNotFitInABoxBesideIt) {
  auto extra = AddItems(root_, 7, "x");  // 12 entries: 9 and "More"
  for (TRichMenuItem* item : extra) Clicks(*item);
  OpenRoot();
  Key(rich_keys::kEnd);
  ASSERT_EQ(CaptionOf(manager_.Selected()), "More");
  Key(rich_keys::kReturn);
  ASSERT_EQ(manager_.Stack().size(), 2u);
  auto& more = static_cast<TRichListLayouterGrid&>(Root().Layouter()).MoreItem();
  TRichListPopupContainer& moreBox = more.SubList().PopupContainer();
  EXPECT_EQ(manager_.Top(), &moreBox);
  EXPECT_EQ(Captions(moreBox.Layouter().Visible()), "x5 x6 x7");
  EXPECT_EQ(moreBox.Control()->ScreenBounds().left, ScreenRect(more).right - 1);
  // Escape comes back to "More"; Enter there and on an entry runs it.
  Key(rich_keys::kDown);
  Key(rich_keys::kEscape);
  EXPECT_EQ(manager_.Selected(), &more);
  Key(rich_keys::kReturn);
  Key(rich_keys::kDown);
  Key(rich_keys::kDown);
  Key(rich_keys::kReturn);
  EXPECT_EQ(calls_.back(), "click x6");
  EXPECT_FALSE(manager_.AnyOpen());
}

TEST_F(RichBoxManager, LeftWrapsOnlyInTheFirstBox) {
  // Both boxes as grids of two columns, row by row: the first entry, left, wraps to the third.
  struct Case {
    bool inSubBox;
    int expected;  // index of the entry selected after Left from the first
  };
  for (const Case& c : {Case{false, 2}, Case{true, 0}}) {
    SCOPED_TRACE(c.inSubBox ? "sub-box" : "first box");
    for (TRichList* list : {&root_, &items_[2]->SubList()}) {
      auto& grid = static_cast<TRichListLayouterGrid&>(list->PopupContainer().Layouter());
      grid.SetOrder(0);
      grid.SetColumns(2);
    }
    OpenRoot();
    std::vector<TRichMenuItem*>& entries = c.inSubBox ? sub_ : items_;
    if (c.inSubBox) {
      manager_.Select(items_[2]);
      Key(rich_keys::kReturn);
    }
    manager_.Select(entries[0]);
    Key(rich_keys::kLeft);
    EXPECT_EQ(manager_.Selected(), entries[static_cast<size_t>(c.expected)]);
    // Right from the second entry goes on to the third in either box.
    manager_.Select(entries[1]);
    Key(rich_keys::kRight);
    EXPECT_EQ(manager_.Selected(), entries[2]);
    manager_.CloseAll();
  }
}

TEST_F(RichBoxManager, FastMovesOverABoxBelowTheTopLetOtherThreadsRun) {
  OpenBoth();
  const TRichRect root = Root().Control()->ScreenBounds();
  // The root box's margin holds no entry, so the sub-box stays the top.
  struct Step {
    uint64_t after;
    TRichPoint at;
    bool yields;
  };
  const Step steps[] = {
      {1000, {root.left + 1, root.top + 1}, false},  // the first move in a while
      {100, {root.left + 1, root.top + 2}, true},
      {299, {root.left + 1, root.top + 1}, true},
      {300, {root.left + 1, root.top + 2}, false},
      {50, {root.left + 1, root.top + 2}, false},  // not a move: same position
      {50, ScreenRect(*sub_[0]).TopLeft(), false},  // over the top box
  };
  for (const Step& s : steps) {
    calls_.clear();
    host_.now += s.after;
    manager_.Mouse(TRichMouseEvent::Move, s.at);
    EXPECT_EQ(calls_ == Calls{"yield"}, s.yields) << s.after;
  }
  EXPECT_EQ(manager_.Top(), &SubBox());
}

// A list shown in a panel of a window rather than a box: it registers with the manager, and
// the focus moving into and out of it moves the selection.
TEST_F(RichBoxManager, FocusInARegisteredContainerSelectsTheItemOwningTheFocusedWindow) {
  TRichList panelList;
  auto& edit = panelList.Add(std::make_unique<TRichEditBoxItem>());
  auto entries = AddItems(panelList, 2, "p");
  calls_.clear();
  {
    TRichListContainer panel(panelList);
    EXPECT_EQ(manager_.Registered(), (std::vector<TRichListContainer*>{&panel}));
    EXPECT_EQ(calls_, (Calls{"hooks on"}));
    panel.SetControl(std::make_unique<TFakeBoxWindow>(panel, toolkit_, 900));
    panel.SetLayouter(std::make_unique<TRichListLayouterGrid>());
    panel.Layouter().RequestLayout(true);
    panel.Layouter().Layout();
    host_.parents[edit.WindowHandle()] = 900;
    host_.parents[900] = 901;  // the form holding the panel

    host_.focus = edit.WindowHandle();
    manager_.Idle();
    EXPECT_EQ(manager_.Selected(), &edit);
    // With no box open, keys work in the container of the selected item.
    Key(rich_keys::kDown);
    EXPECT_EQ(manager_.Selected(), entries[0]);
    // The focus going to a window of no container deselects the panel's item.
    host_.focus = 901;
    manager_.Idle();
    EXPECT_EQ(manager_.Selected(), nullptr);
    EXPECT_FALSE(entries[0]->Selected());
    // Back into the edit box, then Escape with no box open clears the selection.
    host_.focus = edit.WindowHandle();
    manager_.Idle();
    EXPECT_EQ(manager_.Selected(), &edit);
    Key(rich_keys::kEscape);
    EXPECT_EQ(manager_.Selected(), nullptr);
  }
  EXPECT_TRUE(manager_.Registered().empty());
  EXPECT_EQ(calls_.back(), "hooks off");
}

}  // namespace
}  // namespace quillora
