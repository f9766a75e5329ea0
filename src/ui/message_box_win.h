#pragma once
// A modal message box with buttons captioned freely ("&Yes, recover it", "&No, exit
// program"), an optional icon, and an owner that may be missing (before the main window
// exists). Esc presses the cancel button.
#include <windows.h>

#include <vector>

#include "framework/wide_string.h"

namespace quillora {

enum class TMessageIcon { None, Information, Warning, Error, Question };

class TCustomizeMessageBox {
 public:
  static constexpr wchar_t kClassName[] = L"QuilloraChoiceBox";
  static constexpr int kNoButton = -1;

  // Shows the box and serves this thread's messages until a button is pressed; answers the
  // pressed button's index. Esc answers cancelIndex (ignored when it is kNoButton); a quit
  // message ends the box with cancelIndex too and is posted again.
  static int ShowChoice(const WideString& text, const WideString& caption, const std::vector<WideString>& buttons,
                        int defaultIndex, int cancelIndex, TMessageIcon icon = TMessageIcon::None,
                        HWND owner = nullptr);
};

}  // namespace quillora
