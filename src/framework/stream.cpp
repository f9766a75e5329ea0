/*
 * Gives every stream exact and bounded reads built on its own Read and Size. An in-memory stream
 * keeps its bytes in a vector whose size is the stream's size, and Seek never lets the position
 * pass that size.
 */
#include "framework/stream.h"

#include <algorithm>
#include <cstring>

#include "framework/exception.h"

namespace quillora {

void TStream::ReadExact(void* buffer, size_t count) {
  if (Read(buffer, count) != count) throw EReadError(u"Stream read error: the data ends early.");
}

std::vector<uint8_t> TStream::ReadRest(uint64_t maxBytes) {
  const uint64_t rest = Remaining();
  if (rest > maxBytes)
    throw Exception(u"The data is too large (" + Utf8ToWide(std::to_string(rest)) + u" bytes, at most " +
                    Utf8ToWide(std::to_string(maxBytes)) + u").");
  std::vector<uint8_t> bytes(static_cast<size_t>(rest));
  ReadExact(bytes.data(), bytes.size());
  return bytes;
}

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const size_t n = std::min(count, available);
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

void TMemoryStream::Write(const void* data, size_t count) {
  if (!count) return;
  const size_t end = position_ + count;
  if (end > bytes_.size()) {
    // Doubling the capacity keeps many small writes cheap: at capacity 16, a write ending at 20
    // reserves 32.
    if (end > bytes_.capacity()) bytes_.reserve(std::max(end, bytes_.capacity() * 2));
    bytes_.resize(end);
  }
  std::memcpy(bytes_.data() + position_, data, count);
  position_ = end;
}

uint8_t* TMemoryStream::Extend(size_t count) {
  const size_t start = position_;
  // The new bytes are zero until the caller fills them, and the pointer stays valid only until the
  // next write that grows the vector.
  if (start + count > bytes_.size()) bytes_.resize(start + count);
  position_ = start + count;
  return bytes_.data() + start;
}

void TMemoryStream::Seek(uint64_t position) {
  if (position > bytes_.size()) throw Exception(u"Stream seek past the end.");
  position_ = static_cast<size_t>(position);
}

}  // namespace quillora
