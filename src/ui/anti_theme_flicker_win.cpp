/*
 * Holds back WM_SIZE while a themed window is in a move or size loop, then delivers one WM_SIZE
 * with the final client size. HandleSize returns false to tell the caller to skip the message; it
 * records the window and marks it with a property. Idle later finds marked windows whose loop has
 * ended, removes the mark and sends the deferred WM_SIZE. The theme and move-size checks go
 * through TSystem; Instance uses the real ones.
 */
#include "ui/anti_theme_flicker_win.h"

#include <algorithm>

#include "framework/win/owners.h"

namespace quillora {

namespace {

// The theme library is loaded on first use only: programs that never ask don't load it.
bool ThemesActive() {
  // The function-local statics are initialised once; a missing library or export makes themes
  // count as inactive.
  static const TOwnedModule library(LoadLibraryW(L"uxtheme.dll"));
  using TIsThemeActive = BOOL(WINAPI*)();
  static const auto isThemeActive =
      library ? reinterpret_cast<TIsThemeActive>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "IsThemeActive")))
              : nullptr;
  return isThemeActive && isThemeActive() != FALSE;
}

}  // namespace

TAntiThemeFlicker::TSystem TAntiThemeFlicker::DefaultSystem() {
  return {[] { return ThemesActive(); },
          [](HWND window) {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
                   (info.flags & GUI_INMOVESIZE) != 0;
          }};
}

TAntiThemeFlicker& TAntiThemeFlicker::Instance() {
  static TAntiThemeFlicker damper(DefaultSystem());
  return damper;
}

bool TAntiThemeFlicker::HandleSize(HWND window, LPARAM size) {
  // True means the caller handles the size as usual; a zero size, inactive themes or no move-size
  // loop never defer.
  if (size == 0 || !system_.ThemesActive()) return true;
  if (!system_.InMoveSize(window)) return true;
  if (std::find(windows_.begin(), windows_.end(), window) == windows_.end()) windows_.push_back(window);
  SetPropW(window, kSizingProperty, reinterpret_cast<HANDLE>(1));
  return false;
}

void TAntiThemeFlicker::Idle() {
  if (windows_.empty() || !system_.ThemesActive()) return;
  // From the last to the first: a window's WM_SIZE may bring another one here.
  for (size_t i = windows_.size(); i-- > 0;) {
    if (i >= windows_.size()) continue;
    const HWND window = windows_[i];
    if (!IsWindow(window)) {
      windows_.erase(windows_.begin() + static_cast<ptrdiff_t>(i));
      continue;
    }
    if (!GetPropW(window, kSizingProperty) || system_.InMoveSize(window)) continue;
    RemovePropW(window, kSizingProperty);
    // Delivered: nothing more to wait for.
    windows_.erase(windows_.begin() + static_cast<ptrdiff_t>(i));
    RECT client{};
    GetClientRect(window, &client);
    // The size type is read from the window's state at delivery time.
    const WPARAM type = IsIconic(window) ? SIZE_MINIMIZED : IsZoomed(window) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    SendMessageW(window, WM_SIZE, type, MAKELPARAM(client.right, client.bottom));
  }
}

}  // namespace quillora
