// The shortcut editor panel under Wine: a code shows in its choice's controls and comes back,
// keys typed into the hotkey control (Space included) give key codes, the lists and boxes
// give double-press and mouse codes, only the checked choice's controls are enabled, and a
// code someone uses already is reported as it is set.
#include <gtest/gtest.h>

#include <array>

#include "ui/shortcut_editor_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::TDriver;
using test::WaitFor;

constexpr uint32_t kCtrlAltH = kShortcutCtrl | kShortcutAlt | 'H';
constexpr uint32_t kCtrlLeftClick = kShortcutMouse | kShortcutCtrl | kMouseLeftClick;

// Any form may carry the panel: this one has an edit before it and a button after it.
class THostForm : public TForm {
 public:
  // The frame is made after CreateForm, between the other two controls, so it sits between them in
  // creation order on a working window.
  THostForm() : TForm({u"Shortcut host", 360, 300}) {
    CreateForm();
    before = &Add<TEdit>({10, 10, 100, 22}, u"");
    frame = std::make_unique<TShortcutEditorFrame>(*this, 10, 40);
    after = &Add<TButton>({10, 260, 75, 24}, u"After");
  }
  TEdit* before = nullptr;
  std::unique_ptr<TShortcutEditorFrame> frame;
  TButton* after = nullptr;
};

// Types a key into a window with these modifiers held: their key downs come first (the
// control follows them) and the thread's key state says they are down.
void TypeKey(HWND window, BYTE key, std::initializer_list<BYTE> held) {
  // All keys start up; a modifier is marked down (high bit 0x80) in the thread's key state before
  // its key down is sent, so a control that reads the key state sees it held.
  std::array<BYTE, 256> state{};
  bool alt = false;
  for (BYTE modifier : held) {
    // Once Alt is down it stays in effect, so every later key down goes as WM_SYSKEYDOWN with
    // lParam bit 29 (the Alt context bit) set, the way Windows sends keys while Alt is held.
    alt = alt || modifier == VK_MENU;
    state[modifier] = 0x80;
    SetKeyboardState(state.data());
    SendMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, modifier, alt ? 0x20000001 : 1);
  }
  SendMessageW(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, alt ? 0x20000001 : 1);
  // A key up carries lParam bits 30 and 31 (key was down, key is being released) with a repeat
  // count of 1.
  SendMessageW(window, alt ? WM_SYSKEYUP : WM_KEYUP, key, static_cast<LPARAM>(0xC0000001));
  // Modifiers are released in the reverse of the order they were pressed, and each is cleared from
  // the key state before its key up is sent.
  for (auto modifier = std::rbegin(held); modifier != std::rend(held); ++modifier) {
    state[*modifier] = 0;
    SetKeyboardState(state.data());
    SendMessageW(window, *modifier == VK_MENU ? WM_SYSKEYUP : WM_KEYUP, *modifier, static_cast<LPARAM>(0xC0000001));
  }
}

// BM_CLICK makes the button act as if clicked, so the parent gets the same notice a user click
// would give.
void Click(TControl& control) { SendMessageW(control.Handle(), BM_CLICK, 0, 0); }

// Setting the index by code raises no CBN_SELCHANGE, so the notice is sent to the parent by hand,
// as it would come from a user's selection.
void Select(TComboBox& box, int index) {
  box.SetItemIndex(index);
  SendMessageW(GetParent(box.Handle()), WM_COMMAND, MAKEWPARAM(box.Id(), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box.Handle()));
}

TEST(ShortcutEditorFrameTest, ACodeShowsInItsChoiceAndComesBack) {
  THostForm form;
  TShortcutEditorFrame& frame = *form.frame;
  int changes = 0;
  frame.OnChange = [&] { ++changes; };
  struct TCase {
    uint32_t shortcut;
    TRadioButton* checked;
    TControl* enabled;
  };
  // Each case pairs a code with the radio button it should check and the control it should enable;
  // code 0 shows as an empty keyboard shortcut.
  for (const TCase& c : {TCase{kCtrlAltH, frame.keyboardChoice, frame.hotKey},
                         TCase{kShortcutDoublePress | 20, frame.doublePressChoice, frame.doublePressKeys},
                         TCase{kCtrlLeftClick, frame.mouseChoice, frame.mouseCodes}, TCase{0, frame.keyboardChoice, frame.hotKey}}) {
    frame.ShowShortcut(c.shortcut);
    EXPECT_EQ(frame.EditedShortcut(), c.shortcut) << std::hex << c.shortcut;
    for (TRadioButton* choice : {frame.keyboardChoice, frame.doublePressChoice, frame.mouseChoice}) {
      EXPECT_EQ(choice->Checked(), choice == c.checked) << std::hex << c.shortcut;
      EXPECT_TRUE(choice->Enabled());
    }
    // Ctrl is the only mouse modifier box checked here, and it is enabled together with the mouse
    // code list.
    for (TControl* own : {static_cast<TControl*>(frame.hotKey), static_cast<TControl*>(frame.doublePressKeys),
                          static_cast<TControl*>(frame.mouseCodes), static_cast<TControl*>(frame.mouseCtrl)})
      EXPECT_EQ(own->Enabled(), own == c.enabled || (c.enabled == frame.mouseCodes && own == frame.mouseCtrl))
          << std::hex << c.shortcut;
  }
  frame.ShowShortcut(kCtrlAltH);
  EXPECT_EQ(frame.hotKey->Value(), 0x0600 | 'H');
  frame.ShowShortcut(kShortcutDoublePress | 20);
  // ItemIndex is the position in the list, not the key code: the double-press code 20 is at index
  // 2.
  EXPECT_EQ(frame.doublePressKeys->ItemIndex(), 2) << "Caps Lock, the third key";
  frame.ShowShortcut(kCtrlLeftClick);
  EXPECT_EQ(frame.mouseCodes->ItemIndex(), 3) << "Left single click";
  EXPECT_TRUE(frame.mouseCtrl->Checked());
  EXPECT_FALSE(frame.mouseAlt->Checked());
  // ShowShortcut is called seven times in this test, and none of those calls fires OnChange.
  EXPECT_EQ(changes, 0) << "showing a code is no change of the user's";

  // Disabling the frame disables every choice and control, and EditedShortcut then gives 0.
  frame.SetEnabled(false);
  EXPECT_EQ(frame.EditedShortcut(), 0u);
  EXPECT_FALSE(frame.mouseChoice->Enabled());
  EXPECT_FALSE(frame.mouseCodes->Enabled());
}

TEST(ShortcutEditorFrameTest, TheUsersKeysClicksAndListsGiveTheCodeAndAChangeNotice) {
  THostForm form;
  TShortcutEditorFrame& frame = *form.frame;
  int changes = 0;
  frame.OnChange = [&] { ++changes; };
  // The hot key control gets focus first, so it receives the typed keys as it would from a user.
  frame.hotKey->Focus();
  TypeKey(frame.hotKey->Handle(), 'H', {VK_CONTROL, VK_MENU});
  EXPECT_EQ(frame.EditedShortcut(), kCtrlAltH);
  // At least one notice, not an exact count: each key message may report a change.
  EXPECT_GT(changes, 0);
  // Space is no key the control takes itself; it goes in with the modifiers held.
  TypeKey(frame.hotKey->Handle(), VK_SPACE, {VK_CONTROL});
  EXPECT_EQ(frame.EditedShortcut(), kShortcutCtrl | uint32_t{VK_SPACE});

  Click(*frame.doublePressChoice);
  EXPECT_TRUE(frame.doublePressChoice->Checked());
  EXPECT_FALSE(frame.keyboardChoice->Checked());
  EXPECT_FALSE(frame.hotKey->Enabled());
  EXPECT_EQ(frame.EditedShortcut(), kShortcutDoublePress | 17u) << "Ctrl is preselected";
  // Index 5 in the double-press list stands for the code 144.
  Select(*frame.doublePressKeys, 5);
  EXPECT_EQ(frame.EditedShortcut(), kShortcutDoublePress | 144u);

  Click(*frame.mouseChoice);
  // Index 3 is the left single click; Ctrl is then switched on, and Shift is switched on and off
  // again.
  Select(*frame.mouseCodes, 3);
  Click(*frame.mouseCtrl);
  Click(*frame.mouseShift);
  EXPECT_EQ(frame.EditedShortcut(), kCtrlLeftClick | kShortcutShift);
  Click(*frame.mouseShift);
  EXPECT_EQ(frame.EditedShortcut(), kCtrlLeftClick);

  // Going back to the keyboard choice brings back Ctrl+Space, typed earlier, because each choice
  // keeps its own value.
  Click(*frame.keyboardChoice);
  EXPECT_EQ(frame.EditedShortcut(), kShortcutCtrl | uint32_t{VK_SPACE}) << "the keyboard's shortcut was kept";
}

TEST(ShortcutEditorFrameTest, ACodeInUseIsReportedWhenTheUserSetsIt) {
  THostForm form;
  TShortcutEditorFrame& frame = *form.frame;
  std::vector<uint32_t> asked;
  frame.UseQuery = [&](uint32_t shortcut) -> WideString {
    asked.push_back(shortcut);
    return shortcut == kCtrlAltH ? u"the primary trigger" : u"";
  };
  // The query is asked about codes the user sets, so showing a code that is in use gives no
  // warning.
  frame.ShowShortcut(kCtrlAltH);
  EXPECT_EQ(frame.InUseWarning(), u"") << "the code shown is the one being edited";
  TypeKey(frame.hotKey->Handle(), 'J', {VK_CONTROL, VK_MENU});
  EXPECT_EQ(frame.InUseWarning(), u"");
  // Typing the code that is in use fills the warning, and the label shows the same text.
  TypeKey(frame.hotKey->Handle(), 'H', {VK_CONTROL, VK_MENU});
  EXPECT_EQ(frame.InUseWarning(), u"Ctrl+Alt+H is already used by the primary trigger.");
  EXPECT_EQ(frame.warningLabel->Text(), frame.InUseWarning());
  EXPECT_EQ(asked.back(), kCtrlAltH);
  // Showing a free code clears the label.
  frame.ShowShortcut(0x7B);
  EXPECT_EQ(frame.warningLabel->Text(), u"");
}

TEST(ShortcutEditorDialogTest, ClearGivesNoShortcutAndOkEndsTheDialog) {
  TShortcutEditorDialog dialog;
  dialog.Frame().ShowShortcut(kCtrlLeftClick);
  int result = mrNone;
  {
    // The driver's steps run while ShowModal runs the dialog; the braces end the driver only after
    // ShowModal has returned.
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(dialog.Handle()) != FALSE; }));
      test::Click(test::ButtonOf(dialog.Handle(), L"C&lear"));
      // The test waits until Clear has taken effect, with the keyboard choice checked, before it
      // sends Enter.
      ASSERT_TRUE(WaitFor([&] { return SendMessageW(dialog.Frame().keyboardChoice->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }));
      // Enter, posted to the hot key control, closes the dialog; the test expects the result to be
      // mrOk.
      test::PostKey(dialog.Frame().hotKey->Handle(), VK_RETURN);
    });
    result = dialog.ShowModal();
  }
  EXPECT_EQ(result, mrOk);
  // Clear changed the mouse code shown at the start to an empty keyboard shortcut, which reads as
  // 0.
  EXPECT_EQ(dialog.Frame().EditedShortcut(), 0u);
}

}  // namespace
}  // namespace quillora
