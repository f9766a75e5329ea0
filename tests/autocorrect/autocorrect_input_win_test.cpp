// The character processor's questions answered from the list on the desktop side, and a list
// that failed to load reported once instead of stopping the typing.
#include <gtest/gtest.h>

#include <vector>

#include "autocorrect/autocorrect_input_win.h"
#include "framework/exception.h"

namespace quillora {
namespace {

TEST(AutoCorrectInput, AnswersFromTheList) {
  TAutoCorrectManager source;
  source.Items().Add(std::make_unique<TAutoCorrectItem>(u"teh", u"the", false));
  source.Items().Add(std::make_unique<TAutoCorrectItem>(u"(c)", u"\u00a9", false));
  source.Items().Add(std::make_unique<TAutoCorrectItem>(u"THe", u"The", true));
  TAutoCorrectManager list;
  list.Assign(source);
  std::vector<WideString> errors;
  TAutoCorrectInput input([&]() -> TAutoCorrectManager& { return list; },
                          [&](const WideString& error) { errors.push_back(error); });

  EXPECT_TRUE(input.HasLongerEntry(u"("));
  EXPECT_TRUE(input.HasLongerEntry(u"(C)"));
  EXPECT_FALSE(input.HasLongerEntry(u"teh "));
  EXPECT_FALSE(input.HasLongerEntry(u""));
  const std::optional<TAutoCorrectEntry> found = input.Find(u"Teh");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Word, u"teh");
  EXPECT_EQ(found->Replacement, u"the");
  EXPECT_FALSE(found->CaseSensitive);
  ASSERT_TRUE(input.Find(u"THe").has_value());
  EXPECT_TRUE(input.Find(u"THe")->CaseSensitive);
  EXPECT_FALSE(input.Find(u"then").has_value());
  EXPECT_TRUE(errors.empty());
}

TEST(AutoCorrectInput, ALoadErrorIsShownAndTypingGoesOn) {
  TAutoCorrectManager empty;
  int calls = 0;
  std::vector<WideString> errors;
  // As the application gives it: the first call loads and fails, later calls get the empty list.
  TAutoCorrectInput input(
      [&]() -> TAutoCorrectManager& {
        if (calls++ == 0) throw Exception(u"Invalid file format autocorrect.dat.");
        return empty;
      },
      [&](const WideString& error) { errors.push_back(error); });
  EXPECT_FALSE(input.HasLongerEntry(u"teh "));
  EXPECT_FALSE(input.Find(u"teh").has_value());
  EXPECT_EQ(errors, std::vector<WideString>{u"Invalid file format autocorrect.dat."});
}

TEST(AutoCorrectInput, ReplacingNeedsAKeyboard) {
  TAutoCorrectManager list;
  TAutoCorrectInput input([&]() -> TAutoCorrectManager& { return list; }, [](const WideString&) {});
  EXPECT_THROW(input.Replace(4, u"The "), Exception);
}

}  // namespace
}  // namespace quillora
