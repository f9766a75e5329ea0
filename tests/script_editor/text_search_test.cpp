/*
 * Tests RunTextSearch and PlaceNearMatch against an in-memory target that records its text, its
 * selection and how many replacements it received. Each search starts from the target's selection.
 * Each test then reads the moved selection, the edited text and the match count that RunTextSearch
 * returns. Replace-all runs use a callback that answers each prompt from a scripted list, so the
 * decision taken for each occurrence can be checked.
 */
#include "script_editor/text_search.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace {

// Keeps the selection as a half-open range [start, end). After a replacement the inserted text
// becomes the new selection.
class TFakeTarget : public ISearchTarget {
 public:
  explicit TFakeTarget(WideString text, size_t start = 0, size_t end = 0) : text(std::move(text)), start(start), end(end) {}
  WideString Text() const override { return text; }
  size_t SelStart() const override { return start; }
  size_t SelEnd() const override { return end; }
  void Select(size_t s, size_t e) override {
    start = s;
    end = e;
  }
  // Counts every edit, so a test can tell a skipped replacement from one that rewrote equal text.
  void ReplaceRange(size_t s, size_t e, const WideString& with) override {
    text.replace(s, e - s, with);
    ++replacements;
    Select(s, s + with.size());
  }
  WideString text;
  size_t start, end;
  int replacements = 0;
};

// The matches lie at 4 (cat), 9 (Cat), 17 (inside concat) and 23. Searching backwards from 23
// skips the match at 23, because it ends after the caret, and so returns 17. The entire scope
// ignores the caret and begins at the text's start (4) or, going backwards, at its end (23). From
// 24 the case-matching, whole-word search finds nothing.
TEST(TextSearch, FindsAsTheOptionsSay) {
  const WideString text = u"Dim cat, Cat, concat ' cat";
  const struct {
    uint8_t options;
    size_t caret;
    std::optional<size_t> at;
  } cases[] = {
      {0, 0, 4},
      {0, 5, 9},
      {kSearchMatchCase, 5, 17},
      {kSearchWholeWord, 10, 23},
      {kSearchBackwards, 26, 23},
      {kSearchBackwards, 23, 17},
      {kSearchBackwards | kSearchWholeWord, 23, 9},
      {kSearchEntireScope, 20, 4},
      {kSearchEntireScope | kSearchBackwards, 0, 23},
      {kSearchMatchCase | kSearchWholeWord, 24, std::nullopt},
  };
  for (const auto& test : cases) {
    TFakeTarget target(text, test.caret, test.caret);
    const size_t found = RunTextSearch(target, u"cat", u"", test.options, nullptr);
    if (test.at) {
      EXPECT_EQ(found, 1u) << int(test.options) << " from " << test.caret;
      EXPECT_EQ(target.start, *test.at) << int(test.options) << " from " << test.caret;
      EXPECT_EQ(target.end, *test.at + 3);
    } else {
      EXPECT_EQ(found, 0u);
    }
  }
}

// A failed forward search collapses the selection to its old end (4). A failed backward search
// collapses it to its old start (1).
TEST(TextSearch, WithoutAMatchTheSelectionCollapses) {
  TFakeTarget forward(u"abc def", 1, 4);
  EXPECT_EQ(RunTextSearch(forward, u"zz", u"", 0, nullptr), 0u);
  EXPECT_EQ(forward.start, 4u);
  EXPECT_EQ(forward.end, 4u);
  TFakeTarget backward(u"abc def", 1, 4);
  EXPECT_EQ(RunTextSearch(backward, u"zz", u"", kSearchBackwards, nullptr), 0u);
  EXPECT_EQ(backward.start, 1u);
  EXPECT_EQ(backward.end, 1u);
}

// Each run meets three occurrences. Skip leaves one unchanged. ReplaceAll replaces the rest
// without asking again. Cancel stops and leaves the later ones untouched. The callback also checks
// that the match is selected when it is asked about.
TEST(TextSearch, ReplaceAllAsksPerOccurrence) {
  const struct {
    std::vector<TReplaceAnswer> answers;
    const char16_t* result;
    size_t asked;
  } cases[] = {
      {{TReplaceAnswer::Replace, TReplaceAnswer::Skip, TReplaceAnswer::Replace}, u"a dog, cat, dog!", 3},
      {{TReplaceAnswer::Skip, TReplaceAnswer::ReplaceAll}, u"a cat, dog, dog!", 2},
      {{TReplaceAnswer::Replace, TReplaceAnswer::Cancel}, u"a dog, cat, cat!", 2},
  };
  for (const auto& test : cases) {
    TFakeTarget target(u"a cat, cat, cat!");
    size_t asked = 0;
    std::vector<WideString> seen;
    RunTextSearch(target, u"cat", u"dog", kSearchEntireScope | kSearchReplaceAll | kSearchPrompt,
                  [&](const WideString& found, const TTextMatch& match) {
                    seen.push_back(found);
                    EXPECT_EQ(target.start, match.Start);
                    return test.answers[asked++];
                  });
    EXPECT_EQ(target.text, test.result);
    EXPECT_EQ(asked, test.asked);
  }
}

// All four matches are still counted, but replacement text equal to the found text leads to no
// prompt and no ReplaceRange call.
TEST(TextSearch, ReplacingATextWithItselfChangesNothingAndAsksNothing) {
  TFakeTarget target(u"x = x + xx");
  int asked = 0;
  const size_t found = RunTextSearch(target, u"x", u"x", kSearchEntireScope | kSearchReplaceAll | kSearchPrompt,
                                     [&](const WideString&, const TTextMatch&) {
                                       ++asked;
                                       return TReplaceAnswer::Replace;
                                     });
  EXPECT_EQ(found, 4u);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(target.replacements, 0);
  EXPECT_EQ(target.text, u"x = x + xx");
}

// Selection 3..10 covers "[aa aa] ", so only the two inner pairs are replaced.
TEST(TextSearch, ReplaceStaysInsideTheSelection) {
  TFakeTarget target(u"aa [aa aa] aa", 3, 10);
  RunTextSearch(target, u"aa", u"b", kSearchSelectedOnly | kSearchReplaceAll, nullptr);
  EXPECT_EQ(target.text, u"aa [b b] aa");
}

// The box is 250 wide and 120 tall, and its top normally sits 4 below the match (165 + 4 = 169). A
// match whose bottom passes 300 gets the box above it (290 - 120 - 4). The left edge is the
// match's x, pulled back so the right edge meets the area's right (700 - 250 = 450, 351 - 250 =
// 101). In an area narrower than the box it is centred instead (100 + (200 - 250) / 2 = 75).
TEST(TextSearch, ConfirmationSitsBesideTheMatch) {
  const TScreenRect area{100, 100, 700, 400};  // 600 x 300; the lower third starts below 300
  const struct {
    TScreenRect area;
    int x, top, bottom;
    TScreenPoint at;
  } cases[] = {
      {area, 200, 150, 165, {200, 169}},
      {area, 600, 150, 165, {450, 169}},
      {area, 200, 290, 301, {200, 290 - 120 - 4}},
      {area, 200, 285, 300, {200, 304}},
      {{100, 100, 300, 400}, 150, 150, 165, {75, 169}},
      {{100, 100, 351, 400}, 150, 150, 165, {101, 169}},
  };
  for (const auto& test : cases)
    EXPECT_EQ(PlaceNearMatch(test.area, 250, 120, test.x, test.top, test.bottom), test.at) << test.x << "," << test.top;
}

}  // namespace
}  // namespace quillora
