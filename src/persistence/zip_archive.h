#pragma once
// The zip archives of single-zip trees: one deflated entry, no folders.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora {

// Entries that would unpack to more than this are refused as damaged or hostile.
constexpr uint64_t kMaxZipEntryBytes = 256ull << 20;

// How hard the entry is deflated. Every choice writes the same format (method "deflated"),
// which every reader of these archives reads; only the time spent and the size differ.
enum class TZipCompression : uint8_t {
  Normal,  // zlib's default level
  // zlib's fastest level, and no compression at all (stored blocks inside the deflate
  // stream) when a sample of the data does not shrink: for large data written while the
  // user waits, such as a picture, where the normal level costs many times the write.
  Fast,
};

// A whole archive holding one entry.
std::vector<uint8_t> WriteSingleEntryZip(std::string_view entryName, const uint8_t* data, size_t size,
                                         TZipCompression compression = TZipCompression::Normal);

// The content of the archive's first entry, whatever its name. Checks the archive's
// structure, the entry's size against maxBytes and its CRC; throws on any fault.
std::vector<uint8_t> ReadFirstZipEntry(const uint8_t* archive, size_t size, uint64_t maxBytes = kMaxZipEntryBytes);

}  // namespace quillora
