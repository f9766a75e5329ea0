#pragma once
// Key names for shortcut display texts: a fixed table for the common keys
// and, for the others, the keyboard layout's key name. The layout lookup needs Windows
// (MapVirtualKeyA for the scan code, GetKeyNameTextA for the name), so it is a hook that
// the Windows layer sets; until then an English stand-in names the usual remaining keys.
#include <cstdint>
#include <functional>

#include "framework/wide_string.h"

namespace quillora {

// The layout's name of a virtual key; empty when the key has none.
using TKeyboardLayoutKeyNameProvider = std::function<WideString(uint8_t virtualKey)>;

// Installs the provider (an empty one restores the default) and returns the former one.
// Meant to be called at start-up, before any display text is made.
TKeyboardLayoutKeyNameProvider SetKeyboardLayoutKeyNameProvider(TKeyboardLayoutKeyNameProvider provider);

// The platform-free default: US-layout names of punctuation keys (VK 186-192, 219-222),
// numeric-keypad operators, lock keys, Pause, Print Screen, modifier and Windows keys;
// empty for any other key.
WideString DefaultKeyboardLayoutKeyName(uint8_t virtualKey);

// The name of a key in a shortcut text: "BkSp", "Tab", "Enter", "Esc", "Space", "PgUp",
// "PgDn", "End", "Home", "Left", "Up", "Right", "Down", "Ins", "Del", the digit or letter
// itself, the digit of a numeric-keypad digit, "F1".."F24", else the layout's name
// (through the provider). Key 0 has no name.
WideString KeyName(uint8_t virtualKey);

// The text of a menu shortcut: "Shift+", "Ctrl+", "Alt+" in that order for the modifiers
// present, then the key name; empty when the key has no name, prefixes included.
WideString MenuShortCutText(uint16_t menuShortcut);

}  // namespace quillora
