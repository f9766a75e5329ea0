#pragma once
// Plain geometry, window identities and key codes of the rich list framework. Positions are
// device pixels; figures given at 96 DPI are brought to the system's DPI with Scaled.
#include <cstdint>

namespace quillora {

struct TRichPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TRichPoint&) const = default;
};

struct TRichSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TRichSize&) const = default;
};

// Right and bottom are exclusive, as in a Win32 RECT.
struct TRichRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static TRichRect At(TRichPoint origin, TRichSize size) {
    return {origin.x, origin.y, origin.x + size.cx, origin.y + size.cy};
  }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  TRichSize Size() const { return {Width(), Height()}; }
  TRichPoint TopLeft() const { return {left, top}; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(TRichPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  TRichRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const TRichRect&) const = default;
};

// The smallest rectangle holding both (an empty one takes nothing to the union).
TRichRect UnionRect(const TRichRect& a, const TRichRect& b);

// A figure at 96 DPI at the given DPI, rounded to the nearest pixel.
int Scaled(int pixelsAt96, int dpi);

// A window as the host knows it (an HWND on Windows); 0 is none.
using TRichWindowId = std::uintptr_t;

// Virtual-key codes the manager's key table knows.
namespace rich_keys {
constexpr unsigned kTab = 0x09, kReturn = 0x0D, kMenu = 0x12, kEscape = 0x1B, kSpace = 0x20;
constexpr unsigned kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr unsigned kLWin = 0x5B, kRWin = 0x5C, kApps = 0x5D, kF10 = 0x79;
constexpr unsigned kI = 'I', kJ = 'J', kK = 'K', kL = 'L';
}  // namespace rich_keys

// Modifier keys held with a key.
enum class TRichShift : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr TRichShift operator|(TRichShift a, TRichShift b) {
  return static_cast<TRichShift>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(TRichShift set, TRichShift flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Navigation directions of a layouter.
enum class TRichDirection : int { Left = 0, Up = 1, Right = 2, Down = 3, Previous = 4, Next = 5, First = 6, Last = 7 };

// Edge flags: bit (1 << direction) means the item is at the edge in that direction.
constexpr unsigned EdgeBit(TRichDirection d) { return 1u << static_cast<int>(d); }

}  // namespace quillora
