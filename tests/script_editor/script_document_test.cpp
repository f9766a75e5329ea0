/*
 * Checks the script editor's document model: dialog filters per language, and how New, Opened and
 * Open set the file name and language. It also covers choosing a language from a file extension,
 * the save prompt before discarding changes, and the wording of error list lines. Every case uses
 * a fresh document or a free function, so no state passes between checks.
 */
#include "script_editor/script_document.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(ScriptDocument, FiltersNameTheEnginesExtensions) {
  // OpenFilter is static and lists both extensions. A fresh document's save filter offers *.js
  // until New switches it to VBScript.
  EXPECT_EQ(TScriptDocument::OpenFilter(), u"Known files|*.js;*.vbs|All files(*.*)|*.*");
  TScriptDocument document;
  EXPECT_EQ(document.SaveFilter(), u"*.js|*.js|All files(*.*)|*.*");
  document.New(u"VBScript");
  EXPECT_EQ(document.SaveFilter(), u"*.vbs|*.vbs|All files(*.*)|*.*");
}

TEST(ScriptDocument, NewForgetsTheFileName) {
  TScriptDocument document;
  document.Opened(u"C:\\scripts\\old.vbs", u"VBScript");
  document.New(u"JavaScript");
  EXPECT_EQ(document.FileName(), u"");
  EXPECT_EQ(document.Language(), u"JavaScript");
  // New clears the name that Opened set, so the caption says Untitled along with the new language.
  EXPECT_EQ(document.Caption(false), u"Untitled (JavaScript) - Script editor");
}

TEST(ScriptDocument, OpenKeepsTheChosenLanguage) {
  const struct {
    const char16_t* file;
    const char16_t* chosen;
    const char16_t* language;
  } cases[] = {
      {u"C:\\notes.txt", u"VBScript", u"VBScript"},
      {u"C:\\notes.txt", u"JavaScript", u"JavaScript"},
      {u"C:\\a.VBS", u"VBScript", u"VBScript"},
      {u"C:\\a.js", u"JavaScript", u"JavaScript"},
  };
  // Open keeps the language it is given, including for .txt files whose extension names none, and
  // returns the given text as a WideString.
  for (const auto& test : cases) {
    TScriptDocument document;
    const WideString text = document.Open(test.file, test.chosen, "x = 1");
    EXPECT_EQ(text, u"x = 1");
    EXPECT_EQ(document.Language(), test.language) << WideToUtf8(test.file);
    EXPECT_EQ(document.FileName(), test.file);
  }
}

TEST(ScriptDocument, TheExtensionChoosesOrTheChooserIsAsked) {
  // Only the extension of the final name counts, in any case: .VBS matches, while a .vbs folder
  // holding an extensionless file gives "".
  EXPECT_EQ(LanguageByExtension(u"C:\\x\\run.VBS"), u"VBScript");
  EXPECT_EQ(LanguageByExtension(u"run.js"), u"JavaScript");
  EXPECT_EQ(LanguageByExtension(u"C:\\x.vbs\\run"), u"");
  EXPECT_EQ(LanguageByExtension(u"run.txt"), u"");
}

TEST(ScriptDocument, UnsavedChangesAreOfferedToBeSaved) {
  const struct {
    bool modified;
    TSaveAnswer answer;
    bool saved;
    bool goesOn;
    int asked, saves;
  } cases[] = {
      {false, TSaveAnswer::Cancel, false, true, 0, 0},
      {true, TSaveAnswer::No, false, true, 1, 0},
      {true, TSaveAnswer::Cancel, true, false, 1, 0},
      {true, TSaveAnswer::Yes, true, true, 1, 1},
      {true, TSaveAnswer::Yes, false, false, 1, 1},  // the save dialog was cancelled
  };
  for (const auto& test : cases) {
    int asked = 0, saves = 0;
    // MayDiscard asks only when the document is modified. No goes on without saving, Cancel stops,
    // and Yes goes on only if the save callback reports success; the saved column matters only
    // after Yes.
    const bool goesOn = MayDiscard(
        test.modified, [&] { ++asked; return test.answer; }, [&] { ++saves; return test.saved; });
    EXPECT_EQ(goesOn, test.goesOn);
    EXPECT_EQ(asked, test.asked);
    EXPECT_EQ(saves, test.saves);
  }
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

TEST(ScriptDocument, ErrorLinesCountPlacesFromOne) {
  EXPECT_EQ(ErrorListLine({2, 4, u"Expected ')'", TScriptErrorKind::ScriptError}), u"Line 3, position 5: Expected ')'");
  EXPECT_EQ(ErrorListLine({0, -1, u"x", TScriptErrorKind::ScriptError}), u"Line 1: x");
  EXPECT_EQ(ErrorListLine({-1, -1, u"hello", TScriptErrorKind::Message}), u"hello");
}

}  // namespace
}  // namespace quillora
