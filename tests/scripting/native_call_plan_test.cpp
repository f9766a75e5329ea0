/*
 * Tests TNativeCallPlan, which lays out script arguments for a native call. On x86 the layout is
 * register values plus 32-bit stack words; on x64 it is 64-bit slots. After the call, StoreResult
 * turns the returned registers into the result variant. TArgs collects each value with its
 * declared type and builds plans from pointers to those values. VariantCompatibility decides for
 * each argument whether it passes as is, is converted, or is refused with EParameterMismatch. The
 * tests read the planned words, slots and registers, and they dereference the addresses a plan
 * hands out while that plan is alive.
 */
#include "scripting/native_call_plan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace quillora {
namespace {

// Arguments as a caller hands them over: values, their pointers and declared types.
struct TArgs {
  std::vector<TScriptVariant> values;
  std::vector<uint32_t> declared;
  // Filled from values for each plan, so the plan reads the values in place.
  std::vector<const TVariantData*> pointers;

  TArgs& Add(TScriptVariant value, uint32_t type) {
    values.push_back(std::move(value));
    declared.push_back(type);
    return *this;
  }
  // Rebuilt on every call, because an Add may have reallocated values and moved them.
  std::span<const TVariantData* const> Pointers() {
    pointers.clear();
    for (const TScriptVariant& v : values) pointers.push_back(&v);
    return pointers;
  }
  // result, when given, is the variant whose address may be planned and which StoreResult fills.
  std::unique_ptr<TNativeCallPlan> Plan(TNativeAbi abi, int convention, TVarType resultType = kVtEmpty,
                                        TScriptVariant* result = nullptr) {
    return std::make_unique<TNativeCallPlan>(abi, Pointers(), declared, convention, resultType, result);
  }
};

// Writes the raw 64-bit data word, so a test can build a reference from an address or a value with
// chosen bits.
TScriptVariant Of(TVarType type, uint64_t data) {
  TScriptVariant v = TScriptVariant::OfType(type);
  v.ullVal = data;
  return v;
}

TScriptVariant Single(float value) {
  TScriptVariant v = TScriptVariant::OfType(kVtR4);
  v.fltVal = value;
  return v;
}

// An x86 stack word holds only the low 32 bits of an address, so expected words are built with
// this.
uint32_t Low(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint32_t BitsOf(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
uint64_t BitsOf(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Copies the span into a vector so EXPECT_EQ can compare and print it.
std::vector<uint32_t> Words(std::span<const uint32_t> words) { return {words.begin(), words.end()}; }

// A '=' means the value passes unchanged, 'c' means it is converted first, and 'x' means it is
// refused. A wider integer passes for a narrower one (I4 for I2), and equal widths pass whatever
// their sign, but a narrower integer is converted. Dispatch passes for Unknown but not the
// reverse, and Double and Date pass for each other. The final loop checks that every type up to
// kVtI8 matches itself.
TEST(VariantCompatibility, FollowsTheTable) {
  struct TCase {
    TVarType passed, declared;
    char expected;
  };
  const TCase cases[] = {
      {kVtI4, kVtI2, '='},      {kVtI2, kVtI4, 'c'},        {kVtBool, kVtR8, 'x'},    {kVtBool, kVtR4, 'x'},
      {kVtDispatch, kVtUnknown, '='}, {kVtUnknown, kVtDispatch, 'x'}, {kVtR8, kVtDate, '='}, {kVtDate, kVtR8, '='},
      {kVtEmpty, kVtVariant, 'c'}, {kVtEmpty, kVtI4, 'x'},   {kVtVariant, kVtBool, 'c'}, {kVtI8, kVtUI4, '='},
      {kVtUI4, kVtI8, 'c'},     {kVtBStr, kVtI4, 'c'},      {kVtBStr, kVtAnsiString, 'c'}, {kVtAnsiString, kVtBStr, 'c'},
      {kVtAnsiString, kVtAnsiString, '='}, {kVtError, kVtI4, 'x'}, {15, 15, '='},       {kVtUI2, kVtI2, '='},
      {kVtI1, kVtUI1, '='},     {kVtUI1, kVtI2, 'c'},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(VariantCompatibility(c.passed, c.declared), c.expected) << c.passed << " for " << c.declared;
  for (TVarType t = 0; t <= kVtI8; ++t) EXPECT_EQ(VariantCompatibility(t, t), '=') << t;
}

TEST(NativeCallPlan, MismatchesNameTheArgumentAndBothTypes) {
  struct TCase {
    TScriptVariant value;
    uint32_t declared;
    const char* message;
  };
  // Only its address is used, as the data of a ByRef Smallint argument.
  int16_t target = 0;
  // The refused argument is always the second one, so every message names index 1.
  TCase cases[] = {
      {TScriptVariant::Bool(true), kVtR8, "Parameter Mismatch of 1\r\nRequire Double but found Boolean"},
      {Of(kVtByRef | kVtI2, reinterpret_cast<uintptr_t>(&target)), kVtByRef | kVtI4, "Parameter Mismatch of 1\r\nRequire ByRef Integer but found ByRef Smallint"},
      {TScriptVariant::Text(u"x"), kVtDispatch, "Parameter Mismatch of 1\r\nRequire Dispatch but found OleStr"},
      {TScriptVariant::Text(u"abc"), kVtI4, "Parameter Mismatch of 1\r\nRequire Integer but found OleStr"},  // conversion fails
      {TScriptVariant::Int(5), 0x10000 | kVtR4 | kVtByRef | kVtArray, nullptr},  // only the low 16 bits count
  };
  for (TCase& c : cases) {
    TArgs args;
    // Moved, not copied: a copy would follow the reference.
    args.Add(TScriptVariant::Int(1), kVtI4).Add(std::move(c.value), c.declared);
    TScriptVariant result = TScriptVariant::Int(77);
    // Because only the low 16 bits of the declared type count, the last case still expects a
    // refusal; its message shows the declared type as ByRef Array Single.
    if (!c.message) {
      try {
        args.Plan(TNativeAbi::X86, kCallStdcall, kVtI4, &result);
        FAIL() << "accepted an integer for a single array by reference";
      } catch (const EParameterMismatch& error) {
        EXPECT_STREQ(error.what(), "Parameter Mismatch of 1\r\nRequire ByRef Array Single but found Integer");
      }
      continue;
    }
    try {
      args.Plan(TNativeAbi::X86, kCallStdcall, kVtI4, &result);
      ADD_FAILURE() << "no mismatch for " << c.message;
    } catch (const EParameterMismatch& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(result, TScriptVariant::Int(77)) << "a refused call left the result alone";
  }
}

// The three registers take the first three integers in order: 1, 2 and 3. The fourth integer, the
// single and the double go to the stack. Pushing left to right leaves the first pushed, 1.5, at
// the highest address, so the words read as the double (low, high), then 4, then 1.5.
TEST(NativeCallPlan, RegisterConventionFillsEaxEdxEcxLeftToRight) {
  TArgs args;
  args.Add(Single(1.5f), kVtR4)  // never in a register, and uses none up
      .Add(TScriptVariant::Int(1), kVtI4)
      .Add(TScriptVariant::Int(2), kVtI4)
      .Add(TScriptVariant::Int(3), kVtI4)
      .Add(TScriptVariant::Int(4), kVtI4)
      .Add(TScriptVariant::Double(2.0), kVtR8);
  auto plan = args.Plan(TNativeAbi::X86, kCallRegister);
  EXPECT_EQ(plan->RegisterCount(), 3u);
  EXPECT_EQ(plan->Registers(), (std::array<uint32_t, 3>{1, 2, 3}));
  // Pushed left to right: the last pushed lies lowest; a double's low word below its high word.
  const uint64_t two = BitsOf(2.0);
  EXPECT_EQ(Words(plan->StackWords()),
            (std::vector<uint32_t>{static_cast<uint32_t>(two), static_cast<uint32_t>(two >> 32), 4, BitsOf(1.5f)}));
}

// Under both conventions no register is used. The 64-bit value becomes two words, low 0x55667788
// before high 0x11223344, and the two integers follow in order.
TEST(NativeCallPlan, StackConventionsPutTheFirstArgumentLowest) {
  for (int convention : {kCallCdecl, kCallStdcall}) {
    TArgs args;
    args.Add(Of(kVtI8, 0x1122334455667788), kVtI8).Add(TScriptVariant::Int(5), kVtI4).Add(TScriptVariant::Int(6), kVtI4);
    auto plan = args.Plan(TNativeAbi::X86, convention);
    EXPECT_EQ(plan->RegisterCount(), 0u);
    EXPECT_EQ(Words(plan->StackWords()), (std::vector<uint32_t>{0x55667788, 0x11223344, 5, 6})) << convention;
  }
}

// Each value is checked as the single x86 stack word and as the first x64 slot. Since that slot is
// compared with a 32-bit word, its upper half must be zero.
TEST(NativeCallPlan, ValuesTravelAsTheirDeclaredType) {
  struct TCase {
    TScriptVariant value;
    TVarType declared;
    uint32_t word;
  };
  const TCase cases[] = {
      {TScriptVariant::Int(0x12345), kVtI2, 0x12345},         // wider passed unchanged: the callee reads the low part
      {Of(kVtI2, 0xFFFE), kVtI4, 0xFFFFFFFE},                 // narrower converted to the 32-bit value
      {TScriptVariant::Int(65535), kVtUI2, 65535},
      {TScriptVariant::Double(-1.0), kVtI2, 65535},           // a converted 16-bit -1, zero-extended
      {TScriptVariant::Int(3), kVtBool, 0xFFFF},              // true, zero-extended
      {TScriptVariant::Int(-1), kVtI1, 0xFF},
      {TScriptVariant::Text(u"42"), kVtI4, 42},
      {TScriptVariant::Double(2.5), kVtR4, BitsOf(2.5f)},
  };
  for (const TCase& c : cases) {
    TArgs args;
    args.Add(c.value, c.declared);
    auto plan = args.Plan(TNativeAbi::X86, kCallStdcall);
    EXPECT_EQ(Words(plan->StackWords()), std::vector<uint32_t>{c.word}) << VariantTypeName(c.declared);
    auto x64 = args.Plan(TNativeAbi::X64, kCallStdcall);
    EXPECT_EQ(x64->Slots()[0], c.word) << VariantTypeName(c.declared);
  }
}

// On x86 the date, the Int64 and the double each take two words, low word first: -2 gives
// 0xFFFFFFFE and then 0xFFFFFFFF. Int(7), declared as a double, travels as the bits of 7.0. On x64
// each takes one slot, and the trailing 0 pads the plan to four slots.
TEST(NativeCallPlan, DatesDoublesAndInt64FillWholeSlots) {
  TArgs args;
  TScriptVariant date = TScriptVariant::Double(45000.25);
  date.vt = kVtDate;
  args.Add(date, kVtDate).Add(TScriptVariant::Int64(-2), kVtI8).Add(TScriptVariant::Int(7), kVtR8);
  auto x86 = args.Plan(TNativeAbi::X86, kCallStdcall);
  const uint64_t dateBits = BitsOf(45000.25), seven = BitsOf(7.0);
  EXPECT_EQ(Words(x86->StackWords()),
            (std::vector<uint32_t>{static_cast<uint32_t>(dateBits), static_cast<uint32_t>(dateBits >> 32), 0xFFFFFFFE,
                                   0xFFFFFFFF, static_cast<uint32_t>(seven), static_cast<uint32_t>(seven >> 32)}));
  auto x64 = args.Plan(TNativeAbi::X64, kCallStdcall);
  EXPECT_EQ(std::vector<uint64_t>(x64->Slots().begin(), x64->Slots().end()),
            (std::vector<uint64_t>{dateBits, 0xFFFFFFFFFFFFFFFE, seven, 0}));
}

// When a reference is declared but a plain value is given, the plan stores the value, converted if
// needed, in storage of its own and passes that address. A reference that is given passes its own
// address. A ByRef Variant receives a separate variant with the same type and data.
TEST(NativeCallPlan, ByReferenceGivenAPlainValuePassesATemporarysAddress) {
  int32_t target = 5;
  TArgs args;
  args.Add(TScriptVariant::Int(42), kVtByRef | kVtI4)                        // plain for a reference
      .Add(Of(kVtByRef | kVtI4, reinterpret_cast<uintptr_t>(&target)), kVtByRef | kVtI4)  // the reference itself
      .Add(TScriptVariant::Text(u"7"), kVtByRef | kVtI2)                       // converted first
      .Add(TScriptVariant::Int(9), kVtByRef | kVtVariant);                     // a variant of its own
  auto plan = args.Plan(TNativeAbi::X64, kCallStdcall);
  const auto slots = plan->Slots();
  ASSERT_NE(slots[0], 42u) << "the value taken as an address";
  EXPECT_EQ(*reinterpret_cast<const int32_t*>(slots[0]), 42);
  EXPECT_EQ(slots[1], reinterpret_cast<uintptr_t>(&target));
  EXPECT_EQ(*reinterpret_cast<const int16_t*>(slots[2]), 7);
  ASSERT_NE(slots[3], 9u) << "the value taken as an address";
  const auto* variant = reinterpret_cast<const TVariantData*>(slots[3]);
  EXPECT_NE(variant, &args.values[3]);
  EXPECT_EQ(variant->vt, kVtI4);
  EXPECT_EQ(variant->lVal, 9);
}

// Declared by value, the reference is read through, so the stack word is 1234, not the address.
TEST(NativeCallPlan, AReferencePassedForAValueGivesWhatItPointsTo) {
  int32_t target = 1234;
  TArgs args;
  args.Add(Of(kVtByRef | kVtI4, reinterpret_cast<uintptr_t>(&target)), kVtI4);
  EXPECT_EQ(Words(args.Plan(TNativeAbi::X86, kCallStdcall)->StackWords()), std::vector<uint32_t>{1234});
}

TEST(NativeCallPlan, VariantsByValue) {
  TArgs args;
  args.Add(TScriptVariant::Int(0x01020304), kVtVariant);
  // The stack conventions copy the 16 bytes of the variant; the register convention passes its address.
  auto stack = args.Plan(TNativeAbi::X86, kCallStdcall);
  // The type number fills the first word and the second word is zero; then come the 32-bit data
  // and its zero upper word.
  EXPECT_EQ(Words(stack->StackWords()), (std::vector<uint32_t>{kVtI4, 0, 0x01020304, 0}));
  auto reg = args.Plan(TNativeAbi::X86, kCallRegister);
  // The single register carries the variant's address, so nothing is pushed.
  EXPECT_EQ(reg->RegisterCount(), 1u);
  EXPECT_TRUE(reg->StackWords().empty());
  auto regX64 = args.Plan(TNativeAbi::X64, kCallRegister);
  const auto* passed = reinterpret_cast<const TVariantData*>(regX64->Slots()[0]);
  EXPECT_EQ(passed->vt, kVtI4);
  EXPECT_EQ(passed->lVal, 0x01020304);
  // x64 passes the address of a copy that the callee may change freely.
  auto x64 = args.Plan(TNativeAbi::X64, kCallStdcall);
  const auto* copy = reinterpret_cast<const TVariantData*>(x64->Slots()[0]);
  EXPECT_NE(copy, static_cast<const TVariantData*>(&args.values[0]));
  EXPECT_EQ(copy->vt, kVtI4);
  EXPECT_EQ(copy->lVal, 0x01020304);
}

// The hidden string result of the register convention counts as one more argument after the
// declared ones. It takes a register only while one is still free; otherwise it becomes a stack
// word.
TEST(NativeCallPlan, HiddenAndTrailingResultParametersComeAfterTheDeclaredOnes) {
  TScriptVariant result;
  {
    // Two declared: the hidden string reference takes the third register.
    TArgs args;
    args.Add(TScriptVariant::Int(1), kVtI4).Add(TScriptVariant::Int(2), kVtI4);
    auto plan = args.Plan(TNativeAbi::X86, kCallRegister, kVtBStr, &result);
    EXPECT_EQ(plan->RegisterCount(), 3u);
    EXPECT_TRUE(plan->StackWords().empty());
  }
  {
    // Three declared: it goes on the stack.
    TArgs args;
    args.Add(TScriptVariant::Int(1), kVtI4).Add(TScriptVariant::Int(2), kVtI4).Add(TScriptVariant::Int(3), kVtI4);
    auto plan = args.Plan(TNativeAbi::X86, kCallRegister, kVtBStr, &result);
    EXPECT_EQ(plan->Registers(), (std::array<uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(plan->StackWords().size(), 1u);
  }
  {
    // Convention 8: the address of the result's data, as the last parameter (highest address).
    TArgs args;
    args.Add(TScriptVariant::Int(1), kVtI4).Add(TScriptVariant::Int(2), kVtI4);
    // kCallResultPointer passes &result.llVal for a plain result, and &result itself for a variant
    // result.
    auto plan = args.Plan(TNativeAbi::X86, kCallResultPointer, kVtI4, &result);
    EXPECT_EQ(Words(plan->StackWords()), (std::vector<uint32_t>{1, 2, Low(&result.llVal)}));
    auto variant = args.Plan(TNativeAbi::X86, kCallResultPointer, kVtVariant, &result);
    EXPECT_EQ(variant->StackWords()[2], Low(&result));
    auto x64 = args.Plan(TNativeAbi::X64, kCallResultPointer, kVtI4, &result);
    EXPECT_EQ(x64->Slots()[2], reinterpret_cast<uintptr_t>(&result.llVal));
    result.llVal = 99;  // as the callee writes it
    // With an empty return, StoreResult still turns the data the callee wrote into the result,
    // giving Int(99).
    x64->StoreResult({});
    EXPECT_EQ(result, TScriptVariant::Int(99));
  }
  {
    // A variant result of a stack convention: the result variant after the declared ones.
    TArgs args;
    args.Add(TScriptVariant::Int(1), kVtI4);
    auto plan = args.Plan(TNativeAbi::X86, kCallStdcall, kVtVariant, &result);
    EXPECT_EQ(Words(plan->StackWords()), (std::vector<uint32_t>{1, Low(&result)}));
  }
}

// On x64 the declared integer takes slot 0, the hidden string slot 1, and padding fills the rest
// up to four. Slot 1 holds the address of a string pointer that starts out null. StoreResult moves
// the string the callee put there into the result.
TEST(NativeCallPlan, RegisterConventionTakesTheHiddenStringOver) {
  TScriptVariant result = TScriptVariant::Int(3);
  TArgs args;
  args.Add(TScriptVariant::Int(1), kVtI4);
  auto plan = args.Plan(TNativeAbi::X64, kCallRegister, kVtBStr, &result);
  ASSERT_EQ(plan->Slots().size(), 4u);
  auto** hidden = reinterpret_cast<char16_t**>(plan->Slots()[1]);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(*hidden, nullptr) << "the hidden string starts empty";
  *hidden = AllocBStr(u"made", 4);  // as the callee does
  plan->StoreResult({});
  EXPECT_EQ(result, TScriptVariant::Text(u"made"));
}

// Under cdecl and stdcall no hidden parameter is added, so slot 1 is zero padding. The string
// pointer comes back in the integer return, and StoreResult copies the text it points at. A null
// pointer gives empty text. The last check shows the result holds a copy, not the returned
// address.
TEST(NativeCallPlan, StringResultsOfCFunctionsAreCopiedFromTheReturnRegister) {
  static const char16_t kWide[] = u"wide text";
  static const char kNarrow[] = "narrow";
  struct TCase {
    TNativeAbi abi;
    TVarType type;
    const void* returned;
    TScriptVariant expected;
  };
  const TCase cases[] = {
      {TNativeAbi::X64, kVtBStr, kWide, TScriptVariant::Text(u"wide text")},
      {TNativeAbi::X64, kVtAnsiString, kNarrow, TScriptVariant::Ansi("narrow")},
      {TNativeAbi::X64, kVtBStr, nullptr, TScriptVariant::Text(u"")},
  };
  for (const TCase& c : cases) {
    for (int convention : {kCallCdecl, kCallStdcall}) {
      TScriptVariant result;
      TArgs args;
      args.Add(TScriptVariant::Int(1), kVtI4);
      auto plan = args.Plan(c.abi, convention, c.type, &result);
      EXPECT_EQ(plan->Slots()[1], 0u) << "no hidden parameter";
      TNativeReturn returned;
      returned.integer = reinterpret_cast<uintptr_t>(c.returned);
      plan->StoreResult(returned);
      EXPECT_EQ(result, c.expected);
      EXPECT_NE(result.vt == kVtBStr ? static_cast<const void*>(result.bstrVal) : result.ansiVal, c.returned);
    }
  }
}

// Floating results take the third field on x86. On x64 they take the second field's bits, and a
// single uses only its low 32 bits. An integer result takes the integer field even when a floating
// value is also present (7, not 3.0). On x86, currency turns 12345.4 into the raw data 12345. An
// I8 keeps all 64 bits: 0xFFFFFFFF00000001 is -4294967295. A bool is true for 1 and 5, but
// 0xFFFFFF00 reads false.
TEST(NativeCallPlan, ResultsByKind) {
  struct TCase {
    TNativeAbi abi;
    TVarType type;
    TNativeReturn returned;
    TScriptVariant expected;
  };
  TScriptVariant date = TScriptVariant::Double(2.5);
  date.vt = kVtDate;
  const TCase cases[] = {
      {TNativeAbi::X86, kVtR8, {0, 0, 2.5, true}, TScriptVariant::Double(2.5)},
      {TNativeAbi::X86, kVtR4, {0, 0, 1.5, true}, Single(1.5f)},
      {TNativeAbi::X86, kVtDate, {0, 0, 2.5, true}, date},
      {TNativeAbi::X86, kVtCurrency, {0, 0, 12345.4, true}, Of(kVtCurrency, 12345)},
      {TNativeAbi::X86, kVtI8, {0xFFFFFFFF00000001ull, 0, 0, false}, TScriptVariant::Int64(-4294967295LL)},
      {TNativeAbi::X86, kVtI4, {7, 0, 3.0, true}, TScriptVariant::Int(7)},
      {TNativeAbi::X86, kVtBool, {1, 0, 0, false}, TScriptVariant::Bool(true)},
      {TNativeAbi::X86, kVtBool, {0xFFFFFF00, 0, 0, false}, TScriptVariant::Bool(false)},
      {TNativeAbi::X64, kVtR8, {0, BitsOf(2.5), 0, false}, TScriptVariant::Double(2.5)},
      {TNativeAbi::X64, kVtR4, {0, 0xFFFFFFFF00000000ull | BitsOf(1.5f), 0, false}, Single(1.5f)},
      {TNativeAbi::X64, kVtI4, {0xDEADBEEF00000007ull, 0, 0, false}, TScriptVariant::Int(7)},
      {TNativeAbi::X64, kVtI8, {0xFFFFFFFFFFFFFFFEull, 0, 0, false}, TScriptVariant::Int64(-2)},
      {TNativeAbi::X64, kVtCurrency, {25000, 0, 0, false}, Of(kVtCurrency, 25000)},
      {TNativeAbi::X64, kVtBool, {5, 0, 0, false}, TScriptVariant::Bool(true)},
  };
  for (const TCase& c : cases) {
    TScriptVariant result;
    TArgs args;
    auto plan = args.Plan(c.abi, kCallStdcall, c.type, &result);
    plan->StoreResult(c.returned);
    EXPECT_EQ(result, c.expected) << VariantTypeName(c.type) << (c.abi == TNativeAbi::X86 ? " x86" : " x64");
    // The whole 64-bit data word must also match, so no stray upper bits such as 0xDEADBEEF
    // survive in a narrower result.
    EXPECT_EQ(result.ullVal, c.expected.ullVal) << "the whole data word of " << VariantTypeName(c.type);
  }
}

// Up to kMostNativeArguments arguments are accepted. One more, or 100000, throws, and the message
// names the limit of 1024 together with the count that was asked for.
TEST(NativeCallPlan, TheArgumentCountIsBounded) {
  for (size_t count : {kMostNativeArguments, kMostNativeArguments + 1, size_t{100000}}) {
    TArgs args;
    for (size_t i = 0; i < count; ++i) args.Add(TScriptVariant::Int(static_cast<int32_t>(i)), kVtI4);
    if (count <= kMostNativeArguments) {
      auto plan = args.Plan(TNativeAbi::X64, kCallStdcall);
      EXPECT_EQ(plan->Slots().size(), count);
      // The last slot holding its own index shows that no slot was lost or reordered.
      EXPECT_EQ(plan->Slots()[count - 1], count - 1);
      continue;
    }
    try {
      args.Plan(TNativeAbi::X86, kCallStdcall);
      ADD_FAILURE() << count << " arguments accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), u"A native call takes at most 1024 arguments, not " + Utf8ToWide(std::to_string(count)) + u".");
    }
  }
}

// Seven arguments fill seven slots in order. A call with no arguments still gets four zero-filled
// slots.
TEST(NativeCallPlan, X64PadsToFourSlotsAndKeepsTheOrder) {
  TArgs args;
  for (int i = 0; i < 7; ++i) args.Add(TScriptVariant::Int(i + 1), kVtI4);
  auto plan = args.Plan(TNativeAbi::X64, kCallCdecl);
  EXPECT_EQ(std::vector<uint64_t>(plan->Slots().begin(), plan->Slots().end()), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7}));
  TArgs none;
  EXPECT_EQ(none.Plan(TNativeAbi::X64, kCallCdecl)->Slots().size(), 4u);
}

}  // namespace
}  // namespace quillora
