#pragma once
// The zip archives of single-zip trees: one deflated entry, no folders.
#include <cstdint>
#include <string_view>
#include <vector>

namespace quillora {

// Entries that would unpack to more than this are refused as damaged or hostile.
constexpr uint64_t kMaxZipEntryBytes = 256ull << 20;

// A whole archive holding one entry, deflated at the normal level.
std::vector<uint8_t> WriteSingleEntryZip(std::string_view entryName, const uint8_t* data, size_t size);

// The content of the archive's first entry, whatever its name. Checks the archive's
// structure, the entry's size against maxBytes and its CRC; throws on any fault.
std::vector<uint8_t> ReadFirstZipEntry(const uint8_t* archive, size_t size, uint64_t maxBytes = kMaxZipEntryBytes);

}  // namespace quillora
