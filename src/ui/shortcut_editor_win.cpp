/*
 * Builds the Windows shortcut editor: a frame of three radio buttons, a hotkey control, two lists
 * and three modifier boxes over one TShortcutEditorState, and a dialog that hosts the frame with
 * Clear, OK and Cancel. Each control's handler writes into the state and then calls UserChanged,
 * which recomputes the in-use warning and raises OnChange. ShowState writes the state back into
 * every control and sets which controls are enabled. The hotkey control is subclassed so that keys
 * listed in TakenKeys still become its value.
 */
#include "ui/shortcut_editor_win.h"

#include <commctrl.h>

#include <algorithm>

namespace quillora {
namespace {

ShortcutModifiers HeldModifiers() {
  ShortcutModifiers held = kModifierNone;
  // GetKeyState's result is negative while the key is down, because its high bit is set.
  if (GetKeyState(VK_SHIFT) < 0) held |= kModifierShift;
  if (GetKeyState(VK_CONTROL) < 0) held |= kModifierCtrl;
  if (GetKeyState(VK_MENU) < 0) held |= kModifierAlt;
  return held;
}

template <class TTable, class F>
int IndexIn(const TTable& table, F matches) {
  // The index of the first matching entry, or -1, which the lists take as no selection.
  const auto found = std::find_if(table.begin(), table.end(), matches);
  return found == table.end() ? -1 : static_cast<int>(found - table.begin());
}

}  // namespace

THotKeyControl::THotKeyControl() : TControl({HOTKEY_CLASSW, WS_TABSTOP, WS_EX_CLIENTEDGE}) {
  // A function-local static registers the hotkey class with the common controls once per process,
  // before the first control of that class is made.
  static const bool registered = [] {
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_HOTKEY_CLASS};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
}

THotKeyControl::~THotKeyControl() {
  // Removes the subclass that Created installed under the same procedure and id 1, so that
  // KeyFilter no longer receives messages for this object once it is gone.
  if (Handle()) RemoveWindowSubclass(Handle(), KeyFilter, 1);
}

// Passes the control itself as the subclass data; KeyFilter casts it back to reach TakenKeys,
// SetValue and OnChange.
void THotKeyControl::Created() { SetWindowSubclass(Handle(), KeyFilter, 1, reinterpret_cast<DWORD_PTR>(this)); }

LRESULT CALLBACK THotKeyControl::KeyFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
  auto* control = reinterpret_cast<THotKeyControl*>(self);
  // A key-down for a listed key never reaches the control: the value is built from the key and the
  // modifiers held at that moment, OnChange is raised, and the message counts as handled.
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam <= 0xFF &&
      std::find(control->TakenKeys.begin(), control->TakenKeys.end(), static_cast<uint8_t>(wParam)) !=
          control->TakenKeys.end()) {
    control->SetValue(HotKeyValueOf(static_cast<uint8_t>(wParam), HeldModifiers()));
    Raise(control->OnChange);
    return 0;
  }
  if ((message == WM_CHAR || message == WM_SYSCHAR) &&
      std::find(control->TakenKeys.begin(), control->TakenKeys.end(), static_cast<uint8_t>(wParam)) !=
          control->TakenKeys.end())
    return 0;  // the character of a key put in above
  return DefSubclassProc(window, message, wParam, lParam);
}

TShortcutEditorFrame::TShortcutEditorFrame(TForm& host, int left, int top)
    : TFrame(host, {left, top, kWidth, kHeight}) {
  keyboardChoice = &Add<TRadioButton>({0, 0, kWidth, 20}, u"Specify a &keyboard shortcut");
  hotKey = &Add<THotKeyControl>({18, 22, 220, 22}, u"");
  doublePressChoice = &Add<TRadioButton>({0, 52, kWidth, 20}, u"Specify shortcut by &double press a key");
  doublePressKeys = &Add<TComboBox>({18, 74, 220, 200}, u"");
  mouseChoice = &Add<TRadioButton>({0, 104, kWidth, 20}, u"Specify shortcut by click the &mouse button");
  mouseCodes = &Add<TComboBox>({18, 126, 220, 240}, u"");
  mouseCtrl = &Add<TCheckBox>({18, 154, 64, 20}, u"&Ctrl");
  mouseAlt = &Add<TCheckBox>({88, 154, 64, 20}, u"&Alt");
  mouseShift = &Add<TCheckBox>({158, 154, 64, 20}, u"&Shift");
  warningLabel = &Add<TLabel>({0, 180, kWidth, 34}, u"");

  // The lists are filled in table order, so a list index is also an index into kDoublePressKeys or
  // kMouseCodes, which the OnChange handlers and ShowState rely on.
  std::vector<WideString> keys, mouse;
  for (const auto& key : kDoublePressKeys) keys.emplace_back(key.name);
  for (const auto& code : kMouseCodes) mouse.emplace_back(code.editorCaption);
  doublePressKeys->SetItems(keys);
  mouseCodes->SetItems(mouse);
  SetShowHints(true);

  // ShowState runs before UserChanged so the newly chosen choice's controls are checked and
  // enabled before the warning and OnChange see the new code.
  auto choose = [this](TShortcutChoice choice) {
    state_.Choice = choice;
    ShowState();
    UserChanged();
  };
  keyboardChoice->OnClick = [choose] { choose(TShortcutChoice::Keyboard); };
  doublePressChoice->OnClick = [choose] { choose(TShortcutChoice::DoublePress); };
  mouseChoice->OnClick = [choose] { choose(TShortcutChoice::Mouse); };
  hotKey->OnChange = [this] {
    state_.SetHotKeyValue(hotKey->Value());
    UserChanged();
  };
  doublePressKeys->OnChange = [this] {
    // With no selection (-1) the previous key is kept, yet the change is still reported.
    if (const int index = doublePressKeys->ItemIndex(); index >= 0)
      state_.DoublePressKey = kDoublePressKeys[static_cast<size_t>(index)].virtualKey;
    UserChanged();
  };
  mouseCodes->OnChange = [this] {
    if (const int index = mouseCodes->ItemIndex(); index >= 0) state_.MouseCode = kMouseCodes[static_cast<size_t>(index)].code;
    UserChanged();
  };
  auto modifierBox = [this](TCheckBox* box, ShortcutModifiers modifier) {
    // Sets or clears only this box's bit and leaves the other two modifiers as they were.
    box->OnClick = [this, box, modifier] {
      state_.MouseModifiers = static_cast<ShortcutModifiers>(box->Checked() ? state_.MouseModifiers | modifier
                                                                            : state_.MouseModifiers & ~modifier);
      UserChanged();
    };
  };
  modifierBox(mouseCtrl, kModifierCtrl);
  modifierBox(mouseAlt, kModifierAlt);
  modifierBox(mouseShift, kModifierShift);
  ShowState();
}

void TShortcutEditorFrame::ShowShortcut(uint32_t shortcut) {
  state_.ShowShortcut(shortcut);
  // A shown code starts without a warning and raises no OnChange; only user changes, through
  // UserChanged, produce those.
  warning_.clear();
  ShowState();
}

void TShortcutEditorFrame::SetEnabled(bool enabled) {
  // Only the enabling changes; the warning is left as it was.
  state_.Enabled = enabled;
  ShowState();
}

void TShortcutEditorFrame::SetShowHints(bool show) {
  auto hint = [show](TControl* control, const char16_t* text) { control->Hint = show ? WideString(text) : WideString(); };
  hint(keyboardChoice, u"Specify a keyboard shortcut");
  hint(hotKey,
       u"Type a keyboard shortcut. For example, to define the shortcut key combination CTRL+ALT+H, hold key CTRL and "
       u"ALT down, then press key H");
  hint(doublePressChoice, u"Specify shortcut by double press a key");
  hint(doublePressKeys, u"Select a key to double press");
  hint(mouseChoice, u"Specify shortcut by click the mouse button");
  hint(mouseCodes, u"Select a mouse button clicking action");
  hint(mouseCtrl, u"If it is checked, you should hold key CTRL down when click the mouse button");
  hint(mouseAlt, u"If it is checked, you should hold key ALT down when click the mouse button");
  hint(mouseShift, u"If it is checked, you should hold key SHIFT down when click the mouse button");
}

void TShortcutEditorFrame::ShowState() {
  keyboardChoice->SetChecked(state_.Choice == TShortcutChoice::Keyboard);
  doublePressChoice->SetChecked(state_.Choice == TShortcutChoice::DoublePress);
  mouseChoice->SetChecked(state_.Choice == TShortcutChoice::Mouse);
  // The control is written only when its value differs; a Key above 0xFF gives value 0, so the
  // control shows empty while the state keeps the key.
  if (hotKey->Value() != state_.HotKeyValue()) hotKey->SetValue(state_.HotKeyValue());
  // A code that is not in its table leaves the list unselected while the state keeps the code, so
  // EditedShortcut returns it unchanged.
  doublePressKeys->SetItemIndex(
      IndexIn(kDoublePressKeys, [&](const auto& key) { return key.virtualKey == state_.DoublePressKey; }));
  mouseCodes->SetItemIndex(IndexIn(kMouseCodes, [&](const auto& code) { return code.code == state_.MouseCode; }));
  mouseCtrl->SetChecked(state_.MouseModifiers & kModifierCtrl);
  mouseAlt->SetChecked(state_.MouseModifiers & kModifierAlt);
  mouseShift->SetChecked(state_.MouseModifiers & kModifierShift);

  const TShortcutEditorEnabling enabling = ShortcutEditorEnabling(state_);
  for (TControl* choice : {static_cast<TControl*>(keyboardChoice), static_cast<TControl*>(doublePressChoice),
                           static_cast<TControl*>(mouseChoice)})
    choice->SetEnabled(enabling.Choices);
  hotKey->SetEnabled(enabling.HotKey);
  doublePressKeys->SetEnabled(enabling.DoublePress);
  for (TControl* control : {static_cast<TControl*>(mouseCodes), static_cast<TControl*>(mouseCtrl),
                            static_cast<TControl*>(mouseAlt), static_cast<TControl*>(mouseShift)})
    control->SetEnabled(enabling.Mouse);
  warningLabel->SetText(warning_);
}

void TShortcutEditorFrame::UserChanged() {
  // The warning is empty when the edited code is 0, when the code is free or when UseQuery is
  // unset; any other warning also beeps.
  warning_ = ShortcutInUseWarning(EditedShortcut(), UseQuery);
  warningLabel->SetText(warning_);
  if (!warning_.empty()) MessageBeep(MB_ICONWARNING);
  if (OnChange) OnChange();
}

TShortcutEditorDialog::TShortcutEditorDialog(HWND owner, int dpi)
    : TForm({u"Shortcut key", TShortcutEditorFrame::kWidth + 20, TShortcutEditorFrame::kHeight + 72, false, dpi}) {
  CreateForm(owner);
  frame_ = std::make_unique<TShortcutEditorFrame>(*this, 10, 10);
  // The button row sits 18 pixels below the frame, which starts at 10.
  const int buttons = TShortcutEditorFrame::kHeight + 18;
  auto& clear = Add<TButton>({10, buttons, 75, 24}, u"C&lear");
  clear.Hint = u"No shortcut";
  clear.OnClick = [this] {
    // ShowShortcut(0) selects the keyboard choice with an empty control but raises nothing, so
    // OnChange is raised here directly.
    frame_->ShowShortcut(0);
    frame_->hotKey->Focus();
    if (frame_->OnChange) frame_->OnChange();
  };
  // Right-aligned to the frame's right edge at kWidth + 10: Cancel spans the last 75 pixels and OK
  // ends 10 pixels before Cancel (160 = 75 + 10 + 75).
  Add<TButton>({TShortcutEditorFrame::kWidth + 10 - 160, buttons, 75, 24}, u"OK", TButton::TRole::Default, mrOk);
  Add<TButton>({TShortcutEditorFrame::kWidth + 10 - 75, buttons, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  Add<TStatusBar>({}, u"");
}

}  // namespace quillora
