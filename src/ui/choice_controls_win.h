#pragma once
// Controls that choose among several things or filter what is typed: page tabs, a combo
// box whose text can also be typed, and an edit that drops typed characters a rule refuses.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <vector>

#include "ui/controls_win.h"

namespace quillora {

// Page tabs; the owner shows the page's controls when the selection changes. The left and
// right arrows switch pages while the tabs have the focus.
class TTabControl : public TControl {
 public:
  TTabControl();
  void SetTabs(const std::vector<WideString>& captions);
  int ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)); }
  // Selects the page and tells OnChange.
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETITEMCOUNT, 0, 0)); }
  // Puts the tabs behind the controls that lie on them (and last in the Tab order).
  void SendToBack() { SetWindowPos(Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }
  std::function<void()> OnChange;

 protected:
  LRESULT Notify(NMHDR& header) override;
};

// A combo box with an edit: a typed text or one of the offered items. OnDropDown may fill
// the items just before they show; OnChange follows the text, typed or chosen.
class TEditComboBox : public TControl {
 public:
  TEditComboBox() : TControl({L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL}) {}
  void SetItems(const std::vector<WideString>& items);
  int Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }
  WideString Item(int index) const;
  std::function<void()> OnDropDown;
  std::function<void()> OnChange;

 protected:
  void Command(WORD code) override;
};

// An edit whose typed characters pass a rule first; refused ones are dropped.
class TFilteredEdit : public TEdit {
 public:
  explicit TFilteredEdit(std::function<bool(wchar_t)> keeps) : keeps_(std::move(keeps)) {}
  ~TFilteredEdit() override;

 protected:
  void Created() override;

 private:
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                       DWORD_PTR self);
  std::function<bool(wchar_t)> keeps_;
};

}  // namespace quillora
