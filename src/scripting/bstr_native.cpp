// Counted strings on the native build, laid out as the system's: a 32-bit byte count before
// the text and a zero code unit after it.
#include <cstdlib>
#include <cstring>
#include <new>

#include "scripting/variant_value.h"

namespace quillora {

char16_t* AllocBStr(const char16_t* text, size_t length) {
  auto* block = static_cast<uint8_t*>(std::malloc(4 + (length + 1) * sizeof(char16_t)));
  if (!block) throw std::bad_alloc();
  const auto bytes = static_cast<uint32_t>(length * sizeof(char16_t));
  std::memcpy(block, &bytes, 4);
  auto* result = reinterpret_cast<char16_t*>(block + 4);
  if (text && length) std::memcpy(result, text, length * sizeof(char16_t));
  result[length] = 0;
  return result;
}

void FreeBStr(char16_t* text) {
  if (text) std::free(reinterpret_cast<uint8_t*>(text) - 4);
}

size_t BStrLength(const char16_t* text) {
  if (!text) return 0;
  uint32_t bytes;
  std::memcpy(&bytes, reinterpret_cast<const uint8_t*>(text) - 4, 4);
  return bytes / sizeof(char16_t);
}

}  // namespace quillora
