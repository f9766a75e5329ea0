// Command texts: which characters end a typed command, the error naming them, and stripping them.
#include <gtest/gtest.h>

#include <string>

#include "framework/exception.h"
#include "triggering/command_text.h"

namespace quillora {
namespace {

// The message of the error ValidateCommandText raises; empty when it accepts the text.
std::string ValidationMessage(std::string_view text) {
  try {
    ValidateCommandText(text);
  } catch (const Exception& error) {
    return WideToUtf8(error.Message());
  }
  return {};
}

const std::string kPrefix = "Command can not include following text,\r\n";

TEST(CommandText, SeparatorsAreTheCharactersThatEndACommand) {
  for (char c : std::string("AZaz09.'\"!#$%&()*+,-/:;<=>?@^_`")) EXPECT_FALSE(IsCommandTextSeparator(static_cast<uint8_t>(c))) << c;
  for (char c : std::string(" \t\r\n\x1B[]\\{|}~\x7F")) EXPECT_TRUE(IsCommandTextSeparator(static_cast<uint8_t>(c))) << int(c);
  for (int c = 128; c <= 255; ++c) EXPECT_TRUE(IsCommandTextSeparator(static_cast<uint8_t>(c))) << c;
}

TEST(CommandText, ValidTextsPass) {
  for (const char* text : {"", "sig", "Hello.World", "a-b_c", "x1'2\"3!", "MIXEDcase"})
    EXPECT_EQ(ValidationMessage(text), "") << text;
}

TEST(CommandText, ErrorNamesEachSeparatorOnceInOrder) {
  struct Case {
    const char* text;
    const char* list;
  };
  const Case cases[] = {
      {"my sig", "Space"},
      {"a\tb", "Tab"},
      {"a b\tc d[e]\t", "Space, Tab, [, ]"},
      {"{x}|y", "{, }, |"},
      {"back\\slash  ", "\\, Space"},
      {"\xE9t\xE9", "\xC3\xA9"},  // é in the system code page, named as itself
  };
  for (const Case& c : cases) EXPECT_EQ(ValidationMessage(c.text), kPrefix + c.list) << c.text;
}

TEST(CommandText, StripSeparatorsKeepsTheRest) {
  struct Case {
    const char* text;
    const char* stripped;
  };
  const Case cases[] = {
      {"", ""}, {"sig", "sig"}, {" my\tsig [1] ", "mysig1"}, {"a{b}c|d~e\x7F", "abcde"}, {"caf\xE9", "caf"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripSeparators(std::string_view(c.text)), c.stripped) << c.text;
}

TEST(CommandText, WideStripAlsoDropsCharactersFrom255) {
  struct Case {
    std::u16string text;
    std::u16string stripped;
  };
  const Case cases[] = {
      {u"", u""},
      {u"my sig", u"mysig"},
      {u"x\u00FFy\u0100z\u20ACw", u"xyzw"},
      {u"a\u00E9b[c]", u"abc"},
      {u"A.b'c\"d-1", u"A.b'c\"d-1"},
      // Code units whose low byte is a letter are dropped as well.
      {u"\u0141\u0161q", u"q"},
  };
  for (const Case& c : cases) EXPECT_EQ(StripSeparators(WideStringView(c.text)), c.stripped) << WideToUtf8(c.text);
}

}  // namespace
}  // namespace quillora
