#pragma once
// Dispatch argument lists as a script engine builds them: arguments in reverse order, the
// named ones first.
#include <vector>

#include "scripting/dispatch_codes.h"
#include "scripting/variant_value.h"

namespace quillora::test {

struct TCallArgs {
  // positional in call order; named as (parameter index, value) pairs
  explicit TCallArgs(std::vector<TScriptVariant> positional, std::vector<std::pair<int32_t, TScriptVariant>> named = {}) {
    for (auto& [id, value] : named) {
      ids.push_back(id);
      values.push_back(std::move(value));
    }
    for (size_t i = positional.size(); i-- > 0;) values.push_back(std::move(positional[i]));
    params = TDispParams{values.empty() ? nullptr : values.data(), ids.empty() ? nullptr : ids.data(),
                         static_cast<uint32_t>(values.size()), static_cast<uint32_t>(ids.size())};
  }
  TCallArgs(const TCallArgs&) = delete;

  std::vector<TScriptVariant> values;
  std::vector<int32_t> ids;
  TDispParams params;
};

}  // namespace quillora::test
