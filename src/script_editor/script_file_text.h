#pragma once
// The bytes of a script file. Saving never loses a character: the text is written in the
// system code page only when every character has a byte of its own there, otherwise as UTF-8
// with a byte-order mark. Reading goes by the byte-order mark (UTF-16 either way round,
// UTF-8), and takes text without one as the system code page.
#include <string>
#include <string_view>

#include "framework/wide_string.h"

namespace quillora {

std::string EncodeScriptFile(WideStringView text);
WideString DecodeScriptFile(std::string_view bytes);

}  // namespace quillora
