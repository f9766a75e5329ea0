#pragma once
// The key-combination editor: an ordered list of keyboard shortcuts (an application
// profile's paste keys), built from the hotkey control, which takes Space and Backspace too.
#include <vector>

#include "ui/form_win.h"
#include "ui/shortcut_editor_win.h"

namespace quillora {

class TKeyCombinationEditor : public TForm {
 public:
  explicit TKeyCombinationEditor(HWND owner = nullptr, int dpi = 0);

  void ShowCodes(const std::vector<uint32_t>& codes);
  const std::vector<uint32_t>& Codes() const { return codes_; }

  THotKeyControl* hotKey = nullptr;
  TListBox* keys = nullptr;
  TButton* addButton = nullptr;
  TButton* deleteButton = nullptr;

 private:
  void Refresh(int select);
  std::vector<uint32_t> codes_;
};

}  // namespace quillora
