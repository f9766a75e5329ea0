// What the tray tip and the main window's caption say.
#include "shell/shell_texts.h"

#include <gtest/gtest.h>

#include "input/shortcut_code.h"

namespace quillora {
namespace {

constexpr uint32_t kF12 = 0x7B;
constexpr uint32_t kCtrlSpace = kShortcutCtrl | 0x20;

TEST(TrayTip, NamesTheStateAndTheMainShortcutWhileItFits) {
  EXPECT_EQ(TrayTip(true, 0u), u"Quillora Enabled");
  EXPECT_EQ(TrayTip(false, 0u), u"Quillora Disabled");
  EXPECT_EQ(TrayTip(true, kF12), u"Quillora Enabled\r\nShortcut: " + ShortcutText(kF12));
  EXPECT_EQ(TrayTip(false, kCtrlSpace), u"Quillora Disabled\r\nShortcut: " + ShortcutText(kCtrlSpace));

  // "Quillora Enabled\r\nShortcut: " is 28 characters: a 35-character name makes 63, one more 64.
  const WideString fits(35, u'x'), tooLong(36, u'x');
  EXPECT_EQ(TrayTip(true, fits).size(), 63u);
  EXPECT_EQ(TrayTip(true, tooLong), u"Quillora Enabled");
  EXPECT_EQ(TrayTip(false, WideString(200, u'x')), u"Quillora Disabled");
}

TEST(MainWindowCaption, NamesTheMainShortcutElseTheSecondaryElseAsksForOne) {
  EXPECT_EQ(MainWindowCaption(kF12, kCtrlSpace),
            u"Quillora - Use shortcut " + ShortcutText(kF12) + u" to execute action or pop up the action selector");
  EXPECT_EQ(MainWindowCaption(0, kCtrlSpace),
            u"Quillora - Use shortcut " + ShortcutText(kCtrlSpace) + u" to execute action or pop up the action selector");
  EXPECT_EQ(MainWindowCaption(0, 0), u"Quillora - No shortcut key specified. Please set a shortcut key");
}

}  // namespace
}  // namespace quillora
