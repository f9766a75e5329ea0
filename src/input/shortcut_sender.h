#pragma once
// What presses a menu shortcut (key in the low byte, Shift 0x2000, Ctrl 0x4000,
// Alt 0x8000) in the focused application: the keystroke sender.
#include <cstdint>

namespace quillora {

class IShortcutSender {
 public:
  virtual ~IShortcutSender() = default;
  virtual void SendShortCut(uint16_t menuShortcut) = 0;
};

}  // namespace quillora
