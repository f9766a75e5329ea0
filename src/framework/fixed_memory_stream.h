#pragma once
// A stream over a memory block someone else owns (a locked clipboard handle, a mapped view):
// reads and writes stay inside the block, which never grows.
#include <cstddef>
#include <cstdint>

#include "framework/stream.h"

namespace quillora {

class TFixedMemoryStream : public TStream {
 public:
  TFixedMemoryStream(void* memory, size_t size) : memory_(static_cast<uint8_t*>(memory)), size_(size) {}
  TFixedMemoryStream(const void* memory, size_t size)
      : memory_(static_cast<uint8_t*>(const_cast<void*>(memory))), size_(size), readOnly_(true) {}

  // At most what is left before the end; nothing beyond it.
  size_t Read(void* buffer, size_t count) override;
  // "Out of range." when the bytes would pass the end; the position then stays.
  void Write(const void* data, size_t count) override;
  uint64_t Position() const override { return position_; }
  // Anywhere, even beyond the end (reads there give nothing).
  void Seek(uint64_t position) override { position_ = position; }
  uint64_t Size() const override { return size_; }
  // Records a smaller size (the block itself stays as it is); a larger one is out of range.
  void SetSize(uint64_t size);

 private:
  uint8_t* memory_;
  uint64_t size_;
  uint64_t capacity_ = size_;
  uint64_t position_ = 0;
  bool readOnly_ = false;
};

}  // namespace quillora
