#pragma once
// How the XML tree format turns values into attribute texts and back, independent of
// the user's locale, and the checks that keep every saved document loadable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora::xml_text {

WideString FromBool(bool value);  // "1" or "0"
// Empty → the default; "0" → false; any other text → true.
bool ToBool(const WideString& text, bool defaultValue);

WideString FromInt(int64_t value);
// Empty → the default; otherwise a decimal integer in range, or an error naming the text.
int32_t ToInt32(const WideString& text, int32_t defaultValue);
int64_t ToInt64(const WideString& text, int64_t defaultValue);

// Upper-case hexadecimal, two digits a byte.
WideString FromBytes(const uint8_t* data, size_t size);
// The bytes of a hexadecimal text; a trailing odd digit is ignored, a non-digit is an error.
std::vector<uint8_t> ToBytes(const WideString& text);

// XML 1.0 names (the subset of letters, digits, "_", "-", "." and ":" plus all non-ASCII
// name characters) and the characters an XML 1.0 document can hold at all.
bool IsValidName(WideStringView name);
bool IsValidText(WideStringView text);

}  // namespace quillora::xml_text
