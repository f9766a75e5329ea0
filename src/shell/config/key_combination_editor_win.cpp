/*
 * Runs a modal form for editing an ordered list of keystroke codes in codes_. The caller seeds the
 * list with ShowCodes, runs ShowModal, and reads Codes after OK. Add appends the hotkey control's
 * keystroke and Delete removes the selected entry. Each change goes through Refresh, which
 * rebuilds the list box from codes_ and resets the two buttons.
 */
#include "shell/config/key_combination_editor_win.h"

#include <algorithm>

namespace quillora {

TKeyCombinationEditor::TKeyCombinationEditor(HWND owner, int dpi) : TForm({u"Paste keys", 340, 260, false, dpi}) {
  // The window is created before any control is added.
  CreateForm(owner);
  Add<TLabel>({8, 8, 200, 16}, u"&Key:");
  hotKey = &Add<THotKeyControl>({8, 26, 200, 22}, u"");
  hotKey->TakenKeys = {VK_SPACE, VK_BACK};
  hotKey->Hint = u"Press the keys of one keystroke here, then click Add.";
  addButton = &Add<TButton>({216, 25, 110, 24}, u"&Add");
  Add<TLabel>({8, 56, 200, 16}, u"Keystrokes &sent in order:");
  keys = &Add<TListBox>({8, 74, 200, 140}, u"");
  keys->Hint = u"The keystrokes sent to paste, in order.";
  deleteButton = &Add<TButton>({216, 74, 110, 24}, u"&Delete");
  Add<TButton>({170, 226, 75, 24}, u"OK", TButton::TRole::Default, mrOk);
  Add<TButton>({251, 226, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);

  // Add needs a keystroke in the hotkey control, and Delete needs a selected entry.
  auto update = [this] {
    addButton->SetEnabled(hotKey->Value() != 0);
    deleteButton->SetEnabled(keys->ItemIndex() >= 0);
  };
  hotKey->OnChange = update;
  keys->OnSelect = update;
  addButton->OnClick = [this] {
    const uint32_t code = HotKeyValueToShortcut(hotKey->Value());
    // An empty hotkey control gives code 0, which is never added.
    if (code == 0) return;
    codes_.push_back(code);
    // Selects the new last entry.
    Refresh(static_cast<int>(codes_.size()) - 1);
  };
  deleteButton->OnClick = [this] {
    const int index = keys->ItemIndex();
    if (index < 0) return;
    codes_.erase(codes_.begin() + index);
    // For example, with 3 codes, deleting index 2 leaves 2 and selects min(2, 1) = 1. Deleting the
    // only code selects -1.
    Refresh(std::min(index, static_cast<int>(codes_.size()) - 1));
  };
  Refresh(-1);
}

void TKeyCombinationEditor::ShowCodes(const std::vector<uint32_t>& codes) {
  codes_ = codes;
  Refresh(codes_.empty() ? -1 : 0);
}

void TKeyCombinationEditor::Refresh(int select) {
  std::vector<WideString> texts;
  for (uint32_t code : codes_) texts.push_back(ShortcutText(code));
  keys->SetItems(texts);
  keys->SetItemIndex(select);
  addButton->SetEnabled(hotKey->Value() != 0);
  deleteButton->SetEnabled(keys->ItemIndex() >= 0);
}

}  // namespace quillora
