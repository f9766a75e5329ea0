/*
 * Builds the strings that URL-style actions pass on: mailto links from mail fields, addresses
 * given a default http scheme, and form-encoded parameter values. Escaping works on bytes.
 * Characters are first converted to UTF-8, or for forms optionally to the system code page, and
 * each unsafe byte becomes a percent escape in the caller's hex case.
 */
#include "actions/url_composition.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillora {

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// `digits` is a 16-character table that also sets the case; it is indexed by the high nibble and
// then the low one, so 0xE2 with upper-case digits gives "%E2".
void AppendHexByte(WideString& out, unsigned char byte, const char* digits) {
  out.push_back(u'%');
  out.push_back(static_cast<char16_t>(digits[byte >> 4]));
  out.push_back(static_cast<char16_t>(digits[byte & 0x0F]));
}

bool IsFormSafe(unsigned char byte) {
  constexpr std::string_view kMarks = "@*._-$!'()";
  return IsAsciiLetter(byte) || IsAsciiDigit(byte) || kMarks.find(static_cast<char>(byte)) != kMarks.npos;
}

// "host:8080", "host:8080/path": the text after the colon is a port when it is digits up
// to the end or to the start of the path, query or fragment.
bool IsPortAt(WideStringView url, size_t colon) {
  size_t i = colon + 1;
  while (i < url.size() && IsAsciiDigit(url[i])) ++i;
  // With no digits after the colon, as in "mailto:x", there is no port.
  if (i == colon + 1) return false;
  return i == url.size() || url[i] == u'/' || url[i] == u'?' || url[i] == u'#';
}

}  // namespace

WideString EscapeMailtoValue(WideStringView value) {
  WideString out;
  out.reserve(value.size());
  // Whole characters, not UTF-16 units: a mail program reads the escapes as UTF-8.
  size_t plainStart = 0;
  // The whole run since the last letter or digit is converted in one piece, so a surrogate pair
  // becomes one character's UTF-8 bytes and is not split into two lone halves.
  auto flushEscaped = [&](size_t end) {
    for (char byte : WideToUtf8(value.substr(plainStart, end - plainStart))) {
      AppendHexByte(out, static_cast<unsigned char>(byte), "0123456789ABCDEF");
    }
  };
  for (size_t i = 0; i < value.size(); ++i) {
    if (IsAsciiLetter(value[i]) || IsAsciiDigit(value[i])) {
      flushEscaped(i);
      out.push_back(value[i]);
      plainStart = i + 1;
    }
  }
  flushEscaped(value.size());
  return out;
}

WideString ComposeMailtoUrl(const TMailFields& fields) {
  WideString url = u"mailto:" + EscapeMailtoValue(fields.Recipients);
  const std::pair<const char16_t*, const WideString*> query[] = {
      {u"cc", &fields.CC}, {u"bcc", &fields.BCC}, {u"subject", &fields.Subject}, {u"body", &fields.Body}};
  char16_t separator = u'?';
  for (const auto& [name, value] : query) {
    if (value->empty()) continue;
    url.push_back(separator);
    url += name;
    url.push_back(u'=');
    url += EscapeMailtoValue(*value);
    // The separator changes only after a field has been written, so skipped empty fields never
    // leave "?&" or a leading "&".
    separator = u'&';
  }
  return url;
}

bool HasUrlScheme(WideStringView url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return false;
  size_t i = 1;
  while (i < url.size() &&
         (IsAsciiLetter(url[i]) || IsAsciiDigit(url[i]) || url[i] == u'+' || url[i] == u'-' || url[i] == u'.')) {
    ++i;
  }
  // The colon must come right after the run of scheme characters, so "ab" or "a b:" has no scheme.
  return i < url.size() && url[i] == u':' && !IsPortAt(url, i);
}

WideString WithDefaultScheme(const WideString& url) {
  return HasUrlScheme(url) ? url : u"http://" + url;
}

WideString Utf8AsUnits(WideStringView text) {
  WideString out;
  // Going through unsigned char keeps bytes 0x80 to 0xFF as units 0x0080 to 0x00FF instead of
  // sign-extending them.
  for (char byte : WideToUtf8(text)) out.push_back(static_cast<unsigned char>(byte));
  return out;
}

WideString FormEncodeParameter(WideStringView value, bool sendAsUtf8) {
  std::optional<std::string> bytes;
  if (!sendAsUtf8) bytes = WideToAnsiExact(value);
  if (!bytes) bytes = WideToUtf8(value);
  WideString out;
  out.reserve(bytes->size());
  for (char c : *bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsFormSafe(byte)) {
      // Every safe byte is ASCII, so it maps to the same UTF-16 unit.
      out.push_back(byte);
    } else if (byte == ' ') {
      out.push_back(u'+');
    } else {
      AppendHexByte(out, byte, "0123456789abcdef");
    }
  }
  return out;
}

}  // namespace quillora
