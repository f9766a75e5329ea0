/*
 * Tests how TCallFrame::Build turns dispatch-style arguments into one slot for each declared
 * parameter of a TTypeInfoFunction. TCallArgs supplies the positional and named arguments. Build
 * returns a result code, and on success the frame's Arg and Rest accessors expose the filled and
 * converted values. A value that cannot be converted makes Build throw instead, after it has
 * written the failing argument's index through its last pointer.
 */
#include "scripting/call_frame.h"

#include <gtest/gtest.h>

#include "script_test_support.h"
#include "scripting/type_info.h"

namespace quillora {
namespace {

using test::TCallArgs;

// f(a: Integer, b: Integer optional = 5, c: OleStr optional = "z")
std::unique_ptr<TTypeInfoFunction> ThreeParams() {
  // Parameter a is required. Parameters b and c carry their own defaults, which fill any slot that
  // no argument reaches.
  auto f = std::make_unique<TTypeInfoFunction>("f", 0, 0);
  f->AddParam("a", kVtI4);
  f->AddParam("b", kVtI4, kTiOptional, TScriptVariant::Int(5));
  f->AddParam("c", kVtBStr, kTiOptional, TScriptVariant::Text(u"z"));
  return f;
}

// Each slot is converted to its declared type: the text "7" becomes integer 7, and integer 9
// becomes the text "9". A named argument needs every earlier required slot filled, so a named b
// without an a fails. A name may not target a slot already filled by position, nor an id outside
// 0..2. An Error(kDispEParamNotFound) value counts as a left-out argument. Positional arguments
// beyond the third are dropped.
TEST(CallFrame, FillsPositionalNamedAndDefaultSlots) {
  struct TCase {
    const char* what;
    std::vector<TScriptVariant> positional;
    std::vector<std::pair<int32_t, TScriptVariant>> named;
    THResult result;
    std::vector<TScriptVariant> slots;
  };
  std::vector<TCase> cases;
  cases.push_back({"one positional, defaults after", {TScriptVariant::Int(1)}, {}, kSOk,
                   {TScriptVariant::Int(1), TScriptVariant::Int(5), TScriptVariant::Text(u"z")}});
  cases.push_back({"all positional, converted", {TScriptVariant::Text(u"7"), TScriptVariant::Int(8), TScriptVariant::Int(9)}, {}, kSOk,
                   {TScriptVariant::Int(7), TScriptVariant::Int(8), TScriptVariant::Text(u"9")}});
  cases.push_back({"no argument for a required parameter", {}, {}, kDispEBadParamCount, {}});
  // The default of each empty slot is its own parameter's, also when a later slot was named.
  cases.push_back({"named c, b from its own default", {TScriptVariant::Int(1)}, {{2, TScriptVariant::Text(u"n")}}, kSOk,
                   {TScriptVariant::Int(1), TScriptVariant::Int(5), TScriptVariant::Text(u"n")}});
  cases.push_back({"named a only", {}, {{0, TScriptVariant::Int(4)}}, kSOk,
                   {TScriptVariant::Int(4), TScriptVariant::Int(5), TScriptVariant::Text(u"z")}});
  cases.push_back({"named b before a missing a", {}, {{1, TScriptVariant::Int(4)}}, kDispEBadParamCount, {}});
  cases.push_back({"named outside the parameters", {TScriptVariant::Int(1)}, {{3, TScriptVariant::Int(4)}}, kDispEParamNotFound, {}});
  cases.push_back({"named negative (a property put)", {TScriptVariant::Int(1)}, {{kDispIdPropertyPut, TScriptVariant::Int(4)}},
                   kDispEParamNotFound, {}});
  cases.push_back({"named twice over a positional", {TScriptVariant::Int(1)}, {{0, TScriptVariant::Int(4)}}, kDispEParamNotFound, {}});
  cases.push_back({"a left-out argument takes the default", {TScriptVariant::Int(1), TScriptVariant::Error(kDispEParamNotFound),
                   TScriptVariant::Text(u"q")}, {}, kSOk, {TScriptVariant::Int(1), TScriptVariant::Int(5), TScriptVariant::Text(u"q")}});
  cases.push_back({"surplus positional ignored", {TScriptVariant::Int(1), TScriptVariant::Int(2), TScriptVariant::Int(3), TScriptVariant::Int(4)},
                   {}, kSOk, {TScriptVariant::Int(1), TScriptVariant::Int(2), TScriptVariant::Text(u"3")}});
  const auto f = ThreeParams();
  for (auto& c : cases) {
    TCallArgs args(std::move(c.positional), std::move(c.named));
    TCallFrame frame;
    // Build gets this address to report the index of a failing argument; this test checks only the
    // returned codes.
    uint32_t argErr = 99;
    EXPECT_EQ(TCallFrame::Build(*f, args.params, true, frame, &argErr), c.result) << c.what;
    // A failing case leaves no slots to compare.
    if (c.result != kSOk) continue;
    ASSERT_EQ(frame.Count(), c.slots.size()) << c.what;
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(frame.Arg(i), c.slots[i]) << c.what << " slot " << i;
  }
}

// A rest parameter gathers every remaining positional argument, each converted to the element
// type. For Sum, 1 becomes the text "1" in the first slot, while "2" and 3.0 become the integers 2
// and 3 in the rest. RestHigh is the highest index of the gathered list: two values give 1 and
// none gives -1.
TEST(CallFrame, GathersRestArgumentsOfTheirElementType) {
  auto print = std::make_unique<TTypeInfoFunction>("Println", 0, 0);
  print->AddParam("Msgs", kVtVariant, kTiRest);
  auto sum = std::make_unique<TTypeInfoFunction>("Sum", 0, 0);
  sum->AddParam("first", kVtBStr);
  sum->AddParam("Values", kVtI4, kTiRest);
  {
    TCallArgs args({TScriptVariant::Text(u"x"), TScriptVariant::Int(3)});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*print, args.params, true, frame, nullptr), kSOk);
    ASSERT_EQ(frame.RestHigh(), 1);
    EXPECT_EQ(frame.Rest()[0], TScriptVariant::Text(u"x"));
    EXPECT_EQ(frame.Rest()[1], TScriptVariant::Int(3));
  }
  {
    TCallArgs args({});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*print, args.params, true, frame, nullptr), kSOk);
    EXPECT_EQ(frame.RestHigh(), -1);
  }
  {
    TCallArgs args({TScriptVariant::Int(1), TScriptVariant::Text(u"2"), TScriptVariant::Double(3.0)});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*sum, args.params, true, frame, nullptr), kSOk);
    EXPECT_EQ(frame.Arg(0), TScriptVariant::Text(u"1"));
    ASSERT_EQ(frame.Rest().size(), 2u);
    EXPECT_EQ(frame.Rest()[0], TScriptVariant::Int(2));
    EXPECT_EQ(frame.Rest()[1], TScriptVariant::Int(3));
  }
}

// The index in the message and in argErr counts from zero, so 0 here is a, the first argument.
TEST(CallFrame, AMismatchNamesTheArgumentAndTypes) {
  const auto f = ThreeParams();
  TCallArgs args({TScriptVariant::Text(u"abc")});
  TCallFrame frame;
  uint32_t argErr = 99;
  try {
    TCallFrame::Build(*f, args.params, true, frame, &argErr);
    FAIL() << "a text that is no number became an integer";
  } catch (const ETypeMismatch& error) {
    EXPECT_EQ(std::string(error.what()), "Parameter Mismatch of 0\r\nRequire Integer but found OleStr");
  }
  EXPECT_EQ(argErr, 0u);
}

// In each list the counts disagree with the arrays given: a count of two with no argument array,
// more named ids than arguments, and a named argument with no id array. All three come back as
// kDispEBadParamCount.
TEST(CallFrame, ADamagedArgumentListIsRefused) {
  const auto f = ThreeParams();
  TCallFrame frame;
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{nullptr, nullptr, 2, 0}, true, frame, nullptr), kDispEBadParamCount);
  TScriptVariant one = TScriptVariant::Int(1);
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{&one, nullptr, 1, 2}, true, frame, nullptr), kDispEBadParamCount);
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{&one, nullptr, 1, 1}, true, frame, nullptr), kDispEBadParamCount);
}

}  // namespace
}  // namespace quillora
