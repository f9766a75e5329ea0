/*
 * Converts typed values to the texts stored in XML attributes and back, and checks names and texts
 * against XML 1.0 character rules. Integers go through std::from_chars and std::to_string, and
 * booleans through "1" and "0", so the texts do not depend on the locale; byte blocks become
 * hexadecimal. A parsing failure throws an Exception quoting the text, while an empty text yields
 * the caller's default.
 */
#include "persistence/xml_value_text.h"

#include <charconv>
#include <initializer_list>
#include <utility>

#include "framework/exception.h"

namespace quillora::xml_text {

namespace {

template <class Int>
Int ParseInteger(const WideString& text, Int defaultValue) {
  // An empty text means no value and gives the default. A text of only spaces is not empty and
  // fails to parse.
  if (text.empty()) return defaultValue;
  std::string ascii;
  for (char16_t c : text) {
    if (c > 0x7F) throw Exception(u"'" + text + u"' is not a valid integer value.");
    ascii.push_back(static_cast<char>(c));
  }
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // std::from_chars accepts a leading minus but not a plus, so one plus sign is skipped: "+42"
  // gives 42, while "+" alone leaves nothing to parse and throws.
  if (first != last && *first == '+') ++first;
  Int value = 0;
  const auto result = std::from_chars(first, last, value);
  // The whole text must be consumed and must fit the type: "42x" fails on the end pointer, and
  // "3000000000" for int32_t fails as out of range.
  if (result.ec != std::errc() || result.ptr != last) throw Exception(u"'" + text + u"' is not a valid integer value.");
  return value;
}

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

bool InRanges(char16_t c, std::initializer_list<std::pair<char16_t, char16_t>> ranges) {
  for (const auto& [low, high] : ranges)
    if (c >= low && c <= high) return true;
  return false;
}

// Surrogates stand for the characters from U+10000 on, which are all name characters.
bool IsNameStart(char16_t c) {
  return InRanges(c, {{u':', u':'}, {u'A', u'Z'}, {u'_', u'_'}, {u'a', u'z'}, {0xC0, 0xD6}, {0xD8, 0xF6},
                      {0xF8, 0x2FF}, {0x370, 0x37D}, {0x37F, 0x1FFF}, {0x200C, 0x200D}, {0x2070, 0x218F},
                      {0x2C00, 0x2FEF}, {0x3001, 0xDFFF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}});
}

bool IsNameChar(char16_t c) {
  return IsNameStart(c) ||
         InRanges(c, {{u'-', u'.'}, {u'0', u'9'}, {0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}});
}

}  // namespace

WideString FromBool(bool value) { return value ? u"1" : u"0"; }

bool ToBool(const WideString& text, bool defaultValue) {
  if (text.empty()) return defaultValue;
  return text != u"0";
}

WideString FromInt(int64_t value) { return Utf8ToWide(std::to_string(value)); }

int32_t ToInt32(const WideString& text, int32_t defaultValue) { return ParseInteger<int32_t>(text, defaultValue); }
int64_t ToInt64(const WideString& text, int64_t defaultValue) { return ParseInteger<int64_t>(text, defaultValue); }

WideString FromBytes(const uint8_t* data, size_t size) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  // Each byte gives two digits, high nibble first: {0x0A, 0xFF} becomes "0AFF".
  WideString text(size * 2, u'0');
  for (size_t i = 0; i < size; ++i) {
    text[2 * i] = kDigits[data[i] >> 4];
    text[2 * i + 1] = kDigits[data[i] & 0x0F];
  }
  return text;
}

std::vector<uint8_t> ToBytes(const WideString& text) {
  // An odd length rounds down: "ABC" gives the single byte 0xAB.
  std::vector<uint8_t> bytes(text.size() / 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int high = HexDigit(text[2 * i]);
    const int low = HexDigit(text[2 * i + 1]);
    if (high < 0 || low < 0) throw Exception(u"'" + text + u"' is not a valid hexadecimal value.");
    bytes[i] = static_cast<uint8_t>(high << 4 | low);
  }
  return bytes;
}

bool IsValidName(WideStringView name) {
  // The text check applies to the whole name, the start rule to its first character and the
  // name-character rule to the rest; an empty name is never valid.
  if (name.empty() || !IsNameStart(name[0]) || !IsValidText(name)) return false;
  for (char16_t c : name.substr(1))
    if (!IsNameChar(c)) return false;
  return true;
}

bool IsValidText(WideStringView text) { return IsPlainText(text); }

}  // namespace quillora::xml_text
