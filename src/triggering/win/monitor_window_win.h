#pragma once
// The monitor window: a small topmost tool window that shows the command being typed anywhere
// and the commands it may become, and runs one when its line is clicked. It never takes the
// activation, so the user's program keeps the front, its focus and its caret throughout.
#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "actions/action_runtime.h"
#include "actions/win/action_icons_win.h"
#include "framework/win/hidden_owner_win.h"
#include "framework/win/owners.h"
#include "framework/win/window_win.h"
#include "triggering/command_finder.h"
#include "triggering/monitor_model.h"

namespace quillora {

// What the window asks of the program.
struct TMonitorHost {
  // The key processor's buffer; none attached: nothing to show.
  std::function<WideString()> BufferText;
  const TCommandFinder* Finder = nullptr;
  // A clicked line's command, to be run as if typed (the manager's opened-from-monitor path).
  std::function<void(const WideString& command)> RunClicked;
  // For the actions' icons (none: paths as stored).
  IActionRuntime* Runtime = nullptr;
};

class TMonitorWindow : public TWindow {
 public:
  static constexpr wchar_t kClassName[] = L"TFormQAHint";

  explicit TMonitorWindow(TMonitorHost host);
  // The window goes before its owner.
  ~TMonitorWindow() override { Destroy(); }

  // The preferences: colour, line count, icons, transparency and, with the always-visible
  // style, the visibility (while recognition is active); then a refresh.
  void ApplySettings(const TMonitorSettings& settings, bool recognitionActive);
  // Shows the key processor's buffer; called after every change of it.
  void Refresh();
  // A message on the first line ("Invalid command."), shown when forced or switched on.
  void ShowMessage(const WideString& text, bool force);
  // Shows or hides the window without taking the activation.
  void SetShown(bool shown);
  bool IsShown() const;
  // Whether the mouse pointer is over the visible window (a click there keeps the buffers).
  bool IsPointerInside() const;

  const std::vector<TMonitorLine>& Lines() const { return lines_; }
  const TMonitorSettings& Settings() const { return settings_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void EnsureCreated();
  void ShowLines(std::vector<TMonitorLine> lines);
  // The lines' texts, one per line, without the empty lines at the end.
  WideString LinesText() const;
  // Sizes the window for its lines and places it (above the caret or bottom-right).
  void LayOut();
  // Draws the frame and the lines that meet the area.
  void Paint(HDC dc, const RECT& area) const;
  // The small icon of the line's one action; none for the program's own icon.
  TIconEntry IconOf(const TMonitorLine& line) const;
  void DrawIcon(HDC dc, size_t index, int left, int top) const;
  void ApplyTransparency();
  void OnClick(int x, int y);

  // Keeps the window off the task bar.
  THiddenOwnerWindow owner_;
  TMonitorHost host_;
  TMonitorSettings settings_;
  TMonitorMetrics metrics_;
  std::vector<TMonitorLine> lines_;
  std::vector<TIconEntry> icons_;
  TOwnedGdiObject font_;
  TOwnedIcon genericIcon_;
  int pressedLine_ = -1;
  // Where the window was put last, and the primary display's work area until it changes.
  TMonitorRect placed_;
  std::optional<TMonitorRect> primaryWorkArea_;
  ULONGLONG workAreaAskedAt_ = 0;
  // The back buffer painting goes through (the bitmap is deleted after the DC it is in).
  TOwnedGdiObject backBuffer_;
  TOwnedMemoryDc backDc_;
  int textHeight_ = 0;
};

}  // namespace quillora
