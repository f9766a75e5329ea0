/*
 * Converts identities to and from their braced text and makes random ones. FromString and ToString
 * use one byte order, so text that is read back prints the same digits, in upper case. NewGuid
 * fills all 16 bytes from one shared generator under a lock, then stamps the version and variant
 * bits.
 */
#include "framework/guid.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "framework/exception.h"

namespace quillora {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TGuid::IsNull() const {
  for (uint8_t b : Bytes)
    if (b) return false;
  return true;
}

TGuid TGuid::FromString(std::string_view text) {
  // Text order of the digits → byte position: the first three fields are little-endian.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-' || text[14] != '-' ||
      text[19] != '-' || text[24] != '-')
    throw Exception("'" + std::string(text) + "' is not a GUID.");
  TGuid guid;
  int digit = 0;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '-') continue;
    const int high = HexValue(text[i]);
    const int low = HexValue(text[++i]);
    if (high < 0 || low < 0) throw Exception("'" + std::string(text) + "' is not a GUID.");
    // The first pair of digits, as in {AB......}, lands in Bytes[3], and ToString prints b[3]
    // first, so the pair comes back in place.
    guid.Bytes[kOrder[digit++]] = static_cast<uint8_t>(high << 4 | low);
  }
  return guid;
}

std::string TGuid::ToString() const {
  const auto& b = Bytes;
  char text[40];
  std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

TGuid NewGuid() {
  static std::mutex lock;
  // The generator is seeded once, on the first call, from the system's random device.
  static std::mt19937_64 generator{std::random_device{}()};
  TGuid guid;
  {
    std::lock_guard<std::mutex> hold(lock);
    for (int i = 0; i < 16; i += 8) {
      const uint64_t random = generator();
      for (int j = 0; j < 8; ++j) guid.Bytes[i + j] = static_cast<uint8_t>(random >> (8 * j));
    }
  }
  // Byte 7 is printed first in the third group, so that group always starts with the digit 4.
  guid.Bytes[7] = static_cast<uint8_t>((guid.Bytes[7] & 0x0F) | 0x40);  // version 4
  guid.Bytes[8] = static_cast<uint8_t>((guid.Bytes[8] & 0x3F) | 0x80);  // variant
  return guid;
}

}  // namespace quillora
