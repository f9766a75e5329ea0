#pragma once
// File names may hold environment variables written as %NAME%.
#include "framework/wide_string.h"

namespace quillora {

// The platform-free expander: %NAME% from the process environment; unknown names, "%%"
// and a lone "%" stay as written, as the system's own expansion leaves them.
WideString ExpandEnvironmentFromProcess(const WideString& text);

}  // namespace quillora
