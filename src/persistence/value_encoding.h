/*
 * Inline converters between integers, UTF-16 text and bytes, shared by the tree formats. Writers
 * return fixed arrays or vectors. Readers take a pointer and a size, and they never read past the
 * size.
 */
#pragma once
// Typed values as stored bytes (little-endian), and their size-checked reads:
// a value too short for the type reads as the caller's default.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora::value_encoding {

using Bytes = std::vector<uint8_t>;

inline std::array<uint8_t, 4> FromInt32(int32_t value) {
  // Shifting an unsigned copy keeps negative values defined: -2 becomes FE FF FF FF.
  const auto u = static_cast<uint32_t>(value);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

inline std::array<uint8_t, 8> FromInt64(int64_t value) {
  std::array<uint8_t, 8> bytes{};
  const auto u = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(u >> (8 * i));
  return bytes;
}

inline Bytes FromWide(const WideString& text) {
  Bytes bytes(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  return bytes;
}

// Only the first byte counts; any nonzero byte is true.
inline bool ToBool(const uint8_t* data, size_t size, bool defaultValue) { return size < 1 ? defaultValue : data[0] != 0; }

inline int32_t ToInt32(const uint8_t* data, size_t size, int32_t defaultValue) {
  if (size < 4) return defaultValue;
  // Bytes past the fourth are ignored, so a longer value reads as its low 32 bits.
  return static_cast<int32_t>(uint32_t{data[0]} | uint32_t{data[1]} << 8 | uint32_t{data[2]} << 16 |
                              uint32_t{data[3]} << 24);
}

inline int64_t ToInt64(const uint8_t* data, size_t size, int64_t defaultValue) {
  if (size < 8) return defaultValue;
  uint64_t u = 0;
  // Walks from the eighth byte down, so the first byte lands lowest, matching FromInt64.
  for (int i = 7; i >= 0; --i) u = u << 8 | data[i];
  return static_cast<int64_t>(u);
}

inline std::string ToString(const uint8_t* data, size_t size, const std::string& defaultValue) {
  // An empty value reads as the default, so an empty stored string can't be told from it.
  return size == 0 ? defaultValue : std::string(reinterpret_cast<const char*>(data), size);
}

inline WideString ToWide(const uint8_t* data, size_t size, const WideString& defaultValue) {
  // Zero or an odd byte count gives the default; 41 00 decodes to u'A'.
  if (size == 0 || size % 2) return defaultValue;
  WideString text(size / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  return text;
}

}  // namespace quillora::value_encoding
