// Arrays held in values: their dimensions, their elements read and written one at a time,
// deep copies. The blocks themselves come from CreateSafeArray (the system's on Windows).
#include <cstring>

#include "scripting/variant_value.h"

namespace quillora {

namespace {

const TSafeArray& ArrayOf(const TVariantData& value) {
  if ((value.vt & (kVtArray | kVtByRef)) != kVtArray || value.parray == nullptr)
    throw Exception("The value holds no array.");
  return *value.parray;
}

// Where the element at a storage position lies; the element size must be the one expected
// for the type, so an array handed over by someone else is never read past its elements.
uint8_t* ElementAddress(const TSafeArray& array, TVarType elementType, size_t index) {
  if (array.cbElements != VariantValueSize(elementType)) throw ETypeMismatch("Type mismatch");
  if (index >= ArrayElementCount(array))
    throw Exception("The array has no element at position " + std::to_string(index) + ".");
  return static_cast<uint8_t*>(array.pvData) + index * array.cbElements;
}

}  // namespace

bool IsArrayElementType(TVarType elementType) {
  switch (elementType) {
    case kVtI2: case kVtI4: case kVtR4: case kVtR8: case kVtCurrency: case kVtDate: case kVtBStr: case kVtError:
    case kVtBool: case kVtVariant: case kVtI1: case kVtUI1: case kVtUI2: case kVtUI4: case kVtI8:
      return true;
    default:
      // Interfaces are borrowed by values, never counted, so no array may keep one.
      return false;
  }
}

std::vector<TArrayDimension> ArrayDimensions(const TSafeArray& array) {
  std::vector<TArrayDimension> dimensions;
  const TSafeArrayBound* bounds = array.rgsabound;  // as many as cDims, last dimension first
  for (size_t d = array.cDims; d-- > 0;) {
    const int64_t high = static_cast<int64_t>(bounds[d].lLbound) + bounds[d].cElements - 1;
    dimensions.push_back({bounds[d].lLbound, static_cast<int32_t>(high)});
  }
  return dimensions;
}

size_t ArrayElementCount(const TSafeArray& array) {
  if (array.cDims == 0) return 0;
  size_t count = 1;
  const TSafeArrayBound* bounds = array.rgsabound;
  for (size_t d = 0; d < array.cDims; ++d) count *= bounds[d].cElements;
  return count;
}

TScriptVariant TScriptVariant::Array(TVarType elementType, const std::vector<TArrayDimension>& dimensions,
                                     const std::vector<TScriptVariant>& elements) {
  TScriptVariant result;
  result.parray = CreateSafeArray(elementType, dimensions);
  result.vt = static_cast<TVarType>(kVtArray | elementType);
  if (elements.size() != ArrayElementCount(*result.parray))
    throw Exception("The array has " + std::to_string(ArrayElementCount(*result.parray)) + " elements, not " +
                    std::to_string(elements.size()) + ".");
  for (size_t i = 0; i < elements.size(); ++i) result.SetElement(i, elements[i]);
  return result;
}

TScriptVariant TScriptVariant::CopyOfArray(const TVariantData& data) {
  TScriptVariant result;
  if (data.parray == nullptr) {
    result.vt = data.vt;  // an array not yet dimensioned (VBScript's Dim a())
    return result;
  }
  const auto elementType = static_cast<TVarType>(data.vt & kVtTypeMask);
  if (!IsArrayElementType(elementType)) throw ETypeMismatch("Type mismatch");
  result.parray = CreateSafeArray(elementType, ArrayDimensions(*data.parray));
  result.vt = data.vt;
  for (size_t i = 0; i < ArrayElementCount(*data.parray); ++i) result.SetElement(i, ElementOf(data, i));
  return result;
}

TScriptVariant TScriptVariant::Element(size_t index) const { return ElementOf(*this, index); }

TScriptVariant TScriptVariant::ElementOf(const TVariantData& data, size_t index) {
  const TSafeArray& array = ArrayOf(data);
  const auto elementType = static_cast<TVarType>(data.vt & kVtTypeMask);
  const uint8_t* address = ElementAddress(array, elementType, index);
  if (elementType == kVtVariant) return CopyOf(*reinterpret_cast<const TVariantData*>(address));
  TVariantData plain{};
  plain.vt = elementType;
  std::memcpy(&plain.llVal, address, array.cbElements);
  return CopyOf(plain);
}

void TScriptVariant::SetElement(size_t index, const TScriptVariant& value) {
  const TSafeArray& array = ArrayOf(*this);
  const auto elementType = static_cast<TVarType>(vt & kVtTypeMask);
  uint8_t* address = ElementAddress(array, elementType, index);
  if (elementType == kVtVariant) {
    TScriptVariant copy = CopyOf(value);
    // The system's arrays hold counted strings only, and no interface they don't count.
    if (copy.vt == kVtAnsiString) copy = copy.ConvertedTo(kVtBStr);
    if (copy.vt == kVtDispatch || copy.vt == kVtUnknown) throw ETypeMismatch("Type mismatch");
    *reinterpret_cast<TScriptVariant*>(address) = std::move(copy);
    return;
  }
  TScriptVariant converted = value.ConvertedTo(elementType);
  if (elementType == kVtBStr) {
    char16_t* old = nullptr;
    std::memcpy(&old, address, sizeof old);
    FreeBStr(old);
  }
  std::memcpy(address, &converted.llVal, array.cbElements);
  if (elementType == kVtBStr) converted.Release();  // the array owns the string now
}

}  // namespace quillora
