#include "scripting/variant_stream.h"

#include <cstring>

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
    if (length > (size_ - position_) / unitSize) throw EReadError("The stored value is damaged: a length is too large.");
    return length;
  }

  TScriptVariant Record(int depth) {
    if (depth > 8) throw EReadError("The stored value is damaged: it nests too deeply.");
    const auto type = Get<TVarType>();
    if (type & kVtArray) throw EReadError("Stored arrays are not supported.");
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
        if (size == 0 || base == kVtDispatch || base == kVtUnknown) UnknownType(type);
        value.vt = base;
        Take(&value.llVal, size);
        return value;
      }
    }
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace

void WriteVariantRecord(const TVariantData& source, std::vector<uint8_t>& out) {
  const TVariantData& value = Dereferenced(source);
  if (value.vt & kVtByRef) {
    // Written through the reference: the referenced value's own record.
    WriteVariantRecord(TScriptVariant::CopyOf(value), out);
    return;
  }
  if (value.vt & kVtArray) UnknownType(value.vt);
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
      PutBytes(out, &value.llVal, VariantValueSize(value.vt));
      return;
    default:
      out.resize(out.size() - sizeof(TVarType));
      UnknownType(value.vt);
  }
}

TScriptVariant ReadVariantRecord(const uint8_t* data, size_t size) { return TRecordReader(data, size).Record(0); }

}  // namespace quillora
