#pragma once
// The shortcut editor: a panel any form can carry (three choices: a keyboard shortcut in the
// system's hotkey control, a double press of a key, a mouse click with Ctrl, Alt and Shift
// boxes), and the small dialog around it with OK, Cancel and Clear. The rules live in
// ui/shortcut_editor.h; the panel moves values between them and its controls.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "ui/frame_win.h"
#include "ui/shortcut_editor.h"

namespace quillora {

// The system's hotkey control. It does not take Space and Backspace itself: keys of
// TakenKeys pressed in it are put in with the modifiers held instead.
class THotKeyControl : public TControl {
 public:
  THotKeyControl();
  ~THotKeyControl() override;
  uint16_t Value() const { return static_cast<uint16_t>(SendMessageW(Handle(), HKM_GETHOTKEY, 0, 0)); }
  void SetValue(uint16_t value) { SendMessageW(Handle(), HKM_SETHOTKEY, value, 0); }
  std::vector<uint8_t> TakenKeys = {VK_SPACE};
  std::function<void()> OnChange;

 protected:
  void Created() override;
  void Command(WORD code) override {
    if (code == EN_CHANGE) Raise(OnChange);
  }

 private:
  static LRESULT CALLBACK KeyFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
};

class TShortcutEditorFrame : public TFrame {
 public:
  static constexpr int kWidth = 330;
  static constexpr int kHeight = 214;
  // The panel at a place of the host (96 DPI), showing code 0.
  TShortcutEditorFrame(TForm& host, int left, int top);

  // Shows a code: checks its choice and sets that choice's controls; the warning goes.
  void ShowShortcut(uint32_t shortcut);
  // The code the controls give (0 when the panel is disabled).
  uint32_t EditedShortcut() const { return state_.EditedShortcut(); }
  void SetEnabled(bool enabled);
  // The controls' hints on or off.
  void SetShowHints(bool show);
  // Why the code set last is a bad choice ("... is already used by ..."); empty when free.
  const WideString& InUseWarning() const { return warning_; }

  // Who uses a code already; asked whenever the user changes the code.
  TShortcutUseQuery UseQuery;
  // The user changed the code.
  std::function<void()> OnChange;

  TRadioButton* keyboardChoice = nullptr;
  THotKeyControl* hotKey = nullptr;
  TRadioButton* doublePressChoice = nullptr;
  TComboBox* doublePressKeys = nullptr;
  TRadioButton* mouseChoice = nullptr;
  TComboBox* mouseCodes = nullptr;
  TCheckBox* mouseCtrl = nullptr;
  TCheckBox* mouseAlt = nullptr;
  TCheckBox* mouseShift = nullptr;
  TLabel* warningLabel = nullptr;

 private:
  void ShowState();
  void UserChanged();

  TShortcutEditorState state_;
  WideString warning_;
};

// The shortcut editor dialog: the panel, OK, Cancel and Clear (which shows no shortcut).
class TShortcutEditorDialog : public TForm {
 public:
  explicit TShortcutEditorDialog(HWND owner = nullptr, int dpi = 0);
  TShortcutEditorFrame& Frame() { return *frame_; }

 private:
  std::unique_ptr<TShortcutEditorFrame> frame_;
};

}  // namespace quillora
