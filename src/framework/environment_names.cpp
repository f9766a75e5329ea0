/*
 * Expands %NAME% references from the process environment, copying unresolved ones literally.
 */
#include "framework/environment_names.h"

#include <cstdlib>

namespace quillora {

WideString ExpandEnvironmentFromProcess(const WideString& text) {
  WideString result;
  size_t position = 0;
  while (position < text.size()) {
    const size_t open = text.find(u'%', position);
    if (open == WideString::npos) break;
    const size_t close = text.find(u'%', open + 1);
    if (close == WideString::npos) break;
    result.append(text, position, open - position);
    const WideString name = text.substr(open + 1, close - open - 1);
    // An empty name, from "%%", skips the lookup and both signs are copied.
    const char* value = name.empty() ? nullptr : std::getenv(WideToUtf8(name).c_str());
    if (value)
      result += Utf8ToWide(value);
    else
      result.append(text, open, close - open + 1);
    // Resuming past the closing sign: with A unset, "%A%B%" keeps "%A%", then the lone last "%"
    // stays.
    position = close + 1;
  }
  result.append(text, position, WideString::npos);
  return result;
}

}  // namespace quillora
