#pragma once
// Text in and out of wintool: arguments arrive as UTF-16, the scripts read and write UTF-8.
#include <string>
#include <string_view>

namespace wintool {

std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

// Writes the bytes unchanged (no newline added, no CRLF translation) so callers compare exactly.
bool WriteOut(std::string_view bytes);
void WriteError(std::wstring_view message);

}  // namespace wintool
