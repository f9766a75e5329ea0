#pragma once
// Find and replace in the code editor's text, platform-free: the options the dialogs show,
// the search run (from the caret or over the whole text or the selection, forwards or
// backwards, with each replacement confirmed or not), and where the confirmation is placed
// beside the match.
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/wide_string.h"

namespace quillora {

enum TSearchOption : uint8_t {
  kSearchMatchCase = 1,
  kSearchWholeWord = 2,
  kSearchBackwards = 4,
  kSearchEntireScope = 8,
  kSearchSelectedOnly = 16,
  kSearchReplace = 32,
  kSearchReplaceAll = 64,
  kSearchPrompt = 128,
};
// The options a dialog shows and gives back; the replace bits are added per run.
inline constexpr uint8_t kSearchDialogOptions = 31;

struct TTextMatch {
  size_t Start = 0;
  size_t Length = 0;
  bool operator==(const TTextMatch&) const = default;
};

// The first match at or after `from` (backwards: ending at or before it) inside
// [scopeStart, scopeEnd).
std::optional<TTextMatch> FindInText(WideStringView text, WideStringView what, uint8_t options, size_t from,
                                     size_t scopeStart, size_t scopeEnd);

// The text a search runs over, with its selection (the caret is the selection's end).
class ISearchTarget {
 public:
  virtual ~ISearchTarget() = default;
  virtual WideString Text() const = 0;
  virtual size_t SelStart() const = 0;
  virtual size_t SelEnd() const = 0;
  virtual void Select(size_t start, size_t end) = 0;
  // Replaces a range (as one undo step of its own) and leaves it selected.
  virtual void ReplaceRange(size_t start, size_t end, const WideString& text) = 0;
};

enum class TReplaceAnswer { Replace, Skip, ReplaceAll, Cancel };
// Asked before each replacement when the prompt option is set: the match is selected then.
using TReplacePrompt = std::function<TReplaceAnswer(const WideString& found, const TTextMatch& match)>;

// Finds (and with the replace bits, replaces) as the options say; answers the number of
// matches found. A match whose text equals the replacement exactly is skipped without a
// prompt. Without a match the selection collapses: its start moves to its end (backwards:
// its end to its start).
size_t RunTextSearch(ISearchTarget& target, const WideString& what, const WideString& replacement, uint8_t options,
                     const TReplacePrompt& prompt);

struct TScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TScreenPoint {
  int X = 0, Y = 0;
  bool operator==(const TScreenPoint&) const = default;
};
// Where the confirmation dialog goes: beside the match, centred over a narrow area, kept
// inside its right edge, above the match when it lies in the area's lower third.
TScreenPoint PlaceNearMatch(const TScreenRect& area, int dialogWidth, int dialogHeight, int x, int lineTop,
                            int lineBottom);

}  // namespace quillora
