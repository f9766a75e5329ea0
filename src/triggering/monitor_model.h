#pragma once
// What the monitor window shows while the user types a command anywhere: the typed text, the
// commands that begin with it (coloured, with their action count or description), whether it
// is already a whole command, and when the window is shown and where. The window itself only
// draws these lines.
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/wide_string.h"
#include "triggering/command_finder.h"
#include "triggering/monitor_show_style.h"

namespace quillora {

// Colours as the system stores them (0x00BBGGRR).
constexpr uint32_t MonitorRgb(uint8_t red, uint8_t green, uint8_t blue) {
  return uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16);
}
constexpr uint32_t kMonitorExactMatchColor = MonitorRgb(192, 255, 192);
constexpr uint32_t kMonitorNoMatchColor = MonitorRgb(255, 204, 204);
constexpr uint32_t kMonitorTypedColor = MonitorRgb(0, 0, 255);
constexpr uint32_t kMonitorCompletionColor = MonitorRgb(0, 128, 0);
constexpr uint32_t kMonitorPlainColor = MonitorRgb(0, 0, 0);

// The preferences the monitor window follows.
struct TMonitorSettings {
  static constexpr int kMinLines = 1;
  static constexpr int kMaxLines = 5;
  bool ShowHintWindow = true;
  uint32_t Color = MonitorRgb(254, 254, 222);
  int LineCount = 1;
  THintWindowShowStyle ShowStyle = THintWindowShowStyle::ssAlwaysVisible;
  bool ShowWhenMatched = false;
  bool ShowIcon = true;
  bool Transparent = false;
  int TransparentAlpha = 128;
};

// Any stored line count gives a window of 1 to 5 lines.
int ClampMonitorLineCount(int count);

enum class TMonitorIcon { None, OfAction, Generic };

struct TMonitorRun {
  WideString Text;
  uint32_t Color;
  bool operator==(const TMonitorRun&) const = default;
};

struct TMonitorLine {
  std::vector<TMonitorRun> Runs;
  uint32_t Background = 0;
  bool ExactMatch = false;
  // The actions a click runs (in tree order); empty for a line that runs nothing.
  std::vector<TAction*> Candidates;
  // What a click resolves, as if typed: the matched command and the typed parameters.
  WideString ClickCommand;
  TMonitorIcon Icon = TMonitorIcon::None;
  // The action whose icon is shown with TMonitorIcon::OfAction.
  TAction* IconAction = nullptr;

  WideString Text() const;
};

// The lines for the command buffer's text: line i shows the i-th command (in sorted order)
// beginning with the typed command; the first line without one shows the whole typed text on
// the no-match colour (an empty text on the window's colour), the others stay empty. Only
// lineCount commands are looked up: the finder's range search keeps this cheap however many
// commands share the prefix.
std::vector<TMonitorLine> BuildMonitorLines(const TCommandFinder& finder, const WideString& text, int lineCount,
                                            uint32_t windowColor);

// One line for a message ("Invalid command."): the text on the no-match colour, the other
// lines empty.
std::vector<TMonitorLine> BuildMessageLines(const WideString& text, int lineCount, uint32_t windowColor);

// Whether the window is to be visible after a refresh with these lines; none when the style
// leaves the visibility as the preferences set it (always visible).
std::optional<bool> VisibilityAfterRefresh(const TMonitorSettings& settings, const std::vector<TMonitorLine>& lines);
// Whether a refresh is due at all: only a visible window or a popup style shows anything.
bool RefreshIsDue(const TMonitorSettings& settings, bool windowVisible);
// The visibility the preferences give: always visible while recognition is active.
bool VisibleByPreferences(const TMonitorSettings& settings, bool recognitionActive);
// A message is shown when asked with force or while the monitor window is switched on.
bool MessageIsShown(const TMonitorSettings& settings, bool force);

// Screen geometry, in physical pixels.
struct TMonitorPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TMonitorPoint&) const = default;
};
struct TMonitorRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TMonitorRect&) const = default;
};

// The window's measures at a display scale: the figures are at 96 DPI and grow with the DPI.
class TMonitorMetrics {
 public:
  explicit TMonitorMetrics(int dpi = 96) : dpi_(dpi > 0 ? dpi : 96) {}
  int Scale(int pixelsAt96) const;
  int Dpi() const { return dpi_; }

  int ClientWidth() const { return Scale(220); }
  int LineHeight() const { return Scale(16); }
  int BorderWidth() const { return Scale(1); }
  int IconWidth() const { return Scale(16); }
  int IconHeight() const { return Scale(18); }
  // Between the caret and the window above it.
  int CaretGap() const { return Scale(8); }
  int ClientHeight(int lineCount) const { return lineCount * LineHeight() + 2 * BorderWidth(); }
  // Line i's rectangle in the client area, inside the frame.
  TMonitorRect LineRect(int index) const;
  int IconLeft() const { return BorderWidth(); }
  int TextLeft(bool showIcon) const { return showIcon ? IconLeft() + IconWidth() + Scale(2) : IconLeft(); }
  int TextWidth(bool showIcon) const { return ClientWidth() - BorderWidth() - TextLeft(showIcon); }
  // The line under a client point, or -1.
  int LineAt(int x, int y, int lineCount) const;

 private:
  int dpi_;
};

// Where the window goes. With the caret-following style and a caret (in screen coordinates,
// with the work area of the display that holds it): 8 pixels (scaled) above the caret, kept
// inside that work area. Otherwise, and with the other styles, the bottom-right corner of
// the given work area.
TMonitorPoint MonitorWindowPosition(THintWindowShowStyle style, const std::optional<TMonitorPoint>& caret,
                                    int width, int height, const TMonitorRect& workArea, const TMonitorMetrics& metrics);

}  // namespace quillora
