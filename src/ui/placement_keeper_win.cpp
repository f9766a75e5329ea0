/*
 * Saves and restores a window's placement through the load_ and store_ callbacks. Attach
 * subclasses the window, passing the keeper's address as reference data. SubclassProc then calls
 * Capture after moves, restores, minimise or maximise commands, and on WM_DESTROY. Capture starts
 * from the stored placement, so a minimised or maximised window changes only the state and keeps
 * the last normal rectangle. Apply moves the window to the stored rectangle, clamped by
 * KeepOnScreen to a monitor work area or the parent's client area, and applying_ keeps Apply's own
 * moves from being recorded. The keeper must outlive the subclass, which holds a raw pointer to
 * it.
 */
#include "ui/placement_keeper_win.h"

#include <commctrl.h>

#include "framework/scope_guard.h"
#include "framework/win/window_win.h"
#include "ui/placement_rule.h"

namespace quillora {
namespace {

constexpr UINT_PTR kSubclassId = 0x504B;

bool Sizeable(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) != 0; }

bool IsChildWindow(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0; }

// The window's rectangle where its placement is given: the parent's client coordinates for a
// child window, the screen for a top-level one.
RECT PlacedRect(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  // MapWindowPoints treats the RECT as two POINTs, turning screen coordinates into the parent's
  // client coordinates.
  if (IsChildWindow(window)) MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

TScreenArea AreaFor(HWND window, const RECT& placed) {
  RECT area{};
  if (IsChildWindow(window)) {
    GetClientRect(GetParent(window), &area);
  } else {
    // The monitor the stored placement is on (or nearest to).
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // MONITOR_DEFAULTTONEAREST lets a placement stored on a monitor that is now absent land on the
    // closest one.
    if (GetMonitorInfoW(MonitorFromRect(&placed, MONITOR_DEFAULTTONEAREST), &info))
      area = info.rcWork;
    else
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  }
  return {area.left, area.top, area.right, area.bottom};
}

}  // namespace

void TPlacementKeeper::Attach(HWND window) {
  Detach();
  if (!window) return;
  // SubclassProc casts this reference data back to the keeper.
  if (!SetWindowSubclass(window, &TPlacementKeeper::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
    throw std::runtime_error("Can't watch the window's placement.");
  window_ = window;
}

void TPlacementKeeper::Detach() {
  if (!window_) return;
  if (IsWindow(window_)) RemoveWindowSubclass(window_, &TPlacementKeeper::SubclassProc, kSubclassId);
  window_ = nullptr;
}

void TPlacementKeeper::Capture() {
  // Skipped while Apply is moving the window, so its intermediate restore and move are not stored.
  if (!window_ || applying_) return;
  TStoredPlacement placement = load_();
  if (IsIconic(window_) || IsZoomed(window_)) {
    // Only the state: the normal placement stays what it was.
    placement.State = IsIconic(window_) ? TKeptWindowState::Minimized : TKeptWindowState::Maximized;
  } else {
    const RECT bounds = PlacedRect(window_);
    placement = {bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
                 TKeptWindowState::Normal};
  }
  store_(placement);
}

void TPlacementKeeper::Apply() {
  if (!window_) return;
  TStoredPlacement stored = load_();
  // Any negative width, including the default -1, means nothing is stored.
  if (stored.Width < 0) return;
  const TFlagScope applying(applying_);
  if (!Sizeable(window_)) {
    const RECT own = PlacedRect(window_);
    stored.Width = own.right - own.left;
    stored.Height = own.bottom - own.top;
  }
  TKeptPlacement placement{stored.Left, stored.Top, stored.Width, stored.Height};
  if (KeepOnScreen) {
    const RECT placed{stored.Left, stored.Top, stored.Left + stored.Width, stored.Top + stored.Height};
    placement = quillora::KeepOnScreen(placement, AreaFor(window_, placed));
  }
  // The window is first brought to its normal state. A stored Minimized state is never reapplied,
  // and Maximized is reapplied only when the window is visible.
  if (IsZoomed(window_) || IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
  MoveWindow(window_, placement.Left, placement.Top, placement.Width, placement.Height, TRUE);
  if (stored.State == TKeptWindowState::Maximized && IsWindowVisible(window_)) ShowWindow(window_, SW_MAXIMIZE);
}

LRESULT CALLBACK TPlacementKeeper::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                                DWORD_PTR self) {
  auto* keeper = reinterpret_cast<TPlacementKeeper*>(self);
  // Captured while the window still has its size and before Detach removes the subclass.
  if (message == WM_DESTROY) {
    GuardedHandling([&]() -> LRESULT {
      keeper->Capture();
      return 0;
    }, 0);
    keeper->Detach();
    return DefSubclassProc(window, message, wParam, lParam);
  }
  // Captured after the window has handled the message.
  const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
  // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
  // before comparing.
  const bool capture = (message == WM_SIZE && wParam == SIZE_RESTORED) || message == WM_EXITSIZEMOVE ||
                       (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_MINIMIZE || (wParam & 0xFFF0) == SC_MAXIMIZE));
  if (capture)
    GuardedHandling([&]() -> LRESULT {
      keeper->Capture();
      return 0;
    }, 0);
  return result;
}

}  // namespace quillora
