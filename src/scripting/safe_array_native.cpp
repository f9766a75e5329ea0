// Arrays on the native build, laid out as the system's: the header with its bounds kept last
// dimension first, the feature bits that say which elements own strings or values, and the
// zeroed elements.
#include <cstddef>
#include <cstdlib>
#include <new>

#include "scripting/variant_value.h"

namespace quillora {

namespace {

// Set in fFeatures to mark an array whose elements are strings to free or variants to clear when
// it is destroyed.
constexpr uint16_t kFeatureBStr = 0x0100;
constexpr uint16_t kFeatureVariant = 0x0800;

}  // namespace

// Checks the element type and the dimension count, multiplies the dimension lengths into an
// element count, then allocates a zeroed header and a zeroed element block; when either allocation
// fails, nothing stays allocated.
TSafeArray* CreateSafeArray(TVarType elementType, const std::vector<TArrayDimension>& dimensions) {
  if (!IsArrayElementType(elementType)) throw ETypeMismatch("Arrays of " + VariantTypeName(elementType) + " are not supported");
  if (dimensions.empty() || dimensions.size() > 0xFFFF) throw Exception("An array needs 1 to 65535 dimensions.");
  const size_t elementSize = VariantValueSize(elementType);
  size_t count = 1;
  for (const TArrayDimension& dimension : dimensions) {
    // Both ends are widened to 64 bits before subtracting, so a span over the whole range can't
    // overflow; low 1 and high 0 give a length of 0.
    const int64_t length = static_cast<int64_t>(dimension.high) - dimension.low + 1;
    if (length < 0) throw Exception("An array dimension ends before it starts.");
    // A zero-length dimension makes the count 0 and skips this test, which would otherwise divide
    // by zero; in every other case count * length * elementSize has to fit in size_t.
    if (length != 0 && count > SIZE_MAX / elementSize / static_cast<uint64_t>(length)) throw std::bad_alloc();
    count *= static_cast<size_t>(length);
  }
  const size_t headerSize = offsetof(TSafeArray, rgsabound) + dimensions.size() * sizeof(TSafeArrayBound);
  auto* array = static_cast<TSafeArray*>(std::calloc(1, headerSize));
  if (!array) throw std::bad_alloc();
  // An empty array still gets room for one element, so a created array never has a null pvData.
  array->pvData = std::calloc(count == 0 ? 1 : count, elementSize);
  if (!array->pvData) {
    std::free(array);
    throw std::bad_alloc();
  }
  array->cDims = static_cast<uint16_t>(dimensions.size());
  array->cbElements = static_cast<uint32_t>(elementSize);
  array->fFeatures = elementType == kVtBStr ? kFeatureBStr : elementType == kVtVariant ? kFeatureVariant : 0;
  TSafeArrayBound* bounds = array->rgsabound;
  for (size_t d = 0; d < dimensions.size(); ++d) {
    // Dimension d is stored at index size-1-d: for {0..2, 1..4}, bound 0 holds low 1 with 4
    // elements and bound 1 holds low 0 with 3.
    TSafeArrayBound& bound = bounds[dimensions.size() - 1 - d];
    bound.lLbound = dimensions[d].low;
    bound.cElements = static_cast<uint32_t>(static_cast<int64_t>(dimensions[d].high) - dimensions[d].low + 1);
  }
  return array;
}

void DestroySafeArray(TSafeArray* array) {
  if (!array) return;
  const size_t count = ArrayElementCount(*array);
  auto* elements = static_cast<uint8_t*>(array->pvData);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* element = elements + i * array->cbElements;
    // Each element is released according to the feature bits set when the array was created,
    // before the block itself is freed.
    if (array->fFeatures & kFeatureBStr) FreeBStr(*reinterpret_cast<char16_t**>(element));
    if (array->fFeatures & kFeatureVariant) reinterpret_cast<TScriptVariant*>(element)->Clear();
  }
  std::free(array->pvData);
  std::free(array);
}

}  // namespace quillora
