/*
 * Implements the script value: conversion between variant types, deep copies that own their
 * strings, following references, equality, and the sizes, names and number text the rest of the
 * scripting code relies on. ConvertedTo is the hub: it follows references, then reads the source
 * as a rounded integer, a double or text through the helpers below, and range-checks before
 * narrowing. CopyOf and ConvertedTo rely on each other, so a by-reference value is always first
 * copied into an owned plain value. Any value a conversion can't produce raises ETypeMismatch with
 * "Type mismatch" or "Overflow".
 */
#include "scripting/variant_value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "framework/text_case.h"

namespace quillora {

namespace {

// Currency is held as an integer scaled by this factor: 1.5 is stored as 15000.
constexpr int64_t kCurrencyScale = 10000;

// Bool and Error count as integers here; callers that must not read an error code as a number
// exclude kVtError themselves.
bool IsIntegerType(TVarType t) {
  switch (t) {
    case kVtI2: case kVtI4: case kVtI1: case kVtUI1: case kVtUI2: case kVtUI4: case kVtI8: case kVtUI8:
    case kVtInt: case kVtUInt: case kVtBool: case kVtError:
      return true;
    default:
      return false;
  }
}

// Callers only reach this for integer types; true reads as -1, and a kVtUI8 above the int64 range
// raises Overflow.
int64_t IntegerOf(const TVariantData& v) {
  switch (v.vt) {
    case kVtI2: return v.iVal;
    case kVtI4: case kVtInt: case kVtError: return v.lVal;
    case kVtI1: return v.cVal;
    case kVtUI1: return v.bVal;
    case kVtUI2: return v.uiVal;
    case kVtUI4: case kVtUInt: return v.ulVal;
    case kVtI8: return v.llVal;
    case kVtUI8:
      if (v.ullVal > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw ETypeMismatch("Overflow");
      return static_cast<int64_t>(v.ullVal);
    case kVtBool: return v.boolVal ? -1 : 0;
    default: return 0;
  }
}

// Types other than the two string kinds give empty text, and a null string pointer gives empty
// text too.
WideString TextOf(const TVariantData& v) {
  if (v.vt == kVtBStr) return v.bstrVal ? WideString(v.bstrVal, BStrLength(v.bstrVal)) : WideString();
  if (v.vt == kVtAnsiString) return v.ansiVal ? AnsiToWide(v.ansiVal) : WideString();
  return {};
}

// Parses text the script supplied. Only spaces and tabs are trimmed; "TRUE" and "false" in any
// case give -1 and 0; " 12.5 " gives 12.5. Blank text, a lone "-" (strtod stops at the start) or
// "1e999" (infinite) raise Type mismatch.
double ParseNumber(const WideString& text) {
  const std::string utf8 = WideToUtf8(text);
  size_t begin = utf8.find_first_not_of(" \t");
  size_t end = utf8.find_last_not_of(" \t");
  if (begin == std::string::npos) throw ETypeMismatch("Type mismatch");
  const std::string trimmed = utf8.substr(begin, end - begin + 1);
  const std::string lower = WideToUtf8(ToLowerText(Utf8ToWide(trimmed)));
  if (lower == "true") return -1;
  if (lower == "false") return 0;
  // Only decimal forms: no hexadecimal, infinity or NaN from a script's text.
  for (char c : trimmed) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      throw ETypeMismatch("Type mismatch");
  }
  char* stop = nullptr;
  const double value = std::strtod(trimmed.c_str(), &stop);
  if (stop != trimmed.c_str() + trimmed.size() || !std::isfinite(value)) throw ETypeMismatch("Type mismatch");
  return value;
}

// Date is already a double, Currency is unscaled (15000 gives 1.5) and text is parsed; an error
// code is no number.
double DoubleOf(const TVariantData& v) {
  switch (v.vt) {
    case kVtEmpty: case kVtNull: return 0;
    case kVtR4: return v.fltVal;
    case kVtR8: case kVtDate: return v.dblVal;
    case kVtCurrency: return static_cast<double>(v.llVal) / kCurrencyScale;
    case kVtBStr: case kVtAnsiString: return ParseNumber(TextOf(v));
    default:
      if (IsIntegerType(v.vt) && v.vt != kVtError) return static_cast<double>(IntegerOf(v));
      throw ETypeMismatch("Type mismatch");
  }
}

// Integers keep their exact value; everything else goes through a double rounded half to even.
int64_t RoundedIntegerOf(const TVariantData& v) {
  if (v.vt == kVtEmpty || v.vt == kVtNull) return 0;
  if (IsIntegerType(v.vt) && v.vt != kVtError) return IntegerOf(v);
  // Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
  // The upper bound is exclusive because 2^63 is no int64, and a NaN fails both comparisons and
  // raises Overflow.
  const double d = std::nearbyint(DoubleOf(v));
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) throw ETypeMismatch("Overflow");
  return static_cast<int64_t>(d);
}

// Bounds are inclusive: 32767 fits kVtI2, 40000 raises Overflow.
int64_t Checked(int64_t value, int64_t low, int64_t high) {
  if (value < low || value > high) throw ETypeMismatch("Overflow");
  return value;
}

WideString IntegerText(int64_t value) { return Utf8ToWide(std::to_string(value)); }

}  // namespace

const TVariantData& Dereferenced(const TVariantData& data) {
  const TVariantData* v = &data;
  // A variant by reference may point at a variant that is itself a reference (VBScript).
  for (int depth = 0; depth < 8 && v->vt == (kVtByRef | kVtVariant) && v->pvarVal; ++depth) v = v->pvarVal;
  return *v;
}

TScriptVariant TScriptVariant::CopyOf(const TVariantData& source) {
  const TVariantData& data = Dereferenced(source);
  TScriptVariant result;
  if (!(data.vt & kVtByRef)) {
    if (data.vt & kVtArray) return CopyOfArray(data);
    result.vt = data.vt;
    result.ullVal = 0;
    std::memcpy(&result.llVal, &data.llVal, sizeof(data.llVal));
    // The string is allocated anew so the copy and the source each free their own.
    if (data.vt == kVtBStr) result.bstrVal = data.bstrVal ? AllocBStr(data.bstrVal, BStrLength(data.bstrVal)) : nullptr;
    if (data.vt == kVtAnsiString) {
      // result still holds the source's 8-bit pointer from the byte copy; marking it empty keeps
      // its destructor from freeing the source's string.
      result.vt = kVtEmpty;
      return Ansi(data.ansiVal ? data.ansiVal : "");
    }
    return result;
  }
  const TVarType base = data.vt & kVtTypeMask;
  // Every by-reference form reads through byref, so a null one can't be followed.
  if (data.byref == nullptr) throw ETypeMismatch("Type mismatch");
  TVariantData plain{};
  if (data.vt & kVtArray) {
    plain.vt = static_cast<TVarType>(data.vt & ~kVtByRef);
    plain.parray = *static_cast<TSafeArray* const*>(data.byref);
    return CopyOfArray(plain);
  }
  plain.vt = base;
  const size_t size = VariantValueSize(base);
  // The pointed-to string pointer is read, then the recursive CopyOf allocates the copy's own
  // string.
  if (base == kVtBStr) {
    plain.bstrVal = *static_cast<char16_t* const*>(data.byref);
  } else if (base == kVtDispatch || base == kVtUnknown) {
    plain.punkVal = *static_cast<void* const*>(data.byref);
  } else if (size > 0 && size <= 8) {
    std::memcpy(&plain.llVal, data.byref, size);
  } else if (base != kVtEmpty && base != kVtNull) {
    throw ETypeMismatch("Type mismatch");
  }
  return CopyOf(plain);
}

// The base starts zeroed so the move assignment's Clear has nothing to free.
TScriptVariant::TScriptVariant(const TScriptVariant& other) : TVariantData{} { *this = CopyOf(other); }

TScriptVariant::TScriptVariant(TScriptVariant&& other) noexcept : TVariantData(other) { static_cast<TVariantData&>(other) = {}; }

TScriptVariant& TScriptVariant::operator=(const TScriptVariant& other) {
  // CopyOf builds the copy before Clear runs, so a copy that raises leaves this value as it was.
  if (this != &other) *this = CopyOf(other);
  return *this;
}

TScriptVariant& TScriptVariant::operator=(TScriptVariant&& other) noexcept {
  if (this != &other) {
    Clear();
    static_cast<TVariantData&>(*this) = other;
    static_cast<TVariantData&>(other) = {};
  }
  return *this;
}

void TScriptVariant::Clear() {
  // A by-reference array is borrowed and not destroyed; interfaces are borrowed too and are never
  // released. The zeroed data afterwards is an Empty value.
  if ((vt & (kVtArray | kVtByRef)) == kVtArray) DestroySafeArray(parray);
  if (vt == kVtBStr) FreeBStr(bstrVal);
  if (vt == kVtAnsiString) std::free(ansiVal);
  static_cast<TVariantData&>(*this) = {};
}

TVariantData TScriptVariant::Release() {
  TVariantData data = *this;
  // Zeroing hands ownership to the caller, so this value's destructor frees nothing.
  static_cast<TVariantData&>(*this) = {};
  return data;
}

TScriptVariant TScriptVariant::Int(int32_t value) {
  TScriptVariant v;
  v.vt = kVtI4;
  v.lVal = value;
  return v;
}

TScriptVariant TScriptVariant::Int64(int64_t value) {
  TScriptVariant v;
  v.vt = kVtI8;
  v.llVal = value;
  return v;
}

TScriptVariant TScriptVariant::Double(double value) {
  TScriptVariant v;
  v.vt = kVtR8;
  v.dblVal = value;
  return v;
}

TScriptVariant TScriptVariant::Bool(bool value) {
  TScriptVariant v;
  v.vt = kVtBool;
  v.boolVal = value ? -1 : 0;
  return v;
}

TScriptVariant TScriptVariant::Text(WideStringView value) {
  TScriptVariant v;
  v.bstrVal = AllocBStr(value.data(), value.size());
  v.vt = kVtBStr;
  return v;
}

TScriptVariant TScriptVariant::Ansi(std::string_view value) {
  TScriptVariant v;
  // One byte more for the terminating zero; Clear frees the block with std::free. vt is set last,
  // so a failed allocation leaves an empty value.
  v.ansiVal = static_cast<char*>(std::malloc(value.size() + 1));
  if (!v.ansiVal) throw std::bad_alloc();
  std::memcpy(v.ansiVal, value.data(), value.size());
  v.ansiVal[value.size()] = 0;
  v.vt = kVtAnsiString;
  return v;
}

TScriptVariant TScriptVariant::Error(int32_t scode) {
  TScriptVariant v;
  v.vt = kVtError;
  v.scode = scode;
  return v;
}

TScriptVariant TScriptVariant::OfType(TVarType type) {
  // The string types get an allocated empty string rather than a null pointer.
  if (type == kVtBStr) return Text(u"");
  if (type == kVtAnsiString) return Ansi("");
  TScriptVariant v;
  v.vt = type;
  return v;
}

TScriptVariant TScriptVariant::ConvertedTo(TVarType type) const {
  const TVariantData& source = Dereferenced(*this);
  // A reference left after Dereferenced is copied into a plain value first, then converted.
  if (source.vt & kVtByRef) return CopyOf(source).ConvertedTo(type);
  if (type == kVtVariant || type == source.vt) return CopyOf(source);
  if (source.vt & kVtArray) throw ETypeMismatch("Type mismatch");
  TScriptVariant result;
  switch (type) {
    case kVtEmpty: return result;
    case kVtNull: result.vt = kVtNull; return result;
    // E.g. the text "3.5" becomes kVtI2 4: ParseNumber gives 3.5, nearbyint gives 4, and Checked
    // passes it.
    case kVtI2: result.vt = type; result.iVal = static_cast<int16_t>(Checked(RoundedIntegerOf(source), INT16_MIN, INT16_MAX)); return result;
    case kVtI4: case kVtInt: result.vt = type; result.lVal = static_cast<int32_t>(Checked(RoundedIntegerOf(source), INT32_MIN, INT32_MAX)); return result;
    case kVtI1: result.vt = type; result.cVal = static_cast<int8_t>(Checked(RoundedIntegerOf(source), INT8_MIN, INT8_MAX)); return result;
    case kVtUI1: result.vt = type; result.bVal = static_cast<uint8_t>(Checked(RoundedIntegerOf(source), 0, UINT8_MAX)); return result;
    case kVtUI2: result.vt = type; result.uiVal = static_cast<uint16_t>(Checked(RoundedIntegerOf(source), 0, UINT16_MAX)); return result;
    case kVtUI4: case kVtUInt: result.vt = type; result.ulVal = static_cast<uint32_t>(Checked(RoundedIntegerOf(source), 0, UINT32_MAX)); return result;
    case kVtI8: result.vt = type; result.llVal = RoundedIntegerOf(source); return result;
    // RoundedIntegerOf returns an int64, so unsigned 64-bit values are limited to its positive
    // range.
    case kVtUI8: result.vt = type; result.llVal = Checked(RoundedIntegerOf(source), 0, INT64_MAX); return result;
    // Any nonzero number is true: "0.0" gives false, "2" gives -1, and text that isn't a number
    // raises.
    case kVtBool: result.vt = type; result.boolVal = DoubleOf(source) != 0 ? -1 : 0; return result;
    case kVtR4: result.vt = type; result.fltVal = static_cast<float>(DoubleOf(source)); return result;
    case kVtR8: case kVtDate: result.vt = type; result.dblVal = DoubleOf(source); return result;
    case kVtCurrency: {
      // Scaled before rounding: 1.23456 gives 12345.6, stored as 12346.
      const double scaled = std::nearbyint(DoubleOf(source) * kCurrencyScale);
      if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0)) throw ETypeMismatch("Overflow");
      result.vt = type;
      result.llVal = static_cast<int64_t>(scaled);
      return result;
    }
    case kVtBStr: case kVtAnsiString: {
      WideString text;
      switch (source.vt) {
        case kVtEmpty: case kVtNull: break;
        case kVtBool: text = source.boolVal ? u"True" : u"False"; break;
        // Dates and currency come out as plain numbers in the general format, e.g. 1.5 as "1.5".
        case kVtR4: case kVtR8: case kVtDate: case kVtCurrency: text = FormatGeneralNumber(DoubleOf(source)); break;
        case kVtBStr: case kVtAnsiString: text = TextOf(source); break;
        default:
          if (!IsIntegerType(source.vt) || source.vt == kVtError) throw ETypeMismatch("Type mismatch");
          text = IntegerText(IntegerOf(source));
      }
      return type == kVtBStr ? Text(text) : Ansi(WideToAnsi(text));
    }
    case kVtDispatch: case kVtUnknown:
      if (source.vt != kVtDispatch && source.vt != kVtUnknown) throw ETypeMismatch("Type mismatch");
      result.vt = type;
      // The interface pointer is shared, not counted, as for every interface a value holds.
      result.punkVal = source.punkVal;
      return result;
    case kVtError:
      if (source.vt != kVtError) throw ETypeMismatch("Type mismatch");
      return CopyOf(source);
    default:
      throw ETypeMismatch("Type mismatch");
  }
}

WideString TScriptVariant::AsText() const {
  TScriptVariant text = ConvertedTo(kVtBStr);
  return TextOf(text);
}

// Types must match exactly, so kVtI2 2 differs from kVtI4 2; arrays compare dimensions, then
// elements in storage order, and two arrays without blocks are equal.
bool TScriptVariant::operator==(const TScriptVariant& other) const {
  if (vt != other.vt) return false;
  if ((vt & (kVtArray | kVtByRef)) == kVtArray) {
    if (!parray || !other.parray) return parray == other.parray;
    if (ArrayDimensions(*parray) != ArrayDimensions(*other.parray)) return false;
    for (size_t i = 0; i < ArrayElementCount(*parray); ++i)
      if (!(Element(i) == other.Element(i))) return false;
    return true;
  }
  if (vt == kVtBStr || vt == kVtAnsiString) return TextOf(*this) == TextOf(other);
  const size_t size = VariantValueSize(vt);
  // Only the type's own bytes are compared; Empty and Null have none and always compare equal to
  // their own kind.
  return std::memcmp(&llVal, &other.llVal, size) == 0;
}

size_t VariantValueSize(TVarType base) {
  switch (base) {
    case kVtI1: case kVtUI1: return 1;
    case kVtI2: case kVtBool: case kVtUI2: return 2;
    case kVtI4: case kVtR4: case kVtError: case kVtUI4: case kVtInt: case kVtUInt: return 4;
    case kVtR8: case kVtCurrency: case kVtDate: case kVtI8: case kVtUI8: return 8;
    case kVtBStr: case kVtDispatch: case kVtUnknown: case kVtAnsiString: return sizeof(void*);
    case kVtVariant: return sizeof(TVariantData);
    default: return 0;
  }
}

std::string VariantTypeName(TVarType type) {
  static const char* const kNames[] = {"Empty", "Null", "Smallint", "Integer", "Single", "Double", "Currency",
                                       "Date", "OleStr", "Dispatch", "Error", "Boolean", "Variant", "Unknown",
                                       "Decimal", "$0F", "ShortInt", "Byte", "Word", "LongWord", "Int64"};
  std::string prefix;
  if (type & kVtByRef) prefix += "ByRef ";
  if (type & kVtArray) prefix += "Array ";
  const TVarType base = type & kVtTypeMask;
  // kNames is indexed by the base type, 0 to 20; 0x2003 gives "Array Integer" and base 15 gives
  // "$0F".
  if (base <= kVtI8) return prefix + kNames[base];
  if (base == kVtAnsiString) return prefix + "String";
  char hex[8];
  // Other types print as four hex digits, e.g. 21 as "$0015"; the mask keeps the base to at most
  // four digits.
  std::snprintf(hex, sizeof hex, "$%04X", static_cast<unsigned>(base));
  return prefix + hex;
}

WideString FormatGeneralNumber(double value) {
  char text[40];
  // %.15G switches to exponent form for large or tiny values: 0.1 gives "0.1" and 1e20 gives
  // "1E+20".
  std::snprintf(text, sizeof text, "%.15G", value);
  return Utf8ToWide(text);
}

}  // namespace quillora
