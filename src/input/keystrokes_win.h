#pragma once
// Synthesised keyboard input: keys with modifiers, menu shortcuts and text, all tagged with
// kQuilloraInputTag so the hook library ignores what the program types itself.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "framework/wide_string.h"
#include "input/key_sender.h"
#include "input/shortcut_sender.h"

namespace quillora {

// Lifts the system's foreground lock time-out to 0 for this session while alive and puts the
// old value back on every path; the user's stored setting is never written.
class TForegroundLockTimeoutOff {
 public:
  TForegroundLockTimeoutOff();
  ~TForegroundLockTimeoutOff();
  TForegroundLockTimeoutOff(const TForegroundLockTimeoutOff&) = delete;
  TForegroundLockTimeoutOff& operator=(const TForegroundLockTimeoutOff&) = delete;

 private:
  DWORD timeout_ = 0;
  bool saved_;
};

class TKeystrokeSender : public IKeySender, public IShortcutSender {
 public:
  // Shift 1, Alt 2, Ctrl 4, as in ShortcutModifiers.
  static constexpr TModifierSet kShift = 1;
  static constexpr TModifierSet kAlt = 2;
  static constexpr TModifierSet kCtrl = 4;

  // Modifiers go down Ctrl, Alt, Shift before the key and come up in reverse after it; a
  // virtual key of 0 moves only the modifiers.
  void KeyEvent(uint16_t virtualKey, TModifierSet modifiers, bool up) override;
  // Line breaks are Enter and tabs Tab; a character the layout types without Ctrl or Alt
  // goes as its key, any other as Unicode input.
  void TypeCharacter(char16_t c, bool up) override;
  // Key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000.
  void SendShortCut(uint16_t menuShortcut) override;

  void KeyPress(uint16_t virtualKey, TModifierSet modifiers);
  // Types each character down and up in one batch; carriage returns are dropped when
  // skipCarriageReturns is set (a CR LF pair then gives one line break).
  void SendText(WideStringView text, bool skipCarriageReturns);

  // Whether the key is physically down at this moment.
  static bool IsKeyDown(uint16_t virtualKey);
  // Waits (at most the time given, serving this thread's messages) until the foreground
  // program has taken the keystrokes sent to it so far, so that a window brought to the
  // front next does not receive the last of them.
  // messages: at least as many as the keystrokes sent (each key's down, up and character).
  static void WaitUntilForegroundTookInput(int messages, int maxMilliseconds);
  // Brings the window to the front even when another program's thread owns the foreground;
  // says whether it is the foreground window afterwards.
  static bool ForceForegroundWindow(HWND window);

  // The inputs for one transition; exposed for tests.
  static void AppendKeyEvent(std::vector<INPUT>& inputs, uint16_t virtualKey, TModifierSet modifiers, bool up);
  static void AppendCharacter(std::vector<INPUT>& inputs, char16_t c, bool up);

 private:
  static void Send(const std::vector<INPUT>& inputs);
};

}  // namespace quillora
