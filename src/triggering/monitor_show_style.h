#pragma once
// When and where the monitor window is shown; a preference stored by its number.
#include <cstdint>

namespace quillora {

enum class THintWindowShowStyle : int32_t { ssAlwaysVisible = 0, ssAutoPopup = 1, ssPopupWithCaret = 2 };

}  // namespace quillora
