#include "input/text_input_win.h"

#include "clipboard/win/clipboard_backup_win.h"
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
  if (pasteKeys.Empty())
    sender_.KeyPress(defaultKey, defaultModifiers);
  else
    pasteKeys.SendAll(sender_);
  ServeMessagesFor(TMilliseconds(kAfterPasteMilliseconds));
}

void TTextInput::Paste(WideStringView text, const TMixHotkeyCombination& pasteKeys) {
  TClipboardBackupGuard backup;
  if (!backup.Saved()) {
    sender_.SendText(text, true);
    return;
  }
  bool placed = false;
  backup.PutOwnContent([&] { placed = SetClipboardText(text); });
  if (placed) {
    PressPasteKeys(pasteKeys, VK_INSERT, TKeystrokeSender::kShift);
  } else {
    sender_.SendText(text, true);
  }
  backup.Restore();
}

}  // namespace quillora
