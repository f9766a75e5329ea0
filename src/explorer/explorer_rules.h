#pragma once
// The rules of the action explorer that depend on nothing but numbers and texts: its ten
// commands with their captions, shortcuts and hints, which of them a view enables and shows
// for its selection, the context menus, the delete confirmation, the row chosen after a
// delete, moving rows up and down, and the texts of rows and tree nodes.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TAction;
class TActionList;

// The command numbers; the main window's edit menu uses them too.
enum TExplorerCommand : int {
  ecnNew = 0,
  ecnDelete = 1,
  ecnEdit = 2,
  ecnMoveUp = 3,
  ecnMoveDown = 4,
  ecnCopy = 5,
  entCut = 6,
  ecnPaste = 7,
  ecnNewCategory = 8,
  ecnExecute = 9,
};
constexpr int kExplorerCommandCount = 10;

struct TExplorerCommandText {
  const char16_t* Caption;
  // A menu shortcut (a virtual key with kMenuCtrl); 0 for none.
  uint16_t ShortCut;
  // Into the explorer's image list; -1 for none.
  int Image;
  const char16_t* Hint;
};
const std::array<TExplorerCommandText, kExplorerCommandCount>& ExplorerCommandTexts();

enum class TExplorerView { List, Tree, SelectionTree };

// What the list view's rules look at.
struct TListViewState {
  bool HasList = false;
  int RowCount = 0;
  // Selected row indexes, ascending.
  std::vector<int> Selected;
  // The first selected row's action can be triggered.
  bool FirstSelectedTriggered = false;
  bool ClipboardHasActions = false;
};
// What the tree view's rules look at.
struct TTreeViewState {
  bool HasList = false;
  bool NodeOtherThanRootSelected = false;
  // The list view's own rule for New.
  bool ListNewEnabled = false;
  bool ClipboardHasActions = false;
};

bool ListCommandEnabled(int command, const TListViewState& state);
bool TreeCommandEnabled(int command, const TTreeViewState& state);
bool ExplorerCommandVisible(TExplorerView view, int command);

// The context menu of a view: command numbers, kMenuSeparator for a separator.
constexpr uint8_t kMenuSeparator = 255;
std::vector<uint8_t> ExplorerMenuLayout(TExplorerView view);

// The entries a view puts after a separator at the end of its context menu: in the list view
// those of the one selected row's action (a multiple clipboard's "Clip Explorer"), none with
// another selection or in the trees.
enum class TExplorerItemEntry { ClipExplorer };
struct TExplorerMenuItem {
  WideString Caption;
  TExplorerItemEntry Entry;
  bool operator==(const TExplorerMenuItem&) const = default;
};
std::vector<TExplorerMenuItem> ExplorerExtraMenuItems(TExplorerView view, const std::vector<TAction*>& selected);

// The images of tree nodes, as indexes into the program's small icons.
constexpr int kExplorerCategoryImage = 7;  // New category's image, the root's
constexpr int kExplorerGenericImage = 10;  // the generic action icon
struct TTreeNodeImages {
  int Image = -1;
  int SelectedImage = -1;
  bool operator==(const TTreeNodeImages&) const = default;
};
// A node shows its action's own icon (ownIcon, -1 when the action's icon is not one of the
// program's: then the generic one); the explorer's tree shows the root's image on every
// selected node, the selection tree keeps the node's own.
TTreeNodeImages ExplorerNodeImages(TExplorerView view, bool isRoot, int ownIcon);
// The action's icon among the program's own (without asking the system): -1 when it shows
// another (a file's, a browser's).
int ExplorerOwnIcon(TAction& action);

// "Are you sure you want to delete these 2 actions?" and the like; the subject depends on the
// count, and for one action on whether it is a category.
WideString DeleteConfirmationText(bool firstIsContainer, size_t count);

// The row to select and focus after the rows at these indexes (ascending) were deleted from a
// list that now has newCount rows; none when the refresh is to choose.
std::optional<int> RowAfterDelete(const std::vector<int>& deleted, int newCount);

// Moving the selected rows one place up (direction -1) or down (+1).
struct TRowMove {
  // One step: the row at From is taken out and put in at To.
  struct TStep {
    int From;
    int To;
  };
  std::vector<TStep> Steps;
  // The selection and focus afterwards.
  std::vector<int> Selected;
  std::optional<int> Focus;
};
TRowMove MoveRows(int count, const std::vector<int>& selected, std::optional<int> focus, int direction);

// The display texts of an action.
// The short description without leading and trailing control characters and spaces; "none"
// when nothing is left.
WideString ExplorerCaption(const WideString& shortDescription);
// The caption up to its first line break: the list's first column.
WideString FirstLineOf(const WideString& caption);
// A tree node's text: the first line cut to 20 characters.
WideString TreeNodeText(const WideString& caption);

// The actions of a selection, each once, leaving out those inside a selected category (which
// brings its whole subtree anyway); in selection order.
std::vector<TAction*> WithoutContained(const std::vector<TAction*>& selection);
// Whether the action is the candidate or lies inside it (walking up through the owner lists).
bool IsSelfOrInside(const TAction& action, const TAction* candidate);

// Drops onto the category tree. What is under the pointer:
struct TDropSpot {
  bool OverNode = false;
  // The node is selected in the tree: the dragged rows come from its list, or it is dragged.
  bool NodeSelected = false;
  // The node's category is one of the dragged actions or lies inside one.
  bool InsideDragged = false;
};
enum class TExplorerDrop { None, Copy, Move };
// Shift without Ctrl copies, anything else moves; a spot that is no node, a selected node or a
// node inside what is dragged refuses.
TExplorerDrop ExplorerDropEffect(const TDropSpot& spot, bool shift, bool control);

// The dragged actions that still lie in the tree under `root`, each once, in the order given.
// A move deletes these and nothing else, whatever is selected when the drag ends and whatever
// went away while it ran; the dragged pointers are only compared with the live tree's.
std::vector<TAction*> DraggedStillInTree(TActionList& root, const std::vector<const TAction*>& dragged);

}  // namespace quillora
