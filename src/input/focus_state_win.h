#pragma once
// The keyboard focus of the foreground application, saved before one of our windows takes
// it and given back afterwards, so the user carries on typing where they were.
#include <windows.h>

namespace quillora {

class TForegroundFocus {
 public:
  // The foreground window now and the control its thread has focused (none when there is no
  // foreground window).
  static TForegroundFocus Save() noexcept;
  // Brings the saved window back to the front and focuses the saved control again; does
  // nothing when the window is gone, and leaves the focus alone when only the control is.
  void Restore() const noexcept;

  HWND Foreground() const { return foreground_; }
  HWND Focus() const { return focus_; }

 private:
  HWND foreground_ = nullptr;
  HWND focus_ = nullptr;
  DWORD thread_ = 0;
};

// Saves the focus on construction and restores it on destruction, on every path.
class TFocusRestorer {
 public:
  TFocusRestorer() noexcept : saved_(TForegroundFocus::Save()) {}
  ~TFocusRestorer() { saved_.Restore(); }
  TFocusRestorer(const TFocusRestorer&) = delete;
  TFocusRestorer& operator=(const TFocusRestorer&) = delete;

  const TForegroundFocus& Saved() const { return saved_; }

 private:
  TForegroundFocus saved_;
};

}  // namespace quillora
