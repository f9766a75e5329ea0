#pragma once
// A window that is never shown, to own tool windows that must stay off the task bar: some task
// bars (Wine's) list every shown unowned window, tool windows included.
#include <windows.h>

#include "framework/win/window_win.h"

namespace quillora {

class THiddenOwnerWindow : public TWindow {
 public:
  THiddenOwnerWindow() = default;
  // Creates the window once; the owned windows must go before this object does.
  void Make() {
    if (!Handle()) Create({L"QuilloraHiddenOwner"}, WS_EX_TOOLWINDOW, L"", WS_POPUP, 0, 0, 0, 0);
  }
};

}  // namespace quillora
