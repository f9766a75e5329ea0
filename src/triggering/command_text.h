#pragma once
// Which texts can be typed as a command: none of the characters that end a typed command
// (the space included) may appear in one.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/wide_string.h"

namespace quillora {

// Whether the character ends a typed command; the space counts, letters as upper case.
bool IsCommandTextSeparator(uint8_t c);

// Throws Exception "Command can not include following text,\r\n" and the separators found,
// each once in order of first appearance ("Tab" and "Space" by name), joined by ", ".
void ValidateCommandText(std::string_view text);

// The text without its command separators.
std::string StripSeparators(std::string_view text);
// The same for a wide text, which also loses every character from 255 on.
WideString StripSeparators(WideStringView text);

}  // namespace quillora
