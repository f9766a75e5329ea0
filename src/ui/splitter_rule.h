#pragma once
// Where a dragged splitter bar goes: it follows the mouse from the point where it was
// grabbed, and stops where either pane would get smaller than its minimum.
namespace quillora {

// The positions the bar's leading edge may take, in pixels along the drag.
struct TSplitRange {
  int Low = 0;
  int High = 0;
  bool operator==(const TSplitRange&) const = default;
};

// The range for a bar of `bar` pixels inside the span [spanStart, spanEnd) shared by the pane
// before it and the pane after it, each kept at its minimum. When the span is too small for
// both minimums, the pane before keeps its own (the bar stops at Low).
TSplitRange SplitRange(int spanStart, int spanEnd, int bar, int minimumBefore, int minimumAfter);

// The bar's leading edge with the mouse at `mouse`, the bar having been grabbed `grab` pixels
// after its leading edge; kept inside the range.
int SplitterPosition(int mouse, int grab, TSplitRange range);

}  // namespace quillora
