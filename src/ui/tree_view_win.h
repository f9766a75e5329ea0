#pragma once
// A tree view with a selection of several items: Ctrl+click toggles an item, Shift+click
// selects the range over the items shown, Ctrl+Space toggles the focused item, the arrows
// move the selection (with Shift, a range). The wrapper keeps the selected set and draws it
// through custom draw; the control's own single selection is only the focus.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <vector>

#include "ui/controls_win.h"
#include "ui/multi_selection.h"
#include "ui/selection_events.h"

namespace quillora {

class TTreeView : public TControl {
 public:
  TTreeView();
  ~TTreeView() override;

  HTREEITEM AddItem(HTREEITEM parent, const WideString& text, LPARAM data = 0);
  // An item whose children are added when it is first expanded (OnExpanding): it shows an
  // expand button meanwhile. Big trees stay quick to fill.
  HTREEITEM AddLazyItem(HTREEITEM parent, const WideString& text, LPARAM data);
  // Stops the control from painting while it is filled (one repaint at the end).
  class TFillScope {
   public:
    explicit TFillScope(TTreeView& tree);
    ~TFillScope();
    TFillScope(const TFillScope&) = delete;
    TFillScope& operator=(const TFillScope&) = delete;

   private:
    TTreeView& tree_;
  };
  void Expand(HTREEITEM item, bool expand = true);
  WideString ItemText(HTREEITEM item) const;
  // Every item shown (not inside a collapsed branch), top to bottom.
  std::vector<HTREEITEM> ShownItems() const;

  std::vector<HTREEITEM> Selected() const;
  bool IsSelected(HTREEITEM item) const { return selection_.IsSelected(reinterpret_cast<TSelectableItem>(item)); }
  // Selects exactly these items; the focus goes to the first. Not reported.
  void SelectOnly(const std::vector<HTREEITEM>& items);

  std::function<void()> OnSelectionChanged;
  // The user pressed the left button on an item and moved the mouse a few pixels with it
  // held (the right one not): a drag of the selection begins.
  std::function<void()> OnBeginDrag;
  // A double click on an item (the control then toggles a branch as usual).
  std::function<void()> OnDoubleClick;
  // A lazy item is expanded for the first time: add its children now.
  std::function<void(HTREEITEM item, LPARAM data)> OnExpanding;

 protected:
  void Created() override;
  LRESULT Notify(NMHDR& header) override;
  void Deferred() override;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  // Answers true when the message was handled here.
  bool TreeMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Changed(bool changed);
  void MoveFocus(HTREEITEM item);

  TMultiSelection selection_;
  TSelectionEvents events_;
  // While the wrapper moves the control's focus itself.
  bool movingFocus_ = false;
  // Where a left button press on an item was, until it is released or a drag begins.
  std::optional<POINT> dragStart_;
};

}  // namespace quillora
