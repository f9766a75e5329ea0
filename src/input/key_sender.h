#pragma once
// What synthesises keystrokes in the focused application. The key-sequence parser sends
// through it; the Windows keystroke sender implements it, tests record the calls.
#include <cstdint>

namespace quillora {

using TModifierSet = uint8_t;  // Shift 1, Alt 2, Ctrl 4

class IKeySender {
 public:
  // One synthesised key transition with its modifiers (vk 0: the modifiers alone).
  virtual void KeyEvent(uint16_t virtualKey, TModifierSet modifiers, bool up) = 0;
  // One transition that types the character.
  virtual void TypeCharacter(char16_t c, bool up) = 0;

 protected:
  ~IKeySender() = default;
};

}  // namespace quillora
