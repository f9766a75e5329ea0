/*
 * Copies between the caller and a block the stream never owns or grows; SetSize may lower the
 * recorded size but never raise it past the size given at construction.
 */
#include "framework/fixed_memory_stream.h"

#include <algorithm>
#include <cstring>

#include "framework/exception.h"

namespace quillora {

size_t TFixedMemoryStream::Read(void* buffer, size_t count) {
  if (position_ >= size_ || count == 0) return 0;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(count, size_ - position_));
  std::memcpy(buffer, memory_ + position_, n);
  position_ += n;
  return n;
}

void TFixedMemoryStream::Write(const void* data, size_t count) {
  if (count == 0) return;
  if (readOnly_) throw Exception(u"The memory block is read-only.");
  // Testing position_ > size_ first keeps size_ - position_ from wrapping after a Seek past the
  // end; at size 10 and position 8, a 3-byte write throws and copies nothing.
  if (position_ > size_ || count > size_ - position_) throw Exception(u"Out of range.");
  std::memcpy(memory_ + position_, data, count);
  position_ += count;
}

void TFixedMemoryStream::SetSize(uint64_t size) {
  // Unlike a stream that owns its memory, this one can never reach past its block.
  if (size > capacity_) throw Exception(u"Out of range.");
  size_ = size;
}

}  // namespace quillora
