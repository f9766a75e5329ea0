// The shortcut editor's rules: the hotkey control's values, the choice a code shows, the code
// the controls give back, the enabled controls and the warning for a code in use.
#include <gtest/gtest.h>

#include "ui/shortcut_editor.h"

namespace quillora {
namespace {

// The modifier flags are ORed with the key code into one 32-bit shortcut; mouse and double-press
// codes carry their own kind flag.
constexpr uint32_t kCtrlAltH = kShortcutCtrl | kShortcutAlt | 'H';
constexpr uint32_t kDoubleCtrl = kShortcutDoublePress | 17;
constexpr uint32_t kCtrlLeftClick = kShortcutMouse | kShortcutCtrl | kMouseLeftClick;

TEST(ShortcutEditorTest, HotKeyValuesMapToKeyCodesBothWays) {
  struct TCase {
    uint16_t hotKey;
    uint32_t shortcut;
  };
  // The control's flags: Shift 1, Ctrl 2, Alt 4, extended 8.
  for (const TCase& c : {TCase{0, 0}, TCase{0x7B, 0x7B}, TCase{0x0600 | 'H', kCtrlAltH},
                         TCase{0x0100 | 'A', kShortcutShift | 'A'}, TCase{0x0700 | 'Z', kShortcutShift | kShortcutCtrl | kShortcutAlt | 'Z'},
                         TCase{0x0A00 | 46, kShortcutCtrl | 46}, TCase{0x0800 | 37, 37}, TCase{0x0800 | 111, 111},
                         TCase{0x0300 | 32, kShortcutShift | kShortcutCtrl | 32}}) {
    // Each case is checked in both directions. The control's flag byte sits above the key byte, so
    // 0x0600 | 'H' is Ctrl (2) with Alt (4).
    EXPECT_EQ(HotKeyValueToShortcut(c.hotKey), c.shortcut) << std::hex << c.hotKey;
    // Going back, the extended flag 0x0800 comes back for 46, 37 and 111 but not for 'H' or 32, so
    // the conversion itself decides which keys carry the flag.
    EXPECT_EQ(ShortcutToHotKeyValue(c.shortcut), c.hotKey) << std::hex << c.shortcut;
  }
  // The extended flag alone is no key, and the control holds no other kind.
  EXPECT_EQ(HotKeyValueToShortcut(0x0800), 0u);
  // Double-press and mouse codes have no hot key form, and neither does 0x1FF, which is a keyboard
  // code with no place in the control.
  for (uint32_t other : {kDoubleCtrl, kCtrlLeftClick, uint32_t{0x1FF}})
    EXPECT_EQ(ShortcutToHotKeyValue(other), 0) << std::hex << other;
  // HotKeyValueOf maps the modifier set to the control's flags: Ctrl gives 0x0200, and Shift with
  // Alt gives 0x0500.
  EXPECT_EQ(HotKeyValueOf(32, kModifierCtrl), 0x0200 | 32);
  EXPECT_EQ(HotKeyValueOf(8, kModifierShift | kModifierAlt), 0x0500 | 8);
}

TEST(ShortcutEditorTest, ACodeShowsItsChoiceAndComesBackUnchanged) {
  struct TCase {
    uint32_t shortcut;
    TShortcutChoice choice;
  };
  // 0 counts as an empty keyboard shortcut, so a cleared code opens with the keyboard choice.
  for (const TCase& c : {TCase{0, TShortcutChoice::Keyboard}, TCase{kCtrlAltH, TShortcutChoice::Keyboard},
                         TCase{0x7B, TShortcutChoice::Keyboard}, TCase{kDoubleCtrl, TShortcutChoice::DoublePress},
                         TCase{kShortcutDoublePress | 144, TShortcutChoice::DoublePress},
                         TCase{kCtrlLeftClick, TShortcutChoice::Mouse},
                         TCase{kShortcutMouse | kShortcutShift | kShortcutAlt | kMouseLeftRightClick, TShortcutChoice::Mouse},
                         // Codes the lists do not offer are kept as they are.
                         TCase{kShortcutDoublePress | 65, TShortcutChoice::DoublePress},
                         TCase{kShortcutMouse | 0x0123, TShortcutChoice::Mouse}, TCase{0x1FF, TShortcutChoice::Keyboard}}) {
    // A fresh state for each case, so nothing is left over from the previous code.
    TShortcutEditorState state;
    state.ShowShortcut(c.shortcut);
    EXPECT_EQ(state.Choice, c.choice) << std::hex << c.shortcut;
    EXPECT_EQ(state.EditedShortcut(), c.shortcut) << std::hex << c.shortcut;
  }
}

TEST(ShortcutEditorTest, TheControlsBuildTheCodeOfTheCheckedChoice) {
  TShortcutEditorState state;
  EXPECT_EQ(state.EditedShortcut(), 0u) << "a new editor: keyboard, empty control";
  EXPECT_EQ(state.DoublePressKey, 17) << "Ctrl is preselected";
  EXPECT_EQ(state.MouseCode, kMouseLeftDoubleClick) << "the first mouse entry is preselected";

  // The hot key value is stored as given and turned into a shortcut only when EditedShortcut is
  // asked for.
  state.SetHotKeyValue(0x0600 | 'H');
  EXPECT_EQ(state.EditedShortcut(), kCtrlAltH);
  EXPECT_EQ(state.HotKeyValue(), 0x0600 | 'H');

  // Changing Choice alone is enough to switch which fields EditedShortcut reads; the other
  // choices' fields stay as they are.
  state.Choice = TShortcutChoice::DoublePress;
  state.DoublePressKey = 20;
  EXPECT_EQ(state.EditedShortcut(), kShortcutDoublePress | 20u);

  state.Choice = TShortcutChoice::Mouse;
  state.MouseCode = kMouseLeftClick;
  state.MouseModifiers = kModifierCtrl;
  EXPECT_EQ(state.EditedShortcut(), kCtrlLeftClick);

  // Back to the keyboard: its value was kept.
  state.Choice = TShortcutChoice::Keyboard;
  EXPECT_EQ(state.EditedShortcut(), kCtrlAltH);
  // Showing a mouse code keeps the keyboard's value for a later switch back.
  state.ShowShortcut(kCtrlLeftClick);
  state.Choice = TShortcutChoice::Keyboard;
  EXPECT_EQ(state.EditedShortcut(), kCtrlAltH);

  // Enabled overrides whatever the choice's fields hold and makes the result 0.
  state.Enabled = false;
  EXPECT_EQ(state.EditedShortcut(), 0u) << "a disabled editor gives no shortcut";
}

TEST(ShortcutEditorTest, OnlyTheCheckedChoicesControlsAreEnabled) {
  struct TCase {
    bool enabled;
    TShortcutChoice choice;
    TShortcutEditorEnabling expected;
  };
  // The first flag follows Enabled alone; the other three follow the checked choice, in the order
  // keyboard, double press, mouse, and a disabled editor clears all four.
  for (const TCase& c : {TCase{true, TShortcutChoice::Keyboard, {true, true, false, false}},
                         TCase{true, TShortcutChoice::DoublePress, {true, false, true, false}},
                         TCase{true, TShortcutChoice::Mouse, {true, false, false, true}},
                         TCase{false, TShortcutChoice::Keyboard, {false, false, false, false}},
                         TCase{false, TShortcutChoice::Mouse, {false, false, false, false}}}) {
    TShortcutEditorState state;
    state.Enabled = c.enabled;
    state.Choice = c.choice;
    EXPECT_EQ(ShortcutEditorEnabling(state), c.expected) << c.enabled << " " << static_cast<int>(c.choice);
  }
}

TEST(ShortcutEditorTest, ACodeInUseIsNamedWithItsUser) {
  // The query gives a description of the shortcut's user, or an empty string when the shortcut is
  // free.
  const TShortcutUseQuery query = [](uint32_t shortcut) -> WideString {
    if (shortcut == kCtrlAltH) return u"the primary trigger";
    if (shortcut == kCtrlLeftClick) return u"the action \"sig\"";
    return {};
  };
  // The message has the form "<shortcut name> is already used by <user>.", and the name is built
  // from the modifiers and the key or mouse code.
  EXPECT_EQ(ShortcutInUseWarning(kCtrlAltH, query), u"Ctrl+Alt+H is already used by the primary trigger.");
  EXPECT_EQ(ShortcutInUseWarning(kCtrlLeftClick, query), u"Ctrl+Left click is already used by the action \"sig\".");
  EXPECT_EQ(ShortcutInUseWarning(0x7B, query), u"");
  // Code 0 gets no warning, even from a query that reports every code as used.
  EXPECT_EQ(ShortcutInUseWarning(0, [](uint32_t) { return WideString(u"anyone"); }), u"") << "no shortcut is free";
  // An empty query function is never called, and the warning stays empty.
  EXPECT_EQ(ShortcutInUseWarning(kCtrlAltH, {}), u"");
}

}  // namespace
}  // namespace quillora
