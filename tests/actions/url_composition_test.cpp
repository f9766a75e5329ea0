// Mailto links, default schemes and form-encoded parameter values.
#include <gtest/gtest.h>

#include "actions/url_composition.h"

namespace quillora {
namespace {

// Only ASCII letters and digits pass. Every other UTF-8 byte becomes "%" and two upper-case hex
// digits, so "." is "%2E", "é" is "%C3%A9" and the surrogate pair of U+1F600 gives four bytes.
TEST(EscapeMailtoValue, KeepsLettersAndDigitsAndEscapesUtf8Bytes) {
  const std::pair<WideString, WideString> cases[] = {
      {u"Tom42", u"Tom42"},
      {u"Hi there", u"Hi%20there"},
      {u"tom@x.org", u"tom%40x%2Eorg"},
      {u"\u00e9", u"%C3%A9"},
      {u"5\u20ac", u"5%E2%82%AC"},
      {u"a\U0001F600b", u"a%F0%9F%98%80b"},
      {u"line\r\nnext", u"line%0D%0Anext"},
      {u"", u""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(EscapeMailtoValue(value), expected) << WideToUtf8(value);
}

// From the cases, the fields run address, cc, bcc, subject, body. The address is escaped like the
// rest and empty fields are left out. The first field present after the address follows "?" and
// later ones follow "&"; with no fields the result is bare "mailto:".
TEST(ComposeMailtoUrl, AddsNonEmptyFieldsInOrder) {
  struct Case {
    TMailFields fields;
    WideString expected;
  };
  const Case cases[] = {
      {{u"tom", u"", u"", u"Hi there", u""}, u"mailto:tom?subject=Hi%20there"},
      {{u"", u"", u"", u"", u"See you"}, u"mailto:?body=See%20you"},
      {{u"", u"", u"", u"", u""}, u"mailto:"},
      {{u"a@b.c", u"cc1", u"bcc1", u"S", u"B"}, u"mailto:a%40b%2Ec?cc=cc1&bcc=bcc1&subject=S&body=B"},
      {{u"tom", u"", u"ann", u"", u"\u20ac 5"}, u"mailto:tom?bcc=ann&body=%E2%82%AC%205"},
  };
  for (const Case& c : cases) EXPECT_EQ(ComposeMailtoUrl(c.fields), c.expected) << WideToUtf8(c.expected);
}

TEST(WithDefaultScheme, PrefixesOnlyAddressesWithoutScheme) {
  const std::pair<WideString, WideString> cases[] = {
      {u"www.x.com", u"http://www.x.com"},
      {u"localhost:8080/x", u"http://localhost:8080/x"},
      {u"localhost:8080", u"http://localhost:8080"},
      {u"site.com/?t=1:2", u"http://site.com/?t=1:2"},
      {u"host:80?q=a:b", u"http://host:80?q=a:b"},
      {u"", u"http://"},
      {u"https://a", u"https://a"},
      {u"ftp://b", u"ftp://b"},
      {u"mailto:x", u"mailto:x"},
      {u"file:///c:/x", u"file:///c:/x"},
      {u"svn+ssh://h/r", u"svn+ssh://h/r"},
      {u"C:\\dir\\page.html", u"C:\\dir\\page.html"},
      {u"d:/x", u"d:/x"},
      {u"1http://x", u"http://1http://x"},
  };
  // HasUrlScheme must be true exactly for the addresses that WithDefaultScheme leaves alone.
  for (const auto& [url, expected] : cases) {
    EXPECT_EQ(WithDefaultScheme(url), expected) << WideToUtf8(url);
    EXPECT_EQ(HasUrlScheme(url), url == expected) << WideToUtf8(url);
  }
}

// Each byte of the UTF-8 form becomes one unit with that value; ASCII text comes back as it was.
TEST(Utf8AsUnits, GivesOneUnitPerByte) {
  EXPECT_EQ(Utf8AsUnits(u"\u00e9"), WideString({0xC3, 0xA9}));
  EXPECT_EQ(Utf8AsUnits(u"a\u20ac"), WideString({u'a', 0xE2, 0x82, 0xAC}));
  EXPECT_EQ(Utf8AsUnits(u"plain"), u"plain");
}

// The native build's code page is Windows-1252: it has é and €, but not 中.
TEST(FormEncodeParameter, EncodesCodePageOrUtf8Bytes) {
  struct Case {
    WideString value;
    bool sendAsUtf8;
    WideString expected;
  };
  // A space becomes "+" and escapes use lower-case hex. Without sendAsUtf8, a value the code page
  // can hold is sent as its single bytes, so "€" is "%80". A literal "?" is escaped like any other
  // reserved character.
  const Case cases[] = {
      {u"a b&c", true, u"a+b%26c"},
      {u"a b&c", false, u"a+b%26c"},
      {u"Az09@*._-$!'()", false, u"Az09@*._-$!'()"},
      {u"/?=#%+~,", false, u"%2f%3f%3d%23%25%2b%7e%2c"},
      {u"\u00e9", true, u"%c3%a9"},
      {u"\u00e9", false, u"%e9"},
      {u"\u20ac", false, u"%80"},
      {u"\u20ac", true, u"%e2%82%ac"},
      {u"\u4e2d", false, u"%e4%b8%ad"},
      {u"\u00e9\u4e2d", false, u"%c3%a9%e4%b8%ad"},  // one character the code page lacks: all UTF-8
      {u"?", false, u"%3f"},
      {u"\U0001F600", false, u"%f0%9f%98%80"},
      {u"", false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormEncodeParameter(c.value, c.sendAsUtf8), c.expected)
        << WideToUtf8(c.value) << (c.sendAsUtf8 ? " as UTF-8" : " in the code page");
  }
}

}  // namespace
}  // namespace quillora
