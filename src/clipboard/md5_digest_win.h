#pragma once
// MD5 through the system's crypto API: how clips are compared for duplicates.
#include <array>
#include <cstdint>

#include "clipboard/clipboard_formats.h"

namespace quillora {

class TMd5Digest : public IDigest {
 public:
  TMd5Digest();
  ~TMd5Digest() override;
  TMd5Digest(const TMd5Digest&) = delete;
  TMd5Digest& operator=(const TMd5Digest&) = delete;

  void Update(const void* data, size_t count) override;
  // The digest of everything fed so far; the object can't be fed afterwards.
  std::array<uint8_t, 16> Finish();

 private:
  void* algorithm_ = nullptr;
  void* hash_ = nullptr;
};

// The MD5 of the snapshot's data, the same whatever the order of its formats.
std::array<uint8_t, 16> ComputeDigest(const TSystemClipboard& snapshot);

}  // namespace quillora
