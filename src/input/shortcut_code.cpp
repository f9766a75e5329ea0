#include "input/shortcut_code.h"

#include "input/key_names.h"

namespace quillora {

const MouseCodeInfo* FindMouseCode(uint16_t code) {
  for (const auto& info : kMouseCodes)
    if (info.code == code) return &info;
  return nullptr;
}

const DoublePressKeyInfo* FindDoublePressKey(uint16_t virtualKey) {
  for (const auto& info : kDoublePressKeys)
    if (info.virtualKey == virtualKey) return &info;
  return nullptr;
}

uint32_t ComposeShortcut(uint16_t code, ShortcutModifiers modifiers, ShortcutKind kind) {
  uint32_t result = code;
  if (modifiers & kModifierShift) result |= kShortcutShift;
  if (modifiers & kModifierAlt) result |= kShortcutAlt;
  if (modifiers & kModifierCtrl) result |= kShortcutCtrl;
  if (kind == ShortcutKind::DoublePress)
    result |= kShortcutDoublePress;
  else if (kind == ShortcutKind::Mouse)
    result |= kShortcutMouse;
  return result;
}

ShortcutKind ShortcutKindOf(uint32_t shortcut) {
  if (shortcut & kShortcutMouse) return ShortcutKind::Mouse;
  if (shortcut & kShortcutDoublePress) return ShortcutKind::DoublePress;
  return ShortcutKind::Key;
}

ShortcutModifiers ShortcutModifiersOf(uint32_t shortcut) {
  ShortcutModifiers modifiers = kModifierNone;
  if (shortcut & kShortcutShift) modifiers |= kModifierShift;
  if (shortcut & kShortcutAlt) modifiers |= kModifierAlt;
  if (shortcut & kShortcutCtrl) modifiers |= kModifierCtrl;
  return modifiers;
}

DecomposedShortcut DecomposeShortcut(uint32_t shortcut) {
  return {static_cast<uint16_t>(shortcut & kShortcutCodeMask), ShortcutModifiersOf(shortcut),
          ShortcutKindOf(shortcut)};
}

uint16_t ShortcutToMenuShortCut(uint32_t shortcut) {
  const DecomposedShortcut parts = DecomposeShortcut(shortcut);
  if (parts.kind != ShortcutKind::Key || parts.code > 0xFF) return 0;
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
  return ComposeShortcut(static_cast<uint16_t>(menuShortcut & 0xFF), modifiers, ShortcutKind::Key);
}

namespace {

WideString MouseShortcutText(const DecomposedShortcut& parts) {
  WideString text;
  auto addModifier = [&text](const char16_t* name) {
    if (!text.empty()) text += u'+';
    text += name;
  };
  if (parts.modifiers & kModifierCtrl) addModifier(u"Ctrl");
  if (parts.modifiers & kModifierAlt) addModifier(u"Alt");
  if (parts.modifiers & kModifierShift) addModifier(u"Shift");
  if (!text.empty()) text += u'+';
  // The two-button codes have no display name: only the modifier part remains.
  if (const MouseCodeInfo* info = FindMouseCode(parts.code)) text += info->displayName;
  return text;
}

}  // namespace

WideString ShortcutText(uint32_t shortcut) {
  const DecomposedShortcut parts = DecomposeShortcut(shortcut);
  switch (parts.kind) {
    case ShortcutKind::Mouse:
      return MouseShortcutText(parts);
    case ShortcutKind::DoublePress: {
      WideString text = u"Double press ";
      if (const DoublePressKeyInfo* info = FindDoublePressKey(parts.code)) text += info->name;
      return text;
    }
    case ShortcutKind::Key:
      break;
  }
  return MenuShortCutText(ShortcutToMenuShortCut(shortcut));
}

}  // namespace quillora
