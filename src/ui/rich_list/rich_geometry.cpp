/*
 * Rectangle union, where an empty operand adds nothing, and scaling of 96-DPI figures through the
 * framework's DPI conversion.
 */
#include "ui/rich_list/rich_geometry.h"

#include "framework/dpi_scale.h"

#include <algorithm>

namespace quillora {

TRichRect UnionRect(const TRichRect& a, const TRichRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int Scaled(int pixelsAt96, int dpi) { return ScaleForDpi(pixelsAt96, dpi); }

}  // namespace quillora
