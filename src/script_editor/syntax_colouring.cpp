/*
 * Colours script text in two steps. TokenizeLine scans one line and returns the state its end
 * leaves behind. TSyntaxColourer stores each line with its tokens and the state it started in.
 * Reset tokenizes every line in order. Update keeps the lines an edit left alone and retokenizes
 * from the first changed line until the handed-down state matches what was stored again.
 * ColouredRtf then renders the stored tokens as one rich-text string, with the colour table built
 * from SyntaxColour.
 */
#include "script_editor/syntax_colouring.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "framework/text_case.h"

namespace quillora {

namespace {

// Sorted, so a binary search finds them; VBScript's are lower case, compared so.
constexpr std::array<std::u16string_view, 43> kJavaScriptKeywords = {
    u"break", u"case", u"catch", u"class", u"const", u"continue", u"debugger", u"default", u"delete", u"do",
    u"else", u"enum", u"export", u"extends", u"false", u"finally", u"for", u"function", u"if", u"import",
    u"in", u"instanceof", u"let", u"new", u"null", u"return", u"static", u"super", u"switch", u"this",
    u"throw", u"true", u"try", u"typeof", u"undefined", u"var", u"void", u"while", u"with", u"yield",
    u"NaN", u"Infinity", u"arguments"};
constexpr std::array<std::u16string_view, 62> kVBScriptKeywords = {
    u"and", u"as", u"byref", u"byval", u"call", u"case", u"class", u"const", u"default", u"dim",
    u"do", u"each", u"else", u"elseif", u"empty", u"end", u"eqv", u"erase", u"error", u"exit",
    u"explicit", u"false", u"for", u"function", u"get", u"goto", u"if", u"imp", u"in", u"is",
    u"let", u"loop", u"me", u"mod", u"new", u"next", u"not", u"nothing", u"null", u"on",
    u"option", u"or", u"preserve", u"private", u"property", u"public", u"randomize", u"redim", u"resume", u"select",
    u"set", u"step", u"stop", u"sub", u"then", u"to", u"true", u"until", u"wend", u"while",
    u"with", u"xor"};

// VBScript words are lowered before the lookup, so "Dim" and "DIM" both match. JavaScript words
// must match exactly.
bool IsKeyword(TSyntaxLanguage language, WideStringView word) {
  if (language == TSyntaxLanguage::VBScript) {
    const WideString lower = ToLowerText(word);
    return std::find(kVBScriptKeywords.begin(), kVBScriptKeywords.end(), WideStringView(lower)) !=
           kVBScriptKeywords.end();
  }
  return std::find(kJavaScriptKeywords.begin(), kJavaScriptKeywords.end(), word) != kJavaScriptKeywords.end();
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Any unit above 0x7F counts as a letter, so non-ASCII identifiers are read as whole words.
bool IsWordStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$' || c > 0x7F;
}
bool IsWordPart(char16_t c) { return IsWordStart(c) || IsDigit(c); }

// Empty ranges add no token. Start and length are narrowed to 32 bits.
void Push(std::vector<TSyntaxToken>& tokens, size_t start, size_t end, TSyntaxKind kind) {
  if (end > start) tokens.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start), kind});
}

}  // namespace

TSyntaxLanguage SyntaxLanguageOf(WideStringView languageName) {
  return ToLowerText(languageName) == u"vbscript" ? TSyntaxLanguage::VBScript : TSyntaxLanguage::JavaScript;
}

// Tokens come out left to right without overlapping, and gaps between them are plain text. Only an
// unclosed JavaScript block comment returns a state other than 0.
TLineState TokenizeLine(TSyntaxLanguage language, WideStringView line, TLineState state,
                        std::vector<TSyntaxToken>& tokens) {
  const bool vb = language == TSyntaxLanguage::VBScript;
  size_t i = 0;
  const size_t n = line.size();
  if (!vb && state == kInBlockComment) {
    const size_t close = line.find(u"*/");
    if (close == WideStringView::npos) {
      Push(tokens, 0, n, TSyntaxKind::Comment);
      return kInBlockComment;
    }
    Push(tokens, 0, close + 2, TSyntaxKind::Comment);
    i = close + 2;
  }
  while (i < n) {
    const char16_t c = line[i];
    if ((vb && c == u'\'') || (!vb && c == u'/' && i + 1 < n && line[i + 1] == u'/')) {
      Push(tokens, i, n, TSyntaxKind::Comment);
      return 0;
    }
    if (!vb && c == u'/' && i + 1 < n && line[i + 1] == u'*') {
      const size_t close = line.find(u"*/", i + 2);
      if (close == WideStringView::npos) {
        Push(tokens, i, n, TSyntaxKind::Comment);
        return kInBlockComment;
      }
      Push(tokens, i, close + 2, TSyntaxKind::Comment);
      i = close + 2;
      continue;
    }
    // Strings end at the matching quote, or else at the line end, and they never carry over to the
    // next line. In JavaScript a backslash skips the unit after it. That jump can pass the line
    // end, which is why j is capped at n.
    if (c == u'"' || (!vb && c == u'\'')) {
      size_t j = i + 1;
      while (j < n) {
        if (!vb && line[j] == u'\\') {
          j += 2;
          continue;
        }
        if (line[j] == c) {
          if (vb && j + 1 < n && line[j + 1] == c) {  // "" stands for one quote
            j += 2;
            continue;
          }
          ++j;
          break;
        }
        ++j;
      }
      j = std::min(j, n);
      Push(tokens, i, j, TSyntaxKind::String);
      i = j;
      continue;
    }
    // A number runs on over letters, digits and dots, so "0x1F" and "1.5e3" are each one token.
    // VBScript's "&h" hex prefix starts one too.
    if (IsDigit(c) || (vb && c == u'&' && i + 1 < n && (line[i + 1] == u'h' || line[i + 1] == u'H'))) {
      size_t j = i + (c == u'&' ? 2 : 1);
      while (j < n && (IsWordPart(line[j]) || line[j] == u'.')) ++j;
      Push(tokens, i, j, TSyntaxKind::Number);
      i = j;
      continue;
    }
    if (IsWordStart(c)) {
      size_t j = i + 1;
      while (j < n && IsWordPart(line[j])) ++j;
      const WideStringView word = line.substr(i, j - i);
      // VBScript's "rem" is a comment only when a space, a tab or the line end follows it. It is
      // checked before the keyword lookup.
      if (vb && ToLowerText(word) == u"rem" && (j == n || line[j] == u' ' || line[j] == u'\t')) {
        Push(tokens, i, n, TSyntaxKind::Comment);
        return 0;
      }
      if (IsKeyword(language, word)) Push(tokens, i, j, TSyntaxKind::Keyword);
      i = j;
      continue;
    }
    // Operators, spaces and other punctuation add no token.
    ++i;
  }
  return 0;
}

// A final line break leaves an empty last line, for example "a\r\nb\n" gives "a", "b" and "".
// Empty text gives one empty line.
std::vector<WideString> SplitLines(WideStringView text) {
  std::vector<WideString> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.emplace_back(text.substr(start));
  return lines;
}

// The line's start state must already be right. The state at its end becomes the next line's start
// state, so lines have to be tokenized in order.
void TSyntaxColourer::Tokenize(size_t index) {
  tokens_[index].clear();
  startStates_[index + 1] = TokenizeLine(language_, lines_[index], startStates_[index], tokens_[index]);
}

// There is one more start state than lines. All start at 0, and each state after that is filled in
// as the line before it is tokenized.
void TSyntaxColourer::Reset(TSyntaxLanguage language, std::vector<WideString> lines) {
  language_ = language;
  lines_ = std::move(lines);
  startStates_.assign(lines_.size() + 1, 0);
  tokens_.assign(lines_.size(), {});
  for (size_t i = 0; i < lines_.size(); ++i) Tokenize(i);
}

TLineRange TSyntaxColourer::Update(std::vector<WideString> lines) {
  const size_t oldCount = lines_.size(), newCount = lines.size();
  size_t prefix = 0;
  while (prefix < oldCount && prefix < newCount && lines_[prefix] == lines[prefix]) ++prefix;
  size_t suffix = 0;
  // The suffix is limited to the lines after the prefix, so no line is counted in both.
  while (suffix < oldCount - prefix && suffix < newCount - prefix &&
         lines_[oldCount - 1 - suffix] == lines[newCount - 1 - suffix])
    ++suffix;
  const size_t changedOldEnd = oldCount - suffix, changedNewEnd = newCount - suffix;

  // The unchanged tail keeps its tokens and the states it started with, at its new numbers.
  const std::vector<TLineState> tailStates(startStates_.begin() + static_cast<long>(changedOldEnd), startStates_.end());
  // The changed block's tokens and inner start states are replaced by empty slots sized for the
  // new block. The state before the block, and the states of the tail, keep their places.
  tokens_.erase(tokens_.begin() + static_cast<long>(prefix), tokens_.begin() + static_cast<long>(changedOldEnd));
  tokens_.insert(tokens_.begin() + static_cast<long>(prefix), changedNewEnd - prefix, {});
  startStates_.erase(startStates_.begin() + static_cast<long>(prefix + 1),
                     startStates_.begin() + static_cast<long>(changedOldEnd + 1));
  startStates_.insert(startStates_.begin() + static_cast<long>(prefix + 1), changedNewEnd - prefix, TLineState{0});
  lines_ = std::move(lines);

  for (size_t i = prefix; i < changedNewEnd; ++i) Tokenize(i);
  // Further lines only while the state handed down differs from the one they started with.
  size_t end = changedNewEnd;
  // Once a start state matches the stored one, every later line would tokenize the same way, so
  // the walk stops there. When it reaches the last line, the final state is updated too.
  while (end < newCount && startStates_[end] != tailStates[end - changedNewEnd]) {
    Tokenize(end);
    ++end;
  }
  return {prefix, std::max(end, prefix)};
}

uint32_t SyntaxColour(TSyntaxKind kind) {
  switch (kind) {
    case TSyntaxKind::Keyword: return 0x00A00000;  // blue
    case TSyntaxKind::Comment: return 0x00008000;  // green
    case TSyntaxKind::String: return 0x000000A0;   // dark red
    case TSyntaxKind::Number: return 0x00808000;   // teal
    case TSyntaxKind::Text: break;
  }
  return 0x00000000;
}

// The colour table begins with an empty default entry, followed by one entry per kind in enum
// order, so kind k is colour k+1. The font size is in half points, so 20 gives 10 points.
std::string ColouredRtf(const TSyntaxColourer& colourer) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}{\\colortbl;";
  char buffer[48];
  // Colours are stored low byte red. For example, the keyword colour 0x00A00000 writes
  // "\red0\green0\blue160;".
  for (int kind = 0; kind < kSyntaxKindCount; ++kind) {
    const uint32_t colour = SyntaxColour(static_cast<TSyntaxKind>(kind));
    std::snprintf(buffer, sizeof buffer, "\\red%u\\green%u\\blue%u;", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    rtf += buffer;
  }
  rtf += "}\\f0\\fs20 ";
  const auto append = [&](WideStringView text) {
    for (const char16_t c : text) {
      if (c == u'\\' || c == u'{' || c == u'}') {
        rtf += '\\';
        rtf += static_cast<char>(c);
      } else if (c == u'\t') {
        rtf += "\\tab ";
      } else if (c >= 0x20 && c < 0x80) {
        rtf += static_cast<char>(c);
      } else {
        std::snprintf(buffer, sizeof buffer, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
        rtf += buffer;
      }
    }
  };
  for (size_t line = 0; line < colourer.LineCount(); ++line) {
    if (line > 0) rtf += "\\par\n";
    const WideString& text = colourer.Line(line);
    size_t at = 0;
    for (const TSyntaxToken& token : colourer.Tokens(line)) {
      append(WideStringView(text).substr(at, token.Start - at));
      // Each token is a group that sets its colour only inside itself, so the text after it
      // returns to the default.
      std::snprintf(buffer, sizeof buffer, "{\\cf%d ", static_cast<int>(token.Kind) + 1);
      rtf += buffer;
      append(WideStringView(text).substr(token.Start, token.Length));
      rtf += '}';
      at = token.Start + token.Length;
    }
    append(WideStringView(text).substr(at));
  }
  rtf += "}";
  return rtf;
}

}  // namespace quillora
