#pragma once
// A form: a top-level window of the program laid out in 96-DPI units and scaled by the
// system's DPI, with the system's message font at that DPI, typed controls, a command table
// that gives it menus and shortcuts, the focused control's hint in its status line, and a
// modal loop. Keyboard alone works everywhere: Tab moves between controls, Enter presses the
// default button, Esc the cancel button (or closes the form), shortcuts run commands.
//
// A derived form builds itself in its constructor: CreateForm, then its controls with Add,
// its commands and menus; its handlers call platform-free logic.
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "framework/win/message_pump_win.h"
#include "framework/win/owners.h"
#include "framework/win/window_win.h"
#include "ui/command_menus_win.h"
#include "ui/command_table.h"
#include "ui/controls_win.h"
#include "framework/dpi_scale.h"
#include "ui/idle_win.h"

namespace quillora {

// A form's result when it closes.
enum TModalResult : int { mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrYes = IDYES, mrNo = IDNO };

struct TFontTraits {
  using THandle = HFONT;
  static HFONT None() { return nullptr; }
  static void Close(HFONT font) { DeleteObject(font); }
};

class TForm : public TWindow {
 public:
  ~TForm() override;

  int Dpi() const { return dpi_; }
  int Scale(int value) const { return ScaleForDpi(value, dpi_); }
  HFONT Font() const { return font_.Get(); }
  TCommandTable& Commands() { return commands_; }

  // Shows the form and serves the thread's messages until it closes; the other top-level
  // windows of the thread that were enabled are disabled meanwhile and exactly those are
  // enabled again, however it ends. Answers the modal result (mrCancel when the program is
  // ending: the quit message is left for the thread's loop).
  int ShowModal();
  bool IsModal() const { return modal_; }
  // Ends ShowModal with the result; a form that is not modal is hidden.
  void Close(int modalResult);
  int ModalResult() const { return modalResult_; }

  // The menu bar, from the command table.
  void SetMenuBar(std::vector<TMenuEntry> layout);
  // Shows a popup menu at a screen point and runs the chosen command.
  void PopupMenu(const std::vector<TMenuEntry>& layout, POINT screenPoint);

  // Brings commands, the controls bound to them and the hint up to date; the form calls it
  // after each message it handled and when the thread is idle.
  void UpdateCommands();
  // The hint shown now.
  const WideString& CurrentHint() const { return hint_; }
  // The control holding the focus (or holding the child that does), if any.
  TControl* FocusedControl() const;

  // Runs the control's Deferred soon, once (a burst of notifications gives one run).
  void PostDeferred(TControl& control);

 protected:
  struct TFormFrame {
    WideString Caption;
    int ClientWidth = 0;   // at 96 DPI
    int ClientHeight = 0;  // at 96 DPI
    bool Sizeable = false;
    int Dpi = 0;  // 0: the system's
    // A frame: a child window placed in another window (at its top-left corner), never
    // closed by Esc.
    bool Child = false;
  };
  explicit TForm(TFormFrame frame);

  // Creates the window, centred on the work area of the owner's monitor (the primary one
  // without an owner); a frame is created inside the owner.
  void CreateForm(HWND owner = nullptr);

  // Adds a control at a place at 96 DPI.
  template <class T, class... A>
  T& Add(const TLayoutRect& layout, const WideString& text, A&&... args) {
    auto control = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *control;
    AddControl(std::move(control), layout, text);
    return added;
  }

  // Hooks of derived forms.
  virtual void FormShow() {}
  // The form's client area changed size (the status line is placed already).
  virtual void FormResize() {}
  // Enter where no default button takes it.
  virtual void EnterPressed() {}
  // Shows the hint; the default puts it in the status line, if there is one.
  virtual void ShowHint(const WideString& hint);
  // Messages the form does not handle itself.
  virtual LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefaultHandling(message, wParam, lParam);
  }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateTopLevel(HWND owner);
  // A frame adds its controls to the form it is placed on.
  friend class TFrame;
  void AddControl(std::unique_ptr<TControl> control, const TLayoutRect& layout, const WideString& text);
  TControl* ControlOf(HWND window) const;
  TControl* ControlWithId(int id) const;
  TButton* ButtonWithRole(TButton::TRole role) const;
  bool FilterMessage(MSG& message);
  void SetHint(const WideString& hint);
  void HandleCommand(WORD id, WORD code, HWND control);
  void NextControl(bool previous);

  TFormFrame frame_;
  int dpi_;
  TUniqueHandle<TFontTraits> font_;
  std::vector<std::unique_ptr<TControl>> controls_;
  TStatusBar* statusBar_ = nullptr;
  int nextId_ = 1000;
  TCommandTable commands_;
  TUniqueHandle<TMenuTraits> menuBar_;
  std::vector<TMenuEntry> menuBarLayout_;
  // Each pull-down of the menu bar and the layout it is filled from when it opens.
  std::map<HMENU, const std::vector<TMenuEntry>*> pullDowns_;
  TUniqueHandle<TAcceleratorTraits> accelerators_;
  size_t acceleratorsFor_ = 0;  // the command count they were made for
  std::optional<TThreadMessageFilter> filter_;
  TIdleCallbacks::TRegistration idle_;
  std::vector<TControl*> deferred_;
  bool modal_ = false;
  int modalResult_ = mrNone;
  WideString hint_;
  bool menuHint_ = false;
};

}  // namespace quillora
