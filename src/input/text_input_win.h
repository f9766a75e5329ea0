#pragma once
// Putting text into the focused program: pasted through the clipboard with the program's
// paste keys, the user's clipboard given back afterwards, or typed key by key.
#include <functional>

#include "clipboard/win/clipboard_restore_win.h"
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
  // Longest wait for the target to handle the paste keys; the user's clipboard comes back
  // later, once the target read the paste (see TDeferredClipboardRestore).
  static constexpr int kAfterPasteMilliseconds = 500;

  explicit TTextInput(TKeystrokeSender& sender) : sender_(sender) {}

  // Pasted when byClipboard (paste keys empty: Shift+Insert), else typed when byKeystrokes.
  // When the clipboard can't be used the text is typed instead: paste keys are never
  // pressed over content the program did not put there.
  void InputText(WideStringView text, bool byClipboard, bool byKeystrokes, const TMixHotkeyCombination& pasteKeys);
  // As the target program's profile says; without a profile pasted with Shift+Insert.
  void InputText(WideStringView text, const TApplicationProfile* profile);

  // With the clipboard already holding the program's content: waits, presses the paste keys
  // (the default key when there are none) and waits until the target has handled them.
  void PressPasteKeys(const TMixHotkeyCombination& pasteKeys, uint16_t defaultKey, TModifierSet defaultModifiers);
  // Pastes what write puts on the clipboard; the user's clipboard comes back later. False
  // when the user's clipboard could not be copied aside: nothing was written or pasted.
  bool PasteOwnContent(const std::function<void()>& write, const TMixHotkeyCombination& pasteKeys, uint16_t defaultKey,
                       TModifierSet defaultModifiers);

  TDeferredClipboardRestore& ClipboardRestore() { return restore_; }

 private:
  void Paste(WideStringView text, const TMixHotkeyCombination& pasteKeys);

  TKeystrokeSender& sender_;
  TDeferredClipboardRestore restore_;
};

}  // namespace quillora
