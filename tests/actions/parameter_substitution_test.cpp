// Parameter placeholders: the scan itself and how an action applies it for its mode.
#include <gtest/gtest.h>

#include <cctype>

#include "action_test_support.h"
#include "actions/parameter_substitution.h"

namespace quillora {
namespace {

using testing::TRecordingManager;
using testing::TTestAction;

// The run "g one "two three"": the command, then two tokens.
const WideString kParameterText = u"one \"two three\"";
// Index 0 is the command and the rest are the tokens of kParameterText, so ParameterAt(0) gives
// "g" while "%*" inserts kParameterText whole, quotes kept.
const std::vector<WideString> kParameters = {u"g", u"one", u"two three"};

// Negative or past-the-end indices give an empty string, which is how "[%3][%9]" becomes "[][]".
WideString ParameterAt(int index) {
  return index >= 0 && static_cast<size_t>(index) < kParameters.size() ? kParameters[index] : WideString();
}
WideString Unchanged(const WideString& value) { return value; }
// Wraps each inserted value so that a case shows which parts of the result came through the
// transform.
WideString Bracketed(const WideString& value) { return u"[" + value + u"]"; }

// A "%" starts a placeholder only before a digit, "*" or another "%"; anywhere else, and at the
// end of the text, it stays literal. "%%%1" traces as "%%" to "%" and then "%1" to "one", giving
// "%one".
TEST(SubstitutePlaceholders, ReplacesEachFormOnce) {
  const std::pair<WideString, WideString> cases[] = {
      {u"50%%", u"50%"},
      {u"100%", u"100%"},
      {u"%", u"%"},
      {u"%a and %-", u"%a and %-"},
      {u"%%1", u"%1"},  // the escaped "%" does not start another placeholder
      {u"%%%1", u"%one"},
      {u"%0 %1 %2", u"g one two three"},
      {u"[%3][%9]", u"[][]"},
      {u"q=%*", u"q=one \"two three\""},
      {u"%1%2", u"onetwo three"},
      {u"no placeholders", u"no placeholders"},
      {u"\u00e9%1\U0001F600", u"\u00e9one\U0001F600"},
      {u"%\U0001F600", u"%\U0001F600"},
      {u"", u""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(SubstitutePlaceholders(text, kParameterText, ParameterAt, Unchanged), expected)
        << WideToUtf8(text);
  }
}

// Every inserted value is bracketed, even the empty one from "%7" and the whole "%*" text. The
// literal words, the "%" left by "%%" and the unknown "%x" stay bare.
TEST(SubstitutePlaceholders, TransformsOnlyTheInsertedValues) {
  EXPECT_EQ(SubstitutePlaceholders(u"a %1 b %* c %% %x %7", kParameterText, ParameterAt, Bracketed),
            u"a [one] b [one \"two three\"] c % %x []");
}

// A type whose parameter transform upper-cases, to show where the transform applies.
class TUpperCaseAction : public TTestAction {
 public:
  // Only units below 0x80 go through std::toupper, so the units of any other character pass
  // unchanged.
  WideString TransformParameter(const WideString& text) override {
    WideString out = text;
    for (char16_t& c : out) {
      if (c < 0x80) c = static_cast<char16_t>(std::toupper(c));
    }
    return out;
  }
};

// manager_ is declared before root_, so it is constructed first and root_ is built with its
// address; SetRun changes what that manager hands to the actions.
class SubstituteParameters : public ::testing::Test {
 protected:
  // The mode is set while the action is still owned here; the returned reference is to the action
  // that root_ now holds.
  TTestAction& Add(std::unique_ptr<TTestAction> action, TParameterMode mode) {
    action->SetParameterMode(mode);
    return static_cast<TTestAction&>(root_.Add(std::move(action)));
  }
  void SetRun(const WideString& parameterText, std::vector<WideString> parameters) {
    manager_.parameterText = parameterText;
    manager_.parameters = std::move(parameters);
  }

  TRecordingManager manager_;
  TActionList root_{&manager_, true};
};

// Traced from the cases: None never substitutes. Optional with no tokens still gives the command
// for %0 and empties the rest. Required with no tokens returns the text untouched, "%%" included.
TEST_F(SubstituteParameters, FollowsTheParameterMode) {
  struct Case {
    TParameterMode mode;
    bool withParameters;
    WideString expected;
  };
  const WideString text = u"%0|%1|%2|%3|%*|100%%";
  const Case cases[] = {
      {TParameterMode::None, true, text},
      {TParameterMode::None, false, text},
      {TParameterMode::Optional, true, u"g|one|two three||one \"two three\"|100%"},
      {TParameterMode::Optional, false, u"g|||||100%"},
      {TParameterMode::Required, true, u"g|one|two three||one \"two three\"|100%"},
      {TParameterMode::Required, false, text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << ", parameters " << c.withParameters);
    // Each case adds a fresh action to root_ and sets the run again, so no case depends on the one
    // before it.
    TTestAction& action = Add(std::make_unique<TTestAction>(), c.mode);
    if (c.withParameters) {
      SetRun(kParameterText, kParameters);
    } else {
      SetRun(u"", {u"g"});
    }
    EXPECT_EQ(action.SubstituteParameters(text, &manager_), c.expected);
  }
}

// The upper-casing reaches %0, %2, %1 and %*, but not the literal words or the unknown "%q".
TEST_F(SubstituteParameters, AppliesTheTypesTransformToParametersOnly) {
  TTestAction& action = Add(std::make_unique<TUpperCaseAction>(), TParameterMode::Optional);
  SetRun(u"a b", {u"find", u"a", u"b"});
  EXPECT_EQ(action.SubstituteParameters(u"look %0 up: %2 %1 (%*) %q", &manager_), u"look FIND up: B A (A B) %q");
}

// Without a manager there is no run at all, so %0 is empty too, unlike with a manager that reports
// only the command.
TEST(SubstituteParametersWithoutParameters, TreatsEveryParameterAsEmpty) {
  TTestAction optional;
  optional.SetParameterMode(TParameterMode::Optional);
  EXPECT_EQ(optional.SubstituteParameters(u"<%0><%1><%*> 5%%", nullptr), u"<><><> 5%");
  TTestAction required;
  required.SetParameterMode(TParameterMode::Required);
  EXPECT_EQ(required.SubstituteParameters(u"<%0><%1>", nullptr), u"<%0><%1>");
}

}  // namespace
}  // namespace quillora
