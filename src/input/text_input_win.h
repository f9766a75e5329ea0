#pragma once
// Putting text into the focused program: pasted through the clipboard with the program's
// paste keys, the user's clipboard given back afterwards, or typed key by key.
#include "framework/wide_string.h"
#include "input/application_profiles.h"
#include "input/keystrokes_win.h"
#include "input/mix_hotkey_combination.h"

namespace quillora {

class TTextInput {
 public:
  // Longest pause between putting the text on the clipboard and pressing the paste keys.
  static constexpr int kBeforePasteMilliseconds = 50;
  static constexpr int kPasteSettleRoundTrips = 4;
  // Time the target gets to take the paste before the user's clipboard comes back.
  static constexpr int kAfterPasteMilliseconds = 500;

  explicit TTextInput(TKeystrokeSender& sender) : sender_(sender) {}

  // Pasted when byClipboard (paste keys empty: Shift+Insert), else typed when byKeystrokes.
  // When the clipboard can't be used the text is typed instead: paste keys are never
  // pressed over content the program did not put there.
  void InputText(WideStringView text, bool byClipboard, bool byKeystrokes, const TMixHotkeyCombination& pasteKeys);
  // As the target program's profile says; without a profile pasted with Shift+Insert.
  void InputText(WideStringView text, const TApplicationProfile* profile);

  // With the clipboard already holding the program's content: waits, presses the paste keys
  // (the default key when there are none) and gives the target its time to take the paste.
  void PressPasteKeys(const TMixHotkeyCombination& pasteKeys, uint16_t defaultKey, TModifierSet defaultModifiers);

 private:
  void Paste(WideStringView text, const TMixHotkeyCombination& pasteKeys);

  TKeystrokeSender& sender_;
};

}  // namespace quillora
