#include "framework/wide_string_buffer_writer.h"

#include <algorithm>

namespace quillora {

void TWideStringBufferWriter::Reset(std::optional<size_t> capacity) {
  written_ = 0;
  target_.resize(capacity.value_or(target_.size() + kGrowth));
}

void TWideStringBufferWriter::Write(WideStringView text) {
  if (target_.size() < written_ + text.size())
    target_.resize(target_.size() + (text.size() > kGrowth ? text.size() + kGrowth : kGrowth));
  // One step of growth may still fall short when the target was given a tiny capacity.
  if (target_.size() < written_ + text.size()) target_.resize(written_ + text.size() + kGrowth);
  std::copy(text.begin(), text.end(), target_.begin() + static_cast<ptrdiff_t>(written_));
  written_ += text.size();
}

void TWideStringBufferWriter::Finish() { target_.resize(written_); }

}  // namespace quillora
