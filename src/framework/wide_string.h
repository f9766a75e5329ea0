#pragma once
// User texts are UTF-16 everywhere, on the native build too (wchar_t is 32-bit on Linux).
// They are viewed as wchar_t only at the Win32 boundary (see win/wide_view.h).
// 8-bit texts (names, commands) are std::string in the system code page.
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

using WideString = std::u16string;
using WideStringView = std::u16string_view;

// Strict UTF-8 <-> UTF-16 conversion for tool output, tests and messages.
// Invalid sequences become U+FFFD; lone surrogates are written as U+FFFD too.
WideString Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(WideStringView wide);

// Whether a text is well-formed UTF-16 without control characters (tab, CR and LF allowed)
// and without the noncharacters U+FFFE and U+FFFF: text a person can read and XML can hold.
bool IsPlainText(WideStringView text);

// The system code page (ANSI) <-> UTF-16. On Windows this is CP_ACP;
// the native build uses Windows-1252, the code page of the test machines.
WideString AnsiToWide(std::string_view ansi);
std::string WideToAnsi(WideStringView wide);
// The text in the system code page only when every character has a byte form of its own
// there (no "?" and no look-alike stand-ins); otherwise none.
std::optional<std::string> WideToAnsiExact(WideStringView wide);

}  // namespace quillora
