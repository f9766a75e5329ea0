/*
 * Clamps a dragged splitter bar's leading edge between the two panes' minimum sizes.
 */
#include "ui/splitter_rule.h"

#include <algorithm>

namespace quillora {

TSplitRange SplitRange(int spanStart, int spanEnd, int bar, int minimumBefore, int minimumAfter) {
  const int low = spanStart + std::max(0, minimumBefore);
  const int high = spanEnd - bar - std::max(0, minimumAfter);
  // E.g. span 0..100, bar 4, minimums 30 and 80: low 30, high 16, so the range is {30, 30}.
  return {low, std::max(low, high)};
}

int SplitterPosition(int mouse, int grab, TSplitRange range) {
  return std::clamp(mouse - grab, range.Low, std::max(range.Low, range.High));
}

}  // namespace quillora
