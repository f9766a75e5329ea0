// What the tray tip and the main window's caption say.
#include "shell/shell_texts.h"

#include <gtest/gtest.h>

#include "input/shortcut_code.h"

namespace quillora {
namespace {

constexpr uint32_t kF12 = 0x7B;
// Ctrl modifier flag combined with a key code.
constexpr uint32_t kCtrlSpace = kShortcutCtrl | 0x20;

// TrayTip takes either a shortcut code or an already formatted name; a code of 0 means no shortcut
// line.
TEST(TrayTip, NamesTheStateAndTheMainShortcutWhileItFits) {
  EXPECT_EQ(TrayTip(true, 0u), u"Quillora Enabled");
  EXPECT_EQ(TrayTip(false, 0u), u"Quillora Disabled");
  EXPECT_EQ(TrayTip(true, kF12), u"Quillora Enabled\r\nShortcut: " + ShortcutText(kF12));
  EXPECT_EQ(TrayTip(false, kCtrlSpace), u"Quillora Disabled\r\nShortcut: " + ShortcutText(kCtrlSpace));

  // "Quillora Enabled\r\nShortcut: " is 28 characters: a 35-character name makes 63, one more 64.
  const WideString fits(35, u'x'), tooLong(36, u'x');
  EXPECT_EQ(TrayTip(true, fits).size(), 63u);
  // A name that does not fit drops the whole shortcut line rather than being cut short.
  EXPECT_EQ(TrayTip(true, tooLong), u"Quillora Enabled");
  EXPECT_EQ(TrayTip(false, WideString(200, u'x')), u"Quillora Disabled");
}

// The main shortcut wins, then the secondary one; with neither set, the caption asks the user to
// set one.
TEST(MainWindowCaption, NamesTheMainShortcutElseTheSecondaryElseAsksForOne) {
  EXPECT_EQ(MainWindowCaption(kF12, kCtrlSpace),
            u"Quillora - Use shortcut " + ShortcutText(kF12) + u" to execute action or pop up the action selector");
  EXPECT_EQ(MainWindowCaption(0, kCtrlSpace),
            u"Quillora - Use shortcut " + ShortcutText(kCtrlSpace) + u" to execute action or pop up the action selector");
  EXPECT_EQ(MainWindowCaption(0, 0), u"Quillora - No shortcut key specified. Please set a shortcut key");
}

TEST(SampleActionsHint, TellsWhatToTypeAndTheShortcutThatRunsIt) {
  const struct {
    uint32_t main;
    uint32_t secondary;
    WideString press;
  } cases[] = {
      {kF12, kCtrlSpace, u"press " + ShortcutText(kF12)},
      {0, kCtrlSpace, u"press " + ShortcutText(kCtrlSpace)},
      {0, 0, u"press the shortcut key you set"},
  };
  // Each case checks only fragments of the hint, so its other wording may change freely; every
  // variant must stay within 255 characters.
  for (const auto& c : cases) {
    const WideString hint = SampleActionsHint(c.main, c.secondary);
    EXPECT_NE(hint.find(u"type sig and " + c.press + u"."), WideString::npos) << WideToUtf8(hint);
    EXPECT_NE(hint.find(u"\"hi Bob\""), WideString::npos) << WideToUtf8(hint);
    EXPECT_LE(hint.size(), 255u);
  }
  // With no shortcut at all, the hint must open with the notice.
  EXPECT_EQ(SampleActionsHint(0, 0).find(u"No shortcut key is set"), 0u);
}

}  // namespace
}  // namespace quillora
