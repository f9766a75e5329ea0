#pragma once
// A splitter: a thin bar between two panes of a form that the mouse drags. It shows the
// sizing cursor, holds the mouse while dragged, keeps both panes at their minimum sizes
// (96-DPI units, scaled by the form's DPI) and tells its owner where it should go; the owner
// places the panes and the bar (its layout is the owner's) and remembers the sizes.
#include <windows.h>

#include <functional>

#include "ui/controls_win.h"
#include "ui/splitter_rule.h"

namespace quillora {

class TSplitter : public TControl {
 public:
  // Vertical: a bar between a left and a right pane, dragged sideways. Horizontal: a bar
  // between an upper and a lower pane, dragged up and down.
  enum class TOrientation { Vertical, Horizontal };
  explicit TSplitter(TOrientation orientation);

  TOrientation Orientation() const { return orientation_; }
  // The smallest sizes of the pane before the bar and the pane after it (96 DPI).
  void SetMinimums(int before, int after) {
    minimumBefore_ = before;
    minimumAfter_ = after;
  }
  // The stretch of the parent's client area (pixels along the drag) the two panes and the bar
  // share; the owner sets it when it arranges. Without one, the parent's whole client area.
  void SetSpan(int start, int end) {
    spanStart_ = start;
    spanEnd_ = end;
  }
  // The bar's leading edge (left or top) in the parent's client pixels, and its thickness.
  int Position() const;
  int Thickness() const;
  bool Dragging() const { return dragging_; }

  // While dragged: where the bar's leading edge goes now (parent's client pixels, inside the
  // range the minimums leave); the owner arranges the panes and the bar.
  std::function<void(int position)> OnMoving;
  // The drag ended (the mouse released or taken away): the owner remembers the sizes.
  std::function<void()> OnMoved;

 protected:
  void Created() override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Serve(UINT message, WPARAM wParam, LPARAM lParam);
  // The message's mouse point in the parent's client pixels, along the drag.
  int MouseAlong() const;
  TSplitRange Range() const;

  TOrientation orientation_;
  int minimumBefore_ = 0;
  int minimumAfter_ = 0;
  int spanStart_ = 0;
  int spanEnd_ = -1;
  bool dragging_ = false;
  int grab_ = 0;
  int lastPosition_ = 0;
};

}  // namespace quillora
