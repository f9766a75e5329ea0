/*
 * Wraps Win32 common controls as TControl kinds: page tabs, a combo box with an edit, and an edit
 * whose typed characters must pass a rule. Each raises its events from the notices the base class
 * forwards: Notify for the tabs, Command for the combo box. The filtered edit hooks its window
 * through a subclass set in Created and removed in the destructor, with the object's address
 * passed as the subclass's reference data.
 */
#include "ui/choice_controls_win.h"

#include "framework/win/wide_view.h"

namespace quillora {
namespace {

// The id the filter's subclass is set and removed under; the set and remove calls must use the
// same one.
constexpr UINT_PTR kFilterSubclassId = 0x5146;

}  // namespace

TTabControl::TTabControl() : TControl({WC_TABCONTROLW, WS_TABSTOP | WS_CLIPSIBLINGS}) {
  // The tab class is registered once per process, when the first tab control is made.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

void TTabControl::SetTabs(const std::vector<WideString>& captions) {
  SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
  int index = 0;
  for (const WideString& caption : captions) {
    // A copy is taken because the item's text field takes a writable pointer.
    WideString text = caption;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = AsWin(text);
    SendMessageW(Handle(), TCM_INSERTITEMW, static_cast<WPARAM>(index++), reinterpret_cast<LPARAM>(&item));
  }
}

void TTabControl::SetItemIndex(int index) {
  SendMessageW(Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  // TCM_SETCURSEL sends no selection notice, so OnChange is raised here by hand.
  Raise(OnChange);
}

LRESULT TTabControl::Notify(NMHDR& header) {
  if (header.code == TCN_SELCHANGE) Raise(OnChange);
  return 0;
}

void TEditComboBox::SetItems(const std::vector<WideString>& items) {
  // Keeps the typed text: resetting the list would clear it.
  const WideString typed = Text();
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  for (const WideString& item : items) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(AsWin(item)));
  SetText(typed);
}

WideString TEditComboBox::Item(int index) const {
  const LRESULT length = SendMessageW(Handle(), CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == CB_ERR) return {};
  // Room is made for the terminating null. The size is then cut to the characters copied, or to
  // nothing on failure.
  WideString text(static_cast<size_t>(length) + 1, u'\0');
  const LRESULT copied =
      SendMessageW(Handle(), CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(AsWin(text)));
  text.resize(copied == CB_ERR ? 0 : static_cast<size_t>(copied));
  return text;
}

void TEditComboBox::Command(WORD code) {
  if (code == CBN_DROPDOWN) Raise(OnDropDown);
  if (code == CBN_EDITCHANGE) Raise(OnChange);
  if (code == CBN_SELCHANGE) {
    // The edit takes the chosen item only after this notice: put it there first, so the
    // handler reads the new text.
    const int chosen = static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0));
    if (chosen == CB_ERR) return;
    SetText(Item(chosen));
    Raise(OnChange);
  }
}

TFilteredEdit::~TFilteredEdit() {
  if (Handle() && IsWindow(Handle())) RemoveWindowSubclass(Handle(), &TFilteredEdit::SubclassProc, kFilterSubclassId);
}

void TFilteredEdit::Created() {
  SetWindowSubclass(Handle(), &TFilteredEdit::SubclassProc, kFilterSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TFilteredEdit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR self) {
  if (message == WM_CHAR) {
    const auto* edit = reinterpret_cast<TFilteredEdit*>(self);
    // A refused character is swallowed by answering 0 before the edit sees it. With no rule, every
    // character passes.
    if (edit->keeps_ && !edit->keeps_(static_cast<wchar_t>(wParam))) return 0;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace quillora
