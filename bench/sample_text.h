#pragma once
// The text the typing and expansion benchmarks send.
#include "framework/wide_string.h"

namespace quillora {

// Text of the length with a CR LF line break every 60 characters and a few non-ASCII letters.
inline WideString SampleText(size_t length) {
  WideString text;
  text.reserve(length);
  const WideString words = u"Quick brown fox jumps over the lazy dog: Grüße, café, 42 € ";
  while (text.size() < length) {
    if (text.size() % 62 == 60 && text.size() + 2 <= length)
      text += u"\r\n";
    else
      text += words[text.size() % words.size()];
  }
  return text;
}

}  // namespace quillora
