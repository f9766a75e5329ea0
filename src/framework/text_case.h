#pragma once
// Upper and lower case of UTF-16 text without the user's locale: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic letters; other characters stay as they are.
#include "framework/wide_string.h"

namespace quillora {

char16_t ToUpperChar(char16_t c);
char16_t ToLowerChar(char16_t c);
bool IsUpperChar(char16_t c);
WideString ToUpperText(WideStringView text);
WideString ToLowerText(WideStringView text);

}  // namespace quillora
