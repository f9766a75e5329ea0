#pragma once
// The action explorer, a frame in the main window: the tree of categories on the left, the
// actions of the selected category on the right and the info text of the selected action
// under them, with splitters between. Both views offer the ten commands (new, delete, edit,
// move up and down, copy, cut, paste, new category, execute) through the frame's command
// table, their context menus and shortcuts; the command reaches the view with the focus.
// Copy and paste use the private action-list clipboard format.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "actions/action_editor.h"
#include "actions/action_item_list.h"
#include "explorer/action_list_clip.h"
#include "explorer/explorer_rules.h"
#include "persistence/published_properties.h"
#include "ui/form_win.h"
#include "ui/ole_drag_win.h"
#include "ui/report_list_win.h"
#include "ui/splitter_win.h"
#include "ui/tree_view_win.h"

namespace quillora {

// The preferences the explorer keeps up to date: the panes' sizes in pixels and the list's
// column widths by caption.
struct TExplorerSettings {
  int32_t* LeftPanelWidth = nullptr;
  int32_t* ItemInfoHeight = nullptr;
  TStringList* ColumnWidth = nullptr;
  std::function<void()> MarkChanged;
};

class TActionMultipleClipboard;
class TExplorerListControl;
class TInfoMemo;

class TFrameQAExplorer : public TForm {
 public:
  TFrameQAExplorer(HWND parent, TExplorerSettings settings);
  ~TFrameQAExplorer() override;

  // Places the frame in its parent's client area (pixels).
  void SetBounds(const RECT& bounds);
  // The action tree shown; none empties both views.
  void SetManager(TActionList* root);
  // The editor of new and changed actions; while there is none, New, New category and Edit
  // are disabled.
  void SetEditor(IActionEditor* editor) { editor_ = editor; }
  // Runs an action for Execute.
  void SetRunner(std::function<void(TAction&)> run) { run_ = std::move(run); }
  // A multiple clipboard's own context-menu entry: its store's clip explorer.
  std::function<void(TActionMultipleClipboard&)> OpenClipExplorer;
  // Told after a command changed the action tree.
  std::function<void()> OnChanged;

  // The main window's commands, by number: they go to the view with the focus.
  bool IsCommandEnabled(int tag);
  void ExecuteCommand(int tag);
  bool HasChanges() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }
  // Into the settings (before they are saved).
  void CaptureColumnWidths();
  void FocusList();

  // The database tools: copies of the actions appended to the tree's selected category (the
  // root when none is selected).
  void PasteIntoSelectedNode(TActionList& actions);

 protected:
  void FormResize() override;
  void EnterPressed() override;
  LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  enum class TFocusView { None, Tree, List };
  TFocusView FocusedView() const;
  bool CommandEnabledIn(TFocusView view, int tag);
  void RunCommand(TFocusView view, int tag);
  void ShowContextMenu(TFocusView view, POINT screen);
  void Arrange();
  void ApplyColumnWidths();

  // ---- the list view ----
  void ShowList(TActionList* list);
  void RefreshList();
  WideString RowText(int row, int column) const;
  int RowImage(int row) const;
  std::vector<TAction*> SelectedRowActions() const;
  void UpdateInfo();
  void ListNew();
  void ListNewCategory();
  void ListEdit();
  void ListDelete();
  void ListMove(int direction);
  void ListExecute();
  void ListPaste(TActionList& received);
  void SelectAllRows();

  // ---- the tree view ----
  void RebuildTree();
  void AddChildren(HTREEITEM parent, TActionList& list);
  HTREEITEM AddNode(HTREEITEM parent, TAction& action);
  void RemoveNode(HTREEITEM item);
  void SetNodeImages(HTREEITEM item, const TTreeNodeImages& images);
  void RebuildChildren(HTREEITEM item);
  // The focused node (the tree's own selection), or none.
  HTREEITEM TreeCurrent() const;
  TAction* NodeAction(HTREEITEM item) const;
  TActionList* NodeList(HTREEITEM item) const;
  HTREEITEM RootNode() const;
  void TreeSelectionChanged();
  void TreeNewCategory();
  void TreeEdit();
  void TreeDelete();
  void TreePaste(TActionList& received);
  std::vector<TAction*> SelectedNodeActions() const;
  // After the list changed the list of the tree's focused node.
  void ListChangedCategories();

  // ---- both ----
  bool ConfirmDelete(const TAction& first, size_t count) const;
  void Copy(TFocusView view);
  void Cut(TFocusView view);
  void Paste(TFocusView view);
  bool ClipboardHasActions() const;

  // ---- drag and drop: both views drag, the tree takes drops ----
  void StartDrag(TFocusView view);
  TDropEffect DropEffectAt(const TDragOver& over);
  void DropOnto(const TDragOver& over);
  void ForgetReceived();
  HTREEITEM NodeAt(POINT client) const;
  // Deletes these actions (by identity, if still in the tree) without asking.
  void DeleteMoved(const std::vector<const TAction*>& dragged);

  TExplorerSettings settings_;
  TTreeView* tree_ = nullptr;
  TExplorerListControl* list_ = nullptr;
  TInfoMemo* info_ = nullptr;
  TActionList* root_ = nullptr;
  TActionList* shownList_ = nullptr;
  std::vector<TAction*> rows_;
  std::unordered_map<const TAction*, HTREEITEM> nodes_;
  IActionEditor* editor_ = nullptr;
  std::function<void(TAction&)> run_;
  TActionTokens tokens_;
  std::unique_ptr<TDropTarget> dropTarget_;
  // What the drag over the tree carries, read once on its entry: the copies and their tokens,
  // or the error a damaged block raised (shown if it is dropped).
  bool receivedRead_ = false;
  std::unique_ptr<TActionList> received_;
  std::vector<uint32_t> receivedTokens_;
  std::exception_ptr receivedError_;
  UINT clipFormat_ = 0;
  bool changed_ = false;
  bool deleteWithoutAsking_ = false;
  int infoHold_ = 0;
  // The panes' sizes in pixels.
  int leftWidth_ = 0;
  int infoHeight_ = 0;
  // Between the tree and the right side, and above the info pane.
  TSplitter* leftSplitter_ = nullptr;
  TSplitter* infoSplitter_ = nullptr;
};

}  // namespace quillora
