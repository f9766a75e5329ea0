/*
 * Packs and unpacks the 32-bit shortcut codes, and converts them to menu shortcuts and to display
 * text. The kind and the modifiers come from fixed high bits and the code from the low 16 bits,
 * and the menu and text conversions both start from DecomposeShortcut. The lookups scan the small
 * static tables linearly and return a pointer into the table, or null.
 */
#include "input/shortcut_code.h"

#include "input/key_names.h"

namespace quillora {

const TMouseCodeInfo* FindMouseCode(uint16_t code) {
  for (const auto& info : kMouseCodes)
    if (info.code == code) return &info;
  return nullptr;
}

const TDoublePressKeyInfo* FindDoublePressKey(uint16_t virtualKey) {
  for (const auto& info : kDoublePressKeys)
    if (info.virtualKey == virtualKey) return &info;
  return nullptr;
}

uint32_t ComposeShortcut(uint16_t code, ShortcutModifiers modifiers, TShortcutKind kind) {
  uint32_t result = code;
  if (modifiers & kModifierShift) result |= kShortcutShift;
  if (modifiers & kModifierAlt) result |= kShortcutAlt;
  if (modifiers & kModifierCtrl) result |= kShortcutCtrl;
  // Only one kind bit is set here; a code that carries both still decodes as a mouse click,
  // because ShortcutKindOf tests the mouse bit first.
  if (kind == TShortcutKind::DoublePress)
    result |= kShortcutDoublePress;
  else if (kind == TShortcutKind::Mouse)
    result |= kShortcutMouse;
  return result;
}

TShortcutKind ShortcutKindOf(uint32_t shortcut) {
  if (shortcut & kShortcutMouse) return TShortcutKind::Mouse;
  if (shortcut & kShortcutDoublePress) return TShortcutKind::DoublePress;
  return TShortcutKind::Key;
}

ShortcutModifiers ShortcutModifiersOf(uint32_t shortcut) {
  ShortcutModifiers modifiers = kModifierNone;
  if (shortcut & kShortcutShift) modifiers |= kModifierShift;
  if (shortcut & kShortcutAlt) modifiers |= kModifierAlt;
  if (shortcut & kShortcutCtrl) modifiers |= kModifierCtrl;
  return modifiers;
}

TDecomposedShortcut DecomposeShortcut(uint32_t shortcut) {
  return {static_cast<uint16_t>(shortcut & kShortcutCodeMask), ShortcutModifiersOf(shortcut),
          ShortcutKindOf(shortcut)};
}

uint16_t ShortcutToMenuShortCut(uint32_t shortcut) {
  const TDecomposedShortcut parts = DecomposeShortcut(shortcut);
  // The menu form keeps the key in one byte, so double presses, mouse clicks and keys above 0xFF
  // give 0, which SendAll skips. Example: H (0x48) with Ctrl becomes 0x48 | 0x4000 = 0x4048.
  if (parts.kind != TShortcutKind::Key || parts.code > 0xFF) return 0;
  uint16_t menu = parts.code;
  if (parts.modifiers & kModifierShift) menu |= kMenuShift;
  if (parts.modifiers & kModifierCtrl) menu |= kMenuCtrl;
  if (parts.modifiers & kModifierAlt) menu |= kMenuAlt;
  return menu;
}

uint32_t MenuShortCutToShortcut(uint16_t menuShortcut) {
  ShortcutModifiers modifiers = kModifierNone;
  if (menuShortcut & kMenuShift) modifiers |= kModifierShift;
  if (menuShortcut & kMenuCtrl) modifiers |= kModifierCtrl;
  if (menuShortcut & kMenuAlt) modifiers |= kModifierAlt;
  // The mask drops bits 8 to 12 of the menu shortcut, so only the key byte and the three modifier
  // bits survive the conversion.
  return ComposeShortcut(static_cast<uint16_t>(menuShortcut & 0xFF), modifiers, TShortcutKind::Key);
}

namespace {

WideString MouseShortcutText(const TDecomposedShortcut& parts) {
  WideString text;
  auto addModifier = [&text](const char16_t* name) {
    if (!text.empty()) text += u'+';
    text += name;
  };
  if (parts.modifiers & kModifierCtrl) addModifier(u"Ctrl");
  if (parts.modifiers & kModifierAlt) addModifier(u"Alt");
  if (parts.modifiers & kModifierShift) addModifier(u"Shift");
  // The plus goes after the modifiers only when there are any: a plain click shows just "Left
  // click", and Ctrl with Alt gives "Ctrl+Alt+Left click".
  if (!text.empty()) text += u'+';
  // The two-button codes have no display name: only the modifier part remains.
  if (const TMouseCodeInfo* info = FindMouseCode(parts.code)) text += info->displayName;
  return text;
}

}  // namespace

WideString ShortcutText(uint32_t shortcut) {
  const TDecomposedShortcut parts = DecomposeShortcut(shortcut);
  switch (parts.kind) {
    case TShortcutKind::Mouse:
      return MouseShortcutText(parts);
    case TShortcutKind::DoublePress: {
      WideString text = u"Double press ";
      if (const TDoublePressKeyInfo* info = FindDoublePressKey(parts.code)) text += info->name;
      return text;
    }
    case TShortcutKind::Key:
      break;
  }
  // Keys come here, and a key above 0xFF reaches MenuShortCutText as 0.
  return MenuShortCutText(ShortcutToMenuShortCut(shortcut));
}

}  // namespace quillora
