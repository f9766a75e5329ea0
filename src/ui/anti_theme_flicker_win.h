#pragma once
// Damps the flicker of a themed window dragged to a new size: while the user drags, its
// layout work on WM_SIZE is deferred, and once the drag is over (seen when the thread is
// idle) the window gets one WM_SIZE for its final size.
#include <windows.h>

#include <functional>
#include <vector>

namespace quillora {

class TAntiThemeFlicker {
 public:
  // What is asked of the system; tests give their own answers.
  struct TSystem {
    std::function<bool()> ThemesActive;
    // Whether the window's thread is in a move or size loop.
    std::function<bool(HWND)> InMoveSize;
  };
  static TSystem DefaultSystem();

  // The process's one damper (made on first use).
  static TAntiThemeFlicker& Instance();

  explicit TAntiThemeFlicker(TSystem system) : system_(std::move(system)) {}

  // From the window's WM_SIZE: true when the window is to lay itself out now (themes off, a
  // size of zero, or no drag going on); false while a drag goes on (the window is marked and
  // gets its WM_SIZE from Idle).
  bool HandleSize(HWND window, LPARAM size);
  // When the thread is idle: every marked window whose drag is over gets one WM_SIZE, as its
  // placement has it (minimised, maximised or restored); windows gone are forgotten.
  void Idle();

  static constexpr wchar_t kSizingProperty[] = L"at-is-sizing";

 private:
  TSystem system_;
  std::vector<HWND> windows_;
};

}  // namespace quillora
