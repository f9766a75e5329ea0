// Key names of shortcut texts: the fixed table, the menu shortcut text, and the keyboard
// layout hook with its platform-free default.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_names.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

std::string Name(int virtualKey) { return WideToUtf8(KeyName(static_cast<uint8_t>(virtualKey))); }
std::string MenuText(uint16_t menu) { return WideToUtf8(MenuShortCutText(menu)); }

// Installs a provider for one test and puts the former one back.
class ScopedKeyNameProvider {
 public:
  explicit ScopedKeyNameProvider(TKeyboardLayoutKeyNameProvider provider)
      : former_(SetKeyboardLayoutKeyNameProvider(std::move(provider))) {}
  ~ScopedKeyNameProvider() { SetKeyboardLayoutKeyNameProvider(std::move(former_)); }

 private:
  TKeyboardLayoutKeyNameProvider former_;
};

TEST(KeyNames, NamedKeys) {
  EXPECT_EQ(Name(8), "BkSp");
  EXPECT_EQ(Name(9), "Tab");
  EXPECT_EQ(Name(13), "Enter");
  EXPECT_EQ(Name(27), "Esc");
  EXPECT_EQ(Name(32), "Space");
  EXPECT_EQ(Name(33), "PgUp");
  EXPECT_EQ(Name(34), "PgDn");
  EXPECT_EQ(Name(35), "End");
  EXPECT_EQ(Name(36), "Home");
  EXPECT_EQ(Name(37), "Left");
  EXPECT_EQ(Name(38), "Up");
  EXPECT_EQ(Name(39), "Right");
  EXPECT_EQ(Name(40), "Down");
  EXPECT_EQ(Name(45), "Ins");
  EXPECT_EQ(Name(46), "Del");
}

TEST(KeyNames, DigitsAndLettersAreThemselves) {
  for (int key = '0'; key <= '9'; ++key) EXPECT_EQ(Name(key), std::string(1, static_cast<char>(key)));
  for (int key = 'A'; key <= 'Z'; ++key) EXPECT_EQ(Name(key), std::string(1, static_cast<char>(key)));
}

TEST(KeyNames, NumericKeypadDigitsAreTheDigit) {
  for (int key = 96; key <= 105; ++key) EXPECT_EQ(Name(key), std::string(1, static_cast<char>('0' + key - 96)));
}

TEST(KeyNames, FunctionKeysF1ToF24) {
  for (int key = 112; key <= 135; ++key) EXPECT_EQ(Name(key), "F" + std::to_string(key - 111));
  EXPECT_EQ(Name(112), "F1");
  EXPECT_EQ(Name(123), "F12");
  EXPECT_EQ(Name(135), "F24");
}

TEST(KeyNames, KeyZeroHasNoName) {
  EXPECT_EQ(Name(0), "");
  EXPECT_EQ(MenuText(0), "");
  EXPECT_EQ(MenuText(kMenuShift | kMenuCtrl | kMenuAlt), "");
}

TEST(KeyNames, DefaultLayoutNames) {
  EXPECT_EQ(Name(186), ";");
  EXPECT_EQ(Name(187), "=");
  EXPECT_EQ(Name(188), ",");
  EXPECT_EQ(Name(189), "-");
  EXPECT_EQ(Name(190), ".");
  EXPECT_EQ(Name(191), "/");
  EXPECT_EQ(Name(192), "`");
  EXPECT_EQ(Name(219), "[");
  EXPECT_EQ(Name(220), "\\");
  EXPECT_EQ(Name(221), "]");
  EXPECT_EQ(Name(222), "'");
  EXPECT_EQ(Name(106), "Num *");
  EXPECT_EQ(Name(107), "Num +");
  EXPECT_EQ(Name(109), "Num -");
  EXPECT_EQ(Name(110), "Num .");
  EXPECT_EQ(Name(111), "Num /");
  EXPECT_EQ(Name(20), "Caps Lock");
  EXPECT_EQ(Name(144), "Num Lock");
  EXPECT_EQ(Name(145), "Scroll Lock");
  EXPECT_EQ(Name(19), "Pause");
  EXPECT_EQ(Name(44), "Print Screen");
}

TEST(KeyNames, DefaultLayoutHasNoNameForUnknownKeys) {
  for (int key : {1, 2, 7, 10, 14, 0x3A, 0x40, 0x88, 0xE0, 0xFF}) EXPECT_EQ(Name(key), "") << key;
  EXPECT_EQ(WideToUtf8(DefaultKeyboardLayoutKeyName(0)), "");
}

TEST(KeyNames, TableKeysNeverAskTheLayout) {
  std::vector<int> asked;
  ScopedKeyNameProvider provider([&asked](uint8_t key) {
    asked.push_back(key);
    return WideString(u"layout");
  });
  for (int key : {0, 8, 9, 13, 27, 32, 33, 40, 45, 46, 0x30, 0x39, 0x41, 0x5A, 96, 105, 112, 135})
    EXPECT_NE(Name(key), "layout") << key;
  EXPECT_TRUE(asked.empty());
}

TEST(KeyNames, OtherKeysAskTheInstalledProvider) {
  std::vector<int> asked;
  ScopedKeyNameProvider provider([&asked](uint8_t key) {
    asked.push_back(key);
    return key == 0xBA ? WideString(u"\u00D6") : WideString();  // a German layout's "Ö"
  });
  EXPECT_EQ(Name(0xBA), "\xC3\x96");
  EXPECT_EQ(MenuText(kMenuCtrl | 0xBA), "Ctrl+\xC3\x96");
  EXPECT_EQ(Name(20), "");  // the provider has no name for Caps Lock
  EXPECT_EQ(MenuText(kMenuShift | 20), "");
  EXPECT_EQ(asked, (std::vector<int>{0xBA, 0xBA, 20, 20}));
}

TEST(KeyNames, SettingAnEmptyProviderRestoresTheDefault) {
  TKeyboardLayoutKeyNameProvider former =
      SetKeyboardLayoutKeyNameProvider([](uint8_t) { return WideString(u"x"); });
  EXPECT_EQ(Name(186), "x");
  TKeyboardLayoutKeyNameProvider mine = SetKeyboardLayoutKeyNameProvider(nullptr);
  ASSERT_TRUE(mine);
  EXPECT_EQ(WideToUtf8(mine(1)), "x");
  EXPECT_EQ(Name(186), ";");
  SetKeyboardLayoutKeyNameProvider(std::move(former));
}

TEST(KeyNames, MenuShortCutTextPrefixes) {
  EXPECT_EQ(MenuText(0x41), "A");
  EXPECT_EQ(MenuText(kMenuShift | 0x41), "Shift+A");
  EXPECT_EQ(MenuText(kMenuCtrl | 0x41), "Ctrl+A");
  EXPECT_EQ(MenuText(kMenuAlt | 0x41), "Alt+A");
  EXPECT_EQ(MenuText(kMenuShift | kMenuCtrl | kMenuAlt | 0x2D), "Shift+Ctrl+Alt+Ins");
  EXPECT_EQ(MenuText(kMenuShift | 0x08), "Shift+BkSp");
  EXPECT_EQ(MenuText(kMenuCtrl | kMenuAlt | 0x2E), "Ctrl+Alt+Del");
  EXPECT_EQ(MenuText(kMenuShift | 0x07), "");  // nameless key: empty, prefixes included
}

TEST(KeyNames, ShortcutTextOfKeysUsesTheKeyNames) {
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutShift | 0x2D)), "Shift+Ins");
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutCtrl | 0x20)), "Ctrl+Space");
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutAlt | 0x60)), "Alt+0");
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutCtrl | kShortcutShift | 0xBF)), "Shift+Ctrl+/");
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutCtrl | 0x87)), "Ctrl+F24");
  EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutCtrl | 0x88)), "");
}

}  // namespace
}  // namespace quillora
