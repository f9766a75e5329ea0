#include "input/key_names.h"

#include <mutex>
#include <utility>

#include "input/shortcut_code.h"

namespace quillora {

namespace {

std::mutex& ProviderMutex() {
  static std::mutex mutex;
  return mutex;
}

TKeyboardLayoutKeyNameProvider& InstalledProvider() {
  static TKeyboardLayoutKeyNameProvider provider;
  return provider;
}

WideString LayoutKeyName(uint8_t virtualKey) {
  TKeyboardLayoutKeyNameProvider provider;
  {
    std::lock_guard lock(ProviderMutex());
    provider = InstalledProvider();
  }
  return provider ? provider(virtualKey) : DefaultKeyboardLayoutKeyName(virtualKey);
}

}  // namespace

TKeyboardLayoutKeyNameProvider SetKeyboardLayoutKeyNameProvider(TKeyboardLayoutKeyNameProvider provider) {
  std::lock_guard lock(ProviderMutex());
  return std::exchange(InstalledProvider(), std::move(provider));
}

WideString DefaultKeyboardLayoutKeyName(uint8_t virtualKey) {
  switch (virtualKey) {
    case 12: return u"Num 5";  // VK_CLEAR: keypad 5 without Num Lock
    case 16: return u"Shift";
    case 17: return u"Ctrl";
    case 18: return u"Alt";
    case 19: return u"Pause";
    case 20: return u"Caps Lock";
    case 44: return u"Print Screen";
    case 91: return u"Left Windows";
    case 92: return u"Right Windows";
    case 93: return u"Application";
    case 106: return u"Num *";
    case 107: return u"Num +";
    case 109: return u"Num -";
    case 110: return u"Num .";
    case 111: return u"Num /";
    case 144: return u"Num Lock";
    case 145: return u"Scroll Lock";
    case 160: return u"Shift";        // VK_LSHIFT
    case 161: return u"Right Shift";  // VK_RSHIFT
    case 162: return u"Ctrl";         // VK_LCONTROL
    case 163: return u"Right Ctrl";   // VK_RCONTROL
    case 164: return u"Alt";          // VK_LMENU
    case 165: return u"Right Alt";    // VK_RMENU
    case 186: return u";";
    case 187: return u"=";
    case 188: return u",";
    case 189: return u"-";
    case 190: return u".";
    case 191: return u"/";
    case 192: return u"`";
    case 219: return u"[";
    case 220: return u"\\";
    case 221: return u"]";
    case 222: return u"'";
    default: return {};
  }
}

WideString KeyName(uint8_t virtualKey) {
  switch (virtualKey) {
    case 0: return {};
    case 8: return u"BkSp";
    case 9: return u"Tab";
    case 13: return u"Enter";
    case 27: return u"Esc";
    case 32: return u"Space";
    case 33: return u"PgUp";
    case 34: return u"PgDn";
    case 35: return u"End";
    case 36: return u"Home";
    case 37: return u"Left";
    case 38: return u"Up";
    case 39: return u"Right";
    case 40: return u"Down";
    case 45: return u"Ins";
    case 46: return u"Del";
    default: break;
  }
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
    return WideString(1, static_cast<char16_t>(virtualKey));
  if (virtualKey >= 96 && virtualKey <= 105)  // numeric keypad 0-9
    return WideString(1, static_cast<char16_t>(u'0' + (virtualKey - 96)));
  if (virtualKey >= 112 && virtualKey <= 135) {  // F1-F24
    const int number = virtualKey - 111;
    WideString name = u"F";
    if (number >= 10) name += static_cast<char16_t>(u'0' + number / 10);
    name += static_cast<char16_t>(u'0' + number % 10);
    return name;
  }
  return LayoutKeyName(virtualKey);
}

WideString MenuShortCutText(uint16_t menuShortcut) {
  const WideString name = KeyName(static_cast<uint8_t>(menuShortcut & 0xFF));
  if (name.empty()) return {};
  WideString text;
  if (menuShortcut & kMenuShift) text += u"Shift+";
  if (menuShortcut & kMenuCtrl) text += u"Ctrl+";
  if (menuShortcut & kMenuAlt) text += u"Alt+";
  return text + name;
}

}  // namespace quillora
