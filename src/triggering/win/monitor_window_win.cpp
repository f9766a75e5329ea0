/*
 * Runs the monitor window: it creates the window lazily, places it near the foreground program's
 * caret or in a corner of the primary work area, builds its lines from the host's buffer and
 * command finder, and runs a clicked line's command. ApplySettings stores clamped settings,
 * creates the window and sets its visibility, then calls Refresh. Refresh lays the window out,
 * then passes new lines to ShowLines, which invalidates only the line rectangles that changed.
 * WM_PAINT draws those rectangles into a kept back buffer and copies them to the screen. A click
 * counts only when the button goes down and comes up on the same line.
 */
#include "triggering/win/monitor_window_win.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "actions/win/action_icons_win.h"
#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"

namespace quillora {

namespace {

// A plain popup with no caption and no border: the frame is drawn by Paint.
constexpr DWORD kStyle = WS_POPUP;
// A tool window (no task-bar button), above every normal window, never activated.
constexpr DWORD kExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
// Every placement leaves the activation where it is and leaves the owner's z-order alone.
constexpr UINT kPlaceFlags = SWP_NOACTIVATE | SWP_NOOWNERZORDER;
// LayOut asks for a cached primary work area again once it is older than this, even without
// WM_SETTINGCHANGE.
constexpr ULONGLONG kWorkAreaMaxAgeMs = 2000;

TMonitorRect RectOf(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

// Takes the work area of the monitor nearest the point; if GetMonitorInfoW fails, takes the
// primary work area from SystemParametersInfoW, or an all-zero rectangle if that fails too.
TMonitorRect WorkAreaAt(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return RectOf(work);
  }
  return RectOf(info.rcWork);
}

// The caret of the foreground program's focused control, in screen coordinates.
std::optional<POINT> ForegroundCaret() {
  // Both a focused window and a caret window are required; rcCaret is in the caret window's client
  // coordinates, so it is converted to screen coordinates.
  const HWND foreground = GetForegroundWindow();
  if (!foreground) return std::nullopt;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info)) return std::nullopt;
  if (!info.hwndFocus || !info.hwndCaret) return std::nullopt;
  POINT caret{info.rcCaret.left, info.rcCaret.top};
  if (!ClientToScreen(info.hwndCaret, &caret)) return std::nullopt;
  return caret;
}

// A negative height asks for the character height rather than the cell height; at 96 dpi MulDiv(8,
// 96, 72) rounds 10.67 to 11 pixels, at 144 dpi it gives 16.
HFONT CreateLineFont(int dpi) {
  // Tahoma 8 points, the system's dialog font.
  return CreateFontW(-MulDiv(8, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
}

// ExtTextOutW with ETO_OPAQUE and no text fills the rectangle in the background colour without a
// brush; the DC keeps that background colour afterwards.
void FillColour(HDC dc, const RECT& rect, uint32_t colour) {
  SetBkColor(dc, colour);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

RECT WinRect(const TMonitorRect& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

}  // namespace

TMonitorWindow::TMonitorWindow(TMonitorHost host) : host_(std::move(host)) {}

// Does nothing once the window exists. Metrics, font and icon come from the system DPI once, at
// creation. The owner must exist before Create because its handle is the parent.
void TMonitorWindow::EnsureCreated() {
  if (Handle()) return;
  metrics_ = TMonitorMetrics(SystemDpi());
  font_.Reset(CreateLineFont(metrics_.Dpi()));
  const int iconSize = metrics_.Scale(16);
  genericIcon_.Reset(static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), L"EnableIcon", IMAGE_ICON, iconSize, iconSize, LR_DEFAULTCOLOR)));
  owner_.Make();
  TWindowClass windowClass{kClassName, LoadCursorW(nullptr, IDC_ARROW)};
  // Enabled, so that its lines can be clicked; WS_EX_NOACTIVATE and MA_NOACTIVATE keep the
  // activation with the user's program.
  Create(windowClass, kExStyle, L"", kStyle, 0, 0, metrics_.ClientWidth(),
         metrics_.ClientHeight(settings_.LineCount), owner_.Handle());
  ApplyTransparency();
}

// Alpha is clamped, so 300 becomes 255. The layered style is removed only when it is set, which
// avoids a needless style change.
void TMonitorWindow::ApplyTransparency() {
  if (!Handle()) return;
  LONG_PTR exStyle = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
  if (settings_.Transparent) {
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    SetLayeredWindowAttributes(Handle(), 0, static_cast<BYTE>(std::clamp(settings_.TransparentAlpha, 0, 255)), LWA_ALPHA);
  } else if (exStyle & WS_EX_LAYERED) {
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
  }
}

// The line count is clamped before EnsureCreated, which sizes a new window with it. Clearing
// lines_ first makes the next Refresh treat every line as new. The final InvalidateRect repaints
// the whole window, because the colour may have changed.
void TMonitorWindow::ApplySettings(const TMonitorSettings& settings, bool recognitionActive) {
  settings_ = settings;
  settings_.LineCount = ClampMonitorLineCount(settings.LineCount);
  EnsureCreated();
  ApplyTransparency();
  lines_.clear();
  ShowLines({});
  SetShown(VisibleByPreferences(settings_, recognitionActive));
  Refresh();
  InvalidateRect(Handle(), nullptr, FALSE);
}

bool TMonitorWindow::IsShown() const { return Handle() && IsWindowVisible(Handle()); }

// Runs on every key. The caret is used only with ssPopupWithCaret; without a caret, the cached
// primary work area is used. SetWindowPos is skipped when the bounds equal the last placement.
void TMonitorWindow::LayOut() {
  const int width = metrics_.ClientWidth();
  const int height = metrics_.ClientHeight(settings_.LineCount);
  std::optional<TMonitorPoint> caret;
  TMonitorRect workArea;
  if (settings_.ShowStyle == THintWindowShowStyle::ssPopupWithCaret) {
    if (const std::optional<POINT> found = ForegroundCaret()) caret = TMonitorPoint{found->x, found->y};
  }
  if (caret) {
    workArea = WorkAreaAt({caret->X, caret->Y});
  } else {
    // The bottom-right corner of the primary display's work area. This runs on every typed
    // key: the area is asked again when the system says it changed, and at most every few
    // seconds besides (a task bar that appears later does not always say so).
    const ULONGLONG now = GetTickCount64();
    // For example, an area asked at tick 10000 is reused until the tick passes 12000.
    if (!primaryWorkArea_ || now - workAreaAskedAt_ > kWorkAreaMaxAgeMs) {
      primaryWorkArea_ = WorkAreaAt({0, 0});
      workAreaAskedAt_ = now;
    }
    workArea = *primaryWorkArea_;
  }
  const TMonitorPoint position = MonitorWindowPosition(settings_.ShowStyle, caret, width, height, workArea, metrics_);
  const TMonitorRect bounds{position.X, position.Y, position.X + width, position.Y + height};
  if (bounds == placed_) return;
  SetWindowPos(Handle(), HWND_TOPMOST, position.X, position.Y, width, height, kPlaceFlags);
  placed_ = bounds;
}

// Without a buffer or a finder there is nothing to show. When VisibilityAfterRefresh gives no
// value, the visibility is left as it is.
void TMonitorWindow::Refresh() {
  if (!host_.BufferText || !host_.Finder) return;
  if (!RefreshIsDue(settings_, IsShown())) return;
  EnsureCreated();
  LayOut();
  ShowLines(BuildMonitorLines(*host_.Finder, host_.BufferText(), settings_.LineCount, settings_.Color));
  if (const std::optional<bool> visible = VisibilityAfterRefresh(settings_, lines_)) SetShown(*visible);
}

void TMonitorWindow::ShowLines(std::vector<TMonitorLine> lines) {
  // Only the lines that changed are drawn again: most keys change one or two. Their icons are
  // looked up now: painting never touches an action, which may be gone by then.
  const size_t count = std::max(lines.size(), lines_.size());
  icons_.resize(lines.size());
  for (size_t i = 0; i < count; ++i) {
    const bool same = i < lines.size() && i < lines_.size() && lines[i].Runs == lines_[i].Runs &&
                      lines[i].Background == lines_[i].Background && lines[i].Icon == lines_[i].Icon &&
                      lines[i].IconAction == lines_[i].IconAction;
    if (same) continue;
    if (i < lines.size()) icons_[i] = IconOf(lines[i]);
    const RECT rect = WinRect(metrics_.LineRect(static_cast<int>(i)));
    InvalidateRect(Handle(), &rect, FALSE);
  }
  lines_ = std::move(lines);
}

// Every line gets CRLF, then all trailing CRLF pairs are stripped: "abc", "", "" give "abc", while
// empty lines in the middle stay.
WideString TMonitorWindow::LinesText() const {
  WideString text;
  for (const TMonitorLine& line : lines_) text += line.Text() + u"\r\n";
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, u"\r\n") == 0) text.resize(text.size() - 2);
  return text;
}

// Once MessageIsShown agrees, the window is shown whatever the visibility preference says.
void TMonitorWindow::ShowMessage(const WideString& text, bool force) {
  if (!MessageIsShown(settings_, force)) return;
  EnsureCreated();
  ShowLines(BuildMessageLines(text, settings_.LineCount, settings_.Color));
  SetShown(true);
}

// LayOut runs before showing so that the window appears in its right place; showing also reasserts
// HWND_TOPMOST, while hiding leaves the z-order alone.
void TMonitorWindow::SetShown(bool shown) {
  EnsureCreated();
  if (IsShown() == shown) return;
  if (shown) {
    LayOut();
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, kPlaceFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  } else {
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, kPlaceFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
  }
}

// After the rectangle test, WindowFromPoint makes a window covering the monitor count as outside.
bool TMonitorWindow::IsPointerInside() const {
  if (!IsShown()) return false;
  POINT cursor{};
  RECT bounds{};
  if (!GetCursorPos(&cursor) || !GetWindowRect(Handle(), &bounds) || !PtInRect(&bounds, cursor)) return false;
  const HWND under = WindowFromPoint(cursor);
  return under == Handle() || IsChild(Handle(), under);
}

// An empty entry comes back when the line has no single action, icons are off, or the icon can't
// be resolved (no list or a negative index); DrawIcon then uses the generic icon.
TIconEntry TMonitorWindow::IconOf(const TMonitorLine& line) const {
  if (line.Icon != TMonitorIcon::OfAction || !line.IconAction || !settings_.ShowIcon) return {};
  const TIconEntry entry = ResolveActionIcons(*line.IconAction, host_.Runtime).Small;
  return entry.List && entry.Index >= 0 ? entry : TIconEntry{};
}

void TMonitorWindow::DrawIcon(HDC dc, size_t index, int left, int top) const {
  const int size = metrics_.Scale(16);
  const TIconEntry entry = index < icons_.size() ? icons_[index] : TIconEntry{};
  if (entry.List) {
    ImageList_DrawEx(entry.List, entry.Index, dc, left, top, size, size, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
    return;
  }
  // Several actions, or an action whose icon can't be found: the program's own.
  if (genericIcon_) DrawIconEx(dc, left, top, genericIcon_.Get(), size, size, 0, nullptr, DI_NORMAL);
}

// The whole invalid area is first filled with the window colour, so the background erase can be
// skipped. Lines past LineCount, or lines outside the area, are not drawn. The previous font is
// restored at the end.
void TMonitorWindow::Paint(HDC dc, const RECT& area) const {
  RECT client{0, 0, metrics_.ClientWidth(), metrics_.ClientHeight(settings_.LineCount)};
  FillColour(dc, area, settings_.Color);
  // The frame: border-width nested black rectangles.
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  RECT frame = client;
  // With a border width of 2, frames are drawn at the client edge and one pixel inside it.
  for (int i = 0; i < metrics_.BorderWidth(); ++i) {
    FrameRect(dc, &frame, black);
    InflateRect(&frame, -1, -1);
  }
  const HGDIOBJ previousFont = SelectObject(dc, font_.Get());
  SetBkMode(dc, TRANSPARENT);
  const int textLeft = metrics_.TextLeft(settings_.ShowIcon);
  for (size_t i = 0; i < lines_.size() && static_cast<int>(i) < settings_.LineCount; ++i) {
    const TMonitorLine& line = lines_[i];
    const RECT lineRect = WinRect(metrics_.LineRect(static_cast<int>(i)));
    RECT overlap{};
    if (!IntersectRect(&overlap, &lineRect, &area)) continue;
    FillColour(dc, lineRect, line.Background);
    if (settings_.ShowIcon && line.Icon != TMonitorIcon::None)
      DrawIcon(dc, i, metrics_.IconLeft(), lineRect.top + (metrics_.LineHeight() - metrics_.Scale(16)) / 2);
    // Text from its start (never scrolled), clipped at the line's end.
    RECT clip = lineRect;
    clip.left = textLeft;
    int x = textLeft;
    // Centres the text using textHeight_, which is measured when the back buffer is made and stays
    // 0 if painting has gone direct.
    const int y = lineRect.top + (metrics_.LineHeight() - textHeight_) / 2;
    for (const TMonitorRun& run : line.Runs) {
      // Runs follow one another by their measured widths; once x passes the right edge, later runs
      // are not drawn.
      if (x >= clip.right) break;
      SetTextColor(dc, run.Color);
      const auto length = static_cast<int>(run.Text.size());
      ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, AsWin(run.Text), static_cast<UINT>(length), nullptr);
      SIZE extent{};
      GetTextExtentPoint32W(dc, AsWin(run.Text), length, &extent);
      x += extent.cx;
    }
  }
  SelectObject(dc, previousFont);
}

// pressedLine_ is cleared on every release, so a release without a matching press on the same line
// does nothing; lines without candidates ignore clicks.
void TMonitorWindow::OnClick(int x, int y) {
  const int index = metrics_.LineAt(x, y, static_cast<int>(lines_.size()));
  const bool sameLine = index >= 0 && index == pressedLine_;
  pressedLine_ = -1;
  if (!sameLine || lines_[static_cast<size_t>(index)].Candidates.empty() || !host_.RunClicked) return;
  // Copied: running the command refreshes the lines.
  const WideString command = lines_[static_cast<size_t>(index)].ClickCommand;
  host_.RunClicked(command);
}

LRESULT TMonitorWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Clicks reach the window without activating it, so the user's program keeps its focus and
    // caret.
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
      pressedLine_ = metrics_.LineAt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), static_cast<int>(lines_.size()));
      return 0;
    case WM_LBUTTONUP:
      OnClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      return 0;
    // Nonzero reports the background as erased; Paint fills every invalid area itself.
    case WM_ERASEBKGND:
      return 1;
    // The lines are the window's text, for screen readers and the scenarios' tools; the
    // caption itself stays empty (a caption would put the window on some task bars).
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(LinesText().size());
    case WM_GETTEXT: {
      const WideString text = LinesText();
      const auto capacity = static_cast<size_t>(wParam);
      if (capacity == 0 || !lParam) return 0;
      // Copies at most capacity − 1 characters and ends them with a null: a capacity of 5 and
      // "abcdefg" give "abcd" and return 4.
      const size_t copied = std::min(text.size(), capacity - 1);
      auto* out = reinterpret_cast<wchar_t*>(lParam);
      std::copy_n(AsWin(text), copied, out);
      out[copied] = L'\0';
      return static_cast<LRESULT>(copied);
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(Handle(), &paint);
      if (!dc) return 0;
      const TScopeExit endPaint([&] { EndPaint(Handle(), &paint); });
      // Drawn into the kept back buffer first, so that typing never makes the lines flicker.
      if (!backBuffer_) {
        // Sized for the largest line count, so a later change of line count needs no new bitmap.
        const int width = metrics_.ClientWidth(), height = metrics_.ClientHeight(TMonitorSettings::kMaxLines);
        backDc_.Reset(CreateCompatibleDC(dc));
        backBuffer_.Reset(CreateCompatibleBitmap(dc, width, height));
        // On failure the buffer is reset, so the next paint tries again, and this paint draws
        // straight to the screen.
        if (!backDc_ || !backBuffer_) {
          backBuffer_.Reset();
          Paint(dc, paint.rcPaint);
          return 0;
        }
        SelectObject(backDc_.Get(), backBuffer_.Get());
        SelectObject(backDc_.Get(), font_.Get());
        TEXTMETRICW textMetrics{};
        GetTextMetricsW(backDc_.Get(), &textMetrics);
        textHeight_ = textMetrics.tmHeight;
      }
      // Only the invalid rectangle is drawn and copied.
      Paint(backDc_.Get(), paint.rcPaint);
      const RECT& area = paint.rcPaint;
      BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, backDc_.Get(), area.left,
             area.top, SRCCOPY);
      return 0;
    }
    // Falls through: both messages drop the cached work area, so the next LayOut asks again.
    case WM_DISPLAYCHANGE:
    case WM_SETTINGCHANGE:
      // The work area may have moved.
      primaryWorkArea_.reset();
      return DefaultHandling(message, wParam, lParam);
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

}  // namespace quillora
