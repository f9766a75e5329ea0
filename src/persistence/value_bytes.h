#pragma once
// The bytes of one value. Small values live inline (most are integers and short texts);
// larger ones live on the heap, or stay in the loaded document they were read from as long
// as the owner of the value keeps that document alive (see the binary loader's pair blocks).
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/exception.h"

namespace quillora {

// Copies a few bytes without a call: trees copy many short names and values, and a call to
// the C library's memcpy costs more than the copy (notably under the Windows runtime).
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t count) {
  if (count >= 8 && count <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + count - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + count - 8, &tail, 8);
  } else if (count >= 4 && count < 8) {
    uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + count - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + count - 4, &tail, 4);
  } else if (count < 4) {
    for (size_t i = 0; i < count; ++i) to[i] = from[i];
  } else {
    std::memcpy(to, from, count);
  }
}

class TValueBytes {
 public:
  static constexpr size_t kInlineBytes = 16;

  TValueBytes() = default;
  TValueBytes(TValueBytes&& other) noexcept { *this = std::move(other); }
  TValueBytes& operator=(TValueBytes&& other) noexcept {
    size_ = other.size_;
    std::memcpy(inline_, other.inline_, kInlineBytes);
    heap_ = std::move(other.heap_);
    outside_ = other.outside_;
    other.size_ = 0;
    other.outside_ = nullptr;
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* data() const { return size_ <= kInlineBytes ? inline_ : outside_; }

  // Copies the bytes.
  void assign(const uint8_t* bytes, size_t count) {
    CheckSize(count);
    if (count <= kInlineBytes) {
      uint8_t copy[kInlineBytes];
      CopyBytes(copy, bytes, count);  // the bytes may be this value's own
      CopyBytes(inline_, copy, count);
      heap_.reset();
      outside_ = nullptr;
    } else {
      auto copy = std::make_unique_for_overwrite<uint8_t[]>(count);
      std::memcpy(copy.get(), bytes, count);
      heap_ = std::move(copy);
      outside_ = heap_.get();
    }
    size_ = static_cast<uint32_t>(count);
  }
  template <class Container>
  void assign(const Container& bytes) {
    assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  // Refers to bytes that outlive this value (small values are still copied inline).
  void borrow(const uint8_t* bytes, size_t count) {
    if (count <= kInlineBytes) return assign(bytes, count);
    CheckSize(count);
    heap_.reset();
    outside_ = bytes;
    size_ = static_cast<uint32_t>(count);
  }

 private:
  static void CheckSize(size_t count) {
    if (count > INT32_MAX) throw Exception(u"A value is too large for a tree document.");
  }

  uint32_t size_ = 0;
  uint8_t inline_[kInlineBytes] = {};
  std::unique_ptr<uint8_t[]> heap_;
  const uint8_t* outside_ = nullptr;
};

}  // namespace quillora
