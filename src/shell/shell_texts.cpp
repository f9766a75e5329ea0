/*
 * Builds the texts shown about the program's state: the tray tip, the main window caption and the
 * first-start hint, each naming the main shortcut before the secondary one and kept within its
 * length limit.
 */
#include "shell/shell_texts.h"

#include "input/shortcut_code.h"

namespace quillora {

WideString TrayTip(bool enabled, uint32_t mainHotkey) {
  // A hotkey of 0 means none is set, so the tip gets no shortcut line.
  return TrayTip(enabled, mainHotkey != 0 ? ShortcutText(mainHotkey) : WideString());
}

WideString TrayTip(bool enabled, const WideString& mainShortcutText) {
  WideString tip = WideString(u"Quillora ") + (enabled ? u"Enabled" : u"Disabled");
  if (!mainShortcutText.empty()) {
    WideString withShortcut = tip + u"\r\nShortcut: " + mainShortcutText;
    // The test is strictly shorter than kTrayTipLength, so a combined text of exactly 64
    // characters is dropped and the plain state text kept.
    if (withShortcut.size() < kTrayTipLength) tip = std::move(withShortcut);
  }
  if (tip.size() > kTrayTipLength) tip.resize(kTrayTipLength);
  return tip;
}

WideString MainWindowCaption(uint32_t mainHotkey, uint32_t secondaryHotkey) {
  const uint32_t shortcut = mainHotkey != 0 ? mainHotkey : secondaryHotkey;
  if (shortcut == 0) return u"Quillora - No shortcut key specified. Please set a shortcut key";
  return u"Quillora - Use shortcut " + ShortcutText(shortcut) + u" to execute action or pop up the action selector";
}

WideString SampleActionsHint(uint32_t mainHotkey, uint32_t secondaryHotkey) {
  const uint32_t shortcut = mainHotkey != 0 ? mainHotkey : secondaryHotkey;
  const WideString press = shortcut != 0 ? u"press " + ShortcutText(shortcut) : WideString(u"press the shortcut key you set");
  WideString hint = u"A few sample actions are ready: in any program type sig and " + press +
                    u". Try addr, thx or \"hi Bob\" the same way.";
  // The prefix is added before the cap, so with no shortcut set the cap may cut off the end of the
  // sample text.
  if (shortcut == 0) hint = u"No shortcut key is set: set one in the options. " + hint;
  if (hint.size() > 255) hint.resize(255);
  return hint;
}

}  // namespace quillora
