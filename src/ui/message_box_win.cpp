/*
 * Builds a message box window by hand. ShowChoice checks the button indices and measures the text
 * and button captions in the system message font at the system DPI. It then sizes and centres the
 * window, creates the icon, label and buttons as child controls, and runs a modal loop until
 * TChoiceBox records an answer. TChoiceBox turns button commands, Esc and Alt+F4 into a button
 * index; TDialogFont and TTextMeasure serve only the measuring and the font setting during the
 * call.
 */
#include "ui/message_box_win.h"

#include <algorithm>
#include <optional>

#include "framework/dpi_scale.h"
#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/window_win.h"
#include "framework/win/worker_thread_win.h"

namespace quillora {

namespace {

// Spacing is in 96-DPI units; ShowChoice scales each value by the system DPI before use.
constexpr int kMargin = 8;
constexpr int kLabelTop = 4;
constexpr int kLabelExtraWidth = 32;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 23;
constexpr int kMinButtonWidth = 75;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 4;
constexpr int kMinButtonsTop = 80;
constexpr int kFirstButtonId = 100;

// The system's message font, as the program's forms use it; the stock font when there is none.
class TDialogFont {
 public:
  // When the metrics can't be read, font_ stays null and Get falls back to the stock GUI font.
  TDialogFont() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  ~TDialogFont() {
    // Only the font this object created is deleted; the stock font handed out by Get is never
    // freed.
    if (font_) DeleteObject(font_);
  }
  TDialogFont(const TDialogFont&) = delete;
  TDialogFont& operator=(const TDialogFont&) = delete;
  HFONT Get() const { return font_ ? font_ : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

 private:
  HFONT font_ = nullptr;
};

// The static control draws its text with tabs expanded (and wraps words only past its width,
// which is the text's and more): measured the same way, the text fits it.
constexpr UINT kTextFormat = DT_EXPANDTABS | DT_NOPREFIX;

const wchar_t* SystemIcon(TMessageIcon icon) {
  switch (icon) {
    case TMessageIcon::Information: return IDI_INFORMATION;
    case TMessageIcon::Warning: return IDI_WARNING;
    case TMessageIcon::Error: return IDI_ERROR;
    case TMessageIcon::Question: return IDI_QUESTION;
    case TMessageIcon::None: break;
  }
  // TMessageIcon::None gives null, which leaves out the icon control.
  return nullptr;
}

// One shown box: the answer is kept until the box goes.
class TChoiceBox final : public TWindow {
 public:
  TChoiceBox(int defaultIndex, int cancelIndex, int buttonCount)
      : defaultIndex_(defaultIndex), cancelIndex_(cancelIndex), buttonCount_(buttonCount) {}

  void Show(DWORD exStyle, const WideString& caption, DWORD style, int left, int top, int width, int height,
            HWND owner) {
    Create(DialogWindowClass(TCustomizeMessageBox::kClassName), exStyle, AsWin(caption), style, left, top, width,
           height, owner);
  }

  const std::optional<int>& Result() const { return result_; }

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND: {
        const int id = LOWORD(wParam);
        // Button i has the id kFirstButtonId + i, so id 101, for example, answers index 1.
        if (id >= kFirstButtonId && id < kFirstButtonId + buttonCount_) {
          result_ = id - kFirstButtonId;
        } else if (id == IDCANCEL && cancelIndex_ != TCustomizeMessageBox::kNoButton) {
          result_ = cancelIndex_;
        } else if (id == IDOK && defaultIndex_ != TCustomizeMessageBox::kNoButton) {
          result_ = defaultIndex_;
        }
        return 0;
      }
      // The dialog manager asks for the default button's id so that Enter presses it; an answer of
      // 0 tells it there is none.
      case DM_GETDEFID:
        if (defaultIndex_ != TCustomizeMessageBox::kNoButton)
          return MAKELRESULT(kFirstButtonId + defaultIndex_, DC_HASDEFID);
        return 0;
      case WM_NEXTDLGCTL: {
        // Tab and the arrow keys in a window that is not a system dialog.
        const HWND next = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                         : GetNextDlgTabItem(Handle(), GetFocus(), wParam != 0);
        if (next) SetFocus(next);
        return 0;
      }
      case WM_CLOSE:
        // No close box; Alt+F4 counts as Esc.
        if (cancelIndex_ != TCustomizeMessageBox::kNoButton) result_ = cancelIndex_;
        // Returning without default handling keeps WM_CLOSE from destroying the window; the modal
        // loop ends on the recorded result instead.
        return 0;
    }
    return DefaultHandling(message, wParam, lParam);
  }

  int defaultIndex_;
  int cancelIndex_;
  int buttonCount_;
  std::optional<int> result_;
};

// Text extents in the dialog font.
class TTextMeasure {
 public:
  // The font is selected into a screen DC for measuring, and previous_ keeps the DC's old object
  // to put back before release. If GetDC fails, nothing is selected.
  explicit TTextMeasure(HFONT font) : dc_(GetDC(nullptr)), previous_(dc_ ? SelectObject(dc_, font) : nullptr) {}
  ~TTextMeasure() {
    if (!dc_) return;
    SelectObject(dc_, previous_);
    ReleaseDC(nullptr, dc_);
  }
  TTextMeasure(const TTextMeasure&) = delete;
  TTextMeasure& operator=(const TTextMeasure&) = delete;

  SIZE Measure(const WideString& text, UINT format) const {
    RECT bounds{0, 0, 0, 0};
    // DT_CALCRECT only grows bounds to fit the text, without drawing. With no DC the size stays 0
    // by 0.
    if (dc_) DrawTextW(dc_, AsWin(text), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_NOCLIP | format);
    return {bounds.right - bounds.left, bounds.bottom - bounds.top};
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace

int TCustomizeMessageBox::ShowChoice(const WideString& text, const WideString& caption,
                                     const std::vector<WideString>& buttons, int defaultIndex, int cancelIndex,
                                     TMessageIcon icon, HWND owner) {
  if (buttons.empty()) throw Exception(u"A message box needs at least one button.");
  const int count = static_cast<int>(buttons.size());
  // Indices run from kNoButton (-1) to count - 1; with two buttons, a default index of 2 throws.
  if (defaultIndex < kNoButton || defaultIndex >= count || cancelIndex < kNoButton || cancelIndex >= count)
    throw Exception(u"The message box's default or cancel button is not one of its buttons.");

  // Layout: the text (with the icon at its left), then the buttons right-aligned below it;
  // the spacing is at 96 DPI, scaled by the system's, the texts measured in the font shown.
  const int dpi = SystemDpi();
  const auto scaled = [dpi](int value) { return ScaleForDpi(value, dpi); };
  const TDialogFont font;
  const TTextMeasure measure(font.Get());
  const SIZE textSize = measure.Measure(text, kTextFormat);
  const int margin = scaled(kMargin), iconSize = scaled(kIconSize);
  // With an icon, the label starts after the icon and a second margin: 8 + 32 + 8 = 48 at 96 DPI.
  const int labelLeft = margin + (icon == TMessageIcon::None ? 0 : iconSize + margin);
  const int labelWidth = textSize.cx + scaled(kLabelExtraWidth);
  const int labelTop = scaled(kLabelTop);
  // The text block is at least as tall as the icon, so even a one-line text ends below the icon.
  const int labelBottom = labelTop + std::max<int>(textSize.cy, icon == TMessageIcon::None ? 0 : iconSize);
  std::vector<int> widths;
  int buttonsWidth = 0;
  for (const WideString& button : buttons) {
    widths.push_back(
        std::max<int>(scaled(kMinButtonWidth), measure.Measure(button, DT_SINGLELINE).cx + scaled(kButtonPadding)));
    buttonsWidth += widths.back();
  }
  buttonsWidth += scaled(kButtonGap) * (count - 1);
  const int buttonHeight = scaled(kButtonHeight);
  // At 96 DPI, one line of text 13 high with an icon gives labelBottom = 4 + 32 = 36, and 36 + 8 =
  // 44. The buttons therefore still sit at 80, and the client height is 80 + 23 + 8 = 111.
  const int buttonsTop = std::max(labelBottom + margin, scaled(kMinButtonsTop));
  // The client area is wide enough for both the button row with its margins and the label.
  const int clientWidth = std::max(2 * margin + buttonsWidth + scaled(16), labelLeft + labelWidth);
  const int clientHeight = buttonsTop + buttonHeight + margin;

  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, clientWidth, clientHeight};
  // Grows the client rectangle to the outer window size for this style, so the client area gets
  // exactly the computed size.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // The box is centred on the primary screen, whether or not there is an owner.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

  TChoiceBox box(defaultIndex, cancelIndex, count);
  box.Show(exStyle, caption, style, left, top, width, height, owner);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const HWND window = box.Handle();

  const auto child = [&](const wchar_t* className, const WideString& childText, DWORD childStyle, int x, int y, int w,
                         int h, int id) {
    const HWND control = CreateWindowExW(0, className, AsWin(childText), WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h,
                                         window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) throw Exception(u"Can't create the message box's controls: " + SystemErrorText(GetLastError()) + u".");
    // Each control gets the dialog font. The font object is declared before the box, so it is
    // destroyed after it.
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
    return control;
  };
  if (const wchar_t* iconName = SystemIcon(icon)) {
    const HWND iconControl = child(L"STATIC", u"", SS_ICON, margin, margin, iconSize, iconSize, 0);
    SendMessageW(iconControl, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, iconName)), 0);
  }
  child(L"STATIC", text, SS_LEFT | SS_NOPREFIX, labelLeft, labelTop, labelWidth, textSize.cy, 0);
  HWND focus = nullptr;
  // Buttons are laid out rightwards from this x, so the row ends one margin from the right edge.
  int x = clientWidth - margin - buttonsWidth;
  for (int i = 0; i < count; ++i) {
    const DWORD buttonStyle = WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    const HWND button = child(L"BUTTON", buttons[i], buttonStyle, x, buttonsTop, widths[i], buttonHeight,
                              kFirstButtonId + i);
    // The focus goes to the default button, or to the first button when there is no default.
    if (i == defaultIndex || !focus) focus = button;
    x += widths[i] + scaled(kButtonGap);
  }

  // Held until ShowChoice returns, so it spans the whole modal loop.
  const TThreadWindowsDisabled disabled(window);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  SetFocus(focus);
  // A box destroyed from outside answers like Esc.
  if (!RunModalLoop(window, [&box] { return box.Result().has_value(); }) || !box.Result()) return cancelIndex;
  return *box.Result();
}

}  // namespace quillora
