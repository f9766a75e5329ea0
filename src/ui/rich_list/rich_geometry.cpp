#include "ui/rich_list/rich_geometry.h"

#include <algorithm>

namespace quillora {

TRichRect UnionRect(const TRichRect& a, const TRichRect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int Scaled(int pixelsAt96, int dpi) {
  // Round half away from zero, as MulDiv does.
  const long long product = static_cast<long long>(pixelsAt96) * dpi;
  return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

}  // namespace quillora
