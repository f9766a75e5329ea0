#pragma once
// Parameter placeholders in action fields: %* the whole parameter text, %0 the command,
// %1 to %9 single parameters, %% one percent sign.
#include <functional>

#include "framework/wide_string.h"

namespace quillora {

// The text with its placeholders replaced; `parameter` gives the value for a digit and
// `transform` is applied to every inserted value (never to the text around it). Other "%x"
// forms stay as they are; a "%" at the very end stays one "%".
WideString SubstitutePlaceholders(WideStringView text, const WideString& parameterText,
                                  const std::function<WideString(int index)>& parameter,
                                  const std::function<WideString(const WideString&)>& transform);

}  // namespace quillora
