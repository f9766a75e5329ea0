#pragma once
// Class and object identities: 16 bytes in the in-memory GUID layout (the first three
// fields little-endian), stored as raw bytes.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

struct TGuid {
  std::array<uint8_t, 16> Bytes{};

  bool IsNull() const;
  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; throws on anything else.
  static TGuid FromString(std::string_view text);
  std::string ToString() const;
  bool operator==(const TGuid&) const = default;
  auto operator<=>(const TGuid&) const = default;
};

// A new random identity (version 4).
TGuid NewGuid();

}  // namespace quillora
