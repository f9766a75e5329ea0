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
  for (const auto& c : cases) EXPECT_EQ(c.from.ConvertedTo(c.to), c.expected) << VariantTypeName(c.from.vt);
}

TEST(VariantValue, RefusesWhatCannotConvert) {
  EXPECT_THROW(TScriptVariant::Text(u"abc").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Text(u"0x10").ConvertedTo(kVtI4), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Int(70000).ConvertedTo(kVtI2), ETypeMismatch);
  EXPECT_THROW(TScriptVariant::Int(-1).ConvertedTo(kVtUI1), ETypeMismatch);
}

TEST(VariantValue, FollowsReferencesAsVBScriptPassesVariables) {
  TScriptVariant inner = TScriptVariant::Int(5);
  TScriptVariant ref;
  ref.vt = kVtByRef | kVtVariant;
  ref.pvarVal = &inner;
  EXPECT_EQ(ref.AsText(), u"5");
  TScriptVariant copy = TScriptVariant::CopyOf(ref);
  EXPECT_EQ(copy.vt, kVtI4);
  ref.vt = kVtEmpty;  // borrowed: nothing to free

  int32_t raw = 7;
  TScriptVariant intRef;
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
    TScriptVariant value;
    std::vector<uint8_t> bytes;
  };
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
  TScriptVariant dispatch;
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
