#include "ui/placement_rule.h"

namespace quillora {
namespace {

// One axis: the start is pulled back in from the far edge first, then from the near one,
// so a window larger than the area keeps its near edge reachable.
int32_t KeepAxis(int32_t start, int32_t length, int32_t areaStart, int32_t areaEnd) {
  if (start > areaEnd - kKeptVisibleStrip) start = areaEnd - kKeptVisibleStrip;
  if (start + length < areaStart + kKeptVisibleStrip) start = areaStart - length + kKeptVisibleStrip;
  return start;
}

}  // namespace

TKeptPlacement KeepOnScreen(TKeptPlacement placement, const TScreenArea& area) {
  placement.Left = KeepAxis(placement.Left, placement.Width, area.Left, area.Right);
  placement.Top = KeepAxis(placement.Top, placement.Height, area.Top, area.Bottom);
  return placement;
}

}  // namespace quillora
