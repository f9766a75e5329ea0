// XML value texts and the document writer: locale-free numbers, escapes, refused names.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "persistence/xml_text_writer.h"
#include "persistence/xml_value_text.h"

namespace quillora {
namespace {

TEST(XmlValueText, TypedTextsReadBackAsThePartSays) {
  EXPECT_EQ(xml_text::FromBool(true), u"1");
  EXPECT_EQ(xml_text::FromBool(false), u"0");
  // "00" reads true while "0" reads false, so falseness depends on the exact text, not the numeric
  // value. Each case passes the opposite default, so a silent fallback would show.
  const std::vector<std::pair<WideString, bool>> bools = {{u"1", true}, {u"yes", true}, {u"0", false}, {u"00", true}};
  for (const auto& [text, value] : bools) EXPECT_EQ(xml_text::ToBool(text, !value), value);
  EXPECT_TRUE(xml_text::ToBool(u"", true));

  // -2147483648 is the smallest int32, and its text keeps the minus sign.
  EXPECT_EQ(xml_text::FromInt(-2147483648LL), u"-2147483648");
  EXPECT_EQ(xml_text::ToInt32(u"-17", 0), -17);
  EXPECT_EQ(xml_text::ToInt32(u"+17", 0), 17);
  EXPECT_EQ(xml_text::ToInt32(u"", 9), 9);
  // 9007199254740993 is 2^53 + 1, which a double cannot hold. This passes only if the text is
  // parsed without going through floating point.
  EXPECT_EQ(xml_text::ToInt64(u"9007199254740993", 0), 9007199254740993LL);
  // Refused inputs: letters, an inner space, a fraction, one past INT32_MAX, and the fullwidth
  // digit one.
  for (const WideString bad : {u"abc", u"1 000", u"1.5", u"2147483648", u"\uff11"})
    EXPECT_THROW(xml_text::ToInt32(bad, 0), Exception) << WideToUtf8(bad);

  const uint8_t bytes[] = {0x0A, 0xFF, 0x00};
  EXPECT_EQ(xml_text::FromBytes(bytes, 3), u"0AFF00");
  // Hex digits of either case are read, and an odd trailing digit is dropped, so "0aFf0" gives 0A
  // FF.
  EXPECT_EQ(xml_text::ToBytes(u"0aFf0"), (std::vector<uint8_t>{0x0A, 0xFF}));
  EXPECT_THROW(xml_text::ToBytes(u"0G"), Exception);
}

TEST(XmlValueText, NamesAndTextsAnXmlDocumentCanHold) {
  // A leading underscore, dots, hyphens, accented letters and supplementary-plane characters are
  // allowed. Empty names, a leading digit or hyphen, spaces, < and " are not.
  for (const WideString good : {u"root", u"_N_V", u"_0001", u"a.b-c", u"\u00e9t\u00e9", u"x\U00010000"})
    EXPECT_TRUE(xml_text::IsValidName(good)) << WideToUtf8(good);
  for (const WideString bad : {u"", u"1x", u"a b", u"-a", u"a<b", u"a\"b"})
    EXPECT_FALSE(xml_text::IsValidName(bad)) << WideToUtf8(bad);
  // Tab, CR and LF are allowed. NUL, BEL, a lone surrogate and U+FFFF fall outside XML 1.0's
  // characters.
  EXPECT_TRUE(xml_text::IsValidText(u"tab\there\r\n \U0001F600"));
  EXPECT_FALSE(xml_text::IsValidText(WideString(u"nul\0", 4)));
  EXPECT_FALSE(xml_text::IsValidText(u"bell\a"));
  EXPECT_FALSE(xml_text::IsValidText(WideString(1, static_cast<char16_t>(0xD800))));
  EXPECT_FALSE(xml_text::IsValidText(u"\uFFFF"));
}

TEST(XmlTextWriter, IndentsByFourSpacesAndEscapesAttributeTexts) {
  TXmlTextWriter writer;
  // As the expected text shows, true leaves the element open for children, and false writes it
  // self-closing.
  writer.StartElement(u"xnv", {}, true);
  writer.StartElement(u"root", {{u"Text", u"a<b & \"c\"\tline\r\nnext \u00e9"}}, true);
  writer.StartElement(u"_0000", {}, false);
  writer.EndElement(u"root");
  writer.StartElement(u"meta", {{u"version", u"256"}}, false);
  writer.EndElement(u"xnv");
  // <, &, " and tab, CR, LF become references, so they survive attribute normalization. é is
  // written as the UTF-8 bytes C3 A9.
  EXPECT_EQ(writer.Text(),
            "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
            "<xnv>\r\n"
            "    <root Text=\"a&lt;b &amp; &quot;c&quot;&#9;line&#13;&#10;next \xC3\xA9\">\r\n"
            "        <_0000/>\r\n"
            "    </root>\r\n"
            "    <meta version=\"256\"/>\r\n"
            "</xnv>\r\n");
}

TEST(XmlTextWriter, RefusesWhatCouldNotBeReadBack) {
  TXmlTextWriter writer;
  EXPECT_THROW(writer.StartElement(u"a b", {}, false), Exception);
  EXPECT_THROW(writer.StartElement(u"a", {{u"", u"x"}}, false), Exception);
  try {
    writer.StartElement(u"a", {{u"Caption", u"bell\a"}}, false);
    ADD_FAILURE();
  } catch (const Exception& error) {
    // The error for invalid attribute text names the attribute.
    EXPECT_NE(error.Message().find(u"Caption"), WideString::npos);
  }
}

}  // namespace
}  // namespace quillora
