#include "script_editor/script_file_text.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

struct TEncodeCase {
  const char16_t* text;
  const char* bytes;
};

// Exact 8-bit text stays 8-bit (the test machines' code page is 1252); anything else becomes
// UTF-8 with its mark, never a "?" in place of a character.
TEST(ScriptFileText, SavesEightBitOnlyWhenEveryCharacterSurvives) {
  const TEncodeCase cases[] = {
      {u"MsgBox \"hi\"\r\n", "MsgBox \"hi\"\r\n"},
      {u"x = \"caf\u00E9\"", "x = \"caf\xE9\""},
      {u"\u20AC 5", "\x80 5"},
      {u"x = \"\u0142\u00F3d\u017A\"", "\xEF\xBB\xBFx = \"\xC5\x82\xC3\xB3\x64\xC5\xBA\""},
      {u"\u03A9", "\xEF\xBB\xBF\xCE\xA9"},
      {u"\U0001F600", "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
  };
  for (const TEncodeCase& test : cases) {
    EXPECT_EQ(EncodeScriptFile(test.text), std::string(test.bytes)) << WideToUtf8(test.text);
    EXPECT_EQ(DecodeScriptFile(EncodeScriptFile(test.text)), WideString(test.text)) << WideToUtf8(test.text);
  }
}

TEST(ScriptFileText, ReadsByTheByteOrderMark) {
  const struct {
    std::string bytes;
    const char16_t* text;
  } cases[] = {
      {"\xEF\xBB\xBF\xCE\xA9 ok", u"\u03A9 ok"},
      {std::string("\xFF\xFEh\0\xA9\x03", 6), u"h\u03A9"},
      {std::string("\xFE\xFF\0h\x03\xA9", 6), u"h\u03A9"},
      {"caf\xE9", u"caf\u00E9"},
      {"", u""},
  };
  for (const auto& test : cases) EXPECT_EQ(DecodeScriptFile(test.bytes), WideString(test.text)) << test.bytes;
}

}  // namespace
}  // namespace quillora
