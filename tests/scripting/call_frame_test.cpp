#include "scripting/call_frame.h"

#include <gtest/gtest.h>

#include "script_test_support.h"
#include "scripting/type_info.h"

namespace quillora {
namespace {

using test::TCallArgs;

// f(a: Integer, b: Integer optional = 5, c: OleStr optional = "z")
std::unique_ptr<TTypeInfoFunction> ThreeParams() {
  auto f = std::make_unique<TTypeInfoFunction>("f", 0, 0);
  f->AddParam("a", kVtI4);
  f->AddParam("b", kVtI4, kTiOptional, TVariant::Int(5));
  f->AddParam("c", kVtBStr, kTiOptional, TVariant::Text(u"z"));
  return f;
}

TEST(CallFrame, FillsPositionalNamedAndDefaultSlots) {
  struct TCase {
    const char* what;
    std::vector<TVariant> positional;
    std::vector<std::pair<int32_t, TVariant>> named;
    THResult result;
    std::vector<TVariant> slots;
  };
  std::vector<TCase> cases;
  cases.push_back({"one positional, defaults after", {TVariant::Int(1)}, {}, kSOk,
                   {TVariant::Int(1), TVariant::Int(5), TVariant::Text(u"z")}});
  cases.push_back({"all positional, converted", {TVariant::Text(u"7"), TVariant::Int(8), TVariant::Int(9)}, {}, kSOk,
                   {TVariant::Int(7), TVariant::Int(8), TVariant::Text(u"9")}});
  cases.push_back({"no argument for a required parameter", {}, {}, kDispEBadParamCount, {}});
  // The default of each empty slot is its own parameter's, also when a later slot was named.
  cases.push_back({"named c, b from its own default", {TVariant::Int(1)}, {{2, TVariant::Text(u"n")}}, kSOk,
                   {TVariant::Int(1), TVariant::Int(5), TVariant::Text(u"n")}});
  cases.push_back({"named a only", {}, {{0, TVariant::Int(4)}}, kSOk,
                   {TVariant::Int(4), TVariant::Int(5), TVariant::Text(u"z")}});
  cases.push_back({"named b before a missing a", {}, {{1, TVariant::Int(4)}}, kDispEBadParamCount, {}});
  cases.push_back({"named outside the parameters", {TVariant::Int(1)}, {{3, TVariant::Int(4)}}, kDispEParamNotFound, {}});
  cases.push_back({"named negative (a property put)", {TVariant::Int(1)}, {{kDispIdPropertyPut, TVariant::Int(4)}},
                   kDispEParamNotFound, {}});
  cases.push_back({"named twice over a positional", {TVariant::Int(1)}, {{0, TVariant::Int(4)}}, kDispEParamNotFound, {}});
  cases.push_back({"a left-out argument takes the default", {TVariant::Int(1), TVariant::Error(kDispEParamNotFound),
                   TVariant::Text(u"q")}, {}, kSOk, {TVariant::Int(1), TVariant::Int(5), TVariant::Text(u"q")}});
  cases.push_back({"surplus positional ignored", {TVariant::Int(1), TVariant::Int(2), TVariant::Int(3), TVariant::Int(4)},
                   {}, kSOk, {TVariant::Int(1), TVariant::Int(2), TVariant::Text(u"3")}});
  const auto f = ThreeParams();
  for (auto& c : cases) {
    TCallArgs args(std::move(c.positional), std::move(c.named));
    TCallFrame frame;
    uint32_t argErr = 99;
    EXPECT_EQ(TCallFrame::Build(*f, args.params, true, frame, &argErr), c.result) << c.what;
    if (c.result != kSOk) continue;
    ASSERT_EQ(frame.Count(), c.slots.size()) << c.what;
    for (size_t i = 0; i < c.slots.size(); ++i) EXPECT_EQ(frame.Arg(i), c.slots[i]) << c.what << " slot " << i;
  }
}

TEST(CallFrame, GathersRestArgumentsOfTheirElementType) {
  auto print = std::make_unique<TTypeInfoFunction>("Println", 0, 0);
  print->AddParam("Msgs", kVtVariant, kTiRest);
  auto sum = std::make_unique<TTypeInfoFunction>("Sum", 0, 0);
  sum->AddParam("first", kVtBStr);
  sum->AddParam("Values", kVtI4, kTiRest);
  {
    TCallArgs args({TVariant::Text(u"x"), TVariant::Int(3)});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*print, args.params, true, frame, nullptr), kSOk);
    ASSERT_EQ(frame.RestHigh(), 1);
    EXPECT_EQ(frame.Rest()[0], TVariant::Text(u"x"));
    EXPECT_EQ(frame.Rest()[1], TVariant::Int(3));
  }
  {
    TCallArgs args({});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*print, args.params, true, frame, nullptr), kSOk);
    EXPECT_EQ(frame.RestHigh(), -1);
  }
  {
    TCallArgs args({TVariant::Int(1), TVariant::Text(u"2"), TVariant::Double(3.0)});
    TCallFrame frame;
    ASSERT_EQ(TCallFrame::Build(*sum, args.params, true, frame, nullptr), kSOk);
    EXPECT_EQ(frame.Arg(0), TVariant::Text(u"1"));
    ASSERT_EQ(frame.Rest().size(), 2u);
    EXPECT_EQ(frame.Rest()[0], TVariant::Int(2));
    EXPECT_EQ(frame.Rest()[1], TVariant::Int(3));
  }
}

TEST(CallFrame, AMismatchNamesTheArgumentAndTypes) {
  const auto f = ThreeParams();
  TCallArgs args({TVariant::Text(u"abc")});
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

TEST(CallFrame, ADamagedArgumentListIsRefused) {
  const auto f = ThreeParams();
  TCallFrame frame;
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{nullptr, nullptr, 2, 0}, true, frame, nullptr), kDispEBadParamCount);
  TVariant one = TVariant::Int(1);
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{&one, nullptr, 1, 2}, true, frame, nullptr), kDispEBadParamCount);
  EXPECT_EQ(TCallFrame::Build(*f, TDispParams{&one, nullptr, 1, 1}, true, frame, nullptr), kDispEBadParamCount);
}

}  // namespace
}  // namespace quillora
