// UTF-16 texts and their 8-bit forms.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "framework/wide_string.h"

namespace quillora {
namespace {

// The text covers one- to four-byte UTF-8 lengths. The last two characters lie outside the Basic
// Multilingual Plane: each is a surrogate pair in UTF-16 and four bytes in UTF-8.
TEST(WideString, Utf8RoundTripsEveryPlane) {
  const WideString text = u"A \u00e9 \u20ac \u4e2d \U0001F600 \U00010348";
  EXPECT_EQ(WideToUtf8(text), "A \xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD \xF0\x9F\x98\x80 \xF0\x90\x8D\x88");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
}

// Each malformed input yields a single U+FFFD in place of the bad sequence. Valid neighbours stay
// as they are, as the "a" and "z" show.
TEST(WideString, BrokenSequencesBecomeReplacementCharacters) {
  const std::vector<std::pair<std::string, WideString>> cases = {
      {"a\xFFz", u"a\uFFFDz"},
      {"\xC3", u"\uFFFD"},                // cut short
      {"\xC0\xAF", u"\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD"},        // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},    // beyond U+10FFFF
  };
  for (const auto& [utf8, wide] : cases) EXPECT_EQ(Utf8ToWide(utf8), wide) << utf8;
  // A lone high surrogate stands for no code point, so it is written as the UTF-8 of U+FFFD.
  EXPECT_EQ(WideToUtf8(WideString(1, static_cast<char16_t>(0xD800))), "\xEF\xBF\xBD");
}

// Relies on the machine's ANSI code page being Windows-1252. There 0x80, 0x93 and 0x94 are the
// euro sign and the curly quotes, and a character with no byte in that page becomes "?".
TEST(WideString, SystemCodePageIsWindows1252OnTheTestMachines) {
  EXPECT_EQ(AnsiToWide("caf\xE9 \x80 \x93q\x94"), u"caf\u00e9 \u20ac \u201cq\u201d");
  EXPECT_EQ(WideToAnsi(u"caf\u00e9 \u20ac"), "caf\xE9 \x80");
  EXPECT_EQ(WideToAnsi(u"\u4e2d"), "?");
}

// Unlike WideToAnsi, this gives nullopt as soon as one character lacks an exact byte, including
// best-fit-only and astral characters. A literal "?" is kept, and empty text gives an empty
// string.
TEST(WideString, ExactCodePageFormOnlyWhenEveryCharacterFits) {
  const std::pair<WideString, std::optional<std::string>> cases[] = {
      {u"caf\u00e9 \u20ac?", "caf\xE9 \x80?"},
      {u"", ""},
      {u"\u4e2d", std::nullopt},
      {u"a\u00e9\u4e2d", std::nullopt},
      {u"\u0100", std::nullopt},  // Ā: no best-fit "A"
      {u"\U0001F600", std::nullopt},
  };
  for (const auto& [wide, ansi] : cases) EXPECT_EQ(WideToAnsiExact(wide), ansi) << WideToUtf8(wide);
}

}  // namespace
}  // namespace quillora
