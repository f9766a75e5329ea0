#include "input/text_input_win.h"

#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"

namespace quillora {

void TTextInput::InputText(WideStringView text, bool byClipboard, bool byKeystrokes,
                           const TMixHotkeyCombination& pasteKeys) {
  if (byClipboard)
    Paste(text, pasteKeys);
  else if (byKeystrokes)
    sender_.SendText(text, true);
}

void TTextInput::InputText(WideStringView text, const TApplicationProfile* profile) {
  const bool typed = profile && profile->AutoInputTextByKeystrokes();
  InputText(text, !typed, typed, profile ? profile->PasteKeys() : TMixHotkeyCombination{});
}

void TTextInput::PressPasteKeys(const TMixHotkeyCombination& pasteKeys, uint16_t defaultKey,
                                TModifierSet defaultModifiers) {
  // Until the target has handled what was sent before (the erasing keys), at most the
  // pause before pasting: a fixed pause would be most of an expansion's time.
  ServeMessagesFor(TMilliseconds(0));
  TKeystrokeSender::WaitUntilForegroundTookInput(kPasteSettleRoundTrips, kBeforePasteMilliseconds);
  // The read of the program the keys go to is the one that lets the user's clipboard come back.
  DWORD target = 0;
  if (const HWND foreground = GetForegroundWindow()) GetWindowThreadProcessId(foreground, &target);
  restore_.ExpectReader(target != 0 ? target : ~DWORD{0});
  if (pasteKeys.Empty())
    sender_.KeyPress(defaultKey, defaultModifiers);
  else
    pasteKeys.SendAll(sender_);
  // Each paste key's down and up (with modifiers) answered: the target has handled them, and
  // with them read the clipboard.
  TKeystrokeSender::WaitUntilForegroundTookInput(kPasteSettleRoundTrips * 4, kAfterPasteMilliseconds);
}

bool TTextInput::PasteOwnContent(const std::function<void()>& write, const TMixHotkeyCombination& pasteKeys,
                                 uint16_t defaultKey, TModifierSet defaultModifiers) {
  if (!restore_.Begin()) return false;
  try {
    restore_.PutOwnContent(write);
    PressPasteKeys(pasteKeys, defaultKey, defaultModifiers);
  } catch (...) {
    restore_.Abandon();
    throw;
  }
  restore_.PasteKeysSent();
  return true;
}

void TTextInput::Paste(WideStringView text, const TMixHotkeyCombination& pasteKeys) {
  if (!restore_.Begin()) {
    sender_.SendText(text, true);
    return;
  }
  try {
    if (restore_.PutText(text)) {
      PressPasteKeys(pasteKeys, VK_INSERT, TKeystrokeSender::kShift);
      restore_.PasteKeysSent();
      return;
    }
    restore_.Abandon();
    sender_.SendText(text, true);
  } catch (...) {
    restore_.Abandon();
    throw;
  }
}

}  // namespace quillora
