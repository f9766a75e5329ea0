/*
 * Runs native functions through InvokeNative and TSystemServicesWin::CallLibrary. It checks that
 * arguments of each declared type reach the callee in order and that results come back in the
 * declared type. It also checks that the machine state stays usable across repeated calls. Test
 * callees are defined here with C linkage and noinline, so the invoker calls real code with a
 * fixed calling convention; system functions come from kernel32, msvcrt and user32, loaded from
 * the system folder. Mismatched types and over-long argument lists must throw before any callee
 * runs.
 */
#include "scripting/win/native_invoker_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdarg>
#include <stdexcept>

#include "framework/win/wide_view.h"
#include "scripting/win/system_services_win.h"

namespace quillora {
namespace {

// Functions of this program whose result tells whether every argument arrived in its place:
// integers and floating-point values mixed across the register slots and the stack.
extern "C" __attribute__((noinline)) double MixedArguments(int a, double b, float c, int64_t d, int e, double f, float g,
                                                            int16_t h) {
  // Each argument is weighted by its own power of ten, so the digits of the result show where
  // every value landed: with 1 to 8 in order the sum is 87654321, and two swapped arguments swap
  // two digits.
  return a * 1.0 + b * 10.0 + c * 100.0 + static_cast<double>(d) * 1000.0 + e * 10000.0 + f * 100000.0 +
         g * 1000000.0 + h * 10000000.0;
}

extern "C" __attribute__((noinline)) float HalfOf(float value) { return value / 2; }

extern "C" __attribute__((noinline)) int64_t SumOfMany(int count, ...) {
  va_list list;
  va_start(list, count);
  int64_t sum = 0;
  // Weighting each value by its position (i + 1) makes the sum depend on the order of the variadic
  // arguments, not only on their values.
  for (int i = 0; i < count; ++i) sum += static_cast<int64_t>(va_arg(list, int)) * (i + 1);
  va_end(list);
  return sum;
}

extern "C" __attribute__((noinline)) void Doubles(int32_t* value) { *value *= 2; }

// A function that returns 1.0 on the x87 stack, as every x86 function returning a
// floating-point value does; the second function computes on that stack.
extern "C" void LeavesX87One() asm("qv_test_leaves_x87_one");
asm(R"(
    .text
    .globl qv_test_leaves_x87_one
qv_test_leaves_x87_one:
    fld1
    ret
)");
extern "C" __attribute__((noinline)) double ThroughX87(double value) {
  // The volatile long double keeps x in memory and the multiply in x87 extended precision, so this
  // function's arithmetic needs room on the x87 stack.
  volatile long double x = value;
  return static_cast<double>(x * 2);
}

extern "C" __attribute__((noinline)) int Throws(int code) { throw std::runtime_error("thrown " + std::to_string(code)); }

struct TLibrary {
  // LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder.
  explicit TLibrary(const wchar_t* name) : module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~TLibrary() { FreeLibrary(module); }
  // Gives null when the export is missing, which the ASSERT_TRUE in CallsSystemFunctions checks
  // before any case runs.
  const void* operator[](const char* name) const { return reinterpret_cast<const void*>(GetProcAddress(module, name)); }
  HMODULE module;
};

TScriptVariant Call(const void* code, std::vector<TScriptVariant> values, std::vector<uint32_t> types, TVarType resultType,
                    int convention = kCallStdcall) {
  // The pointers point into values, this function's own copy, so they stay valid until
  // InvokeNative returns; the result arrives through the last argument.
  std::vector<const TVariantData*> pointers;
  for (const TScriptVariant& v : values) pointers.push_back(&v);
  TScriptVariant result;
  InvokeNative(pointers, types, convention, code, resultType, &result);
  return result;
}

// Builds a kVtR4 variant by setting fltVal, for the expected results of functions that return
// float.
TScriptVariant Single(float value) {
  TScriptVariant v = TScriptVariant::OfType(kVtR4);
  v.fltVal = value;
  return v;
}

TEST(NativeInvoker, CallsSystemFunctions) {
  TLibrary kernel(L"kernel32.dll"), crt(L"msvcrt.dll");
  ASSERT_TRUE(kernel["MulDiv"] && crt["abs"] && crt["pow"] && crt["strchr"] && crt["wcschr"] && crt["ldexp"]);
  static const char16_t kWide[] = u"wide text";
  struct TCase {
    const char* name;
    const void* code;
    std::vector<TScriptVariant> values;
    std::vector<uint32_t> types;
    TVarType resultType;
    TScriptVariant expected;
  };
  // The values need not have the declared type: Int(2) declared kVtR8 and Int(5) declared kVtR4
  // are converted first, so pow(2, 10) gives 1024 and HalfOf(5) gives 2.5; ldexp(1.5, 3) is 1.5 *
  // 8 = 12.
  const TCase cases[] = {
      // The order shows: MulDiv(5, 20, 10) would give 10.
      {"MulDiv", kernel["MulDiv"], {TScriptVariant::Int(10), TScriptVariant::Int(20), TScriptVariant::Int(5)},
       {kVtI4, kVtI4, kVtI4}, kVtI4, TScriptVariant::Int(40)},
      {"abs", crt["abs"], {TScriptVariant::Int(-7)}, {kVtI4}, kVtI4, TScriptVariant::Int(7)},
      {"pow", crt["pow"], {TScriptVariant::Double(2), TScriptVariant::Int(10)}, {kVtR8, kVtR8}, kVtR8,
       TScriptVariant::Double(1024)},
      {"ldexp", crt["ldexp"], {TScriptVariant::Double(1.5), TScriptVariant::Int(3)}, {kVtR8, kVtI4}, kVtR8,
       TScriptVariant::Double(12)},
      {"strchr", crt["strchr"], {TScriptVariant::Ansi("hello"), TScriptVariant::Int('l')}, {kVtAnsiString, kVtI4},
       kVtAnsiString, TScriptVariant::Ansi("llo")},
      {"wcschr", crt["wcschr"], {TScriptVariant::Text(kWide), TScriptVariant::Int(u't')}, {kVtBStr, kVtUI2}, kVtBStr,
       TScriptVariant::Text(u"text")},
      {"MixedArguments", reinterpret_cast<const void*>(&MixedArguments),
       {TScriptVariant::Int(1), TScriptVariant::Int(2), TScriptVariant::Double(3), TScriptVariant::Int(4),
        TScriptVariant::Int(5), TScriptVariant::Double(6), Single(7), TScriptVariant::Int(8)},
       {kVtI4, kVtR8, kVtR4, kVtI8, kVtI4, kVtR8, kVtR4, kVtI2}, kVtR8, TScriptVariant::Double(87654321)},
      {"HalfOf", reinterpret_cast<const void*>(&HalfOf), {TScriptVariant::Int(5)}, {kVtR4}, kVtR4, Single(2.5f)},
  };
  for (const TCase& c : cases) {
    // Eight calls in a row: none leaves anything behind that spoils the next.
    for (int round = 0; round < 8; ++round) {
      EXPECT_EQ(Call(c.code, c.values, c.types, c.resultType), c.expected) << c.name << " round " << round;
      // Declaring kVtEmpty still runs the function but discards its value, so the result is an
      // empty variant.
      EXPECT_EQ(Call(c.code, c.values, c.types, kVtEmpty), TScriptVariant()) << c.name << " without a result";
    }
  }
}

TEST(NativeInvoker, AValueLeftOnTheX87StackIsAlwaysTakenOff) {
  const void* extended = reinterpret_cast<const void*>(&LeavesX87One);
  const void* through = reinterpret_cast<const void*>(&ThroughX87);
  // More calls than the x87 stack has room for, with no result wanted or another type declared.
  for (int i = 1; i <= 9; ++i) {
    // The x87 stack has eight slots and each call to LeavesX87One pushes 1.0, so nine rounds of
    // three calls overflow it unless the invoker pops the value after every call, whether the
    // result is wanted (kVtR8), discarded (kVtEmpty) or declared as an integer (kVtI4).
    EXPECT_EQ(Call(extended, {TScriptVariant::Int(i)}, {kVtI4}, kVtEmpty), TScriptVariant());
    // The integer result is not checked; the call only has to take the 1.0 off the x87 stack.
    Call(extended, {TScriptVariant::Int(i)}, {kVtI4}, kVtI4);
    EXPECT_EQ(Call(extended, {TScriptVariant::Int(i)}, {kVtI4}, kVtR8), TScriptVariant::Double(1)) << i;
  }
  // Calls ThroughX87 directly, outside the invoker, so a stack left full would spoil the program's
  // own floating-point work, not only later invoked calls.
  EXPECT_EQ(ThroughX87(1.25), 2.5) << "later floating-point work of the program itself";
  EXPECT_EQ(Call(through, {TScriptVariant::Double(1.25)}, {kVtR8}, kVtR8), TScriptVariant::Double(2.5));
}

TEST(NativeInvoker, TakesManyArgumentsOnTheStack) {
  // The first argument is the count 1023, so the list holds 1024 values. The others cycle through
  // -3 to 3, and expected repeats SumOfMany's weighting of each by its position plus one.
  std::vector<TScriptVariant> values{TScriptVariant::Int(1023)};
  std::vector<uint32_t> types{kVtI4};
  int64_t expected = 0;
  for (int i = 0; i < 1023; ++i) {
    values.push_back(TScriptVariant::Int(i % 7 - 3));
    types.push_back(kVtI4);
    expected += static_cast<int64_t>(i % 7 - 3) * (i + 1);
  }
  EXPECT_EQ(Call(reinterpret_cast<const void*>(&SumOfMany), values, types, kVtI8), TScriptVariant::Int64(expected));
  values.push_back(TScriptVariant::Int(1));
  types.push_back(kVtI4);
  // One more argument makes 1025, which must raise Exception; the DllCall test reports 1024
  // parameters as its limit.
  EXPECT_THROW(Call(reinterpret_cast<const void*>(&Throws), values, types, kVtI4), Exception) << "1,025 arguments";
}

TEST(NativeInvoker, ByReference) {
  int32_t value = 21;
  TScriptVariant reference = TScriptVariant::OfType(kVtByRef | kVtI4);
  // byref holds the address of value, so Doubles writes through it and the caller sees 42.
  reference.byref = &value;
  std::vector<TScriptVariant> values;
  values.push_back(std::move(reference));
  Call(reinterpret_cast<const void*>(&Doubles), std::move(values), {kVtByRef | kVtI4}, kVtEmpty);
  EXPECT_EQ(value, 42);
  // A plain value is given the address of a temporary: the call neither crashes nor changes it.
  TScriptVariant plain = TScriptVariant::Int(21);
  std::vector<const TVariantData*> pointers{&plain};
  const uint32_t type = kVtByRef | kVtI4;
  // The declared type is passed as a list of one element. The result pointer is null, which the
  // kVtEmpty result allows.
  InvokeNative(pointers, {&type, 1}, kCallStdcall, reinterpret_cast<const void*>(&Doubles), kVtEmpty, nullptr);
  EXPECT_EQ(plain, TScriptVariant::Int(21));
}

TEST(NativeInvoker, ExceptionsOfTheCalledFunctionPassThrough) {
  try {
    Call(reinterpret_cast<const void*>(&Throws), {TScriptVariant::Int(3)}, {kVtI4}, kVtI4);
    FAIL() << "nothing thrown";
  } catch (const std::runtime_error& error) {
    // The runtime_error raised by Throws crosses the native call and reaches this handler with its
    // message.
    EXPECT_STREQ(error.what(), "thrown 3");
  }
  // The stack is whole afterwards.
  EXPECT_EQ(Call(reinterpret_cast<const void*>(&HalfOf), {TScriptVariant::Int(9)}, {kVtR4}, kVtR4), Single(4.5f));
}

TEST(NativeInvoker, MismatchesCallNothing) {
  int32_t value = 21;
  TScriptVariant reference = TScriptVariant::OfType(kVtByRef | kVtI4);
  reference.byref = &value;
  std::vector<TScriptVariant> values;
  values.push_back(std::move(reference));
  values.push_back(TScriptVariant::Bool(true));
  // The first argument matches, but Bool(true) cannot become kVtR8. All arguments are checked
  // before the call, so Doubles never writes to value.
  EXPECT_THROW(Call(reinterpret_cast<const void*>(&Doubles), std::move(values), {kVtByRef | kVtI4, kVtR8}, kVtEmpty),
               EParameterMismatch);
  EXPECT_EQ(value, 21);
}

// DllCall's library calls: the system folder only, through the invoker.
TEST(SystemServicesWin, CallsLibraryFunctionsOfEveryKind) {
  TSystemServicesWin services;
  // MulDiv(10, 20, 5) gives 10 * 20 / 5 = 40.
  EXPECT_EQ(services.CallLibrary("kernel32.dll", "MulDiv", {TScriptVariant::Int(10), TScriptVariant::Int(20), TScriptVariant::Int(5)},
                                 {kVtI4, kVtI4, kVtI4}, kVtI4),
            TScriptVariant::Int(40));
  EXPECT_EQ(services.CallLibrary("msvcrt.dll", "floor", {TScriptVariant::Double(2.75)}, {kVtR8}, kVtR8), TScriptVariant::Double(2));
  EXPECT_EQ(services.CallLibrary("msvcrt.dll", "_strrev", {TScriptVariant::Ansi("abc")}, {kVtAnsiString}, kVtAnsiString),
            TScriptVariant::Ansi("cba"));
  // IsWindow(0) returns zero, read back as Boolean false because the result is declared kVtBool.
  EXPECT_EQ(services.CallLibrary("user32.dll", "IsWindow", {TScriptVariant::Int(0)}, {kVtI4}, kVtBool), TScriptVariant::Bool(false));
  EXPECT_EQ(services.CallLibrary("kernel32.dll", "SetLastError", {TScriptVariant::Int(0)}, {kVtI4}, kVtEmpty), TScriptVariant());
  try {
    // A function missing from the loaded library raises EScriptService naming the function.
    services.CallLibrary("kernel32.dll", "NoSuchFunction", {}, {}, kVtEmpty);
    FAIL() << "an unknown function was called";
  } catch (const EScriptService& error) {
    EXPECT_STREQ(error.what(), "Can't find function NoSuchFunction");
  }
  try {
    services.CallLibrary("kernel32.dll", "MulDiv", {TScriptVariant::Bool(true)}, {kVtR8}, kVtI4);
    FAIL() << "a mismatch was called";
  } catch (const EScriptService& error) {
    // The index in the message counts from 0, so the Boolean in the first place is parameter 0.
    EXPECT_STREQ(error.what(), "Parameter Mismatch of 0\r\nRequire Double but found Boolean");
  }
}

}  // namespace
}  // namespace quillora
