/*
 * Carries out the run output on Windows through the keystroke sender. It presses the current
 * profile's erase keystroke once per character and counts those presses, so the next wait knows
 * how much input to expect. It also releases modifiers the user still holds.
 */
#include "triggering/run_output_win.h"

#include <algorithm>

#include "framework/win/message_pump_win.h"
#include "input/application_profiles_win.h"
#include "input/shortcut_code.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {

TRunOutput::TRunOutput(TKeystrokeSender& sender, TSharedBlock* block, TApplicationProfileManager& profiles)
    : sender_(sender), block_(block), profiles_(profiles) {}

void TRunOutput::UpdateCurrentProfile() { profile_ = FindProfile(profiles_); }

uint32_t TRunOutput::EraseKeystroke() const {
  if (profile_) {
    const uint32_t keystroke = profile_->EraseKeystroke();
    // Only an ordinary key shortcut can be pressed; a mouse or double-press code can't.
    if (ShortcutKindOf(keystroke) == TShortcutKind::Key && (keystroke & kShortcutCodeMask) != 0) return keystroke;
  }
  // Also used with no current profile, so UpdateCurrentProfile must run first for a profile's
  // keystroke to apply.
  return kDefaultEraseKeystroke;
}

void TRunOutput::EraseCharacters(int count) {
  // Decomposed once, then pressed count times.
  const TDecomposedShortcut erase = DecomposeShortcut(EraseKeystroke());
  for (int i = 0; i < count; ++i) sender_.KeyPress(erase.code, erase.modifiers);
  erasedSinceWait_ += count;
}

void TRunOutput::ReleaseHeldModifiers() {
  // The Alt release is framed by the unassigned key's events; Shift and Control are released
  // plainly.
  if (TKeystrokeSender::IsKeyDown(VK_MENU)) {
    sender_.KeyEvent(kUnassignedKey, 0, false);
    sender_.KeyEvent(0, TKeystrokeSender::kAlt, true);
    sender_.KeyEvent(kUnassignedKey, 0, true);
  }
  if (TKeystrokeSender::IsKeyDown(VK_SHIFT)) sender_.KeyEvent(0, TKeystrokeSender::kShift, true);
  if (TKeystrokeSender::IsKeyDown(VK_CONTROL)) sender_.KeyEvent(0, TKeystrokeSender::kCtrl, true);
}

bool TRunOutput::SuspendKeyboardReporting(bool on) { return block_ ? block_->SetKeyboardReporting(on) : false; }

// Negative durations are treated as zero.
void TRunOutput::Wait(int milliseconds) { ServeMessagesFor(TMilliseconds(std::max(milliseconds, 0))); }

void TRunOutput::WaitUntilInputTaken(int maxMilliseconds) {
  // Erasing one character is up to four key transitions (with the modifier) and a character.
  TKeystrokeSender::WaitUntilForegroundTookInput(erasedSinceWait_ * 5 + 4, maxMilliseconds);
  // After 3 erased characters, the call above waited for 3 * 5 + 4 = 19 rounds; the tally restarts
  // for the next batch of erasing.
  erasedSinceWait_ = 0;
}

}  // namespace quillora
