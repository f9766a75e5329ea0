/*
 * Turns a value into its stored record and back. WriteVariantRecord appends a type word and the
 * value's bytes to a growing buffer. TRecordReader walks a byte range with one read position,
 * recursing for a variant held in a variant and for every array element. An array is stored as its
 * type word, dimension count, element type and each dimension's bounds, then each element as a
 * full record in storage order. Every length and count read from the bytes is checked against the
 * bytes left before anything is allocated or copied.
 */
#include "scripting/variant_stream.h"

#include <cstring>
#include <string>

namespace quillora {

namespace {

void PutBytes(std::vector<uint8_t>& out, const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  out.insert(out.end(), p, p + count);
}

template <class T>
void Put(std::vector<uint8_t>& out, T value) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));  // the targets are little-endian
  PutBytes(out, bytes, sizeof(T));
}

[[noreturn]] void UnknownType(TVarType type) {
  throw Exception("Unknow variant type " + std::to_string(type));
}

class TRecordReader {
 public:
  TRecordReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Take(void* target, size_t count) {
    // Comparing count with the bytes left, rather than position_ + count with size_, keeps a huge
    // count from wrapping around and passing.
    if (count > size_ - position_) throw EReadError("The stored value is damaged: it ends too early.");
    std::memcpy(target, data_ + position_, count);
    position_ += count;
  }
  template <class T>
  T Get() {
    T value;
    Take(&value, sizeof(T));
    return value;
  }
  // A length read from the record, bounded by the bytes left (each unit unitSize bytes).
  size_t Length(size_t unitSize) {
    const uint32_t length = Get<uint32_t>();
    // Dividing the bytes left keeps length * unitSize from overflowing: with 9 bytes left and
    // UTF-16 units, at most 4 units are accepted.
    if (length > (size_ - position_) / unitSize) throw EReadError("The stored value is damaged: a length is too large.");
    return length;
  }

  TScriptVariant Record(int depth) {
    // Depth grows by one for each variant inside a variant and each array level, so nested records
    // can't exhaust the stack; depths 0 to 8 are read.
    if (depth > 8) throw EReadError("The stored value is damaged: it nests too deeply.");
    const auto type = Get<TVarType>();
    if (type & kVtArray) return ArrayRecord(type, depth);
    const TVarType base = type & kVtTypeMask;
    TScriptVariant value;
    switch (base) {
      case kVtEmpty: case kVtNull:
        value.vt = base;
        return value;
      case kVtBStr: {
        const size_t length = Length(sizeof(char16_t));
        WideString text(length, u'\0');
        Take(text.data(), length * sizeof(char16_t));
        return TScriptVariant::Text(text);
      }
      case kVtAnsiString: {
        const size_t length = Length(1);
        std::string text(length, '\0');
        Take(text.data(), length);
        return TScriptVariant::Ansi(text);
      }
      case kVtVariant:
        // The writer follows references: what is stored is a complete value of its own.
        return Record(depth + 1);
      default: {
        const size_t size = VariantValueSize(base);
        // Types of no fixed size have no bytes to take, and interfaces are refused; the writer
        // never stores either.
        if (size == 0 || base == kVtDispatch || base == kVtUnknown) UnknownType(type);
        value.vt = base;
        // Only the type's own bytes are filled and the rest of the union stays zero, e.g. a kVtI2
        // leaves six bytes zero.
        Take(&value.llVal, size);
        return value;
      }
    }
  }

 private:
  [[noreturn]] static void Damaged(const char* what) {
    throw EReadError(std::string("The stored value is damaged: ") + what);
  }

  // Dimensions, element type and bounds, then every element as a record of its own; each
  // element takes at least its type word, so the count is bounded by the bytes left.
  TScriptVariant ArrayRecord(TVarType type, int depth) {
    const auto dimensionCount = Get<uint32_t>();
    const auto elementType = Get<TVarType>();
    if (elementType != (type & kVtTypeMask)) Damaged("the array's element type differs from its type word.");
    if (!IsArrayElementType(elementType)) UnknownType(elementType);
    TScriptVariant value;
    // Zero dimensions is what the writer stores for an array with no block yet, so nothing follows
    // the element type.
    if (dimensionCount == 0) {
      value.vt = static_cast<TVarType>(kVtArray | elementType);  // an array without dimensions yet
      return value;
    }
    // Each dimension takes 8 bytes of bounds, and the array header counts dimensions in 16 bits.
    if (dimensionCount > 0xFFFF || dimensionCount > (size_ - position_) / 8) Damaged("an array has too many dimensions.");
    std::vector<TArrayDimension> dimensions;
    uint64_t count = 1;
    bool anyEmpty = false;
    // Every element record starts with at least its 2-byte type word, which bounds how many
    // elements the remaining bytes can describe.
    const uint64_t mostElements = (size_ - position_) / sizeof(TVarType);
    for (uint32_t d = 0; d < dimensionCount; ++d) {
      const auto low = Get<int32_t>();
      const auto high = Get<int32_t>();
      const int64_t length = static_cast<int64_t>(high) - low + 1;
      if (length < 0) Damaged("an array dimension ends before it starts.");
      dimensions.push_back({low, high});
      if (length == 0) anyEmpty = true;
      // Once a dimension is empty the array has no elements, so the product stops growing; later
      // bounds are still read to stay in step. For [0..2] and [5..4] the count ends at 0.
      if (!anyEmpty) {
        count *= static_cast<uint64_t>(length);
        if (count > mostElements) Damaged("an array has more elements than the record holds.");
      }
    }
    if (anyEmpty) count = 0;
    // Checked again because reading the bounds moved position_, leaving fewer bytes than
    // mostElements was taken from.
    if (count > (size_ - position_) / sizeof(TVarType)) Damaged("an array has more elements than the record holds.");
    value.parray = CreateSafeArray(elementType, dimensions);
    value.vt = static_cast<TVarType>(kVtArray | elementType);
    for (uint64_t i = 0; i < count; ++i) {
      TScriptVariant element = Record(depth + 1);
      // A typed array's elements must carry exactly its type; a Variant array takes any record,
      // and SetElement stores 8-bit strings there as counted ones.
      if (elementType != kVtVariant && element.vt != elementType) Damaged("an array element is not of the array's type.");
      value.SetElement(static_cast<size_t>(i), element);
    }
    return value;
  }

  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

namespace {

void WriteArrayRecord(const TVariantData& value, std::vector<uint8_t>& out) {
  const auto elementType = static_cast<TVarType>(value.vt & kVtTypeMask);
  if (!IsArrayElementType(elementType)) UnknownType(elementType);
  // No block means an array not yet dimensioned, written with zero dimensions and read back as the
  // same undimensioned value.
  const std::vector<TArrayDimension> dimensions =
      value.parray ? ArrayDimensions(*value.parray) : std::vector<TArrayDimension>();
  Put<TVarType>(out, value.vt);
  Put<uint32_t>(out, static_cast<uint32_t>(dimensions.size()));
  Put<TVarType>(out, elementType);
  for (const TArrayDimension& dimension : dimensions) {
    Put<int32_t>(out, dimension.low);
    Put<int32_t>(out, dimension.high);
  }
  if (!value.parray) return;
  // Element is a member of TScriptVariant, so the borrowed data is first deep-copied into one,
  // which frees its block on return.
  TScriptVariant array = TScriptVariant::CopyOf(value);
  // In storage order: the first index varies fastest.
  for (size_t i = 0; i < ArrayElementCount(*array.parray); ++i) WriteVariantRecord(array.Element(i), out);
}

}  // namespace

void WriteVariantRecord(const TVariantData& source, std::vector<uint8_t>& out) {
  const TVariantData& value = Dereferenced(source);
  if (value.vt & kVtByRef) {
    // Written through the reference: the referenced value's own record.
    WriteVariantRecord(TScriptVariant::CopyOf(value), out);
    return;
  }
  if (value.vt & kVtArray) {
    WriteArrayRecord(value, out);
    return;
  }
  Put<TVarType>(out, value.vt);
  switch (value.vt) {
    case kVtEmpty: case kVtNull:
      return;
    case kVtBStr: {
      const size_t length = BStrLength(value.bstrVal);
      Put<uint32_t>(out, static_cast<uint32_t>(length));
      PutBytes(out, value.bstrVal, length * sizeof(char16_t));
      return;
    }
    case kVtAnsiString: {
      const size_t length = value.ansiVal ? std::strlen(value.ansiVal) : 0;
      Put<uint32_t>(out, static_cast<uint32_t>(length));
      PutBytes(out, value.ansiVal, length);
      return;
    }
    case kVtI2: case kVtI4: case kVtR4: case kVtR8: case kVtCurrency: case kVtDate: case kVtError: case kVtBool:
    case kVtI1: case kVtUI1: case kVtUI2: case kVtUI4: case kVtI8:
      // Only the type's own bytes go out, e.g. 2 for kVtI2 and 8 for kVtR8, matching what the
      // reader takes back.
      PutBytes(out, &value.llVal, VariantValueSize(value.vt));
      return;
    default:
      // The type word put above is taken back, so out ends where this record began before raising.
      out.resize(out.size() - sizeof(TVarType));
      UnknownType(value.vt);
  }
}

// A fresh reader starts at position 0 and depth 0; bytes after the first complete record are not
// looked at.
TScriptVariant ReadVariantRecord(const uint8_t* data, size_t size) { return TRecordReader(data, size).Record(0); }

}  // namespace quillora
