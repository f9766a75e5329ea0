#pragma once
// The clip selector (pick a clip of a store to paste: a tree of the categories, or the recent
// clips newest first, with a preview) and the clip explorer (manage a store: categories with
// their rules, clips, captions, the trash can, moving, copying and dragging items), and the
// layouts they keep between uses.
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

#include "clipboard/multi_clipboard_store.h"
#include "persistence/published_properties.h"
#include "ui/choice_controls_win.h"
#include "ui/clips/clip_commands.h"
#include "ui/clips/format_viewer_win.h"
#include "ui/form_win.h"
#include "ui/ole_drag_win.h"
#include "ui/report_list_win.h"
#include "ui/splitter_win.h"
#include "ui/tree_view_win.h"

namespace quillora {

// What the two windows remember of their layout (96-DPI units); the program keeps it in its
// preferences between runs.
struct TMultiClipbrdUIState {
  bool EnablePreview = true;
  int32_t BottomHeight = 0;     // applied when above 38
  int32_t ActivePageIndex = 0;  // selector: 0 tree, 1 recent clips
  int32_t LeftWidth = 0;        // explorer: applied when above 20
  bool ViewToolbar = true;
  RECT Bounds{};                // empty: centred at the default size
  // The clip list's column captions with their widths; a caption not found is passed over.
  TStringList ColumnWidth;
};
TMultiClipbrdUIState& SelectorUIState();
TMultiClipbrdUIState& ExplorerUIState();

// The text of a clip's column: 0 caption, 1 content type, 2 local capture time, 3 the owner
// program's file name.
WideString ClipColumnText(TMultiClipboard& item, int column);

class TFormMultiClipbrdSelector : public TForm {
 public:
  static constexpr int kResultClipExplorer = 199;
  // Not 1 and 2: those are the form's own Enter and Esc.
  static constexpr int kCommandOk = 101;
  static constexpr int kCommandDelete = 102;
  static constexpr int kCommandCopyContent = 103;
  static constexpr int kCommandNextPage = 104;
  static constexpr int kCommandPreviousPage = 105;

  TFormMultiClipbrdSelector();
  ~TFormMultiClipbrdSelector() override;

  // Shows the store modally: the modal result (mrOk with a clip selected, 199 for the
  // explorer, else cancel). Closing on losing activation.
  int Run(TMultiClipboardFilter& store);
  // The clip selected on the active page (a category is no selection).
  TMultiClipboard* SelectedClip() const;
  // The clip chosen by the last run (OK), else none.
  TMultiClipboard* Chosen() const { return chosen_; }
  void ShowPage(int index);
  int ActivePage() const { return PageControl->ItemIndex(); }

  TTabControl* PageControl = nullptr;
  TTreeView* TreeView = nullptr;
  TReportList* ListView = nullptr;
  std::unique_ptr<TFrameMultiClipbrdFormatViewer> Viewer;
  TCheckBox* ChkBoxPreview = nullptr;
  TButton* BtnOK = nullptr;
  TButton* BtnCancel = nullptr;
  TButton* BtnClipExplorer = nullptr;
  // Between the pages and the preview.
  TSplitter* PreviewSplitter = nullptr;

 protected:
  void FormShow() override;
  void FormResize() override;
  LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  TMultiClipboard* SelectedItem() const;
  void LoadPage();
  void SelectionChanged();
  void DeleteSelected();
  void Arrange();

  TMultiClipboardFilter* store_ = nullptr;
  std::vector<TMultiClipboard*> recent_;
  void FillTreeStep();

  // The tree page holds the store's items of this run (the top level up to treeFilled_; the
  // rest is being added).
  bool treeLoaded_ = false;
  size_t treeFilled_ = 0;
  bool previewPending_ = false;
  // Tells the posted steps of this run from those an earlier run left in the queue.
  WPARAM runNumber_ = 0;
  bool ignoreFirstDeactivation_ = false;
  HWND previousForeground_ = nullptr;
  TMultiClipboard* chosen_ = nullptr;
};

// The explorer: categories on the left, the chosen category's items on the right, the
// preview below them.
class TFormMultiClipbrdEditor : public TForm {
 public:
  enum : int {
    kNewCategory = 201,
    kDeleteAllContent = 203,
    kDelete = 300,
    kEdit = 301,
    kMoveUp = 1101,
    kMoveDown = 1102,
    kCopyContent = 1103,
    // The views' copy, cut and paste (2, 3, 4), kept clear of the form's Enter and Esc.
    kCopy = 2002,
    kCut = 2003,
    kPaste = 2004,
    kPreview = 1200,
    kClose = 1201,
  };

  explicit TFormMultiClipbrdEditor(TMultiClipboardFilter& store, HWND owner = nullptr);
  ~TFormMultiClipbrdEditor() override;

  // The tree's items (categories only) and the list's (the chosen category's content).
  TMultiClipboardCategory* SelectedCategory() const;
  std::vector<TMultiClipboard*> SelectedItems() const;
  void SelectCategory(const TMultiClipboardCategory& category);
  void SelectItems(const std::vector<int>& indices);
  TMultiClipboardList* ShownList() const { return shown_; }
  // Copies (or moves) items into a category as a drop does: through the dragged clips'
  // block, each copy with a data file of its own; a move then deletes the originals for good.
  void DropItems(const std::vector<TMultiClipboard*>& items, TMultiClipboardCategory& target, bool move);
  // A dragged clips' block dropped or pasted here; bad blocks raise their error.
  void DropBlock(const std::vector<uint8_t>& block, TMultiClipboardCategory& target, bool move);
  void Reload();

  TTreeView* TreeView = nullptr;
  TReportList* ListView = nullptr;
  std::unique_ptr<TFrameMultiClipbrdFormatViewer> Viewer;
  // Between the tree and the list, and between the list and the preview.
  TSplitter* TreeSplitter = nullptr;
  TSplitter* PreviewSplitter = nullptr;

 protected:
  void FormResize() override;
  LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool TreeFocused() const;
  bool ListFocused() const;
  void LoadTree();
  void LoadList();
  void TreeSelectionChanged();
  void ListSelectionChanged();
  void NewCategory();
  void EditSelected();
  void DeleteSelected();
  void DeleteAllContent();
  void Move(bool up);
  void CopyContent();
  void CopyToClipboard(bool cut);
  void Paste();
  void Arrange();
  int StatusBarHeight() const;
  void BeginDrag();
  // A block dropped or pasted, its originals named through these tokens when it moves.
  void DropBlockWith(const std::vector<uint8_t>& block, TMultiClipboardCategory& target, bool move,
                     const TClipDragTokens& tokens);
  // The category a drop at the point of the tree or the list goes into; none refuses it.
  TMultiClipboardCategory* DropTargetAt(HWND window, POINT point) const;
  void AcceptDrops(HWND window);
  void ForgetItem(const TMultiClipboard& item);

  TMultiClipboardFilter& store_;
  TMultiClipboardList* shown_ = nullptr;
  std::vector<TMultiClipboard*> listItems_;
  // Tokens of the clips this window is dragging; whether the drop landed here.
  TClipDragTokens dragTokens_;
  bool droppedHere_ = false;
  std::vector<std::unique_ptr<TDropTarget>> dropTargets_;
  // Tokens of a cut whose paste moves the items.
  TClipDragTokens cutTokens_;
};

// Shows the selector for the store: the clip chosen, or none (cancelled, or the explorer was
// asked for: it was shown then).
TMultiClipboard* ShowClipSelector(TMultiClipboardFilter& store);
// Opens the clip explorer on the store, modally; its layout is kept for the next time.
void ShowClipExplorer(TMultiClipboardFilter& store, HWND owner = nullptr);

// Renames a clip: the clip editor, with "Caption can't be empty." for an empty caption.
bool EditClipCaption(TMultiClipboard& clip, HWND owner);

}  // namespace quillora
