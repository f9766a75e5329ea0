#pragma once
// Where a kept window placement goes back: a stored placement that would leave the window
// out of sight is pulled back until a strip of it can be grabbed.
#include <cstdint>

namespace quillora {

// Screen or parent-client coordinates: left, top, right and bottom.
struct TScreenArea {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

struct TKeptPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TKeptPlacement&) const = default;
};

// At least this much of a window stays inside its area on each axis.
inline constexpr int32_t kKeptVisibleStrip = 20;

// Left <= right - 20 and Left + Width >= left + 20; Top likewise against bottom and top.
TKeptPlacement KeepOnScreen(TKeptPlacement placement, const TScreenArea& area);

}  // namespace quillora
