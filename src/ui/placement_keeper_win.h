#pragma once
// Keeps a window's placement from one run of the program to the next: attached to a window,
// it records where the user put it and how large it was (after moves, resizes, minimising and
// maximising, and when the window goes), and Apply puts a window back there, keeping a strip
// of it on the work area. Where the placement is stored (the preferences) is the caller's.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace quillora {

enum class TKeptWindowState : int32_t { Normal = 0, Minimized = 1, Maximized = 2 };

// Width -1: nothing stored yet.
struct TStoredPlacement {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = -1;
  int32_t Height = 0;
  TKeptWindowState State = TKeptWindowState::Normal;
  bool operator==(const TStoredPlacement&) const = default;
};

class TPlacementKeeper {
 public:
  TPlacementKeeper(std::function<TStoredPlacement()> load, std::function<void(const TStoredPlacement&)> store)
      : load_(std::move(load)), store_(std::move(store)) {}
  ~TPlacementKeeper() { Detach(); }
  TPlacementKeeper(const TPlacementKeeper&) = delete;
  TPlacementKeeper& operator=(const TPlacementKeeper&) = delete;

  // Watches this window (letting go of the one watched before).
  void Attach(HWND window);
  void Detach();
  HWND Attached() const { return window_; }

  // Puts the attached window where the stored placement says; nothing when none is attached
  // or nothing is stored. A window that can't be resized keeps its own size; a minimised
  // state is not given back.
  void Apply();

  bool KeepOnScreen = true;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  void Capture();

  std::function<TStoredPlacement()> load_;
  std::function<void(const TStoredPlacement&)> store_;
  HWND window_ = nullptr;
  bool applying_ = false;
};

}  // namespace quillora
