#pragma once
// Layouts are written in pixels at 96 DPI and scaled by the system's DPI when a window is
// built: at 144 DPI every position and size is 1.5 times as large.
#include <cstdint>

namespace quillora {

inline constexpr int kDesignDpi = 96;

// value * dpi / 96, rounded half away from zero (as MulDiv does).
constexpr int ScaleForDpi(int value, int dpi) {
  const int64_t product = static_cast<int64_t>(value) * dpi;
  const int64_t half = kDesignDpi / 2;
  return static_cast<int>(product >= 0 ? (product + half) / kDesignDpi : -((-product + half) / kDesignDpi));
}

// A rectangle of a layout: left, top, width and height.
struct TLayoutRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool operator==(const TLayoutRect&) const = default;
};

// Edges are scaled, not sizes, so neighbours that touch at 96 DPI still touch.
constexpr TLayoutRect ScaleForDpi(const TLayoutRect& rect, int dpi) {
  const int left = ScaleForDpi(rect.Left, dpi), top = ScaleForDpi(rect.Top, dpi);
  return {left, top, ScaleForDpi(rect.Left + rect.Width, dpi) - left, ScaleForDpi(rect.Top + rect.Height, dpi) - top};
}

}  // namespace quillora
