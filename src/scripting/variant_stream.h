#pragma once
// The stored form of a value (default values of parameters): a 16-bit type word, then the
// value's bytes, little-endian; strings with a 32-bit length before them.
#include <cstdint>
#include <vector>

#include "scripting/variant_value.h"

namespace quillora {

// Raises "Unknow variant type N" for a type without a stored form; what was written before
// the failing part stays in out.
void WriteVariantRecord(const TVariantData& value, std::vector<uint8_t>& out);
// Reads one record from the bytes; never reads past them. Raises on a damaged record.
TScriptVariant ReadVariantRecord(const uint8_t* data, size_t size);

}  // namespace quillora
