#pragma once
// Editing the auto-correct list on the preferences page, platform-free: the words as the
// list shows them, the type-ahead that finds the first entry beginning with what is typed,
// and the Add/Replace button's rule and action.
#include <optional>

#include "autocorrect/autocorrect.h"

namespace quillora {

// The word as the list shows it: the word itself when case-sensitive, else in lower case.
WideString AutoCorrectDisplayWord(const TAutoCorrectItem& item);

// The first entry, in list order, whose word begins with the text ignoring case; none for
// an empty text or when nothing matches.
std::optional<size_t> AutoCorrectTypeAhead(const TAutoCorrectItemList& items, WideStringView typed);

// What the Add/Replace button offers for the word box, the selected entry, the replacement
// box and the case box.
struct TAutoCorrectButton {
  enum class TMode { Add, Replace };
  TMode Mode = TMode::Add;
  bool Enabled = false;
  WideString Caption() const { return Mode == TMode::Replace ? u"Repl&ace" : u"&Add"; }
  bool operator==(const TAutoCorrectButton&) const = default;
};

struct TAutoCorrectInput {
  WideString Word;  // as typed; trimmed here
  std::optional<size_t> Selected;
  WideString Replacement;
  bool CaseSensitive = false;
};

// Replace when the trimmed word is the selected entry's display word (ignoring case),
// enabled while the replacement or the case box differs from the entry; otherwise Add,
// enabled for a non-empty word without characters above U+00FF.
TAutoCorrectButton AutoCorrectButtonState(const TAutoCorrectItemList& items, const TAutoCorrectInput& input);

// Presses the button: replaces the selected entry or adds a new one (marking the list
// modified); answers the index of the entry, or none when the button was disabled.
std::optional<size_t> AutoCorrectApplyButton(TAutoCorrectItemList& items, const TAutoCorrectInput& input);

}  // namespace quillora
