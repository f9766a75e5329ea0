#include "shell/config/autocorrect_editor.h"

#include <memory>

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

}  // namespace

WideString AutoCorrectDisplayWord(const TAutoCorrectItem& item) { return item.Key(); }

std::optional<size_t> AutoCorrectTypeAhead(const TAutoCorrectItemList& items, WideStringView typed) {
  if (typed.empty()) return std::nullopt;
  const WideString lowered = ToLowerText(typed);
  for (size_t i = 0; i < items.Count(); ++i) {
    const WideString& word = items.Item(i).Word();
    if (word.size() < lowered.size()) continue;
    size_t k = 0;
    while (k < lowered.size() && ToLowerChar(word[k]) == lowered[k]) ++k;
    if (k == lowered.size()) return i;
  }
  return std::nullopt;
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
