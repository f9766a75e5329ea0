/*
 * Copies the text one character at a time and expands each "%" pair: "%*" and a digit are filled
 * in through the caller's callbacks, with the transform applied only to the inserted values. Any
 * other pair is copied unchanged.
 */
#include "actions/parameter_substitution.h"

namespace quillora {

WideString SubstitutePlaceholders(WideStringView text, const WideString& parameterText,
                                  const std::function<WideString(int index)>& parameter,
                                  const std::function<WideString(const WideString&)>& transform) {
  WideString out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      out.push_back(text[i]);
      continue;
    }
    // The end of the text reads as a second "%", so a trailing "%" stays one "%".
    const char16_t next = i + 1 < text.size() ? text[i + 1] : u'%';
    // The character after "%" is consumed here as well, so "%%1" gives "%1" and not parameter 1.
    ++i;
    if (next == u'%') {
      out.push_back(u'%');
    } else if (next == u'*') {
      out += transform(parameterText);
    } else if (next >= u'0' && next <= u'9') {
      // Only one digit is read, so "%12" is parameter 1 followed by a plain "2".
      out += transform(parameter(next - u'0'));
    } else {
      out.push_back(u'%');
      out.push_back(next);
    }
  }
  return out;
}

}  // namespace quillora
