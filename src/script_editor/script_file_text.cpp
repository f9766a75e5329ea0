/*
 * Turns script text into file bytes and back. Writing prefers the system code page, and reading
 * looks at the leading byte-order mark.
 */
#include "script_editor/script_file_text.h"

#include <optional>

namespace quillora {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Each pair of bytes makes one unit, in the given byte order. An odd last byte is dropped.
WideString Utf16(std::string_view bytes, bool bigEndian) {
  WideString text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    const auto first = static_cast<uint8_t>(bytes[2 * i]), second = static_cast<uint8_t>(bytes[2 * i + 1]);
    text[i] = static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  }
  return text;
}

}  // namespace

// The UTF-8 mark is written so that DecodeScriptFile reads the file back as UTF-8 and not as the
// code page.
std::string EncodeScriptFile(WideStringView text) {
  if (std::optional<std::string> ansi = WideToAnsiExact(text)) return std::move(*ansi);
  return std::string(kUtf8Mark) + WideToUtf8(text);
}

// The three-byte UTF-8 mark is tested first. Each mark is stripped before decoding.
WideString DecodeScriptFile(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return Utf8ToWide(bytes.substr(kUtf8Mark.size()));
  if (bytes.starts_with("\xFF\xFE")) return Utf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16(bytes.substr(2), true);
  return AnsiToWide(bytes);
}

}  // namespace quillora
