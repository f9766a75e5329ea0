// The native build's system code page: Windows-1252, as on the test machines.
#include "framework/wide_string.h"

namespace quillora {

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined bytes (mapped to themselves).
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte of a UTF-16 unit, or none when the code page has no such character.
std::optional<char> AnsiByteOf(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) return static_cast<char>(unit);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == unit || (kHighControls[i] == 0 && unit == 0x80 + i)) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

}  // namespace

WideString AnsiToWide(std::string_view ansi) {
  WideString out;
  out.reserve(ansi.size());
  for (char c : ansi) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0 && kHighControls[byte - 0x80] != 0) {
      out.push_back(kHighControls[byte - 0x80]);
    } else {
      out.push_back(byte);
    }
  }
  return out;
}

std::string WideToAnsi(WideStringView wide) {
  std::string out;
  out.reserve(wide.size());
  for (char16_t unit : wide) out.push_back(AnsiByteOf(unit).value_or('?'));
  return out;
}

std::optional<std::string> WideToAnsiExact(WideStringView wide) {
  std::string out;
  out.reserve(wide.size());
  for (char16_t unit : wide) {
    const std::optional<char> byte = AnsiByteOf(unit);
    if (!byte) return std::nullopt;
    out.push_back(*byte);
  }
  return out;
}

}  // namespace quillora
