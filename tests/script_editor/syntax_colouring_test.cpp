/*
 * Checks the syntax colourer. TokenizeLine splits one line into typed spans, starting from the
 * state the previous line ended in. SplitLines breaks text into lines, and TSyntaxColourer keeps
 * tokens for a whole text and on Update recolours only the lines an edit reaches. ColouredRtf
 * turns a colourer's tokens into rich text. Because each line starts in the end state of the line
 * before, opening a block comment changes every later line.
 */
#include "script_editor/syntax_colouring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillora {
namespace {

// The tokens written as "kind:text" for readable failures.
std::vector<std::string> Describe(WideStringView line, const std::vector<TSyntaxToken>& tokens) {
  // The order must match the numeric values of the token kinds, since each kind indexes this
  // array.
  static const char* const kNames[] = {"text", "key", "comment", "string", "number"};
  std::vector<std::string> out;
  for (const TSyntaxToken& token : tokens)
    out.push_back(std::string(kNames[static_cast<int>(token.Kind)]) + ":" +
                  WideToUtf8(line.substr(token.Start, token.Length)));
  return out;
}

TEST(SyntaxColouring, TokensPerLanguage) {
  // VBScript keywords match in any case, and REM starts a comment only as a whole word, so Remark
  // stays a name. A doubled quote stays inside the string, and an unclosed string runs to the
  // line's end. JavaScript keywords must match exactly, so While is not one.
  const struct {
    TSyntaxLanguage language;
    const char16_t* line;
    std::vector<std::string> tokens;
  } cases[] = {
      {TSyntaxLanguage::VBScript, u"Dim x ' note", {"key:Dim", "comment:' note"}},
      {TSyntaxLanguage::VBScript, u"IF a THEN b = \"it\"\"s\" : REM done", {"key:IF", "key:THEN", "string:\"it\"\"s\"", "comment:REM done"}},
      {TSyntaxLanguage::VBScript, u"x = &H1F + 2.5 ' 'quoted'", {"number:&H1F", "number:2.5", "comment:' 'quoted'"}},
      {TSyntaxLanguage::VBScript, u"Remark = 1", {"number:1"}},
      {TSyntaxLanguage::VBScript, u"s = \"unclosed", {"string:\"unclosed"}},
      {TSyntaxLanguage::JavaScript, u"var s = 'a\\'b'; // c", {"key:var", "string:'a\\'b'", "comment:// c"}},
      {TSyntaxLanguage::JavaScript, u"if (x /* y */ == 10) return", {"key:if", "comment:/* y */", "number:10", "key:return"}},
      {TSyntaxLanguage::JavaScript, u"While while", {"key:while"}},
      {TSyntaxLanguage::JavaScript, u"SendText(\"caf\u00E9\")", {"string:\"caf\u00C3\u00A9\""}},
  };
  for (const auto& test : cases) {
    std::vector<TSyntaxToken> tokens;
    // Every case starts in state 0 and ends in 0, because none leaves a comment open. Plain names
    // and operators get no token at all.
    EXPECT_EQ(TokenizeLine(test.language, test.line, 0, tokens), 0) << WideToUtf8(test.line);
    std::vector<std::string> expected = test.tokens;
    // The expectation above spells "é" the way WideToUtf8 writes it.
    for (std::string& text : expected)
      if (text.find("\u00C3\u00A9") != std::string::npos) text = "string:\"caf\xC3\xA9\"";
    EXPECT_EQ(Describe(test.line, tokens), expected) << WideToUtf8(test.line);
  }
}

TEST(SyntaxColouring, ABlockCommentRunsOverLines) {
  std::vector<TSyntaxToken> tokens;
  EXPECT_EQ(TokenizeLine(TSyntaxLanguage::JavaScript, u"x = 1; /* begins", 0, tokens), kInBlockComment);
  tokens.clear();
  EXPECT_EQ(TokenizeLine(TSyntaxLanguage::JavaScript, u"still var", kInBlockComment, tokens), kInBlockComment);
  // Starting inside the comment, the whole line is comment, var included.
  EXPECT_EQ(Describe(u"still var", tokens), std::vector<std::string>{"comment:still var"});
  tokens.clear();
  EXPECT_EQ(TokenizeLine(TSyntaxLanguage::JavaScript, u"ends */ var", kInBlockComment, tokens), 0);
  EXPECT_EQ(Describe(u"ends */ var", tokens), (std::vector<std::string>{"comment:ends */", "key:var"}));
}

TEST(SyntaxColouring, SplitLinesTakesEveryLineBreak) {
  // CRLF counts as one break, and a lone CR or LF as one each. A trailing break yields a final
  // empty line, and empty text is one empty line.
  EXPECT_EQ(SplitLines(u"a\r\nb\rc\nd"), (std::vector<WideString>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitLines(u"a\r"), (std::vector<WideString>{u"a", u""}));
  EXPECT_EQ(SplitLines(u""), (std::vector<WideString>{u""}));
}

std::vector<WideString> NumberedLines(size_t count) {
  std::vector<WideString> lines;
  // Builds count distinct lines that each tokenize to a keyword, a string and a comment, ending in
  // state 0.
  for (size_t i = 0; i < count; ++i) lines.push_back(u"var x" + Utf8ToWide(std::to_string(i)) + u" = 'a'; // n");
  return lines;
}

// After each edit the colourer holds exactly what colouring the whole text anew gives, and
// it names only the lines that changed plus those whose inherited state changed.
TEST(SyntaxColouring, AnEditRecoloursOnlyTheLinesItReaches) {
  using TEdit = std::function<void(std::vector<WideString>&)>;
  const struct {
    const char* name;
    TEdit edit;
    TLineRange range;
  } cases[] = {
      {"type a character", [](auto& l) { l[500] += u"x"; }, {500, 501}},
      {"open a block comment", [](auto& l) { l[10] = u"/* open"; }, {10, 1000}},
      {"insert a line", [](auto& l) { l.insert(l.begin() + 3, u"if"); }, {3, 4}},
      {"delete two lines", [](auto& l) { l.erase(l.begin() + 7, l.begin() + 9); }, {7, 7}},
      {"break a line", [](auto& l) { l[20] = u"var"; l.insert(l.begin() + 21, u" y = 2"); }, {20, 22}},
      {"no change", [](auto&) {}, {1000, 1000}},
  };
  for (const auto& test : cases) {
    TSyntaxColourer colourer;
    colourer.Reset(TSyntaxLanguage::JavaScript, NumberedLines(1000));
    std::vector<WideString> lines = NumberedLines(1000);
    test.edit(lines);
    EXPECT_EQ(colourer.Update(lines), test.range) << test.name;
    // A colourer built from scratch on the edited text is the reference that the updated one must
    // match token for token.
    TSyntaxColourer fresh;
    fresh.Reset(TSyntaxLanguage::JavaScript, lines);
    ASSERT_EQ(colourer.LineCount(), fresh.LineCount()) << test.name;
    for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(colourer.Tokens(i), fresh.Tokens(i)) << test.name << " line " << i;
  }
}

TEST(SyntaxColouring, ClosingACommentGivesTheLinesBackTheirColours) {
  std::vector<WideString> lines = NumberedLines(50);
  lines[5] = u"/* open";
  TSyntaxColourer colourer;
  colourer.Reset(TSyntaxLanguage::JavaScript, lines);
  EXPECT_EQ(Describe(lines[6], colourer.Tokens(6)), std::vector<std::string>{"comment:" + WideToUtf8(lines[6])});
  lines[8] = u"*/";
  EXPECT_EQ(colourer.Update(lines), (TLineRange{8, 50}));
  EXPECT_EQ(Describe(lines[9], colourer.Tokens(9)), (std::vector<std::string>{"key:var", "string:'a'", "comment:// n"}));
}

TEST(SyntaxColouring, RichTextCarriesTheColoursAndEscapes) {
  TSyntaxColourer colourer;
  colourer.Reset(TSyntaxLanguage::VBScript, {u"Dim s", u"s = \"{\\}\u00E9\u0142\""});
  const std::string rtf = ColouredRtf(colourer);
  // Keywords get \cf2 and strings \cf4, and each line ends with \par followed by a newline.
  EXPECT_NE(rtf.find("{\\cf2 Dim} s\\par\n"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\cf4 \"\\{\\\\\\}\\u233?\\u322?\"}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\red0\\green0\\blue160;"), std::string::npos) << rtf;
}

}  // namespace
}  // namespace quillora
