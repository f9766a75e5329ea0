/*
 * Splits the command buffer's text at its first space and looks up as many commands by prefix as
 * the window has lines. Each match is rendered as coloured runs with its runnable candidates. The
 * settings then decide from those lines whether the window shows, and TMonitorMetrics with
 * MonitorWindowPosition give its DPI-scaled layout and place on screen.
 */
#include "triggering/monitor_model.h"

#include <algorithm>
#include <string>

#include "actions/action_item.h"
#include "framework/dpi_scale.h"

namespace quillora {

namespace {

WideString FirstLine(const WideString& text) {
  // Only a description's first line is shown.
  const size_t end = text.find_first_of(u"\r\n");
  return end == WideString::npos ? text : text.substr(0, end);
}

WideString CountText(size_t count) { return AnsiToWide(std::to_string(count)) + u" actions"; }

TMonitorLine PlainLine(const WideString& text, uint32_t windowColor) {
  TMonitorLine line;
  line.Background = text.empty() ? windowColor : kMonitorNoMatchColor;
  if (!text.empty()) line.Runs.push_back({text, kMonitorPlainColor});
  return line;
}

// One matched command: typed part blue, the rest of the command green (or the light green
// background when nothing is left to complete), then the parameters and what a click runs.
TMonitorLine RenderMatch(const WideString& typed, const TCommandFinder::TMatch& match, const WideString& wholeText,
                         const WideString& parameters, uint32_t windowColor) {
  // A trailing space counts as typed parameters even with none after it. For "abc ", typed is
  // "abc" and parameters are empty, yet only parameter-taking actions stay candidates.
  const bool typedParameters = !parameters.empty() || (!wholeText.empty() && wholeText.back() == u' ');
  std::vector<TAction*> candidates;
  for (size_t i = 0; i < match.Actions->Count(); ++i) {
    TAction& action = (*match.Actions)[i];
    if (!typedParameters || action.ParameterMode() != TParameterMode::None) candidates.push_back(&action);
  }
  if (candidates.empty()) return PlainLine(wholeText, windowColor);

  TMonitorLine line;
  line.Candidates = std::move(candidates);
  const WideString command = AnsiToWide(match.Command);
  line.ClickCommand = parameters.empty() ? command : command + u" " + parameters;
  line.Runs.push_back({typed, kMonitorTypedColor});
  // Compared with folded case. Typing "NO" for command "notes" gives the runs "NO" blue and "tes"
  // green, plus " [its description]" with one candidate. "NOTES" instead gets the exact-match
  // background.
  if (FoldCommandCase(WideToAnsi(typed)) != FoldCommandCase(match.Command)) {
    line.Runs.push_back({command.substr(std::min(typed.size(), command.size())), kMonitorCompletionColor});
    line.Background = windowColor;
  } else {
    line.Background = kMonitorExactMatchColor;
    line.ExactMatch = true;
  }
  WideString rest;
  if (!parameters.empty()) rest += u" " + parameters;
  // One candidate shows its description and icon; several show their count, as " [3 actions]".
  if (line.Candidates.size() == 1) {
    rest += u" [" + FirstLine(line.Candidates[0]->ShortDescription()) + u"]";
    line.Icon = TMonitorIcon::OfAction;
    line.IconAction = line.Candidates[0];
  } else {
    rest += u" [" + CountText(line.Candidates.size()) + u"]";
    line.Icon = TMonitorIcon::Generic;
  }
  line.Runs.push_back({rest, kMonitorPlainColor});
  return line;
}

}  // namespace

int ClampMonitorLineCount(int count) {
  return std::clamp(count, TMonitorSettings::kMinLines, TMonitorSettings::kMaxLines);
}

WideString TMonitorLine::Text() const {
  WideString text;
  for (const TMonitorRun& run : Runs) text += run.Text;
  return text;
}

std::vector<TMonitorLine> BuildMonitorLines(const TCommandFinder& finder, const WideString& text, int lineCount,
                                            uint32_t windowColor) {
  lineCount = ClampMonitorLineCount(lineCount);
  const size_t space = text.find(u' ');
  // Without a space, substr takes the whole text and parameters stay empty.
  const WideString typed = text.substr(0, space);
  const WideString parameters = space == WideString::npos ? WideString() : text.substr(space + 1);
  // The key processor keeps only characters below 128 in a command, so the 8-bit form is exact.
  const std::vector<TCommandFinder::TMatch> matches = finder.FindByPrefix(WideToAnsi(typed), lineCount);

  std::vector<TMonitorLine> lines;
  lines.reserve(static_cast<size_t>(lineCount));
  for (size_t i = 0; i < static_cast<size_t>(lineCount); ++i) {
    if (i < matches.size()) {
      lines.push_back(RenderMatch(typed, matches[i], text, parameters, windowColor));
    } else {
      lines.push_back(PlainLine(i == 0 ? text : WideString(), windowColor));
    }
  }
  return lines;
}

std::vector<TMonitorLine> BuildMessageLines(const WideString& text, int lineCount, uint32_t windowColor) {
  // The clamp gives at least one line, so lines[0] exists.
  lineCount = ClampMonitorLineCount(lineCount);
  std::vector<TMonitorLine> lines(static_cast<size_t>(lineCount), PlainLine(WideString(), windowColor));
  lines[0].Runs = {{text, kMonitorPlainColor}};
  lines[0].Background = kMonitorNoMatchColor;
  return lines;
}

std::optional<bool> VisibilityAfterRefresh(const TMonitorSettings& settings, const std::vector<TMonitorLine>& lines) {
  if (settings.ShowStyle == THintWindowShowStyle::ssAlwaysVisible) return std::nullopt;
  if (!settings.ShowHintWindow) return false;
  const bool anyMatch = std::any_of(lines.begin(), lines.end(), [](const TMonitorLine& l) { return !l.Candidates.empty(); });
  const bool anyExact = std::any_of(lines.begin(), lines.end(), [](const TMonitorLine& l) { return l.ExactMatch; });
  // With ShowWhenMatched, only a line whose typed command equals a whole command shows the window;
  // otherwise any line with candidates does.
  return settings.ShowWhenMatched ? anyExact : anyMatch;
}

bool RefreshIsDue(const TMonitorSettings& settings, bool windowVisible) {
  // A hidden always-visible window needs no refresh; the popup styles refresh while hidden, since
  // a refresh may show them.
  return windowVisible || settings.ShowStyle != THintWindowShowStyle::ssAlwaysVisible;
}

bool VisibleByPreferences(const TMonitorSettings& settings, bool recognitionActive) {
  return settings.ShowHintWindow && settings.ShowStyle == THintWindowShowStyle::ssAlwaysVisible && recognitionActive;
}

bool MessageIsShown(const TMonitorSettings& settings, bool force) { return force || settings.ShowHintWindow; }

int TMonitorMetrics::Scale(int pixelsAt96) const { return ScaleForDpi(pixelsAt96, dpi_); }

TMonitorRect TMonitorMetrics::LineRect(int index) const {
  const int top = BorderWidth() + index * LineHeight();
  return {BorderWidth(), top, ClientWidth() - BorderWidth(), top + LineHeight()};
}

int TMonitorMetrics::LineAt(int x, int y, int lineCount) const {
  // Border points hit no line, and below the last line the index reaches lineCount. At 96 DPI with
  // 5 lines, y = 81 gives (81 - 1) / 16 = 5, so -1.
  if (x < BorderWidth() || x >= ClientWidth() - BorderWidth() || y < BorderWidth()) return -1;
  const int index = (y - BorderWidth()) / LineHeight();
  return index < lineCount ? index : -1;
}

TMonitorPoint MonitorWindowPosition(THintWindowShowStyle style, const std::optional<TMonitorPoint>& caret,
                                    int width, int height, const TMonitorRect& workArea,
                                    const TMonitorMetrics& metrics) {
  if (style != THintWindowShowStyle::ssPopupWithCaret || !caret)
    return {workArea.Right - width, workArea.Bottom - height};
  // Above the caret, then moved into the work area of the display holding it (which may lie
  // at negative coordinates left of or above the primary display).
  int left = caret->X;
  int top = caret->Y - height - metrics.CaretGap();
  // Min comes before max, so a window wider than the work area sticks to its left edge. With a
  // caret at y 20, height 34 and gap 8, top is -22 and is moved to workArea.Top.
  left = std::max(std::min(left, workArea.Right - width), workArea.Left);
  top = std::max(std::min(top, workArea.Bottom - height), workArea.Top);
  return {left, top};
}

}  // namespace quillora
