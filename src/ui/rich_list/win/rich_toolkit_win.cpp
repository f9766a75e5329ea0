/*
 * Implements the Windows side of the rich list toolkit. A topmost popup window paints a box's
 * labels, its menu entries and its border into an off-screen bitmap and then copies it to the
 * screen. Menu entries are not windows themselves: they attach to the box window of their
 * container when applied, invalidate their cell when they change, and are drawn by the box. Each
 * such change marks the tooltips dirty, and the next WM_PAINT rebuilds them. The quick input box
 * is a real EDIT child window. Fonts, one measuring memory context and the fonts' line heights are
 * made once and shared by measuring and painting. TRichWinToolkit hands these classes out at the
 * system DPI.
 */
#include "ui/rich_list/win/rich_toolkit_win.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <map>

#include "actions/win/action_icons_win.h"
#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "ui/rich_list/rich_box_manager.h"

namespace quillora {
namespace {

// Selects an object into a device context and puts the old one back.
class TSelection {
 public:
  // SelectObject returns the object it displaces, which the destructor selects again. Each
  // selection here is declared after the object it selects, so it ends first and the context never
  // holds a deleted object.
  TSelection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~TSelection() { SelectObject(dc_, old_); }
  TSelection(const TSelection&) = delete;
  TSelection& operator=(const TSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

int Px(int pixelsAt96) { return Scaled(pixelsAt96, SystemDpi()); }

TOwnedGdiObject MakeFont(int points, bool bold) {
  // A negative height asks for the character height. Example: 10 points at 96 DPI give -MulDiv(10,
  // 96, 72) = -13, since MulDiv rounds 13.33 to the nearest integer.
  const int height = -MulDiv(points, SystemDpi(), 72);
  HFONT font = CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  if (!font) throw Exception(u"Can't create the popup's font: " + SystemErrorText(GetLastError()) + u".");
  return TOwnedGdiObject(font);
}

// The fonts of the entries and labels, made once at the system DPI.
struct TRichFonts {
  // Made on the first call of Fonts(). If one of them throws, the static is not initialised, and
  // the next call tries again.
  TOwnedGdiObject caption = MakeFont(10, true);
  TOwnedGdiObject description = MakeFont(8, false);
  TOwnedGdiObject section = MakeFont(7, false);
  TOwnedGdiObject title = MakeFont(8, true);
};
const TRichFonts& Fonts() {
  static const TRichFonts fonts;
  return fonts;
}

// One memory context like the screen's for all measuring: asking for the screen's own on
// every measure costs a round trip to the display each time.
HDC MeasuringDC() {
  // Created once; if creation fails, the handle stays null and every later call throws.
  static const TOwnedMemoryDc dc(CreateCompatibleDC(nullptr));
  if (!dc.Get()) throw Exception(u"Can't measure the popup's texts: " + SystemErrorText(GetLastError()) + u".");
  return dc.Get();
}

// The fonts never change while the program runs: their heights are measured once.
int LineHeight(HGDIOBJ font) {
  // Keyed by handle. Only the four objects of Fonts() are passed here, and they live until the
  // program ends, so a cached height never goes stale.
  static std::map<HGDIOBJ, int> heights;
  if (const auto known = heights.find(font); known != heights.end()) return known->second;
  const TSelection selection(MeasuringDC(), font);
  TEXTMETRICW metrics{};
  if (!GetTextMetricsW(MeasuringDC(), &metrics))
    throw Exception(u"Can't measure the popup's font: " + SystemErrorText(GetLastError()) + u".");
  // tmHeight spans ascent and descent, the height of one line without extra leading.
  return heights[font] = metrics.tmHeight;
}

// DrawText's flags for one line or a word-wrapped two.
UINT TextFlags(int lines) {
  // DT_SINGLELINE for one line. Otherwise DT_WORDBREAK wraps, DT_EDITCONTROL leaves out a partly
  // visible last line, and DT_WORD_ELLIPSIS ends a cut word with an ellipsis.
  return DT_WORD_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX | (lines == 1 ? DT_SINGLELINE : DT_WORDBREAK);
}

int TextWidth(HGDIOBJ font, const WideString& text, int lines) {
  // Empty text measures as zero without touching the context.
  if (text.empty()) return 0;
  const HDC dc = MeasuringDC();
  const TSelection selection(dc, font);
  // As if the width were unlimited: a description then takes one long line (its first line
  // break ends it).
  const size_t end = lines == 1 ? text.size() : std::min(text.size(), text.find_first_of(u"\r\n"));
  SIZE size{};
  GetTextExtentPoint32W(dc, AsWin(text), static_cast<int>(end), &size);
  return size.cx;
}

// The arrow of entries that open a sub-list: an icon file kept as raw data in the program's
// resources; none when the program has no such resource.
HICON ArrowIcon() {
  static const TOwnedIcon icon = [] {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC resource = FindResourceW(module, L"rlc_arrow", MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!resource) return TOwnedIcon();
    HGLOBAL loaded = LoadResource(module, resource);
    const auto* bytes = static_cast<const BYTE*>(loaded ? LockResource(loaded) : nullptr);
    const DWORD size = SizeofResource(module, resource);
    // An icon file: a 6-byte header, 16-byte entries; the first entry's image is used.
    if (!bytes || size < 22) return TOwnedIcon();
    // Following the icon file format, the entry holds the image's byte count at its offset 8 and
    // the image's file offset at its offset 12.
    const DWORD imageSize = *reinterpret_cast<const DWORD*>(bytes + 6 + 8);
    const DWORD offset = *reinterpret_cast<const DWORD*>(bytes + 6 + 12);
    // Checked as imageSize > size - offset, after offset <= size is known, so the sum of both can
    // never wrap around.
    if (offset > size || imageSize > size - offset) return TOwnedIcon();
    return TOwnedIcon(CreateIconFromResourceEx(const_cast<BYTE*>(bytes + offset), imageSize, TRUE, 0x00030000, 0, 0,
                                               LR_DEFAULTCOLOR));
  }();
  // Any failed step yields an empty icon. Draw then skips the arrow but still keeps its space
  // free.
  return icon.Get();
}

// Posted by Hide and handled in HandleMessage to run OnHidden after the current message.
constexpr UINT kHiddenMessage = WM_APP + 1;

// Figures of an entry at 96 DPI.
constexpr int kPadding = 3;
constexpr int kIconGap = 4;
constexpr int kArrowSize = 8;
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

RECT ToRect(const TRichRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

}  // namespace

TRichSize MeasureRichLabel(TRichBoxLabel::TStyle style, const WideString& text) {
  const HGDIOBJ font = style == TRichBoxLabel::TStyle::Title ? Fonts().title.Get() : Fonts().section.Get();
  // The extra 4 pixels match Paint moving a title's text 4 pixels in from the left.
  return {TextWidth(font, text, 1) + Px(4), LineHeight(font)};
}

// ---- the box window ----

TRichBoxWindowWin::TRichBoxWindowWin(TRichListContainer& container) : TRichContainerWindow(container) {
  owner_.Make();
  // The starting size of 100 x 500 at 96 DPI only lasts until Apply sets the container's bounds.
  Create(TWindowClass{kClassName, LoadCursorW(nullptr, IDC_ARROW)}, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"",
         WS_POPUP | WS_CLIPCHILDREN, 0, 0, Px(100), Px(500), owner_.Handle());
}

TRichBoxWindowWin::~TRichBoxWindowWin() {
  for (TRichMenuControlWin* control : controls_) control->BoxGone();
  // The tooltip window goes before the box window it refers to.
  tips_.Reset();
  // Before its owner, which would take it along.
  TWindow::Destroy();
}

void TRichBoxWindowWin::Apply() {
  const TRichRect& bounds = ScreenBounds();
  // Moves and sizes the window in one call, keeps it topmost, and never takes the activation.
  SetWindowPos(TWindow::Handle(), HWND_TOPMOST, bounds.left, bounds.top, bounds.Width(), bounds.Height(),
               SWP_NOACTIVATE);
  EnableWindow(TWindow::Handle(), Enabled() ? TRUE : FALSE);
}

void TRichBoxWindowWin::Show() {
  TRichContainerWindow::Show();
  ShowWindow(TWindow::Handle(), SW_SHOWNOACTIVATE);
  UpdateWindow(TWindow::Handle());
}

void TRichBoxWindowWin::Hide() {
  TRichContainerWindow::Hide();
  // The base class is always told. The window steps run only for a visible window, so OnHidden is
  // posted once for each real hide.
  if (!IsWindowVisible(TWindow::Handle())) return;
  // Hiding the active window activates another one: with the thread's other windows disabled
  // there is none to take it; those disabled here, and only those, are enabled again.
  {
    const TThreadWindowsDisabled others(TWindow::Handle());
    ShowWindow(TWindow::Handle(), SW_HIDE);
  }
  // At delivery, OnHidden runs only if the window is still hidden, so a box shown again in between
  // gets no callback.
  if (OnHidden) PostMessageW(TWindow::Handle(), kHiddenMessage, 0, 0);
}

void TRichBoxWindowWin::SetTopOfStack(bool top) {
  // Repainted only when the state changes, since the border colour depends on it.
  if (top_ == top) return;
  top_ = top;
  Repaint();
}

void TRichBoxWindowWin::Repaint() { InvalidateRect(TWindow::Handle(), nullptr, FALSE); }

void TRichBoxWindowWin::SetLabels(std::vector<TRichBoxLabel> labels) {
  labels_ = std::move(labels);
  // The title is also the window's text, for tools that read windows (accessibility aids).
  for (const TRichBoxLabel& label : labels_)
    if (label.Style == TRichBoxLabel::TStyle::Title) SetWindowTextW(TWindow::Handle(), AsWin(label.Text));
  Repaint();
}

void TRichBoxWindowWin::Attach(TRichMenuControlWin& control) {
  // Attaching the same control twice keeps one entry.
  if (std::find(controls_.begin(), controls_.end(), &control) == controls_.end()) controls_.push_back(&control);
  tipsDirty_ = true;
}

void TRichBoxWindowWin::Detach(TRichMenuControlWin& control) {
  std::erase(controls_, &control);
  tipsDirty_ = true;
}

void TRichBoxWindowWin::InvalidateClient(const TRichRect& rect) {
  const RECT r = ToRect(rect);
  InvalidateRect(TWindow::Handle(), &r, FALSE);
  tipsDirty_ = true;
}

void TRichBoxWindowWin::UpdateTips() {
  tipsDirty_ = false;
  const bool wanted = std::any_of(controls_.begin(), controls_.end(), [](TRichMenuControlWin* control) {
    return control->MenuItem().ShowTip() && !control->MenuItem().Description().empty();
  });
  // The tooltip window exists only while at least one entry wants a tip with a description.
  if (!wanted) return tips_.Reset();
  if (!tips_) {
    // Without an owner window, as the program's hints are while boxes are open.
    tips_.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr));
    // Without a tooltip window, the entries simply show no tips; painting goes on.
    if (!tips_) return;
    // A maximum width makes long descriptions wrap onto several lines.
    SendMessageW(tips_.Get(), TTM_SETMAXTIPWIDTH, 0, Px(300));
  }
  // One tool per entry, numbered by its place in the list of attached controls.
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = TWindow::Handle();
  // Tools are numbered by their index, so ids are deleted upward from 0 until the count reaches
  // zero or 4096 ids have been tried. Example: tools 0, 2 and 5 are all gone once id 5 has been
  // tried.
  for (UINT id = 0; SendMessageW(tips_.Get(), TTM_GETTOOLCOUNT, 0, 0) > 0 && id < 4096; ++id) {
    info.uId = id;
    SendMessageW(tips_.Get(), TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
  for (size_t i = 0; i < controls_.size(); ++i) {
    const TRichMenuControlWin& control = *controls_[i];
    if (!control.Shown() || !control.MenuItem().ShowTip() || control.MenuItem().Description().empty()) continue;
    info.uFlags = TTF_SUBCLASS;
    // The index in controls_ is the id. Detach shifts the indices that follow, which is why every
    // tool is deleted and added again.
    info.uId = i;
    info.rect = ToRect(control.Bounds());
    info.lpszText = const_cast<wchar_t*>(AsWin(control.MenuItem().Description()));
    SendMessageW(tips_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
}

void TRichBoxWindowWin::Paint(HDC target, const RECT& client) {
  // Drawn off-screen first, so the box never flickers while the selection moves.
  const int width = client.right - client.left, height = client.bottom - client.top;
  HDC dc = CreateCompatibleDC(target);
  if (!dc) throw Exception(u"Can't paint the popup box: " + SystemErrorText(GetLastError()) + u".");
  // At least 1 x 1, so an empty client area still gets a valid bitmap.
  const TOwnedGdiObject bitmap(CreateCompatibleBitmap(target, std::max(width, 1), std::max(height, 1)));
  {
    const TSelection selectBitmap(dc, bitmap.Get());
    const TOwnedGdiObject background(CreateSolidBrush(kBackground));
    FillRect(dc, &client, static_cast<HBRUSH>(background.Get()));
    for (const TRichBoxLabel& label : labels_) {
      const bool title = label.Style == TRichBoxLabel::TStyle::Title;
      RECT r = ToRect(label.Bounds);
      if (title) {
        const TOwnedGdiObject blue(CreateSolidBrush(RGB(0, 0, 255)));
        FillRect(dc, &r, static_cast<HBRUSH>(blue.Get()));
      }
      const TSelection font(dc, title ? Fonts().title.Get() : Fonts().section.Get());
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, title ? RGB(255, 255, 255) : RGB(0, 0, 255));
      // The title's text starts 4 pixels in; section labels are centred in their rectangle.
      r.left += title ? Px(4) : 0;
      DrawTextW(dc, AsWin(label.Text), static_cast<int>(label.Text.size()), &r,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (title ? DT_LEFT : DT_CENTER));
    }
    for (const TRichMenuControlWin* control : controls_)
      if (control->Shown()) control->Draw(dc);
    // The border: rings of the border width, blue while this box is the top of the stack.
    const TOwnedGdiObject pen(CreatePen(PS_SOLID, 1, top_ ? kTopBorder : kBorder));
    const TSelection selectPen(dc, pen.Get());
    const TSelection selectBrush(dc, GetStockObject(NULL_BRUSH));
    // Each Rectangle with the null brush outlines one ring one pixel inside the last, for as many
    // rings as the scaled border width. Example: a width scaled to 2 draws rings at 0 and 1.
    for (int ring = 0; ring < Px(TRichListDefaultPopupContainer::kBorder); ++ring)
      Rectangle(dc, ring, ring, width - ring, height - ring);
    // The whole client area goes to the screen in one copy.
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  }
  DeleteDC(dc);
}

LRESULT TRichBoxWindowWin::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // Claims the background as erased, leaving all drawing to WM_PAINT, so nothing is painted
      // twice.
      return 1;
    case WM_PAINT: {
      // Tips are rebuilt lazily here, once per paint, after any number of changes.
      if (tipsDirty_) UpdateTips();
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(TWindow::Handle(), &paint);
      RECT client;
      GetClientRect(TWindow::Handle(), &client);
      // If painting throws, EndPaint still runs before the exception goes on.
      try {
        Paint(dc, client);
      } catch (...) {
        EndPaint(TWindow::Handle(), &paint);
        throw;
      }
      EndPaint(TWindow::Handle(), &paint);
      return 0;
    }
    case WM_CTLCOLOREDIT:
      // The quick input box on white, in the entries' caption colour.
      SetTextColor(reinterpret_cast<HDC>(wParam), TRichMenuControlWin::kCaptionColour);
      // The returned brush paints the edit's background.
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    case WM_MOUSEACTIVATE:
      // A click on the box activates it.
      return MA_ACTIVATE;
    case kHiddenMessage:
      if (OnHidden && !IsWindowVisible(TWindow::Handle())) OnHidden();
      return 0;
    case WM_ACTIVATEAPP:
      // The program lost the activation: to another program, every box closes.
      if (!wParam)
        if (TRichBoxManager* manager = TRichBoxManager::Current()) {
          const DWORD thread = static_cast<DWORD>(lParam);
          DWORD process = 0;
          if (HANDLE handle = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, thread)) {
            process = GetProcessIdOfThread(handle);
            CloseHandle(handle);
          }
          manager->Deactivated(process != GetCurrentProcessId());
        }
      return 0;
    case WM_CLOSE:
      // Alt+F4 and the like close the boxes as Escape does, never destroy the window.
      Hide();
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

// ---- the menu entry ----

TRichMenuControlWin::TRichMenuControlWin(TRichMenuItem& item) : TRichControl(item), menuItem_(item) {}

TRichMenuControlWin::~TRichMenuControlWin() {
  if (box_) box_->Detach(*this);
}

void TRichMenuControlWin::Apply() {
  TRichContainerWindow* window = Container() ? Container()->Control() : nullptr;
  // A container window of another type gives no box, so the entry detaches and draws nowhere.
  auto* box = dynamic_cast<TRichBoxWindowWin*>(window);
  // Moving to another box invalidates the old cell there before leaving it.
  if (box_ && box_ != box) {
    box_->InvalidateClient(drawn_);
    box_->Detach(*this);
  }
  // Within the same box, the old cell is invalidated before drawn_ takes the new bounds, so a move
  // repaints both places.
  if (box_) box_->InvalidateClient(drawn_);
  box_ = box;
  drawn_ = Bounds();
  if (box_) {
    box_->Attach(*this);
    box_->InvalidateClient(drawn_);
  }
}

// The flag is ignored: Draw reads the selection from the item, so a repaint is enough.
void TRichMenuControlWin::SetHighlighted(bool) {
  if (box_) box_->InvalidateClient(Bounds());
}

void TRichMenuControlWin::ContentChanged() {
  if (box_) box_->InvalidateClient(Bounds());
}

TRichSize TRichMenuControlWin::PreferredSize() const {
  const bool description = menuItem_.ShowDescription();
  const int icon = Px(description ? kLargeIcon : kSmallIcon);
  // There is an icon only when a source is set and the index for the size in use is not negative.
  const bool hasIcon = menuItem_.IconSource() && (description ? menuItem_.LargeIcon() : menuItem_.SmallIcon()) >= 0;
  int textWidth = TextWidth(Fonts().caption.Get(), menuItem_.Caption(), 1);
  int textHeight = LineHeight(Fonts().caption.Get());
  if (description) {
    textWidth = std::max(textWidth, TextWidth(Fonts().description.Get(), menuItem_.Description(), 2));
    textHeight += 2 * LineHeight(Fonts().description.Get());
  }
  // A little slack: DrawText breaks words a pixel earlier than the measured extent.
  int width = Px(kPadding) * 2 + textWidth + Px(2);
  if (hasIcon || description) width += icon + Px(kIconGap);
  if (menuItem_.ShowsArrow()) width += Px(kIconGap + kArrowSize);
  // The height holds the text or the icon, whichever is taller, plus padding. Example: lines of 16
  // and 13 with a description give 6 + max(42, 32) = 48.
  const int height = Px(kPadding) * 2 + std::max(textHeight, (hasIcon || description) ? icon : 0);
  return {width, height};
}

void TRichMenuControlWin::Draw(HDC dc) const {
  const TRichRect& bounds = Bounds();
  RECT cell = ToRect(bounds);
  // Selected entries get a highlight fill and a frame; others sit on the box's background.
  if (menuItem_.Selected()) {
    const TOwnedGdiObject fill(CreateSolidBrush(kHighlight));
    FillRect(dc, &cell, static_cast<HBRUSH>(fill.Get()));
    const TOwnedGdiObject frame(CreateSolidBrush(kFrame));
    FrameRect(dc, &cell, static_cast<HBRUSH>(frame.Get()));
  }
  const bool description = menuItem_.ShowDescription();
  const int pad = Px(kPadding);
  int left = bounds.left + pad;
  const int iconSize = Px(description ? kLargeIcon : kSmallIcon);
  // The large pair while descriptions show, the small pair otherwise.
  if (const auto* icons = static_cast<const TActionIcons*>(menuItem_.IconSource())) {
    const TIconEntry& entry = description ? icons->Large : icons->Small;
    const int index = description ? menuItem_.LargeIcon() : menuItem_.SmallIcon();
    if (entry.List && index >= 0)
      ImageList_DrawEx(entry.List, index, dc, left, bounds.top + pad, iconSize, iconSize, CLR_NONE, CLR_NONE,
                       ILD_TRANSPARENT);
  }
  // The text moves right whenever descriptions show or an icon source is set, even if no icon was
  // drawn.
  if (description || menuItem_.IconSource()) left += iconSize + Px(kIconGap);
  int right = bounds.right - pad;
  if (menuItem_.ShowsArrow()) {
    right -= Px(kArrowSize + kIconGap);
    if (HICON arrow = ArrowIcon())
      DrawIconEx(dc, bounds.right - pad - Px(kArrowSize), bounds.top + (bounds.Height() - Px(kArrowSize)) / 2, arrow,
                 Px(kArrowSize), Px(kArrowSize), 0, nullptr, DI_NORMAL);
  }
  SetBkMode(dc, TRANSPARENT);
  const int captionHeight = LineHeight(Fonts().caption.Get());
  RECT text{left, bounds.top + pad, right, bounds.top + pad + captionHeight};
  // Without a description, the caption is centred vertically in the cell.
  if (!description) text.top = bounds.top + (bounds.Height() - captionHeight) / 2, text.bottom = text.top + captionHeight;
  {
    const TSelection font(dc, Fonts().caption.Get());
    SetTextColor(dc, kCaptionColour);
    DrawTextW(dc, AsWin(menuItem_.Caption()), static_cast<int>(menuItem_.Caption().size()), &text, TextFlags(1));
  }
  if (description && !menuItem_.Description().empty()) {
    const TSelection font(dc, Fonts().description.Get());
    SetTextColor(dc, kDescriptionColour);
    // Two description lines under the caption, cut off at the cell's bottom.
    RECT lines{left, text.bottom, right, std::min<LONG>(text.bottom + 2 * LineHeight(Fonts().description.Get()), bounds.bottom)};
    DrawTextW(dc, AsWin(menuItem_.Description()), static_cast<int>(menuItem_.Description().size()), &lines,
              TextFlags(2));
  }
}

// ---- the edit box ----

TRichEditControlWin::TRichEditControlWin(TRichEditBoxItem& item) : TRichEditControl(item) {}

TRichEditControlWin::~TRichEditControlWin() = default;

WideString TRichEditControlWin::Text() const {
  // Until the edit window exists, the text lives in pendingText_.
  if (!edit_) return pendingText_;
  const int length = GetWindowTextLengthW(edit_.Get());
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  // The buffer holds the terminator as well; it shrinks to the count GetWindowTextW actually
  // copied.
  text.resize(static_cast<size_t>(GetWindowTextW(edit_.Get(), text.data(), length + 1)));
  return FromWin(text.c_str(), text.size());
}

void TRichEditControlWin::SetText(const WideString& text) {
  // Always stored, so an edit window created later starts with the latest text.
  pendingText_ = text;
  if (edit_) SetWindowTextW(edit_.Get(), AsWin(text));
}

TRichSize TRichEditControlWin::PreferredSize() const {
  const TRichSize stored = TRichEditControl::PreferredSize();
  const int height = LineHeight(Fonts().caption.Get()) + Px(6);
  // The stored width, or 200 at 96 DPI when none is set; the height is one caption line plus 6 for
  // the client edge.
  return {stored.cx > 0 ? stored.cx : Px(200), height};
}

void TRichEditControlWin::TakeFocus() {
  if (edit_) SetFocus(edit_.Get());
}

void TRichEditControlWin::Apply() {
  TRichContainerWindow* window = Container() ? Container()->Control() : nullptr;
  const HWND parent = window ? reinterpret_cast<HWND>(window->Handle()) : nullptr;
  if (!parent) {
    // With no container window, the edit only hides and stays for later.
    if (edit_) ShowWindow(edit_.Get(), SW_HIDE);
    return;
  }
  const TRichRect& r = Bounds();
  // Created on the first Apply and again whenever the parent window changes.
  if (!edit_ || GetParent(edit_.Get()) != parent) {
    edit_.Reset(CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", AsWin(pendingText_), WS_CHILD | ES_AUTOHSCROLL, r.left,
                                r.top, r.Width(), r.Height(), parent, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!edit_) throw Exception(u"Can't create the quick input box: " + SystemErrorText(GetLastError()) + u".");
    SendMessageW(edit_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(Fonts().caption.Get()), FALSE);
  }
  RECT now{};
  GetWindowRect(edit_.Get(), &now);
  // The screen rectangle is mapped into the parent's client coordinates, and the window moves only
  // when it differs, avoiding needless repaints.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  if (now.left != r.left || now.top != r.top || now.right != r.right || now.bottom != r.bottom)
    MoveWindow(edit_.Get(), r.left, r.top, r.Width(), r.Height(), TRUE);
  // The visibility follows Shown() only on change; SW_SHOWNA shows the edit without activating it.
  if (((GetWindowLongW(edit_.Get(), GWL_STYLE) & WS_VISIBLE) != 0) != Shown()) ShowWindow(edit_.Get(), Shown() ? SW_SHOWNA : SW_HIDE);
}

// ---- the toolkit ----

TRichWinToolkit::TRichWinToolkit() : TRichPlainToolkit(SystemDpi()), dpi_(SystemDpi()) {}

// CreateControl is not overridden, so items that are not menu items keep the plain toolkit's
// controls.
std::unique_ptr<TRichControl> TRichWinToolkit::CreateMenuControl(TRichMenuItem& item) {
  return std::make_unique<TRichMenuControlWin>(item);
}

std::unique_ptr<TRichEditControl> TRichWinToolkit::CreateEditControl(TRichEditBoxItem& item) {
  return std::make_unique<TRichEditControlWin>(item);
}

std::unique_ptr<TRichContainerWindow> TRichWinToolkit::CreateBoxWindow(TRichListContainer& container) {
  return std::make_unique<TRichBoxWindowWin>(container);
}

}  // namespace quillora
