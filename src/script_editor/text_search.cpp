/*
 * Finds and replaces text inside an editing target. FindInText looks for one match inside a scope,
 * going forward or backwards, with optional case folding and whole-word checks. RunTextSearch
 * works out the scope and the starting point from the target's selection. It then loops over
 * FindInText, selecting each match and replacing or skipping it according to the options and the
 * prompt's answers. PlaceNearMatch places the search dialog so that it does not cover the line of
 * the match.
 */
#include "script_editor/text_search.h"

#include "framework/text_case.h"

namespace quillora {

namespace {

// Letters, digits, underscore and every non-ASCII unit count as word characters.
bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 0x7F;
}

// Unless case is matched, `what` must already be lowered. The whole-word test always looks at the
// original text next to the match.
bool MatchesAt(WideStringView text, WideStringView foldedText, WideStringView what, uint8_t options, size_t at) {
  if (at + what.size() > text.size()) return false;
  const WideStringView source = (options & kSearchMatchCase) ? text : foldedText;
  if (source.compare(at, what.size(), what) != 0) return false;
  if (options & kSearchWholeWord) {
    if (at > 0 && IsWordChar(text[at - 1])) return false;
    const size_t end = at + what.size();
    if (end < text.size() && IsWordChar(text[end])) return false;
  }
  return true;
}

}  // namespace

std::optional<TTextMatch> FindInText(WideStringView text, WideStringView what, uint8_t options, size_t from,
                                     size_t scopeStart, size_t scopeEnd) {
  // Nothing is found for an empty search, a scope beyond the text or reversed, or a search longer
  // than the scope.
  if (what.empty() || scopeEnd > text.size() || scopeStart > scopeEnd || what.size() > scopeEnd - scopeStart)
    return std::nullopt;
  // Folding keeps lengths (one unit for one), so positions stay the text's own.
  const WideString folded = (options & kSearchMatchCase) ? WideString() : ToLowerText(text);
  const WideString wanted = (options & kSearchMatchCase) ? WideString(what) : ToLowerText(what);
  // When folding would change the length, the unfolded text is searched instead.
  const WideStringView foldedView = folded.size() == text.size() ? WideStringView(folded) : text;
  // This is the last start at which a match still fits inside the scope.
  const size_t last = scopeEnd - wanted.size();
  if (options & kSearchBackwards) {
    // Backwards, a match must end at or before from. For example, with the scope [0,10), a length
    // of 3 and from 7, the starts tried are 4 down to 0. The +1 and the post-decrement let the
    // scope start be tried without unsigned wraparound.
    if (from < scopeStart + wanted.size()) return std::nullopt;
    for (size_t at = std::min(last, from - wanted.size()) + 1; at-- > scopeStart;)
      if (MatchesAt(text, foldedView, wanted, options, at)) return TTextMatch{at, wanted.size()};
    return std::nullopt;
  }
  for (size_t at = std::max(from, scopeStart); at <= last; ++at)
    if (MatchesAt(text, foldedView, wanted, options, at)) return TTextMatch{at, wanted.size()};
  return std::nullopt;
}

size_t RunTextSearch(ISearchTarget& target, const WideString& what, const WideString& replacement, uint8_t options,
                     const TReplacePrompt& prompt) {
  const bool backwards = options & kSearchBackwards;
  const bool replace = options & (kSearchReplace | kSearchReplaceAll);
  const bool all = options & kSearchReplaceAll;
  bool ask = (options & kSearchPrompt) && prompt;
  WideString text = target.Text();
  size_t scopeStart = 0, scopeEnd = text.size();
  if (options & kSearchSelectedOnly) {
    scopeStart = target.SelStart();
    scopeEnd = target.SelEnd();
  }
  size_t from;
  // A whole-scope or selection-only search starts at the scope's edge. Otherwise it starts just
  // past the current selection, at its end going forward or its start going backwards, so the
  // selection itself is not found again.
  if ((options & (kSearchEntireScope | kSearchSelectedOnly)) != 0)
    from = backwards ? scopeEnd : scopeStart;
  else
    from = backwards ? target.SelStart() : target.SelEnd();

  size_t found = 0;
  while (true) {
    const std::optional<TTextMatch> match = FindInText(text, what, options, from, scopeStart, scopeEnd);
    if (!match) break;
    ++found;
    const size_t end = match->Start + match->Length;
    target.Select(match->Start, end);
    if (!replace) return found;
    const WideString foundText = text.substr(match->Start, match->Length);
    TReplaceAnswer answer = TReplaceAnswer::Replace;
    // A match that already equals the replacement is skipped without asking, but it still counts
    // in found.
    if (foundText == replacement)
      answer = TReplaceAnswer::Skip;
    else if (ask)
      answer = prompt(foundText, *match);
    if (answer == TReplaceAnswer::Cancel) return found;
    // Answering ReplaceAll stops the prompting and keeps the loop going, even when the replace-all
    // option was not set.
    if (answer == TReplaceAnswer::ReplaceAll) ask = false;
    if (answer == TReplaceAnswer::Skip) {
      from = backwards ? match->Start : end;
    } else {
      target.ReplaceRange(match->Start, end, replacement);
      // The local copy and the scope end follow the target's change. Going forward, the search
      // resumes after the inserted text, so a replacement that contains the search text is not
      // matched again.
      text.replace(match->Start, match->Length, replacement);
      scopeEnd = scopeEnd - match->Length + replacement.size();
      from = backwards ? match->Start : match->Start + replacement.size();
    }
    if (!all && answer != TReplaceAnswer::ReplaceAll) return found;
  }
  // When nothing matched, the selection collapses to its start going backwards, or to its end
  // going forward.
  if (found == 0) {
    if (backwards)
      target.Select(target.SelStart(), target.SelStart());
    else
      target.Select(target.SelEnd(), target.SelEnd());
  }
  return found;
}

TScreenPoint PlaceNearMatch(const TScreenRect& area, int dialogWidth, int dialogHeight, int x, int lineTop,
                            int lineBottom) {
  const int width = area.Right - area.Left, height = area.Bottom - area.Top;
  // A dialog at least as wide as the area is centred on it. Otherwise it is pulled left just far
  // enough for its right edge to stay inside.
  if (width <= dialogWidth)
    x = area.Left - (dialogWidth - width) / 2;
  else if (x + dialogWidth > area.Right)
    x = area.Right - dialogWidth;
  // MulDiv rounds to the nearest.
  const int lowerThird = area.Top + static_cast<int>((static_cast<long long>(height) * 2 + 1) / 3);
  // A line below the lower third puts the dialog above it, and any other line puts it below, with
  // a gap of 4 either way.
  const int y = lineBottom > lowerThird ? lineTop - dialogHeight - 4 : lineBottom + 4;
  return {x, y};
}

}  // namespace quillora
