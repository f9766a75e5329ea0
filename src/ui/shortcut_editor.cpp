/*
 * Converts between shortcut codes and the hotkey control's packed value, and maps the editor state
 * to a code and back. ShowShortcut and EditedShortcut each touch only the fields of the selected
 * choice, so the other choices keep their values; the enabling and warning helpers only read the
 * state.
 */
#include "ui/shortcut_editor.h"

namespace quillora {
namespace {

// True for the virtual keys the hotkey control must be told are extended; every other key gets no
// extended flag.
bool IsExtendedOnlyKey(uint8_t key) {
  return (key >= 33 && key <= 40) || key == 45 || key == 46 || key == 111 || key == 144;
}

}  // namespace

uint32_t HotKeyValueToShortcut(uint16_t hotKeyValue) {
  const uint8_t key = hotKeyValue & 0xFF;
  if (key == 0) return 0;
  // The extended flag is never read here, so it drops out of the code; HotKeyValueOf adds it back
  // when a code is turned into a value again.
  const uint8_t flags = hotKeyValue >> 8;
  ShortcutModifiers modifiers = kModifierNone;
  if (flags & kHotKeyShift) modifiers |= kModifierShift;
  if (flags & kHotKeyCtrl) modifiers |= kModifierCtrl;
  if (flags & kHotKeyAlt) modifiers |= kModifierAlt;
  return ComposeShortcut(key, modifiers, TShortcutKind::Key);
}

uint16_t ShortcutToHotKeyValue(uint32_t shortcut) {
  const TDecomposedShortcut parts = DecomposeShortcut(shortcut);
  if (parts.kind != TShortcutKind::Key || parts.code == 0 || parts.code > 0xFF) return 0;
  return HotKeyValueOf(static_cast<uint8_t>(parts.code), parts.modifiers);
}

uint16_t HotKeyValueOf(uint8_t virtualKey, ShortcutModifiers held) {
  uint8_t flags = 0;
  if (held & kModifierShift) flags |= kHotKeyShift;
  if (held & kModifierCtrl) flags |= kHotKeyCtrl;
  if (held & kModifierAlt) flags |= kHotKeyAlt;
  if (IsExtendedOnlyKey(virtualKey)) flags |= kHotKeyExtended;
  return static_cast<uint16_t>(virtualKey | (flags << 8));
}

void TShortcutEditorState::ShowShortcut(uint32_t shortcut) {
  const TDecomposedShortcut parts = DecomposeShortcut(shortcut);
  // Code 0 is tested first, so it always lands on the keyboard choice, whatever kind its
  // decomposition reports.
  if (shortcut == 0 || parts.kind == TShortcutKind::Key) {
    Choice = TShortcutChoice::Keyboard;
    Key = parts.code;
    KeyModifiers = parts.modifiers;
  } else if (parts.kind == TShortcutKind::DoublePress) {
    Choice = TShortcutChoice::DoublePress;
    DoublePressKey = parts.code;
  } else {
    Choice = TShortcutChoice::Mouse;
    MouseCode = parts.code;
    MouseModifiers = parts.modifiers;
  }
}

uint32_t TShortcutEditorState::EditedShortcut() const {
  if (!Enabled) return 0;
  switch (Choice) {
    case TShortcutChoice::Keyboard:
      // An empty keyboard control gives 0 even with modifiers held, so Ctrl alone is no shortcut.
      return Key == 0 ? 0 : ComposeShortcut(Key, KeyModifiers, TShortcutKind::Key);
    case TShortcutChoice::DoublePress:
      // A double press has no modifiers.
      return ComposeShortcut(DoublePressKey, kModifierNone, TShortcutKind::DoublePress);
    case TShortcutChoice::Mouse:
      return ComposeShortcut(MouseCode, MouseModifiers, TShortcutKind::Mouse);
  }
  return 0;
}

void TShortcutEditorState::SetHotKeyValue(uint16_t hotKeyValue) {
  // Going through a code drops the extended flag, so Key holds only the virtual key and
  // KeyModifiers only Shift, Ctrl and Alt.
  const TDecomposedShortcut parts = DecomposeShortcut(HotKeyValueToShortcut(hotKeyValue));
  Key = parts.code;
  KeyModifiers = parts.modifiers;
}

uint16_t TShortcutEditorState::HotKeyValue() const {
  // Checked before composing because the control's key byte cannot hold such a key; the state
  // keeps Key while the control shows empty.
  return Key > 0xFF ? 0 : ShortcutToHotKeyValue(ComposeShortcut(Key, KeyModifiers, TShortcutKind::Key));
}

TShortcutEditorEnabling ShortcutEditorEnabling(const TShortcutEditorState& state) {
  return {state.Enabled, state.Enabled && state.Choice == TShortcutChoice::Keyboard,
          state.Enabled && state.Choice == TShortcutChoice::DoublePress,
          state.Enabled && state.Choice == TShortcutChoice::Mouse};
}

WideString ShortcutInUseWarning(uint32_t shortcut, const TShortcutUseQuery& query) {
  if (shortcut == 0 || !query) return {};
  const WideString user = query(shortcut);
  if (user.empty()) return {};
  WideString text = ShortcutText(shortcut);
  // For Ctrl+Alt+H used by "the primary trigger" this gives "Ctrl+Alt+H is already used by the
  // primary trigger."; a code that has no text is called "This shortcut".
  if (text.empty()) text = u"This shortcut";
  return text + u" is already used by " + user + u".";
}

}  // namespace quillora
