#pragma once
// Byte streams: the medium every document format reads from and writes to.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TStream {
 public:
  virtual ~TStream() = default;
  // Reads up to count bytes; returns how many were read (fewer only at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes all bytes or throws.
  virtual void Write(const void* data, size_t count) = 0;
  virtual uint64_t Position() const = 0;
  virtual void Seek(uint64_t position) = 0;
  virtual uint64_t Size() const = 0;

  uint64_t Remaining() const { return Size() - Position(); }
  // Reads exactly count bytes or throws EReadError.
  void ReadExact(void* buffer, size_t count);
  // Everything from the position to the end; fails beyond maxBytes rather than allocating it.
  std::vector<uint8_t> ReadRest(uint64_t maxBytes);
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* data, size_t count) override;
  uint64_t Position() const override { return position_; }
  void Seek(uint64_t position) override;
  uint64_t Size() const override { return bytes_.size(); }

  // Room for count bytes at the position, which moves past them; the caller fills them.
  uint8_t* Extend(size_t count);
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  std::vector<uint8_t> TakeBytes() { position_ = 0; return std::move(bytes_); }
  void Reserve(size_t bytes) { bytes_.reserve(bytes); }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace quillora
