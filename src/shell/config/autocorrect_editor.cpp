#include "shell/config/autocorrect_editor.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/text_case.h"

namespace quillora {
namespace {

WideString Trimmed(const WideString& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] <= u' ') ++begin;
  while (end > begin && text[end - 1] <= u' ') --end;
  return text.substr(begin, end - begin);
}

bool SameIgnoringCase(WideStringView a, WideStringView b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
  return true;
}

// Every character whose lower case is c: c itself when it is its own lower case, and the
// few letters that lower to it (from a table of the characters that change, made once).
std::vector<char16_t> CaseVariants(char16_t c) {
  static const std::vector<std::pair<char16_t, char16_t>> lowering = [] {
    std::vector<std::pair<char16_t, char16_t>> pairs;  // (lower case, character), sorted
    for (char32_t x = 0; x < 0x10000; ++x) {
      const char16_t lower = ToLowerChar(static_cast<char16_t>(x));
      if (lower != x) pairs.emplace_back(lower, static_cast<char16_t>(x));
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
  }();
  std::vector<char16_t> variants;
  if (ToLowerChar(c) == c) variants.push_back(c);
  for (auto at = std::lower_bound(lowering.begin(), lowering.end(), std::make_pair(c, char16_t{0}));
       at != lowering.end() && at->first == c; ++at)
    variants.push_back(at->second);
  return variants;
}

// The first index in [first, last) whose key's character at pos is not below c; a key that
// ends before pos counts as below every character, as it sorts.
size_t FirstNotBelow(const TAutoCorrectItemList& items, size_t first, size_t last, size_t pos, char16_t c,
                     bool orEqual) {
  while (first < last) {
    const size_t middle = first + (last - first) / 2;
    const WideString& key = items.Key(middle);
    const bool below = key.size() <= pos || key[pos] < c || (orEqual && key[pos] == c);
    if (below)
      first = middle + 1;
    else
      last = middle;
  }
  return first;
}

// The keys in [first, last) share the same first pos characters, whose lower case is the
// typed text's: narrows by each character that lowers to the next typed one. The list is
// sorted by key, so each narrowing is a binary search and the first index is the earliest.
std::optional<size_t> FirstBeginningWith(const TAutoCorrectItemList& items, size_t first, size_t last,
                                         const WideString& lowered, size_t pos) {
  if (first >= last) return std::nullopt;
  if (pos == lowered.size()) return first;
  std::optional<size_t> best;
  for (const char16_t c : CaseVariants(lowered[pos])) {
    const size_t from = FirstNotBelow(items, first, last, pos, c, false);
    if (best && from >= *best) continue;
    const size_t to = FirstNotBelow(items, from, last, pos, c, true);
    const std::optional<size_t> found = FirstBeginningWith(items, from, to, lowered, pos + 1);
    if (found && (!best || *found < *best)) best = found;
  }
  return best;
}

}  // namespace

WideString AutoCorrectDisplayWord(const TAutoCorrectItem& item) { return item.Key(); }

std::optional<size_t> AutoCorrectTypeAhead(const TAutoCorrectItemList& items, WideStringView typed) {
  if (typed.empty()) return std::nullopt;
  return FirstBeginningWith(items, 0, items.Count(), ToLowerText(typed), 0);
}

TAutoCorrectButton AutoCorrectButtonState(const TAutoCorrectItemList& items, const TAutoCorrectInput& input) {
  const WideString word = Trimmed(input.Word);
  if (input.Selected && *input.Selected < items.Count()) {
    const TAutoCorrectItem& entry = items.Item(*input.Selected);
    const WideString shown = AutoCorrectDisplayWord(entry);
    if (!shown.empty() && SameIgnoringCase(word, shown))
      return {TAutoCorrectButton::TMode::Replace,
              input.Replacement != entry.Replacement() || input.CaseSensitive != entry.CaseSensitive()};
  }
  bool plain = !word.empty();
  for (char16_t c : word) plain = plain && c <= 0xFF;
  return {TAutoCorrectButton::TMode::Add, plain};
}

std::optional<size_t> AutoCorrectApplyButton(TAutoCorrectItemList& items, const TAutoCorrectInput& input) {
  const TAutoCorrectButton button = AutoCorrectButtonState(items, input);
  if (!button.Enabled) return std::nullopt;
  const WideString word = Trimmed(input.Word);
  if (button.Mode == TAutoCorrectButton::TMode::Replace) {
    // The key may change with the word or the case flag: the entry goes in again at its place.
    items.Delete(*input.Selected);
  }
  const size_t index = items.Add(std::make_unique<TAutoCorrectItem>(word, input.Replacement, input.CaseSensitive));
  items.SetModified(true);
  return index;
}

}  // namespace quillora
