// Shortcut codes: their bits, conversions to and from menu shortcuts, and display texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "input/shortcut_code.h"

namespace quillora {
namespace {

std::string Text(uint32_t code) { return WideToUtf8(ShortcutText(code)); }

// Modifiers sit at bits 27 to 29 (Shift, Alt, Ctrl) and the kind at bits 30 and 31, which leaves
// the low 16 bits for the key or mouse code; the enum values and the 1, 2, 4 modifier flags are
// pinned as numbers too, so a reordering of either shows up here.
TEST(ShortcutCode, BitsAreTheDocumentedOnes) {
  EXPECT_EQ(kShortcutShift, 0x08000000u);
  EXPECT_EQ(kShortcutAlt, 0x10000000u);
  EXPECT_EQ(kShortcutCtrl, 0x20000000u);
  EXPECT_EQ(kShortcutMouse, 0x40000000u);
  EXPECT_EQ(kShortcutDoublePress, 0x80000000u);
  EXPECT_EQ(static_cast<int>(TShortcutKind::Key), 1);
  EXPECT_EQ(static_cast<int>(TShortcutKind::DoublePress), 2);
  EXPECT_EQ(static_cast<int>(TShortcutKind::Mouse), 3);
  EXPECT_EQ(kModifierShift, 1);
  EXPECT_EQ(kModifierAlt, 2);
  EXPECT_EQ(kModifierCtrl, 4);
}

TEST(ShortcutCode, ComposeGivesTheDocumentedCodes) {
  // With no modifiers and the key kind, the code is the virtual key unchanged: 0x7B stays 0x7B.
  EXPECT_EQ(ComposeShortcut(0x7B, kModifierNone, TShortcutKind::Key), 0x7Bu);
  // Kind and modifier bits are ORed above the 16-bit code: Ctrl adds 0x20000000 and Mouse
  // 0x40000000, so 0x8000 becomes 0x60008000.
  EXPECT_EQ(ComposeShortcut(0x8000, kModifierCtrl, TShortcutKind::Mouse), 0x20000000u + 0x40000000u + 0x8000u);
  EXPECT_EQ(ComposeShortcut(17, kModifierNone, TShortcutKind::DoublePress), 0x80000000u + 17u);
  // Worked case: 'H' is 0x48, Ctrl adds 0x20000000 and Alt 0x10000000, giving 0x30000048.
  EXPECT_EQ(ComposeShortcut('H', kModifierCtrl | kModifierAlt, TShortcutKind::Key), 0x30000048u);
  EXPECT_EQ(ComposeShortcut('H', kModifierShift | kModifierAlt | kModifierCtrl, TShortcutKind::Key), 0x38000048u);
  // The whole 16-bit range is kept: 0xFFFF with Shift gives 0x0800FFFF, and nothing spills into
  // bit 16 or above.
  EXPECT_EQ(ComposeShortcut(0xFFFF, kModifierShift, TShortcutKind::Key), 0x0800FFFFu);
}

TEST(ShortcutCode, ComposeTakesAnyOtherKindForAKey) {
  // Only Mouse and DoublePress set a kind bit; 0, Key, 4, -1 and 99 all fall to the key case, so
  // Alt with 0x41 gives 0x10000041 for each.
  for (int kind : {0, 1, 4, -1, 99})
    EXPECT_EQ(ComposeShortcut(0x41, kModifierAlt, static_cast<TShortcutKind>(kind)), 0x10000041u) << kind;
}

TEST(ShortcutCode, ComposeIgnoresUnknownModifierBits) {
  // Only the low three modifier bits count: 0xF8 has none of them set and yields the bare 0x41,
  // while 0xFF sets all three for 0x38000041.
  EXPECT_EQ(ComposeShortcut(0x41, 0xF8, TShortcutKind::Key), 0x41u);
  EXPECT_EQ(ComposeShortcut(0x41, 0xFF, TShortcutKind::Key), 0x38000041u);
}

TEST(ShortcutCode, DecomposeInvertsCompose) {
  // Every kind, all eight modifier sets and codes across the 16-bit range, 0 and 0xFFFF included,
  // must decompose back to exactly what built them.
  for (const TShortcutKind kind : {TShortcutKind::Key, TShortcutKind::DoublePress, TShortcutKind::Mouse})
    for (ShortcutModifiers modifiers = 0; modifiers < 8; ++modifiers)
      for (const uint16_t code : {0x0000, 0x0041, 0x007B, 0x00FF, 0x0100, 0x8000, 0xC000, 0xFFFF}) {
        const uint32_t composed = ComposeShortcut(code, modifiers, kind);
        const TDecomposedShortcut expected{code, modifiers, kind};
        EXPECT_EQ(DecomposeShortcut(composed), expected) << std::hex << composed;
        // Bits 16 to 26 stay clear for every one of these inputs, so decomposition never has to
        // look at them.
        EXPECT_EQ(composed & 0x07FF0000u, 0u);
      }
}

TEST(ShortcutCode, BothKindBitsCountAsAMouseClick) {
  // With both kind bits set the mouse bit wins; a code with neither is a key, 0 included.
  EXPECT_EQ(ShortcutKindOf(0xC0008000u), TShortcutKind::Mouse);
  EXPECT_EQ(ShortcutKindOf(0x40008000u), TShortcutKind::Mouse);
  EXPECT_EQ(ShortcutKindOf(0x80000011u), TShortcutKind::DoublePress);
  EXPECT_EQ(ShortcutKindOf(0x3800007Bu), TShortcutKind::Key);
  EXPECT_EQ(ShortcutKindOf(0), TShortcutKind::Key);
  // 0xE8008000 is DoublePress, Mouse, Ctrl and Shift over 0x8000; decomposition reports Mouse and
  // keeps both modifiers.
  EXPECT_EQ(DecomposeShortcut(0xE8008000u), (TDecomposedShortcut{0x8000, kModifierCtrl | kModifierShift, TShortcutKind::Mouse}));
  EXPECT_EQ(Text(0xE0008000u), "Ctrl+Left click");
}

TEST(ShortcutCode, MenuShortCutOfAKeyCode) {
  // Menu shortcut layout: key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000; so Shift
  // with 0x2D gives 0x202D.
  EXPECT_EQ(ShortcutToMenuShortCut(0x7B), 0x007B);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutShift | 0x2D), 0x202D);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutCtrl | 0x43), 0x4043);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutAlt | 0x73), 0x8073);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutShift | kShortcutAlt | kShortcutCtrl | 0xFF), 0xE0FF);
  // A modifier with key 0 still converts, giving only the modifier bit.
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutCtrl), 0x4000);
  EXPECT_EQ(ShortcutToMenuShortCut(0), 0);
}

TEST(ShortcutCode, MenuShortCutIsZeroForOtherKindsAndWideKeys) {
  // Double presses and mouse codes have no menu form and give 0, whatever their modifiers.
  EXPECT_EQ(ShortcutToMenuShortCut(ComposeShortcut(17, kModifierNone, TShortcutKind::DoublePress)), 0);
  EXPECT_EQ(ShortcutToMenuShortCut(ComposeShortcut(0x41, kModifierCtrl, TShortcutKind::DoublePress)), 0);
  EXPECT_EQ(ShortcutToMenuShortCut(ComposeShortcut(0x8000, kModifierCtrl, TShortcutKind::Mouse)), 0);
  // A mouse code small enough to look like a key is still a mouse code.
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutMouse | 0x41), 0);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutMouse | kShortcutDoublePress | 0x41), 0);
  // Keys above 0xFF don't fit the low byte, so 0x100, Ctrl with 0x1FF and 0xFFFF give 0 rather
  // than a truncated key.
  EXPECT_EQ(ShortcutToMenuShortCut(0x100), 0);
  EXPECT_EQ(ShortcutToMenuShortCut(kShortcutCtrl | 0x1FF), 0);
  EXPECT_EQ(ShortcutToMenuShortCut(0xFFFF), 0);
}

TEST(ShortcutCode, MenuShortCutRoundTrip) {
  // Every one-byte key under all eight modifier sets must survive the trip to a menu shortcut and
  // back, with the key unchanged in the low byte.
  for (uint32_t key = 0; key <= 0xFF; ++key)
    for (ShortcutModifiers modifiers = 0; modifiers < 8; ++modifiers) {
      const uint32_t code = ComposeShortcut(static_cast<uint16_t>(key), modifiers, TShortcutKind::Key);
      const uint16_t menu = ShortcutToMenuShortCut(code);
      EXPECT_EQ(menu & 0xFF, key);
      EXPECT_EQ(MenuShortCutToShortcut(menu), code) << std::hex << code;
    }
  // Steps of 0x2000 visit the eight combinations of bits 13 to 15 with bits 8 to 12 clear, and
  // each such menu shortcut must come back unchanged.
  for (uint32_t menu = 0; menu <= 0xFFFF; menu += 0x2000)
    for (const uint16_t key : {0x00, 0x41, 0xFF}) {
      const auto full = static_cast<uint16_t>(menu | key);
      EXPECT_EQ(ShortcutToMenuShortCut(MenuShortCutToShortcut(full)), full);
    }
}

TEST(ShortcutCode, MenuShortCutToShortcutGivesAKeyCode) {
  // The result has no kind bit, and each menu modifier bit moves to its shortcut bit: 0x4041
  // becomes Ctrl with 0x41.
  EXPECT_EQ(MenuShortCutToShortcut(0), 0u);
  EXPECT_EQ(MenuShortCutToShortcut(0x007B), 0x7Bu);
  EXPECT_EQ(MenuShortCutToShortcut(0x2008), kShortcutShift | 8);
  EXPECT_EQ(MenuShortCutToShortcut(0x4041), kShortcutCtrl | 0x41);
  EXPECT_EQ(MenuShortCutToShortcut(0x8041), kShortcutAlt | 0x41);
  EXPECT_EQ(MenuShortCutToShortcut(0xE048), kShortcutShift | kShortcutCtrl | kShortcutAlt | 0x48);
  // Bits 8-12 of a menu shortcut are no part of a key code.
  EXPECT_EQ(MenuShortCutToShortcut(0x1F41), 0x41u);
  // Even 0xFFFF, every bit set, gives a key-kind code.
  EXPECT_EQ(ShortcutKindOf(MenuShortCutToShortcut(0xFFFF)), TShortcutKind::Key);
}

TEST(ShortcutText, DocumentedExamples) {
  // Mouse and key codes get modifier prefixes, a double press its own prefix and key name, and
  // code 0 no text at all.
  EXPECT_EQ(Text(ComposeShortcut(kMouseLeftClick, kModifierCtrl, TShortcutKind::Mouse)), "Ctrl+Left click");
  EXPECT_EQ(Text(ComposeShortcut(17, kModifierNone, TShortcutKind::DoublePress)), "Double press Ctrl");
  EXPECT_EQ(Text(ComposeShortcut('H', kModifierCtrl | kModifierAlt, TShortcutKind::Key)), "Ctrl+Alt+H");
  EXPECT_EQ(Text(0x7B), "F12");
  EXPECT_EQ(Text(0), "");
}

TEST(ShortcutText, MouseNames) {
  // Single clicks use the top three bits of the 16-bit code (0x8000 left, 0x4000 right, 0x2000
  // middle), double clicks the next three.
  const std::pair<uint16_t, const char*> cases[] = {
      {0x8000, "Left click"},         {0x4000, "Right click"},        {0x2000, "Middle click"},
      {0x1000, "Left Double click"},  {0x0800, "Right Double click"}, {0x0400, "Middle Double click"},
  };
  for (const auto& [code, name] : cases) EXPECT_EQ(Text(kShortcutMouse | code), name);
}

TEST(ShortcutText, MouseModifiersAreCtrlAltShiftJoinedWithPlus) {
  const auto mouse = [](ShortcutModifiers modifiers) {
    return Text(ComposeShortcut(kMouseRightClick, modifiers, TShortcutKind::Mouse));
  };
  // For mouse codes the prefix order is Ctrl, Alt, Shift, each followed by a plus sign.
  EXPECT_EQ(mouse(kModifierNone), "Right click");
  EXPECT_EQ(mouse(kModifierShift), "Shift+Right click");
  EXPECT_EQ(mouse(kModifierAlt), "Alt+Right click");
  EXPECT_EQ(mouse(kModifierCtrl), "Ctrl+Right click");
  EXPECT_EQ(mouse(kModifierShift | kModifierAlt), "Alt+Shift+Right click");
  EXPECT_EQ(mouse(kModifierShift | kModifierCtrl), "Ctrl+Shift+Right click");
  EXPECT_EQ(mouse(kModifierAlt | kModifierCtrl), "Ctrl+Alt+Right click");
  EXPECT_EQ(mouse(kModifierShift | kModifierAlt | kModifierCtrl), "Ctrl+Alt+Shift+Right click");
}

TEST(ShortcutText, TwoButtonMouseCodesGiveOnlyTheModifierPart) {
  // The button pairs have no name, so the text is only the modifier prefixes with their trailing
  // plus signs, or nothing without modifiers.
  for (const uint16_t code : {kMouseLeftRightClick, kMouseLeftMiddleClick, kMouseMiddleRightClick}) {
    EXPECT_EQ(Text(ComposeShortcut(code, kModifierNone, TShortcutKind::Mouse)), "");
    EXPECT_EQ(Text(ComposeShortcut(code, kModifierCtrl, TShortcutKind::Mouse)), "Ctrl+");
    EXPECT_EQ(Text(ComposeShortcut(code, kModifierCtrl | kModifierShift, TShortcutKind::Mouse)), "Ctrl+Shift+");
  }
  // Any other unnamed mouse code too.
  EXPECT_EQ(Text(ComposeShortcut(0x0001, kModifierAlt, TShortcutKind::Mouse)), "Alt+");
}

TEST(ShortcutText, DoublePressNames) {
  const std::pair<uint16_t, const char*> cases[] = {
      {17, "Double press Ctrl"},     {16, "Double press Shift"},       {20, "Double press Caps Lock"},
      {145, "Double press Scroll Lock"}, {19, "Double press Pause"},   {144, "Double press Num Lock"},
  };
  for (const auto& [key, text] : cases) EXPECT_EQ(Text(kShortcutDoublePress | key), text);
}

TEST(ShortcutText, DoublePressOfAKeyOutsideTheTableIsThePrefixAlone) {
  // The name lookup uses all 16 bits: 0x1011 has Ctrl's 17 in its low byte yet, like 'A' or 0,
  // gets the prefix with no name.
  EXPECT_EQ(Text(kShortcutDoublePress | 'A'), "Double press ");
  EXPECT_EQ(Text(kShortcutDoublePress), "Double press ");
  EXPECT_EQ(Text(kShortcutDoublePress | 0x1011), "Double press ");
  // Modifier bits play no part in a double press's text.
  EXPECT_EQ(Text(kShortcutDoublePress | kShortcutCtrl | 17), "Double press Ctrl");
}

TEST(ShortcutText, KeyPrefixesAreShiftCtrlAltInThatOrder) {
  // Key 0x70 is F1; for keys the prefix order is Shift, Ctrl, Alt, unlike mouse codes.
  const auto key = [](ShortcutModifiers modifiers) { return Text(ComposeShortcut(0x70, modifiers, TShortcutKind::Key)); };
  EXPECT_EQ(key(kModifierNone), "F1");
  EXPECT_EQ(key(kModifierShift), "Shift+F1");
  EXPECT_EQ(key(kModifierCtrl), "Ctrl+F1");
  EXPECT_EQ(key(kModifierAlt), "Alt+F1");
  EXPECT_EQ(key(kModifierShift | kModifierCtrl), "Shift+Ctrl+F1");
  EXPECT_EQ(key(kModifierShift | kModifierAlt), "Shift+Alt+F1");
  EXPECT_EQ(key(kModifierCtrl | kModifierAlt), "Ctrl+Alt+F1");
  EXPECT_EQ(key(kModifierShift | kModifierCtrl | kModifierAlt), "Shift+Ctrl+Alt+F1");
}

TEST(ShortcutText, KeysAbove0xFFAndNamelessKeysAreEmpty) {
  // Codes above 0xFF and keys without a name give nothing, and their modifier prefixes are dropped
  // too, unlike a nameless mouse code, which keeps "Ctrl+".
  EXPECT_EQ(Text(0x100), "");
  EXPECT_EQ(Text(kShortcutCtrl | 0x141), "");
  EXPECT_EQ(Text(kShortcutCtrl | kShortcutShift), "");  // no key: prefixes dropped too
  EXPECT_EQ(Text(kShortcutAlt | 0xFF), "");
}

TEST(ShortcutTables, MouseCodesInEditorOrder) {
  // Editor order is double clicks, single clicks, then button pairs; each pair code is its two
  // single-click bits ORed, left and right being 0x8000 | 0x4000 = 0xC000.
  const char* captions[] = {"Left double click",         "Right double click",         "Middle double click",
                            "Left single click",         "Right single click",         "Middle single click",
                            "Left + Right single click", "Left + Middle single click", "Middle + Right single click"};
  const uint16_t codes[] = {0x1000, 0x0800, 0x0400, 0x8000, 0x4000, 0x2000, 0xC000, 0xA000, 0x6000};
  ASSERT_EQ(kMouseCodes.size(), 9u);
  for (size_t i = 0; i < kMouseCodes.size(); ++i) {
    EXPECT_EQ(kMouseCodes[i].code, codes[i]);
    EXPECT_EQ(WideToUtf8(kMouseCodes[i].editorCaption), captions[i]);
    // The lookup returns the address of the table entry itself.
    EXPECT_EQ(FindMouseCode(codes[i]), &kMouseCodes[i]);
    // Each display name must equal ShortcutText for the code, so the button pairs' display names
    // are empty, as the two-button test shows.
    EXPECT_EQ(WideToUtf8(ShortcutText(kShortcutMouse | codes[i])), WideToUtf8(kMouseCodes[i].displayName));
  }
  // Codes outside the table, 0 included, give null.
  EXPECT_EQ(FindMouseCode(0x0001), nullptr);
  EXPECT_EQ(FindMouseCode(0), nullptr);
}

TEST(ShortcutTables, DoublePressKeysInEditorOrderCtrlFirst) {
  // The same six keys as the double-press names test, Ctrl first.
  const uint16_t keys[] = {17, 16, 20, 145, 19, 144};
  ASSERT_EQ(kDoublePressKeys.size(), 6u);
  for (size_t i = 0; i < kDoublePressKeys.size(); ++i) {
    EXPECT_EQ(kDoublePressKeys[i].virtualKey, keys[i]);
    EXPECT_EQ(FindDoublePressKey(keys[i]), &kDoublePressKeys[i]);
  }
  EXPECT_EQ(WideToUtf8(kDoublePressKeys[0].name), "Ctrl");
  // A key outside the table gives null.
  EXPECT_EQ(FindDoublePressKey(18), nullptr);
}

}  // namespace
}  // namespace quillora
