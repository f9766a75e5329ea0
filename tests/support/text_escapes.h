/*
 * Turns the escapes in a test tool's argument into the characters they stand for, in one pass from
 * left to right, and copies everything else unchanged.
 */
#pragma once
// Texts given to the test tools on their command line: \n, \r, \t, \\ and \u{hex} escapes.
#include <string>

#include "framework/exception.h"
#include "framework/wide_string.h"

namespace quillora {

inline WideString Unescape(const WideString& text) {
  WideString out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text is kept as it is.
    if (text[i] != u'\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char16_t kind = text[++i];
    if (kind == u'n') {
      out += u'\n';
    } else if (kind == u'r') {
      out += u'\r';
    } else if (kind == u't') {
      out += u'\t';
    } else if (kind == u'u' && i + 1 < text.size() && text[i + 1] == u'{') {
      const size_t close = text.find(u'}', i);
      if (close == WideString::npos) throw Exception("unclosed \\u{ escape");
      const auto code = static_cast<char32_t>(std::stoul(WideToUtf8(text.substr(i + 2, close - i - 2)), nullptr, 16));
      if (code >= 0x10000) {
        // Code points past 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D and then 0xDE00.
        out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
      } else {
        out += static_cast<char16_t>(code);
      }
      i = close;
    } else {
      out += kind;
    }
  }
  return out;
}

}  // namespace quillora
