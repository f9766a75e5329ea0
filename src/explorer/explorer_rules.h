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

}  // namespace quillora
