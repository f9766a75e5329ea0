#pragma once
// Shortcut codes: every shortcut of the system, the global triggers as
// well as an action's own shortcut, is one unsigned 32-bit code standing for an ordinary
// keyboard shortcut, a double press of a single key, or a mouse click with modifiers.
//
//   bits 0-15  key: a virtual-key code; mouse: a mouse code (kMouseCodes)
//   bits 16-26 zero
//   bit 27     Shift held        bit 30  kind mouse click
//   bit 28     Alt held          bit 31  kind double press
//   bit 29     Ctrl held
//
// A code with neither kind bit is a keyboard shortcut; with both, it counts as a mouse
// click. The code 0 means no shortcut. Codes are stored as plain integers.
#include <array>
#include <cstdint>
#include <string_view>

#include "framework/wide_string.h"
// The code layout and the mouse codes, shared with the hook library.
#include "hook/hook_protocol.h"

namespace quillora {

// A set of modifier keys: any combination of the three bits below.
using ShortcutModifiers = uint8_t;
constexpr ShortcutModifiers kModifierNone = 0;
constexpr ShortcutModifiers kModifierShift = 1;
constexpr ShortcutModifiers kModifierAlt = 2;
constexpr ShortcutModifiers kModifierCtrl = 4;

// The 16-bit menu shortcut: a virtual key in the low byte and these modifier bits.
constexpr uint16_t kMenuShift = 0x2000;
constexpr uint16_t kMenuCtrl = 0x4000;
constexpr uint16_t kMenuAlt = 0x8000;

struct TMouseCodeInfo {
  uint16_t code;
  // The name ShortcutText shows; empty for the two-button codes, which have none.
  std::u16string_view displayName;
  // The shortcut editor's list entry.
  std::u16string_view editorCaption;
};

// Every mouse code, in the order the shortcut editor lists them.
inline constexpr std::array<TMouseCodeInfo, 9> kMouseCodes = {{
    {kMouseLeftDoubleClick, u"Left Double click", u"Left double click"},
    {kMouseRightDoubleClick, u"Right Double click", u"Right double click"},
    {kMouseMiddleDoubleClick, u"Middle Double click", u"Middle double click"},
    {kMouseLeftClick, u"Left click", u"Left single click"},
    {kMouseRightClick, u"Right click", u"Right single click"},
    {kMouseMiddleClick, u"Middle click", u"Middle single click"},
    {kMouseLeftRightClick, u"", u"Left + Right single click"},
    {kMouseLeftMiddleClick, u"", u"Left + Middle single click"},
    {kMouseMiddleRightClick, u"", u"Middle + Right single click"},
}};

struct TDoublePressKeyInfo {
  uint16_t virtualKey;
  std::u16string_view name;
};

// The keys that can be double-pressed, in the order the editor offers them (the first,
// Ctrl, is preselected).
inline constexpr std::array<TDoublePressKeyInfo, 6> kDoublePressKeys = {{
    {17, u"Ctrl"},
    {16, u"Shift"},
    {20, u"Caps Lock"},
    {145, u"Scroll Lock"},
    {19, u"Pause"},
    {144, u"Num Lock"},
}};

// The table entry of a mouse code or double-press key; none when absent.
const TMouseCodeInfo* FindMouseCode(uint16_t code);
const TDoublePressKeyInfo* FindDoublePressKey(uint16_t virtualKey);

struct TDecomposedShortcut {
  uint16_t code = 0;  // virtual key or mouse code
  ShortcutModifiers modifiers = kModifierNone;
  TShortcutKind kind = TShortcutKind::Key;
  bool operator==(const TDecomposedShortcut&) const = default;
};

// Any kind other than DoublePress and Mouse gives a keyboard shortcut; modifier bits other
// than the three are ignored.
uint32_t ComposeShortcut(uint16_t code, ShortcutModifiers modifiers, TShortcutKind kind);
TDecomposedShortcut DecomposeShortcut(uint32_t shortcut);
// Mouse when bit 30 is set (whatever bit 31), double press when only bit 31 is, else key.
TShortcutKind ShortcutKindOf(uint32_t shortcut);
ShortcutModifiers ShortcutModifiersOf(uint32_t shortcut);

// Key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000; 0 for double presses, mouse
// clicks and key codes above 0xFF.
uint16_t ShortcutToMenuShortCut(uint32_t shortcut);
// The key-kind code of a menu shortcut (its low byte and its three modifier bits).
uint32_t MenuShortCutToShortcut(uint16_t menuShortcut);

// The display text: "Ctrl+Alt+H", "Double press Ctrl", "Ctrl+Left click"; empty for 0.
WideString ShortcutText(uint32_t shortcut);

}  // namespace quillora
