#include "ui/frame_win.h"

namespace quillora {

void TFrame::StartGroup(TControl& control) {
  const LONG_PTR style = GetWindowLongPtrW(control.Handle(), GWL_STYLE);
  SetWindowLongPtrW(control.Handle(), GWL_STYLE, style | WS_GROUP);
}

}  // namespace quillora
