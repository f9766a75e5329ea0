/*
 * Checks TScriptVariant: conversions between script types with their rounding and refusals,
 * reading through by-reference values, deep copies of arrays, type names, and the binary record
 * form that WriteVariantRecord writes and ReadVariantRecord reads. Record tests write a value,
 * compare the exact bytes, read them back and compare with the value. Damaged records, cut-short
 * records and records claiming more than they hold must throw Exception. TBytes builds records by
 * hand as little-endian words for the array cases.
 */
#include "scripting/variant_value.h"

#include <gtest/gtest.h>

#include "scripting/variant_stream.h"

namespace quillora {
namespace {

TEST(VariantValue, ConvertsBetweenTheScriptTypes) {
  struct TCase {
    TScriptVariant from;
    TVarType to;
    TScriptVariant expected;
  };
  // Each case converts one value and compares the result. Note the script-style rules: True
  // becomes -1. A Double exactly halfway rounds to the even neighbour, so 2.5 gives 2 and 3.5
  // gives 4. Surrounding spaces are ignored, so " 42 " gives 42.
  const TCase cases[] = {
      {TScriptVariant::Int(5), kVtBStr, TScriptVariant::Text(u"5")},
      {TScriptVariant::Text(u" 42 "), kVtI4, TScriptVariant::Int(42)},
      {TScriptVariant::Double(2.5), kVtI4, TScriptVariant::Int(2)},  // half to even
      {TScriptVariant::Double(3.5), kVtI4, TScriptVariant::Int(4)},
      {TScriptVariant::Bool(true), kVtI4, TScriptVariant::Int(-1)},
      {TScriptVariant::Bool(false), kVtBStr, TScriptVariant::Text(u"False")},
      {TScriptVariant::Double(0.1), kVtBStr, TScriptVariant::Text(u"0.1")},
      {TScriptVariant::Text(u"1e3"), kVtR8, TScriptVariant::Double(1000)},
      {TScriptVariant::Int(0), kVtBool, TScriptVariant::Bool(false)},
      {TScriptVariant(), kVtBStr, TScriptVariant::Text(u"")},
      {TScriptVariant::Text(u"true"), kVtBool, TScriptVariant::Bool(true)},
  };
  // The source type's name is printed with a failure so the cases can be told apart.
  for (const auto& c : cases) EXPECT_EQ(c.from.ConvertedTo(c.to), c.expected) << VariantTypeName(c.from.vt);
}

TEST(VariantValue, RefusesWhatCannotConvert) {
  // Text that is not a plain decimal number, including a hexadecimal prefix, and integers the
  // target cannot hold (70000 in kVtI2, -1 in kVtUI1) throw ETypeMismatch instead of being cut
  // down.
  EXPECT_THROW(TScriptVariant::Text(u"abc").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Text(u"0x10").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Int(70000).ConvertedTo(kVtI2), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Int(-1).ConvertedTo(kVtUI1), ETypeMismatch);
}

TEST(VariantValue, FollowsReferencesAsVBScriptPassesVariables) {
  TScriptVariant inner = TScriptVariant::Int(5);
  TScriptVariant ref;
  // pvarVal points at a variant the test owns, and AsText reads through the reference to it.
  ref.vt = kVtByRef | kVtVariant;
  ref.pvarVal = &inner;
  EXPECT_EQ(ref.AsText(), u"5");
  // CopyOf follows the reference and yields a plain kVtI4 copy of the target, not another
  // reference.
  TScriptVariant copy = TScriptVariant::CopyOf(ref);
  EXPECT_EQ(copy.vt, kVtI4);
  ref.vt = kVtEmpty;  // borrowed: nothing to free

  int32_t raw = 7;
  TScriptVariant intRef;
  intRef.vt = kVtByRef | kVtI4;
  // For a by-reference integer the address goes in byref and points at a raw int32_t, not at a
  // variant.
  intRef.byref = &raw;
  EXPECT_EQ(intRef.AsInt(), 7);
  intRef.vt = kVtEmpty;
}

TEST(VariantValue, ArraysAreCopiedWithTheirElementsAndFollowedByReference) {
  // One dimension with bounds 0 to 1, holding two variants.
  TScriptVariant array = TScriptVariant::Array(kVtVariant, {{1, 2}}, {TScriptVariant::Text(u"x"), TScriptVariant::Int(3)});
  // VBScript hands its arrays over by reference.
  TScriptVariant ref;
  ref.vt = kVtByRef | kVtArray | kVtVariant;
  // byref points at the array's own parray field, so the reference reaches the same storage.
  ref.byref = &array.parray;
  TScriptVariant copy = TScriptVariant::CopyOf(ref);
  ref.vt = kVtEmpty;  // borrowed: nothing to free
  ASSERT_EQ(copy, array);
  // The copy has its own storage, so setting one of its elements leaves the original's "x" in
  // place.
  EXPECT_NE(copy.parray, array.parray);
  copy.SetElement(0, TScriptVariant::Text(u"changed"));
  EXPECT_EQ(array.Element(0), TScriptVariant::Text(u"x"));
  EXPECT_FALSE(copy == array);

  // Converting to kVtVariant leaves an array unchanged, but converting it to a string throws.
  EXPECT_EQ(array.ConvertedTo(kVtVariant), array);
  EXPECT_THROW(array.ConvertedTo(kVtBStr), ETypeMismatch);
  // Index 2 is past the end of a two-element array.
  EXPECT_THROW(array.Element(2), Exception);
  // A typed array converts elements as they go in, so the text "42" is stored as an integer and
  // text that will not convert throws.
  TScriptVariant integers = TScriptVariant::Array(kVtI4, {{0, 0}}, {TScriptVariant::Text(u"42")});
  EXPECT_EQ(integers.Element(0), TScriptVariant::Int(42));
  EXPECT_THROW(integers.SetElement(0, TScriptVariant::Text(u"many")), ETypeMismatch);
  // The element list must fill the bounds exactly: {0, 1} needs two elements and gets one. Arrays
  // of kVtDispatch are refused whatever their contents.
  EXPECT_THROW(TScriptVariant::Array(kVtI4, {{0, 1}}, {TScriptVariant::Int(1)}), Exception);
  EXPECT_THROW(TScriptVariant::Array(kVtDispatch, {{0, 1}}, {}), ETypeMismatch);
}

// Modifiers are spelled out before the base type's name, and an unknown type prints as a dollar
// sign and four hexadecimal digits.
TEST(VariantValue, TypeNamesAreTheVariantLibrarys) {
  EXPECT_EQ(VariantTypeName(kVtI4), "Integer");
  EXPECT_EQ(VariantTypeName(kVtBStr), "OleStr");
  EXPECT_EQ(VariantTypeName(kVtAnsiString), "String");
  EXPECT_EQ(VariantTypeName(kVtByRef | kVtArray | kVtI2), "ByRef Array Smallint");
  EXPECT_EQ(VariantTypeName(0x55), "$0055");
}

TEST(VariantStream, WritesTheStoredForm) {
  struct TCase {
    TScriptVariant value;
    std::vector<uint8_t> bytes;
  };
  // Each case checks both directions: the exact bytes written, then that reading those bytes gives
  // back an equal value.
  const TCase cases[] = {
      {TScriptVariant::Int(-1), {0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {TScriptVariant::Bool(false), {0x0B, 0x00, 0x00, 0x00}},
      {TScriptVariant::Text(u"ab"), {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 0, 'b', 0}},
      {TScriptVariant::Ansi("x"), {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 'x'}},
      {TScriptVariant(), {0x00, 0x00}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    WriteVariantRecord(c.value, out);
    EXPECT_EQ(out, c.bytes) << VariantTypeName(c.value.vt);
    EXPECT_EQ(ReadVariantRecord(out.data(), out.size()), c.value);
  }
}

TEST(VariantStream, ReadsNoFurtherThanTheRecord) {
  // Each entry is empty, cut short or claims more than it has, or holds an interface, and every
  // one must throw rather than read past its bytes.
  const std::vector<std::vector<uint8_t>> damaged = {
      {},
      {0x03},
      {0x03, 0x00, 0xFF},
      {0x08, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 0},  // a length far past the bytes
      {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 0},
      {0x00, 0x01, 0x05, 0x00, 0x00, 0x00, 'x'},
      {0x09, 0x00, 1, 2, 3, 4, 5, 6, 7, 8},  // an interface has no stored form
      {0x03, 0x20, 1, 0, 0, 0},
  };
  for (const auto& bytes : damaged) EXPECT_THROW(ReadVariantRecord(bytes.data(), bytes.size()), Exception);
}

// The stored form of a record, built by hand: little-endian words.
struct TBytes {
  std::vector<uint8_t> bytes;
  // Raw copies the value's bytes as they lie in memory, so the built form matches the stored one
  // only on a little-endian machine.
  TBytes& U16(uint16_t v) { return Raw(&v, 2); }
  TBytes& I32(int32_t v) { return Raw(&v, 4); }
  TBytes& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
    return *this;
  }
};

TEST(VariantStream, AnArrayIsStoredWithItsBoundsAndEveryElementFirstIndexFastest) {
  // [0..1, 0..2] of Integer holding 10 * i + j at (i, j).
  TBytes expected;
  // The type word, a dimension count of 2, the element type word, then a low and a high bound for
  // each dimension: 0..1 and 0..2.
  expected.U16(0x2003).I32(2).U16(3).I32(0).I32(1).I32(0).I32(2);
  // The first index varies fastest, so the six elements run (0,0), (1,0), (0,1), (1,1), (0,2),
  // (1,2), each as a full record of its own: type word, then value.
  for (int j = 0; j <= 2; ++j)
    for (int i = 0; i <= 1; ++i) expected.U16(3).I32(10 * i + j);
  const TScriptVariant read = ReadVariantRecord(expected.bytes.data(), expected.bytes.size());
  std::vector<uint8_t> written;
  // Writing what was read must give back the hand-built bytes exactly.
  WriteVariantRecord(read, written);
  EXPECT_EQ(written, expected.bytes);

  ASSERT_EQ(read.vt, kVtArray | kVtI4);
  EXPECT_EQ(ArrayDimensions(*read.parray), (std::vector<TArrayDimension>{{0, 1}, {0, 2}}));
  // Flat index 1 is (1, 0), holding 10 * 1 + 0 = 10, and flat index 4 is (0, 2), holding 2.
  EXPECT_EQ(read.Element(1), TScriptVariant::Int(10));  // (1, 0)
  EXPECT_EQ(read.Element(4), TScriptVariant::Int(2));   // (0, 2)
}

TEST(VariantStream, ArraysOfEveryKindReadBackEqual) {
  // Bounds may start below zero: -1..1 holds three strings, one of them empty and one with
  // characters outside 8 bits.
  const TScriptVariant inner = TScriptVariant::Array(kVtBStr, {{-1, 1}}, {TScriptVariant::Text(u"a"),
                                                                          TScriptVariant::Text(u""),
                                                                          TScriptVariant::Text(u"\u00e9\u20ac")});
  // The array flag is set but no dimensions are set up, and this value too must survive the round
  // trip.
  TScriptVariant undimensioned;
  undimensioned.vt = kVtArray | kVtVariant;
  // The cases nest an array inside a variant array and hold an 8-bit string and an empty variant
  // as elements. Bounds 5..4 give a dimension of no elements, while 5..3 is refused further on.
  // Three dimensions are used where two have a single element.
  const TScriptVariant cases[] = {
      inner,
      TScriptVariant::Array(kVtVariant, {{0, 3}}, {TScriptVariant::Int(1), TScriptVariant::Text(u"two"),
                                                   TScriptVariant::Double(2.5), inner}),
      TScriptVariant::Array(kVtVariant, {{0, 1}}, {TScriptVariant::Ansi("eight-bit"), TScriptVariant()}),
      TScriptVariant::Array(kVtR8, {{5, 4}}, {}),  // a dimension of no elements
      TScriptVariant::Array(kVtBool, {{0, 0}, {0, 1}, {0, 0}}, {TScriptVariant::Bool(true), TScriptVariant::Bool(false)}),
      undimensioned,
  };
  // Each value is written, read and compared, then written again. The second write must match the
  // first byte for byte.
  for (const TScriptVariant& value : cases) {
    std::vector<uint8_t> bytes;
    WriteVariantRecord(value, bytes);
    const TScriptVariant read = ReadVariantRecord(bytes.data(), bytes.size());
    EXPECT_EQ(read, value) << VariantTypeName(value.vt);
    std::vector<uint8_t> again;
    WriteVariantRecord(read, again);
    EXPECT_EQ(again, bytes) << VariantTypeName(value.vt);
  }
  // The system's arrays hold counted strings: an 8-bit string element becomes one.
  EXPECT_EQ(cases[2].Element(0), TScriptVariant::Text(u"eight-bit"));
}

TEST(VariantStream, AStoredArrayIsBoundedByItsRecord) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // huge claims two dimensions of 0..0x7FFFFFFF each, far more elements than any record's bytes
  // could hold.
  const auto huge = [] { return TBytes().U16(0x2011).I32(2).U16(0x11).I32(0).I32(0x7FFFFFFF).I32(0).I32(0x7FFFFFFF); };
  // Each case breaks one rule: a negative dimension count, a low bound above the high, an element
  // type word that differs from the outer type word, an element record of another type than the
  // array's, a last element cut short after its type word, and interface elements.
  std::vector<TCase> cases = {
      {"too many dimensions", TBytes().U16(0x2003).I32(-1).U16(3).I32(0).I32(0).bytes},
      {"more elements than bytes", huge().U16(0x11).Raw("x", 1).bytes},
      {"a bound ending before it starts", TBytes().U16(0x2003).I32(1).U16(3).I32(5).I32(3).bytes},
      {"element type not the type word's", TBytes().U16(0x2003).I32(1).U16(8).I32(0).I32(0).U16(3).I32(1).bytes},
      {"an element of another type", TBytes().U16(0x2003).I32(1).U16(3).I32(0).I32(0).U16(2).U16(1).bytes},
      {"an element cut short", TBytes().U16(0x2003).I32(1).U16(3).I32(0).I32(1).U16(3).I32(1).U16(3).bytes},
      {"interfaces", TBytes().U16(0x2009).I32(1).U16(9).I32(0).I32(0).U16(9).I32(0).I32(0).bytes},
  };
  // Arrays of variants each holding the next: deeper than any stored default needs.
  TBytes nested;
  // Twelve levels, each a variant array holding one variant array, ended by an empty record. Every
  // byte is present, yet it must be refused as nested too deeply.
  for (int depth = 0; depth < 12; ++depth) nested.U16(0x200C).I32(1).U16(12).I32(0).I32(0);
  nested.U16(0);
  cases.push_back({"nested too deeply", nested.bytes});
  for (const auto& c : cases) EXPECT_THROW(ReadVariantRecord(c.bytes.data(), c.bytes.size()), Exception) << c.what;
}

TEST(VariantStream, AnInterfaceHasNoStoredForm) {
  TScriptVariant dispatch;
  dispatch.vt = kVtDispatch;
  std::vector<uint8_t> out;
  // Writing an interface must throw, and the message is compared exactly as the writer forms it.
  try {
    WriteVariantRecord(dispatch, out);
    FAIL() << "an interface was written";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "Unknow variant type 9");
  }
  // vt is reset before the variant is destroyed, since it was never given an interface to release.
  dispatch.vt = kVtEmpty;
}

}  // namespace
}  // namespace quillora
