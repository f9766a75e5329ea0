#pragma once
// The shortcut editor's rules, platform-free: which of its three choices (a keyboard
// shortcut, a double press of a key, a mouse click with modifiers) shows a code, the code
// its controls give back, which controls are enabled, the mapping between the system's
// hotkey control and shortcut codes, and the warning when a code is taken already.
#include <cstdint>
#include <functional>

#include "framework/wide_string.h"
#include "input/shortcut_code.h"

namespace quillora {

// The hotkey control's value: the virtual key in the low byte, these flags in the high one.
constexpr uint8_t kHotKeyShift = 0x01;
constexpr uint8_t kHotKeyCtrl = 0x02;
constexpr uint8_t kHotKeyAlt = 0x04;
constexpr uint8_t kHotKeyExtended = 0x08;

// A key-kind code of the control's key and modifiers (the extended flag only tells the
// control which key name to show); 0 for an empty control.
uint32_t HotKeyValueToShortcut(uint16_t hotKeyValue);
// The control's value for a key-kind code; 0 for the other kinds and for key codes the
// control cannot hold (above 0xFF). Keys that exist only as extended keys (the arrows,
// Home, End, Page Up/Down, Insert, Delete, the keypad's divide, Num Lock) get the extended
// flag, or the control would name their keypad twins.
uint16_t ShortcutToHotKeyValue(uint32_t shortcut);
// The value for a key the control does not take itself (Space, Backspace), with the
// modifiers held at that moment.
uint16_t HotKeyValueOf(uint8_t virtualKey, ShortcutModifiers held);

enum class TShortcutChoice { Keyboard, DoublePress, Mouse };

// What the editor's controls hold. Every part keeps its own value, so switching choices
// back and forth loses nothing, and a code the lists do not offer comes back unchanged.
struct TShortcutEditorState {
  bool Enabled = true;
  TShortcutChoice Choice = TShortcutChoice::Keyboard;
  uint16_t Key = 0;  // the keyboard choice: virtual key, 0 for none
  ShortcutModifiers KeyModifiers = kModifierNone;
  uint16_t DoublePressKey = kDoublePressKeys[0].virtualKey;
  uint16_t MouseCode = kMouseCodes[0].code;
  ShortcutModifiers MouseModifiers = kModifierNone;
  bool operator==(const TShortcutEditorState&) const = default;

  // Shows a code: selects its choice and sets that choice's value; the other choices keep
  // theirs. Code 0 is the keyboard choice with an empty control.
  void ShowShortcut(uint32_t shortcut);
  // The code the controls give: 0 when disabled or for an empty keyboard control.
  uint32_t EditedShortcut() const;
  // The keyboard choice's value from and to the hotkey control.
  void SetHotKeyValue(uint16_t hotKeyValue);
  uint16_t HotKeyValue() const;
};

// Which controls are enabled: the three choices with the editor; each choice's own
// controls (the mouse choice's modifier boxes with its list) when the editor is enabled
// and that choice is taken.
struct TShortcutEditorEnabling {
  bool Choices = false;
  bool HotKey = false;
  bool DoublePress = false;
  bool Mouse = false;
  bool operator==(const TShortcutEditorEnabling&) const = default;
};
TShortcutEditorEnabling ShortcutEditorEnabling(const TShortcutEditorState& state);

// Who uses a code already: "the primary trigger", "the action \"sig\""; empty when nobody
// (the owner leaves out whatever is being edited).
using TShortcutUseQuery = std::function<WideString(uint32_t shortcut)>;
// The warning for a code someone uses: "Ctrl+Alt+H is already used by the primary
// trigger."; empty for code 0, a free code or no query.
WideString ShortcutInUseWarning(uint32_t shortcut, const TShortcutUseQuery& query);

}  // namespace quillora
