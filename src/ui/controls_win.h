#pragma once
// The typed controls a form is made of: thin wrappers over the system's controls with typed
// getters and setters and their notifications as callbacks. A control is placed by a
// rectangle at 96 DPI; its form scales it. The form owns the controls and the system
// destroys their windows with the form's.
#include <windows.h>

#include <functional>
#include <vector>

#include "framework/wide_string.h"
#include "framework/dpi_scale.h"

namespace quillora {

class TForm;

// What the system creates for a control.
struct TControlKind {
  const wchar_t* ClassName;
  DWORD Style;
  DWORD ExStyle = 0;
};

class TControl {
 public:
  explicit TControl(TControlKind kind) : kind_(kind) {}
  virtual ~TControl() = default;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  TForm& Form() const { return *form_; }
  const TLayoutRect& Layout() const { return layout_; }
  // Places the control anew (96-DPI units).
  void SetLayout(const TLayoutRect& layout);

  WideString Text() const;
  void SetText(const WideString& text);
  bool Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
  void SetEnabled(bool enabled) { EnableWindow(handle_, enabled); }
  bool Visible() const { return IsWindowVisible(handle_) != FALSE; }
  void SetVisible(bool visible) { ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE); }
  void Focus() { SetFocus(handle_); }

  // Shown (in the form's status line) while the control has the focus; when empty, the
  // hint of the bound command.
  WideString Hint;
  // A command of the form's table the control follows (enabled, visible) and runs.
  int CommandId = 0;

 protected:
  friend class TForm;
  // The form created the window; the control may set it up further.
  virtual void Created() {}
  // A WM_COMMAND notification of the control.
  virtual void Command(WORD code) {}
  // A WM_NOTIFY of the control.
  virtual LRESULT Notify(NMHDR& header) { return 0; }
  // The form's run of what the control scheduled with Form().PostDeferred.
  virtual void Deferred() {}
  // Raises the callback's error into the form's handling.
  template <class F, class... A>
  static void Raise(const F& callback, A&&... args) {
    if (callback) callback(std::forward<A>(args)...);
  }

 private:
  TControlKind kind_;
  HWND handle_ = nullptr;
  int id_ = 0;
  TLayoutRect layout_;
  TForm* form_ = nullptr;
};

class TLabel : public TControl {
 public:
  TLabel() : TControl({L"STATIC", SS_LEFT}) {}
};

class TGroupBox : public TControl {
 public:
  TGroupBox() : TControl({L"BUTTON", BS_GROUPBOX}) {}
};

class TEdit : public TControl {
 public:
  TEdit() : TControl({L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE}) {}
  void SetReadOnly(bool readOnly) { SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0); }
  void SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }
  std::function<void()> OnChange;

 protected:
  void Command(WORD code) override {
    if (code == EN_CHANGE) Raise(OnChange);
  }
};

// Up and down arrows that step a number edit (their buddy) within a range; Up and Down in
// the edit step it too. The edit's text stays the value, so its owner reads and checks it
// there as it would a typed number. Placed by its own layout (beside the edit), so the
// form's DPI scaling places both.
class TUpDown : public TControl {
 public:
  TUpDown(TEdit& buddy, int min, int max);
  TEdit& Buddy() const { return buddy_; }
  int Min() const { return min_; }
  int Max() const { return max_; }

 protected:
  void Created() override;

 private:
  TEdit& buddy_;
  int min_;
  int max_;
};

// A push button. The default button answers Enter and the cancel button Esc; a button with
// a modal result closes a modal form with it after its OnClick.
class TButton : public TControl {
 public:
  enum class TRole { Normal, Default, Cancel };
  explicit TButton(TRole role = TRole::Normal, int modalResult = 0)
      : TControl({L"BUTTON", static_cast<DWORD>(WS_TABSTOP | (role == TRole::Default ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON))}),
        role_(role),
        modalResult_(modalResult) {}
  TRole Role() const { return role_; }
  void Click();
  std::function<void()> OnClick;

 protected:
  void Command(WORD code) override {
    if (code == BN_CLICKED) Click();
  }

 private:
  TRole role_;
  int modalResult_;
};

class TCheckBox : public TControl {
 public:
  TCheckBox() : TControl({L"BUTTON", WS_TABSTOP | BS_AUTOCHECKBOX}) {}
  bool Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) { SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
  std::function<void()> OnClick;

 protected:
  void Command(WORD code) override {
    if (code == BN_CLICKED) Raise(OnClick);
  }
};

// A radio button. Made without an argument its owner sets the checks and each one is a tab
// stop; made with firstOfGroup (true or false) it is automatic: the system checks it and
// unchecks the rest of its group, whose first button starts the group and is its tab stop.
// Space or a click on it gives OnClick; a double-click on one its owner checks gives
// OnDoubleClick too.
class TRadioButton : public TControl {
 public:
  TRadioButton() : TControl({L"BUTTON", WS_TABSTOP | BS_RADIOBUTTON}) {}
  explicit TRadioButton(bool firstOfGroup)
      : TControl({L"BUTTON", static_cast<DWORD>(BS_AUTORADIOBUTTON | (firstOfGroup ? WS_GROUP | WS_TABSTOP : 0))}) {}
  bool Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetChecked(bool checked) { SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0); }
  std::function<void()> OnClick;
  std::function<void()> OnDoubleClick;

 protected:
  void Command(WORD code) override {
    if (code == BN_CLICKED) Raise(OnClick);
    if (code == BN_DOUBLECLICKED) Raise(OnDoubleClick);
  }
};

// A list of texts: a drop-down list (TComboBox) or an open one (TListBox).
class TComboBox : public TControl {
 public:
  TComboBox() : TControl({L"COMBOBOX", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST}) {}
  void SetItems(const std::vector<WideString>& items);
  int Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }
  // -1 for none.
  int ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }
  void SetItemIndex(int index) { SendMessageW(Handle(), CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  std::function<void()> OnChange;

 protected:
  void Command(WORD code) override {
    if (code == CBN_SELCHANGE) Raise(OnChange);
  }
};

class TListBox : public TControl {
 public:
  TListBox() : TControl({L"LISTBOX", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE}) {}
  void SetItems(const std::vector<WideString>& items);
  int Count() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCOUNT, 0, 0)); }
  int ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)); }
  void SetItemIndex(int index) { SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  std::function<void()> OnSelect;

 protected:
  void Command(WORD code) override {
    if (code == LBN_SELCHANGE) Raise(OnSelect);
  }
};

// A static picture showing an icon (not owned: shared icons from LoadIcon).
class TPicture : public TControl {
 public:
  TPicture() : TControl({L"STATIC", SS_ICON | SS_CENTERIMAGE}) {}
  void SetIcon(HICON icon) { SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0); }
};

// The status line at the form's bottom; the form shows the focused control's hint there.
// It places itself: its layout is ignored.
class TStatusBar : public TControl {
 public:
  TStatusBar();
  void Resize() { SendMessageW(Handle(), WM_SIZE, 0, 0); }
  int HeightInPixels() const;
};

}  // namespace quillora
