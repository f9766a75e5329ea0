/*
 * Checks and cleans command texts with the key processor's separator test. Lowercase ASCII letters
 * are raised before the test. Validation gathers each separator found once into an exception
 * message, and both strip functions filter text through the same test.
 */
#include "triggering/command_text.h"

#include <algorithm>
#include <iterator>

#include "framework/exception.h"
#include "triggering/keyboard_processors.h"

namespace quillora {

namespace {

WideString SeparatorName(char c) {
  if (c == '\t') return u"Tab";
  if (c == ' ') return u"Space";
  return AnsiToWide(std::string_view(&c, 1));
}

}  // namespace

bool IsCommandTextSeparator(uint8_t c) {
  const auto upper = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return IsCommandSeparator(upper, false);
}

void ValidateCommandText(std::string_view text) {
  std::string found;
  for (char c : text)
    if (IsCommandTextSeparator(static_cast<uint8_t>(c)) && found.find(c) == std::string::npos) found += c;
  if (found.empty()) return;
  WideString message = u"Command can not include following text,\r\n";
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) message += u", ";
    message += SeparatorName(found[i]);
  }
  throw Exception(std::move(message));
}

std::string StripSeparators(std::string_view text) {
  std::string result;
  std::copy_if(text.begin(), text.end(), std::back_inserter(result),
               [](char c) { return !IsCommandTextSeparator(static_cast<uint8_t>(c)); });
  return result;
}

WideString StripSeparators(WideStringView text) {
  WideString result;
  std::copy_if(text.begin(), text.end(), std::back_inserter(result),
               [](char16_t c) { return c < 255 && !IsCommandTextSeparator(static_cast<uint8_t>(c)); });
  return result;
}

}  // namespace quillora
