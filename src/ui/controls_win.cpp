/*
 * Implements the control methods that take more than one system call: placement scaled by the
 * form's DPI, reading window text into a sized buffer, button clicks that run a bound command and
 * close a modal form, list filling, up-down setup and the status bar's height. A control reaches
 * its window and form only after TForm::AddControl has set them. Before that, SetLayout only
 * stores the rectangle.
 */
#include "ui/controls_win.h"

#include <commctrl.h>

#include <string>

#include "framework/exception.h"

#include "framework/win/wide_view.h"
#include "ui/form_win.h"

namespace quillora {

void TControl::SetLayout(const TLayoutRect& layout) {
  layout_ = layout;
  // Before the window exists only the 96-DPI rectangle is kept; AddControl scales it when it
  // creates the window.
  if (!handle_ || !form_) return;
  const TLayoutRect scaled = ScaleForDpi(layout, form_->Dpi());
  MoveWindow(handle_, scaled.Left, scaled.Top, scaled.Width, scaled.Height, TRUE);
}

WideString TControl::Text() const {
  // One more than the length for the terminating null that GetWindowTextW writes. The string is
  // then cut to the count actually copied, which is less if the text shrank in between.
  WideString text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(handle_, AsWin(text), static_cast<int>(text.size()))));
  return text;
}

void TControl::SetText(const WideString& text) { SetWindowTextW(handle_, AsWin(text)); }

void TButton::Click() {
  // A disabled button does nothing, even when Click is called directly rather than through
  // BN_CLICKED.
  if (!Enabled()) return;
  // The order is OnClick, then the bound command, then the modal result. The callback's work is
  // therefore done before Close sets the result that ends the modal loop.
  Raise(OnClick);
  if (CommandId != 0) Form().Commands().Execute(CommandId);
  if (modalResult_ != 0) Form().Close(modalResult_);
}

void TComboBox::SetItems(const std::vector<WideString>& items) {
  // Resetting first leaves exactly the given items, in order; any selection is lost.
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  for (const WideString& item : items) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWin(item)));
}

void TListBox::SetItems(const std::vector<WideString>& items) {
  SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  for (const WideString& item : items) SendMessageW(Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWin(item)));
}

TUpDown::TUpDown(TEdit& buddy, int min, int max)
    : TControl({UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS}),
      buddy_(buddy),
      min_(min),
      max_(max) {
  // A range such as 5 to 1 is refused. A min equal to max is accepted.
  if (min > max) throw Exception(u"An up-down range from " + Utf8ToWide(std::to_string(min)) + u" to " +
                                 Utf8ToWide(std::to_string(max)) + u" is empty.");
  // The up-down class is registered once per process, on the first construction, before any window
  // of it is made.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

void TUpDown::Created() {
  // The buddy first: it takes the buddy's number as the position.
  SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_.Handle()), 0);
  SendMessageW(Handle(), UDM_SETRANGE32, static_cast<WPARAM>(min_), static_cast<LPARAM>(max_));
  // Made at a fixed width whatever it was given: its own layout, scaled, again.
  SetLayout(Layout());
}

TStatusBar::TStatusBar() : TControl({STATUSCLASSNAMEW, SBARS_SIZEGRIP}) {}

// Measured from the window rectangle, so the result is in device pixels at the form's DPI rather
// than in 96-DPI units.
int TStatusBar::HeightInPixels() const {
  RECT bounds{};
  GetWindowRect(Handle(), &bounds);
  return bounds.bottom - bounds.top;
}

}  // namespace quillora
