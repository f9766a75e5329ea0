/*
 * Turns plain view state and action pointers into the explorer's decisions: which commands are
 * enabled and shown, how the context menus are laid out, which images and texts nodes get, and
 * what a delete, a row move or a drag does. The command table is indexed by the TExplorerCommand
 * numbers, and the same numbers drive the enable rules and menu layouts. MoveRows plans a move as
 * single-row steps for the caller to apply in order, together with the selection and focus
 * afterwards. The tree helpers walk owner lists upward or child lists downward to filter
 * selections and drags.
 */
#include "explorer/explorer_rules.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <string>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

// Virtual keys, as the system numbers them.
constexpr uint16_t kKeyDelete = 0x2E, kKeyUp = 0x26, kKeyDown = 0x28, kKeyF4 = 0x73, kKeyF9 = 0x78;

bool OneSelected(const TListViewState& state) { return state.Selected.size() == 1; }
bool AnySelected(const TListViewState& state) { return !state.Selected.empty(); }

}  // namespace

const std::array<TExplorerCommandText, kExplorerCommandCount>& ExplorerCommandTexts() {
  // Entries must stay in TExplorerCommand order, because callers index the array by command
  // number. The third field is an image index, and Edit's -1 means it has none.
  static const std::array<TExplorerCommandText, kExplorerCommandCount> texts{{
      {u"&New action...", static_cast<uint16_t>(kMenuCtrl | 'N'), 0, u"Create new action"},
      {u"&Delete", kKeyDelete, 4, u"Delete selected actions"},
      {u"&Edit...", kKeyF4, -1, u"Edit selected action"},
      {u"Move &up", static_cast<uint16_t>(kMenuCtrl | kKeyUp), 5, u"Move selected actions up"},
      {u"Move do&wn", static_cast<uint16_t>(kMenuCtrl | kKeyDown), 6, u"Move selected actions down"},
      {u"&Copy", static_cast<uint16_t>(kMenuCtrl | 'C'), 1, u"Copy selected actions to clipboard"},
      {u"Cu&t", static_cast<uint16_t>(kMenuCtrl | 'X'), 2, u"Cut selected actions to clipboard"},
      {u"&Paste", static_cast<uint16_t>(kMenuCtrl | 'V'), 3, u"Paste actions from clipboard"},
      {u"New c&ategory...", 0, 7, u"Create new category"},
      {u"E&xecute", kKeyF9, 9, u"Execute selected action"},
  }};
  return texts;
}

bool ListCommandEnabled(int command, const TListViewState& state) {
  // Without a list, every command is disabled.
  if (!state.HasList) return false;
  switch (command) {
    case ecnNew:
    case ecnNewCategory:
      return true;
    case ecnDelete:
    case ecnCopy:
    case entCut:
      return AnySelected(state);
    case ecnEdit:
      return OneSelected(state);
    case ecnMoveUp:
      // Selected is ascending, so front() is the topmost row; once row 0 is selected, Move up is
      // off.
      return AnySelected(state) && state.Selected.front() != 0;
    case ecnMoveDown:
      // back() is the lowest selected row. With RowCount 5 and rows {1, 4} selected, Move down is
      // off.
      return AnySelected(state) && state.Selected.back() != state.RowCount - 1;
    case ecnPaste:
      return state.ClipboardHasActions;
    case ecnExecute:
      return OneSelected(state) && state.FirstSelectedTriggered;
    default:
      return false;
  }
}

bool TreeCommandEnabled(int command, const TTreeViewState& state) {
  // The tree has no move or execute commands, and its New follows whatever the list view decided,
  // passed in as ListNewEnabled.
  if (!state.HasList) return false;
  switch (command) {
    case ecnNew:
      return state.ListNewEnabled;
    case ecnDelete:
    case ecnEdit:
    case ecnCopy:
    case entCut:
      return state.NodeOtherThanRootSelected;
    case ecnPaste:
      return state.ClipboardHasActions;
    case ecnNewCategory:
      return true;
    default:
      return false;
  }
}

bool ExplorerCommandVisible(TExplorerView view, int command) {
  // Numbers outside the table are never visible; the trees hide only Move up and Move down.
  if (command < 0 || command >= kExplorerCommandCount) return false;
  if (view == TExplorerView::List) return true;
  return command != ecnMoveUp && command != ecnMoveDown;
}

std::vector<uint8_t> ExplorerMenuLayout(TExplorerView view) {
  // Separators use kMenuSeparator (255), outside the command range. The selection tree gets an
  // empty layout.
  constexpr uint8_t s = kMenuSeparator;
  switch (view) {
    case TExplorerView::List:
      return {ecnNew, ecnNewCategory, ecnExecute, s, ecnEdit, ecnDelete, s, ecnCopy, entCut, ecnPaste,
              s,      ecnMoveUp,      ecnMoveDown};
    case TExplorerView::Tree:
      return {ecnNew, ecnNewCategory, s, ecnEdit, ecnDelete, s, ecnCopy, entCut, ecnPaste};
    case TExplorerView::SelectionTree:
      return {};
  }
  return {};
}

std::vector<TExplorerMenuItem> ExplorerExtraMenuItems(TExplorerView view, const std::vector<TAction*>& selected) {
  // Extra entries come only from a single selected row in the list view, and only a multiple
  // clipboard action adds one.
  if (view != TExplorerView::List || selected.size() != 1) return {};
  if (dynamic_cast<TActionMultipleClipboard*>(selected.front()))
    return {{u"Clip Explorer", TExplorerItemEntry::ClipExplorer}};
  return {};
}

TTreeNodeImages ExplorerNodeImages(TExplorerView view, bool isRoot, int ownIcon) {
  // The root shows the category image whether or not it is selected.
  if (isRoot) return {kExplorerCategoryImage, kExplorerCategoryImage};
  const int image = ownIcon >= 0 ? ownIcon : kExplorerGenericImage;
  // An action without its own icon (-1) shows image 10. In the explorer tree it shows 7 when
  // selected; in the list and selection tree it shows 10 in both states.
  return {image, view == TExplorerView::Tree ? kExplorerCategoryImage : image};
}

int ExplorerOwnIcon(TAction& action) {
  const TActionIconSource source = IconSourceOf(action, nullptr);
  // Any source other than the program's own icon maps to -1, which ExplorerNodeImages replaces
  // with the generic image.
  return source.kind == TActionIconSource::Kind::Own ? source.index : -1;
}

WideString DeleteConfirmationText(bool firstIsContainer, size_t count) {
  WideString subject;
  // Any count other than one uses the plural form, zero included.
  if (count != 1)
    subject = u"these " + Utf8ToWide(std::to_string(count)) + u" action" + u"s";
  else
    subject = firstIsContainer ? u"this category" : u"this action";
  return u"Are you sure you want to delete " + subject + u"?";
}

std::optional<int> RowAfterDelete(const std::vector<int>& deleted, int newCount) {
  if (deleted.empty() || newCount <= 0) return std::nullopt;
  const int highest = *std::max_element(deleted.begin(), deleted.end());
  // highest minus count is the new index of the row that sat just above the highest deleted row.
  // Deleting {2, 5} gives 5 - 2 = 3, which is the old row 4. When the deleted rows run down from
  // row 0 (e.g. {0, 1}), the result is negative and the refresh chooses.
  const int row = highest - static_cast<int>(deleted.size());
  if (row < 0) return std::nullopt;
  return std::min(row, newCount - 1);
}

TRowMove MoveRows(int count, const std::vector<int>& selected, std::optional<int> focus, int direction) {
  TRowMove result;
  // Zero rows, or a direction other than -1 or +1, gives no steps, no selection and no focus.
  if (count <= 0 || (direction != -1 && direction != 1)) return result;
  // The list view keeps selection by row index: the moved action's row is selected, the
  // row it left is not.
  std::vector<bool> marks(static_cast<size_t>(count), false);
  // Selected indexes outside 0..count-1 are ignored.
  for (int row : selected)
    if (row >= 0 && row < count) marks[static_cast<size_t>(row)] = true;
  std::optional<int> focused = focus;
  auto step = [&](int c) {
    if (!marks[static_cast<size_t>(c)]) return;
    // clamp keeps a row at the edge where it is, and that step is still recorded with From equal
    // to To.
    const int t = std::clamp(c + direction, 0, count - 1);
    result.Steps.push_back({c, t});
    marks[static_cast<size_t>(c)] = false;
    // The focus follows its row to the new place.
    if (focused == c) focused = t;
    marks[static_cast<size_t>(t)] = true;
  };
  // Moving up walks top-down and moving down walks bottom-up, so each selected row steps into the
  // place its neighbour has just left. With count 4 and rows {1, 2} moved up, the steps are 1→0
  // and 2→1, and the selection becomes {0, 1}.
  if (direction < 0) {
    for (int c = 0; c < count; ++c) step(c);
  } else {
    for (int c = count - 1; c >= 0; --c) step(c);
  }
  for (int row = 0; row < count; ++row)
    if (marks[static_cast<size_t>(row)]) result.Selected.push_back(row);
  result.Focus = focused;
  return result;
}

WideString ExplorerCaption(const WideString& shortDescription) {
  size_t begin = 0, end = shortDescription.size();
  while (begin < end && shortDescription[begin] < 33) ++begin;
  while (end > begin && shortDescription[end - 1] < 33) --end;
  if (begin == end) return u"none";
  return shortDescription.substr(begin, end - begin);
}

WideString FirstLineOf(const WideString& caption) {
  const size_t end = caption.find(u'\r');
  // Only a carriage return ends the first line; a bare line feed stays in the text.
  return end == WideString::npos ? caption : caption.substr(0, end);
}

// The cut counts UTF-16 code units, and first lines of 20 or fewer are kept whole.
WideString TreeNodeText(const WideString& caption) { return FirstLineOf(caption).substr(0, 20); }

bool IsSelfOrInside(const TAction& action, const TAction* candidate) {
  // Climbs from the action to the action that owns its list, stopping at a list with no owner
  // action or at an action with no list.
  for (const TAction* walk = &action; walk;) {
    if (walk == candidate) return true;
    const TActionList* owner = walk->OwnerList();
    walk = owner ? owner->OwnerAction() : nullptr;
  }
  return false;
}

std::vector<TAction*> WithoutContained(const std::vector<TAction*>& selection) {
  std::vector<TAction*> result;
  std::set<const TAction*> taken;
  for (TAction* action : selection) {
    // Null entries and repeats are dropped.
    if (!action || taken.contains(action)) continue;
    // Each action is checked against every other selected action and skipped when it lies inside
    // any of them, so the work grows with the square of the selection size.
    const bool inside = std::any_of(selection.begin(), selection.end(), [&](const TAction* other) {
      return other && other != action && IsSelfOrInside(*action, other);
    });
    if (inside) continue;
    taken.insert(action);
    result.push_back(action);
  }
  return result;
}

TExplorerDrop ExplorerDropEffect(const TDropSpot& spot, bool shift, bool control) {
  // A drop is refused when the pointer is over no node, over a node that is selected, or over a
  // node inside what is dragged.
  if (!spot.OverNode || spot.NodeSelected || spot.InsideDragged) return TExplorerDrop::None;
  // Shift with Ctrl, Ctrl alone and no modifier key all move.
  return shift && !control ? TExplorerDrop::Copy : TExplorerDrop::Move;
}

namespace {

// Maps each action in the subtree to itself, depth first. Dragged pointers are then matched by
// address alone and are used only once they are found in the live tree.
void CollectLive(TActionList& list, std::unordered_map<const TAction*, TAction*>& live) {
  for (size_t i = 0; i < list.Count(); ++i) {
    TAction& action = list[i];
    live.emplace(&action, &action);
    if (TActionList* children = action.ChildrenIfAny()) CollectLive(*children, live);
  }
}

}  // namespace

std::vector<TAction*> DraggedStillInTree(TActionList& root, const std::vector<const TAction*>& dragged) {
  std::unordered_map<const TAction*, TAction*> live;
  CollectLive(root, live);
  std::vector<TAction*> found;
  std::set<const TAction*> taken;
  for (const TAction* action : dragged) {
    const auto hit = live.find(action);
    // insert().second is false for a repeat, so each dragged action is returned once, in the order
    // given.
    if (hit != live.end() && taken.insert(action).second) found.push_back(hit->second);
  }
  return found;
}

}  // namespace quillora
