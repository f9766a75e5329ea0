#pragma once
// The bytes of one value, held inline when small: most values are integers and short
// texts, and a tree file holds many thousands of them.
#include <cstdint>
#include <cstring>
#include <memory>

#include "framework/exception.h"

namespace quillora {

class TValueBytes {
 public:
  static constexpr size_t kInlineBytes = 16;

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const uint8_t* data() const { return size_ <= kInlineBytes ? inline_ : heap_.get(); }

  void assign(const uint8_t* bytes, size_t count) {
    if (count > UINT32_MAX) throw Exception(u"A value is too large for a tree document.");
    if (count <= kInlineBytes) {
      heap_.reset();
    } else if (count > size_ || size_ <= kInlineBytes) {
      heap_ = std::make_unique_for_overwrite<uint8_t[]>(count);
    }
    size_ = static_cast<uint32_t>(count);
    if (count) std::memcpy(const_cast<uint8_t*>(data()), bytes, count);
  }
  template <class Container>
  void assign(const Container& bytes) {
    assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }

 private:
  uint32_t size_ = 0;
  uint8_t inline_[kInlineBytes] = {};
  std::unique_ptr<uint8_t[]> heap_;
};

}  // namespace quillora
