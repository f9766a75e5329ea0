#pragma once
// The texts the main window and the tray icon show about the program's state.
#include <cstdint>

#include "framework/wide_string.h"

namespace quillora {

// The tray icon's tip holds at most this many characters.
constexpr size_t kTrayTipLength = 64;

// "Quillora Enabled" (or "Disabled"), with "\r\nShortcut: " and the main shortcut's text when
// there is one and the whole still fits; never longer than kTrayTipLength.
WideString TrayTip(bool enabled, const WideString& mainShortcutText);
WideString TrayTip(bool enabled, uint32_t mainHotkey);

// "Quillora - Use shortcut ... to execute action or pop up the action selector", naming the
// main shortcut, else the secondary one, or asking for one when neither is set.
WideString MainWindowCaption(uint32_t mainHotkey, uint32_t secondaryHotkey);

// The first start's balloon: how to try the sample actions, with the shortcut that runs them
// (the main one, else the secondary one); at most 255 characters, as a balloon holds.
WideString SampleActionsHint(uint32_t mainHotkey, uint32_t secondaryHotkey);

}  // namespace quillora
