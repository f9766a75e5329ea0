#pragma once
// Builds a long UTF-16 text in a target string with few reallocations: the target is kept
// longer than what was written and grows in large steps; Finish cuts it to the written part.
#include <cstddef>
#include <optional>

#include "framework/wide_string.h"

namespace quillora {

class TWideStringBufferWriter {
 public:
  static constexpr size_t kGrowth = 1024;

  // Starts writing at the beginning of the target; see Reset.
  explicit TWideStringBufferWriter(WideString& target, std::optional<size_t> capacity = std::nullopt)
      : target_(target) {
    Reset(capacity);
  }

  // Nothing is written yet; the target's length becomes the capacity (its current length
  // plus kGrowth when none is given).
  void Reset(std::optional<size_t> capacity = std::nullopt);
  // Copies the text at the written count; a target too short grows by kGrowth, or by the
  // text's length plus kGrowth for a text longer than kGrowth.
  void Write(WideStringView text);
  // The target's length becomes the written count.
  void Finish();

  size_t Written() const { return written_; }

 private:
  WideString& target_;
  size_t written_ = 0;
};

}  // namespace quillora
