/*
 * Tests two scope guards. TScopeExit runs a given action when its scope ends, whether normally or
 * through an exception. Its action may throw only when no other exception is already leaving the
 * scope. TFlagScope sets a bool for exactly the guard's lifetime.
 */
#include "framework/scope_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace quillora {
namespace {

TEST(ScopeExit, RunsTheSecondStepHoweverTheScopeEnds) {
  for (const bool fails : {false, true}) {
    std::vector<std::string> steps;
    const auto scope = [&] {
      steps.push_back("pause");
      const TScopeExit resume([&] { steps.push_back("resume"); });
      steps.push_back("work");
      if (fails) throw std::runtime_error("work failed");
      steps.push_back("done");
    };
    if (fails) {
      EXPECT_THROW(scope(), std::runtime_error);
      // On the failing path "done" never happens, yet "resume" still runs after "work".
      EXPECT_EQ(steps, (std::vector<std::string>{"pause", "work", "resume"}));
    } else {
      scope();
      EXPECT_EQ(steps, (std::vector<std::string>{"pause", "work", "done", "resume"}));
    }
  }
}

TEST(ScopeExit, AFailingSecondStepThrowsOnlyWhenNothingElseFailed) {
  // The action throws while the scope ends normally, and the caller must receive that error. This
  // requires the guard's destructor to be allowed to throw; a destructor that is not allowed to
  // throw would end the program instead.
  const auto endsNormally = [] { const TScopeExit resume([] { throw std::runtime_error("resume failed"); }); };
  try {
    endsNormally();
    ADD_FAILURE() << "the failing second step was not reported";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "resume failed");
  }

  const auto endsByError = [] {
    // An exception is already leaving this scope, and a second one thrown from a destructor would
    // end the program. So the action's error must be dropped, and the caller sees only the
    // logic_error.
    const TScopeExit resume([] { throw std::runtime_error("resume failed"); });
    throw std::logic_error("work failed");
  };
  try {
    endsByError();
    ADD_FAILURE() << "no error left the scope";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "work failed");
  }
}

TEST(FlagScope, HoldsTheFlagForTheScopeOnly) {
  bool busy = false;
  const auto scope = [&](bool fails) {
    // busy is true inside and false after both the normal and the throwing exit.
    const TFlagScope guard(busy);
    EXPECT_TRUE(busy);
    if (fails) throw std::runtime_error("failed");
  };
  scope(false);
  EXPECT_FALSE(busy);
  EXPECT_THROW(scope(true), std::runtime_error);
  EXPECT_FALSE(busy);
}

}  // namespace
}  // namespace quillora
