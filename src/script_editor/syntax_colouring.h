#pragma once
// Syntax colouring of script text per language: the tokenizer of a line (keywords, comments,
// strings, numbers), with the state a line hands to the next (inside a JScript block
// comment), and the colourer that keeps each line's tokens and, after an edit, finds the
// few lines whose colours changed, so typing in a long script recolours a line or two.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

enum class TSyntaxLanguage : uint8_t { JavaScript, VBScript };
// JavaScript for any name but VBScript's (case ignored).
TSyntaxLanguage SyntaxLanguageOf(WideStringView languageName);

enum class TSyntaxKind : uint8_t { Text = 0, Keyword, Comment, String, Number };
inline constexpr int kSyntaxKindCount = 5;

struct TSyntaxToken {
  uint32_t Start = 0;
  uint32_t Length = 0;
  TSyntaxKind Kind = TSyntaxKind::Text;
  bool operator==(const TSyntaxToken&) const = default;
};

// What a line start inherits from the line before: 0, or inside a block comment.
using TLineState = uint8_t;
inline constexpr TLineState kInBlockComment = 1;

// Appends the line's tokens (text between them is plain) and answers the state at its end.
TLineState TokenizeLine(TSyntaxLanguage language, WideStringView line, TLineState state,
                        std::vector<TSyntaxToken>& tokens);

// The lines of a text broken at CR LF, CR or LF.
std::vector<WideString> SplitLines(WideStringView text);

struct TLineRange {
  size_t First = 0;
  size_t End = 0;  // one past the last
  bool operator==(const TLineRange&) const = default;
};

class TSyntaxColourer {
 public:
  explicit TSyntaxColourer(TSyntaxLanguage language = TSyntaxLanguage::JavaScript) : language_(language) {}

  TSyntaxLanguage Language() const { return language_; }
  // Takes the text anew (or in another language): every line is coloured.
  void Reset(TSyntaxLanguage language, std::vector<WideString> lines);
  // Takes the text after an edit; answers the lines whose tokens may differ from before
  // (in the new text's numbering). Lines before and after the edit keep theirs unless the
  // state handed down changed.
  TLineRange Update(std::vector<WideString> lines);

  size_t LineCount() const { return lines_.size(); }
  const WideString& Line(size_t index) const { return lines_[index]; }
  const std::vector<TSyntaxToken>& Tokens(size_t index) const { return tokens_[index]; }

 private:
  void Tokenize(size_t index);

  TSyntaxLanguage language_;
  std::vector<WideString> lines_;
  std::vector<TLineState> startStates_;  // per line, plus the state after the last
  std::vector<std::vector<TSyntaxToken>> tokens_;
};

// The colours of the kinds, as 0x00BBGGRR.
uint32_t SyntaxColour(TSyntaxKind kind);

// The coloured text as rich text (one paragraph per line, a fixed-pitch font), to load the
// editor in one step.
std::string ColouredRtf(const TSyntaxColourer& colourer);

}  // namespace quillora
