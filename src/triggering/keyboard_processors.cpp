/*
 * Two processors share TKeyboardProcessor's fixed buffer. TKeyProcessor keeps a command of
 * printable ASCII, plus parameters once a space follows a parameter-taking command, and refreshes
 * the monitor on each change. TCharProcessor keeps the current word and, on a terminator, asks
 * IAutoCorrect for a replacement. Both drop their oldest characters when full and ignore input
 * while the context reports commands disabled.
 */
#include "triggering/keyboard_processors.h"

#include <algorithm>

#include "framework/text_case.h"
#include "triggering/command_finder.h"

namespace quillora {

namespace {

constexpr char16_t kBackspace = 8;
constexpr char16_t kEscape = 27;
constexpr char16_t kSpace = 32;
constexpr char16_t kCarriageReturn = 13;
constexpr char16_t kLineFeed = 10;

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

}  // namespace

bool IsCommandSeparator(uint8_t c, bool spaceAllowed) {
  // Letters, quotes and the dot never end a command, so the range test from 112 up below only
  // catches non-letters such as braces and codes from 128 on.
  if (IsAsciiLetter(c) || c == '"' || c == '\'' || c == '.') return false;
  if (c < 32) return true;
  if (c == ' ') return !spaceAllowed;
  if (c >= 112) return true;
  return c == '[' || c == ']' || c == '\\';
}

bool IsWordCharacter(char16_t c) { return c >= 128 || (c >= u'0' && c <= u'9') || IsAsciiLetter(c) || c == u'_'; }

bool IsWordTerminator(char16_t c) { return c < 128 && !IsWordCharacter(c) && c != kBackspace && c != kEscape; }

// ---- the common buffer ----

void TKeyboardProcessor::Append(char16_t c) {
  // HasRoom requires count_ + 1 < kCapacity, so at most kCapacity - 1 characters are ever held.
  if (!HasRoom(1)) MakeRoom(1);
  buffer_[static_cast<size_t>(count_++)] = c;
}

void TKeyboardProcessor::DropOldest(int n) {
  n = std::min(n, count_);
  std::copy(buffer_.begin() + n, buffer_.begin() + count_, buffer_.begin());
  count_ -= n;
}

void TKeyboardProcessor::Enable(bool on) {
  if (on) {
    // Disables stack below zero, but one enable always switches on: -2 becomes 0, then 1.
    if (enableCount_ < 0) enableCount_ = 0;
    ++enableCount_;
  } else {
    --enableCount_;
  }
}

// ---- the command buffer ----

void TKeyProcessor::MakeRoom(int n) { DropOldest(std::max(kCapacity / 2, n)); }

void TKeyProcessor::Append(char16_t c) {
  TKeyboardProcessor::Append(c);
  context_.RefreshMonitor();
}

void TKeyProcessor::Reset() {
  TKeyboardProcessor::Reset();
  spaceMode_ = false;
  context_.RefreshMonitor();
}

void TKeyProcessor::ProcessChar(char16_t c) {
  if (!context_.CommandsEnabled()) return;
  if (c == kBackspace) {
    RemoveLast();
    // RemoveLast bypasses Append, so the monitor is refreshed here.
    context_.RefreshMonitor();
    return;
  }
  // Control codes and anything outside ASCII clear the command.
  if (c < 32 || c > 127) return Reset();
  if (c == kSpace && !spaceMode_) {
    // A space is part of the command only when an action of that command takes parameters.
    const TActionList* found = context_.Finder ? context_.Finder->FindExact(WideToAnsi(Text())) : nullptr;
    bool takesParameters = false;
    for (size_t i = 0; found && i < found->Count() && !takesParameters; ++i)
      takesParameters = (*found)[i].ParameterMode() != TParameterMode::None;
    // A parameterless command, an unknown one, or no finder at all: the space clears the buffer.
    if (!takesParameters) return Reset();
    spaceMode_ = true;
  }
  // Once in space mode every printable ASCII character is kept; spaces were already handled above.
  if (!spaceMode_ && IsCommandSeparator(static_cast<uint8_t>(c), true)) return Reset();
  Append(c);
}

// ---- the current word ----

WideString AdaptReplacementCase(const TAutoCorrectEntry& entry, const WideString& typedWord) {
  WideString replacement = entry.Replacement;
  if (entry.CaseSensitive || typedWord.empty() || replacement.empty() || IsUpperChar(replacement[0]))
    return replacement;
  // Capitals typed on purpose: two letters at least, none of them small ("2" or "A" is no
  // sign of it).
  int letters = 0;
  bool smallLetter = false;
  for (const char16_t c : typedWord) {
    // A character is a letter when either case mapping changes it, and small when upper-casing
    // changes it. Typed "TEH" has 3 letters, none small, so "the" becomes "THE"; "Teh" has small
    // letters and gives "The".
    if (ToUpperChar(c) != c) smallLetter = true;
    if (ToUpperChar(c) != c || ToLowerChar(c) != c) ++letters;
  }
  if (letters >= 2 && !smallLetter) return ToUpperText(replacement);
  // The replacement's own capitals ("iPhone") stay; only a capital first letter is added.
  if (IsUpperChar(typedWord[0])) replacement[0] = ToUpperChar(replacement[0]);
  return replacement;
}

void TCharProcessor::ProcessChar(char16_t c) {
  if (!context_.CommandsEnabled()) return;
  if (c == kBackspace) return RemoveLast();
  // With auto-correct off, terminators fall through and clear the word like any other non-word
  // character.
  if (autoCorrectActive_ && autoCorrect_ && IsWordTerminator(c)) return AutoCorrectStep(c);
  if (!IsWordCharacter(c)) return Reset();
  Append(c);
}

void TCharProcessor::AutoCorrectStep(char16_t terminator) {
  const WideString word = Text();
  // An entry whose word goes on past this terminator keeps the terminator in the word instead of
  // ending it.
  if (autoCorrect_->HasLongerEntry(word + terminator)) return Append(terminator);
  if (const std::optional<TAutoCorrectEntry> entry = autoCorrect_->Find(word)) {
    WideString typed = AdaptReplacementCase(*entry, word);
    // A carriage return is typed as a line feed, and any carriage returns in the replacement are
    // removed.
    typed += terminator == kCarriageReturn ? kLineFeed : terminator;
    std::erase(typed, kCarriageReturn);
    // Erases the entry's word plus the terminator already typed in the foreground program.
    autoCorrect_->Replace(static_cast<int>(entry->Word.size()) + 1, typed);
  }
  // The buffer is cleared whether or not an entry was found.
  Reset();
}

}  // namespace quillora
