// The explorer's commands: which are enabled for a selection, the menus, the delete
// question, the row chosen after a delete, moves, the texts shown, and selections that
// name a category together with what it holds.
#include <gtest/gtest.h>

#include "explorer/explorer_rules.h"
#include "actions/action_types.h"
#include "explorer_test_support.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

// The table is indexed by the command constants, so each check also tests that an entry sits at
// its own tag.
TEST(ExplorerCommands, TableHasTheTenCommandsInTagOrder) {
  const auto& texts = ExplorerCommandTexts();
  EXPECT_EQ(WideString(texts[ecnNew].Caption), u"&New action...");
  EXPECT_EQ(texts[ecnNew].ShortCut, kMenuCtrl | 'N');
  EXPECT_EQ(WideString(texts[ecnDelete].Hint), u"Delete selected actions");
  EXPECT_EQ(texts[ecnEdit].Image, -1);
  EXPECT_EQ(WideString(texts[entCut].Caption), u"Cu&t");
  EXPECT_EQ(texts[ecnNewCategory].ShortCut, 0);
  EXPECT_EQ(WideString(texts[ecnExecute].Caption), u"E&xecute");
  EXPECT_EQ(texts[ecnExecute].Image, 9);
}

struct TListCase {
  const char* name;
  TListViewState state;
  std::vector<int> enabled;
};

// The cases show the rules: nothing is enabled without a list, New and New category need no
// selection, Edit and Execute need exactly one row, Move up is off on the first row and Move down
// on the last, neither move is offered when every row is selected, and Execute and Paste follow
// the fourth and fifth flags of the state.
TEST(ExplorerCommands, ListViewEnablesFromItsSelection) {
  const TListCase cases[] = {
      {"no list", {false, 3, {1}, true, true}, {}},
      {"nothing selected", {true, 3, {}, false, false}, {ecnNew, ecnNewCategory}},
      {"middle row of a text", {true, 3, {1}, true, false},
       {ecnNew, ecnDelete, ecnEdit, ecnMoveUp, ecnMoveDown, ecnCopy, entCut, ecnNewCategory, ecnExecute}},
      {"first row, a category", {true, 3, {0}, false, true},
       {ecnNew, ecnDelete, ecnEdit, ecnMoveDown, ecnCopy, entCut, ecnPaste, ecnNewCategory}},
      {"last row", {true, 3, {2}, true, false},
       {ecnNew, ecnDelete, ecnEdit, ecnMoveUp, ecnCopy, entCut, ecnNewCategory, ecnExecute}},
      {"two rows", {true, 10, {3, 5}, true, false},
       {ecnNew, ecnDelete, ecnMoveUp, ecnMoveDown, ecnCopy, entCut, ecnNewCategory}},
      {"every row", {true, 2, {0, 1}, true, true}, {ecnNew, ecnDelete, ecnCopy, entCut, ecnPaste, ecnNewCategory}},
  };
  // Every tag below kExplorerCommandCount is asked, so the expected list must name each enabled
  // command and nothing more.
  for (const TListCase& c : cases) {
    std::vector<int> enabled;
    for (int command = 0; command < kExplorerCommandCount; ++command)
      if (ListCommandEnabled(command, c.state)) enabled.push_back(command);
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
}

// With the root selected only New and New category remain; with a category selected in the third
// case New is off and Paste is on.
TEST(ExplorerCommands, TreeViewEnablesFromItsSelection) {
  const struct {
    const char* name;
    TTreeViewState state;
    std::vector<int> enabled;
  } cases[] = {
      {"no list", {false, true, true, true}, {}},
      {"root selected", {true, false, true, false}, {ecnNew, ecnNewCategory}},
      {"category selected, list view off", {true, true, false, true},
       {ecnDelete, ecnEdit, ecnCopy, entCut, ecnPaste, ecnNewCategory}},
  };
  for (const auto& c : cases) {
    std::vector<int> enabled;
    for (int command = 0; command < kExplorerCommandCount; ++command)
      if (TreeCommandEnabled(command, c.state)) enabled.push_back(command);
    EXPECT_EQ(enabled, c.enabled) << c.name;
  }
}

// Every command shows in the list view, and the tree view drops only the two moves. Layouts list
// command tags with kMenuSeparator between groups, and the selection tree has no menu.
TEST(ExplorerCommands, TreeHidesTheMovesAndMenusFollowTheLayouts) {
  for (int command = 0; command < kExplorerCommandCount; ++command) {
    EXPECT_TRUE(ExplorerCommandVisible(TExplorerView::List, command));
    EXPECT_EQ(ExplorerCommandVisible(TExplorerView::Tree, command), command != ecnMoveUp && command != ecnMoveDown);
  }
  constexpr uint8_t s = kMenuSeparator;
  EXPECT_EQ(ExplorerMenuLayout(TExplorerView::List),
            (std::vector<uint8_t>{0, 8, 9, s, 2, 1, s, 5, 6, 7, s, 3, 4}));
  EXPECT_EQ(ExplorerMenuLayout(TExplorerView::Tree), (std::vector<uint8_t>{0, 8, s, 2, 1, s, 5, 6, 7}));
  EXPECT_TRUE(ExplorerMenuLayout(TExplorerView::SelectionTree).empty());
}

// The category wording is used only for a single row; from two rows on the text counts actions
// whatever the first one is.
TEST(ExplorerDelete, QuestionNamesTheSubject) {
  const struct {
    bool firstIsContainer;
    size_t count;
    const char16_t* text;
  } cases[] = {
      {false, 1, u"Are you sure you want to delete this action?"},
      {true, 1, u"Are you sure you want to delete this category?"},
      {false, 2, u"Are you sure you want to delete these 2 actions?"},
      {true, 2, u"Are you sure you want to delete these 2 actions?"},
      {false, 3, u"Are you sure you want to delete these 3 actions?"},
  };
  for (const auto& c : cases) EXPECT_EQ(DeleteConfirmationText(c.firstIsContainer, c.count), c.text);
}

// The cases fit the row being the last deleted index minus the number deleted: {2, 6} gives 6 - 2
// = 4 and {8, 9} gives 9 - 2 = 7, while a negative result, as for {0} or {0, 1, 2}, gives no row.
TEST(ExplorerDelete, RowChosenAfterwards) {
  const struct {
    std::vector<int> deleted;
    int newCount;
    std::optional<int> row;
  } cases[] = {
      {{0}, 9, std::nullopt},  // the refresh selects the new first row
      {{5, 7}, 8, 5},
      {{2, 6}, 8, 4},
      {{9}, 9, 8},
      {{8, 9}, 8, 7},
      {{0, 1, 2}, 0, std::nullopt},
      {{3}, 3, 2},  // the last row: the one before it
  };
  for (const auto& c : cases) EXPECT_EQ(RowAfterDelete(c.deleted, c.newCount), c.row) << c.deleted.back();
}

// Rows next to each other move as a block: for {2, 3} moving down, row 4 ends above them, giving
// {0, 1, 4, 2, 3}, and selection and focus shift by one; a missing focus stays missing.
TEST(ExplorerMove, RowsMoveOnePlaceAndKeepTheirSelection) {
  const struct {
    const char* name;
    int count;
    std::vector<int> selected;
    std::optional<int> focus;
    int direction;
    std::vector<int> order;  // the rows' former indexes after the move
    std::vector<int> selectedAfter;
    std::optional<int> focusAfter;
  } cases[] = {
      {"one up", 4, {2}, 2, -1, {0, 2, 1, 3}, {1}, 1},
      {"one down", 4, {1}, 1, 1, {0, 2, 1, 3}, {2}, 2},
      {"two apart up", 5, {1, 3}, 3, -1, {1, 0, 3, 2, 4}, {0, 2}, 2},
      {"two together down", 5, {2, 3}, 2, 1, {0, 1, 4, 2, 3}, {3, 4}, 3},
      {"block up", 4, {1, 2}, std::nullopt, -1, {1, 2, 0, 3}, {0, 1}, std::nullopt},
  };
  for (const auto& c : cases) {
    const TRowMove move = MoveRows(c.count, c.selected, c.focus, c.direction);
    std::vector<int> order(static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) order[static_cast<size_t>(i)] = i;
    // A step removes the row at From and reinserts it at To in the current arrangement, so steps
    // apply one after another, each seeing the ones before; order then holds each position's
    // former index.
    for (const TRowMove::TStep& step : move.Steps) {
      const int row = order[static_cast<size_t>(step.From)];
      order.erase(order.begin() + step.From);
      order.insert(order.begin() + step.To, row);
    }
    EXPECT_EQ(order, c.order) << c.name;
    EXPECT_EQ(move.Selected, c.selectedAfter) << c.name;
    EXPECT_EQ(move.Focus, c.focusAfter) << c.name;
  }
}

// Captions drop surrounding spaces, tabs and line breaks and become none when nothing remains; a
// tree node keeps the text up to the first line break, a lone carriage return included, and at
// most 20 characters.
TEST(ExplorerTexts, CaptionsRowsAndTreeNodes) {
  EXPECT_EQ(ExplorerCaption(u"  \tMail\r\n"), u"Mail");
  EXPECT_EQ(ExplorerCaption(u" \r\n "), u"none");
  EXPECT_EQ(ExplorerCaption(u""), u"none");
  EXPECT_EQ(FirstLineOf(u"Line one\r\nLine two"), u"Line one");
  EXPECT_EQ(FirstLineOf(u"Single"), u"Single");
  EXPECT_EQ(TreeNodeText(u"A category with a long name\r\nmore"), u"A category with a lo");
  EXPECT_EQ(TreeNodeText(u"Short\rrest"), u"Short");
}

// Mail holds Inner and other, Inner holds addr, and sig sits at the root, so containment is
// checked two levels deep.
TEST(ExplorerSelection, ACategoryAndWhatItHoldsAreTakenOnce) {
  testing::TExplorerTree tree;
  TAction& mail = tree.Category(tree.root, u"Mail");
  TAction& inner = tree.Category(mail.Children(), u"Inner");
  TAction& addr = tree.Text(inner.Children(), "addr");
  TAction& sig = tree.Text(tree.root, "sig");
  TAction& other = tree.Text(mail.Children(), "other");

  // An action is dropped when a category holding it is also listed, even if it comes first, and a
  // repeat is dropped; what stays keeps its listed order, and other stays in the second case
  // because Mail itself is not listed.
  EXPECT_EQ(WithoutContained({&addr, &mail, &sig, &mail}), (std::vector<TAction*>{&mail, &sig}));
  EXPECT_EQ(WithoutContained({&inner, &other, &addr}), (std::vector<TAction*>{&inner, &other}));
  EXPECT_EQ(WithoutContained({&sig, &addr}), (std::vector<TAction*>{&sig, &addr}));
  // IsSelfOrInside counts the container itself and anything nested in it, but not the reverse.
  EXPECT_TRUE(IsSelfOrInside(addr, &mail));
  EXPECT_TRUE(IsSelfOrInside(mail, &mail));
  EXPECT_FALSE(IsSelfOrInside(mail, &addr));
}

struct TDropCase {
  const char* name;
  TDropSpot spot;
  bool shift;
  bool control;
  TExplorerDrop effect;
};

// Any of the three spot flags refuses the drop, as the case names show; otherwise Shift alone
// copies and any drop with Ctrl moves.
TEST(ExplorerDrop, ShiftCopiesAndTheTreeRefusesItselfAndWhatIsDragged) {
  const TDropSpot free{true, false, false};
  const TDropCase cases[] = {
      {"plain moves", free, false, false, TExplorerDrop::Move},
      {"Shift copies", free, true, false, TExplorerDrop::Copy},
      {"Ctrl moves", free, false, true, TExplorerDrop::Move},
      {"Shift with Ctrl moves", free, true, true, TExplorerDrop::Move},
      {"beside the nodes", {false, false, false}, true, false, TExplorerDrop::None},
      {"onto the selected node", {true, true, false}, false, false, TExplorerDrop::None},
      {"onto itself or inside", {true, false, true}, true, false, TExplorerDrop::None},
  };
  for (const TDropCase& drop : cases)
    EXPECT_EQ(ExplorerDropEffect(drop.spot, drop.shift, drop.control), drop.effect) << drop.name;
}

TEST(ExplorerDrop, AMoveDeletesOnlyTheDraggedActionsStillInTheTree) {
  testing::TExplorerTree tree;
  TAction& mail = tree.Category(tree.root, u"Mail");
  TAction& addr = tree.Text(mail.Children(), "addr");
  TAction& sig = tree.Text(tree.root, "sig");
  TAction& gone = tree.Text(tree.root, "gone");
  tree.Text(tree.root, "kept");
  // Only the address is kept; the test compares it and never reads through it after the action is
  // deleted.
  const TAction* goneAddress = &gone;
  // An action deleted while the drag ran is not reached through its old address.
  tree.root.DeleteAction(tree.root.IndexOf(gone));
  // Nor one of another tree (another explorer's).
  testing::TExplorerTree otherTree;
  const TAction& stranger = otherTree.Text(otherTree.root, "sig");
  // Duplicates and the stranger from another tree drop out, and the result keeps the order in
  // which the dragged actions were listed.
  EXPECT_EQ(DraggedStillInTree(tree.root, {&sig, goneAddress, &addr, &sig, &stranger}),
            (std::vector<TAction*>{&sig, &addr}));
  EXPECT_TRUE(DraggedStillInTree(tree.root, {}).empty());
}

// The Clip Explorer entry appears only in the list view with the multiple clipboard as the sole
// selection; another row, another type or another view gives none.
TEST(ExplorerExtraMenu, OnlyTheListViewsOneSelectedMultipleClipboardAddsItsClipExplorer) {
  RegisterActionTypes();
  testing::TExplorerTree tree;
  auto owned = std::make_unique<TActionMultipleClipboard>();
  // Given an identity before being added, as the helper's Text and Category do.
  owned->NewIdentity();
  TAction& clips = tree.root.Add(std::move(owned));
  TAction& text = tree.Text(tree.root, "sig");
  TAction& category = tree.Category(tree.root, u"Mail");
  const std::vector<TExplorerMenuItem> clipExplorer{{u"Clip Explorer", TExplorerItemEntry::ClipExplorer}};
  const struct {
    const char* name;
    TExplorerView view;
    std::vector<TAction*> selected;
    std::vector<TExplorerMenuItem> items;
  } cases[] = {
      {"list view, the multiple clipboard alone", TExplorerView::List, {&clips}, clipExplorer},
      {"list view, a text", TExplorerView::List, {&text}, {}},
      {"list view, a category", TExplorerView::List, {&category}, {}},
      {"list view, with another row", TExplorerView::List, {&clips, &text}, {}},
      {"list view, nothing selected", TExplorerView::List, {}, {}},
      {"tree view", TExplorerView::Tree, {&clips}, {}},
      {"selection tree", TExplorerView::SelectionTree, {&clips}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExplorerExtraMenuItems(c.view, c.selected), c.items) << c.name;
}

// Categories use kExplorerCategoryImage and the other built-in types the indexes shown, while a
// launch action answers -1, leaving its icon to the system.
TEST(ExplorerTreeImages, EachActionShowsItsOwnIconAmongTheProgramsOnly) {
  RegisterActionTypes();
  testing::TExplorerTree tree;
  const auto add = [&](std::unique_ptr<TAction> action) -> TAction& {
    action->NewIdentity();
    return tree.root.Add(std::move(action));
  };
  EXPECT_EQ(ExplorerOwnIcon(tree.Category(tree.root, u"Mail")), kExplorerCategoryImage);
  EXPECT_EQ(ExplorerOwnIcon(add(std::make_unique<TActionSubstituteText>())), 8);
  EXPECT_EQ(ExplorerOwnIcon(add(std::make_unique<TActionMultipleClipboard>())), 12);
  // A program's icon comes from the system: not one of the program's own.
  EXPECT_EQ(ExplorerOwnIcon(add(std::make_unique<TActionLaunchApplication>())), -1);
}

// In the tree view the second image is 7 in every case, while in the selection tree both images
// match; an own icon of -1 becomes 10 on a non-root node.
TEST(ExplorerTreeImages, NodesShowTheirActionsIconsAndTheRootsWhenSelected) {
  const struct {
    const char* name;
    TExplorerView view;
    bool isRoot;
    int ownIcon;
    TTreeNodeImages images;
  } cases[] = {
      {"the root", TExplorerView::Tree, true, -1, {7, 7}},
      {"a category", TExplorerView::Tree, false, 7, {7, 7}},
      {"a multiple clipboard", TExplorerView::Tree, false, 12, {12, 7}},
      {"an icon of the system's", TExplorerView::Tree, false, -1, {10, 7}},
      {"selection tree: a text", TExplorerView::SelectionTree, false, 8, {8, 8}},
      {"selection tree: an icon of the system's", TExplorerView::SelectionTree, false, -1, {10, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExplorerNodeImages(c.view, c.isRoot, c.ownIcon), c.images) << c.name;
}

}  // namespace
}  // namespace quillora
