#include "scripting/variant_value.h"

#include <gtest/gtest.h>

#include "scripting/variant_stream.h"

namespace quillora {
namespace {

TEST(VariantValue, ConvertsBetweenTheScriptTypes) {
  struct TCase {
    TVariant from;
    TVarType to;
    TVariant expected;
  };
  const TCase cases[] = {
      {TVariant::Int(5), kVtBStr, TVariant::Text(u"5")},
      {TVariant::Text(u" 42 "), kVtI4, TVariant::Int(42)},
      {TVariant::Double(2.5), kVtI4, TVariant::Int(2)},  // half to even
      {TVariant::Double(3.5), kVtI4, TVariant::Int(4)},
      {TVariant::Bool(true), kVtI4, TVariant::Int(-1)},
      {TVariant::Bool(false), kVtBStr, TVariant::Text(u"False")},
      {TVariant::Double(0.1), kVtBStr, TVariant::Text(u"0.1")},
      {TVariant::Text(u"1e3"), kVtR8, TVariant::Double(1000)},
      {TVariant::Int(0), kVtBool, TVariant::Bool(false)},
      {TVariant(), kVtBStr, TVariant::Text(u"")},
      {TVariant::Text(u"true"), kVtBool, TVariant::Bool(true)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.from.ConvertedTo(c.to), c.expected) << VariantTypeName(c.from.vt);
}

TEST(VariantValue, RefusesWhatCannotConvert) {
  EXPECT_THROW(TVariant::Text(u"abc").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TVariant::Text(u"0x10").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TVariant::Int(70000).ConvertedTo(kVtI2), ETypeMismatch);
  EXPECT_THROW(TVariant::Int(-1).ConvertedTo(kVtUI1), ETypeMismatch);
}

TEST(VariantValue, FollowsReferencesAsVBScriptPassesVariables) {
  TVariant inner = TVariant::Int(5);
  TVariant ref;
  ref.vt = kVtByRef | kVtVariant;
  ref.pvarVal = &inner;
  EXPECT_EQ(ref.AsText(), u"5");
  TVariant copy = TVariant::CopyOf(ref);
  EXPECT_EQ(copy.vt, kVtI4);
  ref.vt = kVtEmpty;  // borrowed: nothing to free

  int32_t raw = 7;
  TVariant intRef;
  intRef.vt = kVtByRef | kVtI4;
  intRef.byref = &raw;
  EXPECT_EQ(intRef.AsInt(), 7);
  intRef.vt = kVtEmpty;
}

TEST(VariantValue, TypeNamesAreTheVariantLibrarys) {
  EXPECT_EQ(VariantTypeName(kVtI4), "Integer");
  EXPECT_EQ(VariantTypeName(kVtBStr), "OleStr");
  EXPECT_EQ(VariantTypeName(kVtAnsiString), "String");
  EXPECT_EQ(VariantTypeName(kVtByRef | kVtArray | kVtI2), "ByRef Array Smallint");
  EXPECT_EQ(VariantTypeName(0x55), "$0055");
}

TEST(VariantStream, WritesTheStoredForm) {
  struct TCase {
    TVariant value;
    std::vector<uint8_t> bytes;
  };
  const TCase cases[] = {
      {TVariant::Int(-1), {0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {TVariant::Bool(false), {0x0B, 0x00, 0x00, 0x00}},
      {TVariant::Text(u"ab"), {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 'a', 0, 'b', 0}},
      {TVariant::Ansi("x"), {0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 'x'}},
      {TVariant(), {0x00, 0x00}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out;
    WriteVariantRecord(c.value, out);
    EXPECT_EQ(out, c.bytes) << VariantTypeName(c.value.vt);
    EXPECT_EQ(ReadVariantRecord(out.data(), out.size()), c.value);
  }
}

TEST(VariantStream, ReadsNoFurtherThanTheRecord) {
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

TEST(VariantStream, AnInterfaceHasNoStoredForm) {
  TVariant dispatch;
  dispatch.vt = kVtDispatch;
  std::vector<uint8_t> out;
  try {
    WriteVariantRecord(dispatch, out);
    FAIL() << "an interface was written";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "Unknow variant type 9");
  }
  dispatch.vt = kVtEmpty;
}

}  // namespace
}  // namespace quillora
