#pragma once
// The value scripts exchange with the program: the system's variant with its exact layout
// (type word, three reserved words, the value union), so argument arrays handed over by a
// script engine are read in place. Strings are the system's counted UTF-16 strings; an
// interface held in a value is borrowed for the duration of a call, never counted.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/wide_string.h"

namespace quillora {

using TVarType = uint16_t;

enum : TVarType {
  kVtEmpty = 0,
  kVtNull = 1,
  kVtI2 = 2,
  kVtI4 = 3,
  kVtR4 = 4,
  kVtR8 = 5,
  kVtCurrency = 6,
  kVtDate = 7,
  kVtBStr = 8,
  kVtDispatch = 9,
  kVtError = 10,
  kVtBool = 11,
  kVtVariant = 12,
  kVtUnknown = 13,
  kVtDecimal = 14,
  kVtI1 = 16,
  kVtUI1 = 17,
  kVtUI2 = 18,
  kVtUI4 = 19,
  kVtI8 = 20,
  kVtUI8 = 21,
  kVtInt = 22,
  kVtUInt = 23,
  kVtAnsiString = 256,  // an 8-bit string held by pointer (library calls only)
  kVtTypeMask = 0x0FFF,
  kVtArray = 0x2000,
  kVtByRef = 0x4000,
};

// The system's counted UTF-16 strings (a byte count before the text, a zero after it).
char16_t* AllocBStr(const char16_t* text, size_t length);
void FreeBStr(char16_t* text);
size_t BStrLength(const char16_t* text);

// An array as the system lays it out (SAFEARRAY): the bounds are kept last dimension first,
// the elements follow each other with the first index varying fastest.
struct TSafeArrayBound {
  uint32_t cElements;
  int32_t lLbound;
};
struct TSafeArray {
  uint16_t cDims;
  uint16_t fFeatures;
  uint32_t cbElements;
  uint32_t cLocks;
  void* pvData;
  TSafeArrayBound rgsabound[1];
};

// A dimension of an array as scripts write it: its lowest and highest index.
struct TArrayDimension {
  int32_t low;
  int32_t high;
  bool operator==(const TArrayDimension&) const = default;
};

// Arrays come from the system on Windows, so script engines take and give them as they are.
// The elements start zeroed; a dimension of no elements has high = low - 1. Raises for an
// element type an array can't hold here.
TSafeArray* CreateSafeArray(TVarType elementType, const std::vector<TArrayDimension>& dimensions);
// Frees the array with its strings and values.
void DestroySafeArray(TSafeArray* array);
// Whether values of the type can be elements of the arrays made here.
bool IsArrayElementType(TVarType elementType);
// The dimensions, first dimension first, and the number of elements.
std::vector<TArrayDimension> ArrayDimensions(const TSafeArray& array);
size_t ArrayElementCount(const TSafeArray& array);

// The data of a variant, laid out as the system's VARIANT.
struct TVariantData {
  TVarType vt;
  uint16_t reserved1;
  uint16_t reserved2;
  uint16_t reserved3;
  union {
    int64_t llVal;
    uint64_t ullVal;
    int32_t lVal;
    uint32_t ulVal;
    int16_t iVal;
    uint16_t uiVal;
    int8_t cVal;
    uint8_t bVal;
    int16_t boolVal;  // -1 true, 0 false
    float fltVal;
    double dblVal;
    int32_t scode;
    char16_t* bstrVal;
    char* ansiVal;
    void* punkVal;
    void* byref;
    TVariantData* pvarVal;
    TSafeArray* parray;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } record;
  };
};
static_assert(offsetof(TVariantData, llVal) == 8);
static_assert(sizeof(TVariantData) == 8 + 2 * sizeof(void*));

// An error raised when a value can't become the type asked for.
class ETypeMismatch : public Exception {
 public:
  using Exception::Exception;
};

// A variant that owns its string (the 8-bit string of type 256 too) and frees it.
class TScriptVariant : public TVariantData {
 public:
  TScriptVariant() : TVariantData{} {}
  TScriptVariant(const TScriptVariant& other);
  TScriptVariant(TScriptVariant&& other) noexcept;
  TScriptVariant& operator=(const TScriptVariant& other);
  TScriptVariant& operator=(TScriptVariant&& other) noexcept;
  ~TScriptVariant() { Clear(); }

  static TScriptVariant Int(int32_t value);
  static TScriptVariant Int64(int64_t value);
  static TScriptVariant Double(double value);
  static TScriptVariant Bool(bool value);
  static TScriptVariant Text(WideStringView value);
  static TScriptVariant Ansi(std::string_view value);
  static TScriptVariant Error(int32_t scode);
  static TScriptVariant OfType(TVarType type);  // a zero value of a plain type
  // An array of the element type; the elements in storage order (the first index varying
  // fastest), each converted to the element type.
  static TScriptVariant Array(TVarType elementType, const std::vector<TArrayDimension>& dimensions,
                              const std::vector<TScriptVariant>& elements);
  // A copy of data owned by someone else (a script engine's argument), reference followed.
  static TScriptVariant CopyOf(const TVariantData& data);

  void Clear();
  TVarType Type() const { return vt; }
  bool IsEmpty() const { return vt == kVtEmpty; }
  bool IsArray() const { return (vt & kVtArray) != 0; }
  // An array's element at its storage position, as a value of its own.
  TScriptVariant Element(size_t index) const;
  // Stores a copy of the value, converted to the element type, at the storage position.
  void SetElement(size_t index, const TScriptVariant& value);
  // The value converted to the plain base type (byref followed, 12 keeps the value, an
  // array converts only to its own type); raises ETypeMismatch when it can't be.
  TScriptVariant ConvertedTo(TVarType type) const;

  int64_t AsInt64() const { return ConvertedTo(kVtI8).llVal; }
  int32_t AsInt() const { return ConvertedTo(kVtI4).lVal; }
  double AsDouble() const { return ConvertedTo(kVtR8).dblVal; }
  bool AsBool() const { return ConvertedTo(kVtBool).boolVal != 0; }
  WideString AsText() const;
  // Hands the data over to a caller that will own it (the caller frees the string).
  TVariantData Release();

  bool operator==(const TScriptVariant& other) const;

 private:
  // An array copied with its elements (strings and values of its own).
  static TScriptVariant CopyOfArray(const TVariantData& data);
  static TScriptVariant ElementOf(const TVariantData& data, size_t index);
};
static_assert(sizeof(TScriptVariant) == sizeof(TVariantData));

// The value a variant refers to: itself, or the variant or value behind its reference.
const TVariantData& Dereferenced(const TVariantData& data);
// The bytes a value of the base type takes (0 for types without a fixed size).
size_t VariantValueSize(TVarType baseType);
// The variant library's type names: "Integer", "OleStr", "Array Integer", "ByRef OleStr"...
std::string VariantTypeName(TVarType type);
// A double in the general format with up to 15 significant digits.
WideString FormatGeneralNumber(double value);

}  // namespace quillora
