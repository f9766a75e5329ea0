// The commands and descriptions the editor proposes, its menus and the checks of a command
// and of a clip store's folder.
#include <gtest/gtest.h>

#include <set>

#include "editor/action_editor_rules.h"
#include "framework/exception.h"

namespace quillora {
namespace {

// Checks the free helpers the action editor uses to propose a command and a description from an
// action's content, to split file paths, to build the menus of special programs and folders, and
// to tell whether two clip store folders are the same. Most tests are tables looped over one
// helper, with the input streamed as UTF-8 so a failing row names itself. A refused command is
// seen by catching Exception and comparing its message. The folder menu gets its existence check
// as a lambda, so no disk is read.
TEST(ActionEditorRulesTest, ATextProposesItsLeadingWordsWithinTenCharacters) {
  struct TCase {
    const char16_t* text;
    const char* command;
    const char16_t* description;
  };
  // "Hello wonderful world" gives only "hello" because adding the next word would pass ten
  // characters. Runs of spaces and leading blanks are dropped, and only the first line is used. A
  // single word longer than ten characters gives no command. The description repeats the text but
  // also stops at the first line break.
  for (const TCase& c : {TCase{u"Hello world", "helloworld", u"Text: Hello world"},
                         TCase{u"Hello wonderful world", "hello", u"Text: Hello wonderful world"},
                         TCase{u"Hi  there", "hithere", u"Text: Hi  there"},
                         TCase{u"  Dear Sir,\r\nthank you", "dearsir,", u"Text: Dear Sir,"},
                         TCase{u"Supercalifragilistic", "", u"Text: Supercalifragilistic"},
                         TCase{u"", "", u"Text: "}}) {
    // The command comes back lowercased; the description keeps the text's case.
    EXPECT_EQ(ProposedCommand(LeadingWordsCommand(c.text)), c.command) << WideToUtf8(c.text);
    EXPECT_EQ(TextDescription(c.text), c.description);
  }
}

TEST(ActionEditorRulesTest, FilesAndFoldersProposeTheirStemAndTwoLines) {
  // The stem ends before the '-', not at the first dot, and keeps its case, as "Setup2" shows.
  EXPECT_EQ(FileNameStem(u"C:\\Tools\\my-app.beta.exe"), "my");
  EXPECT_EQ(LaunchDescription(u"C:\\Tools\\my-app.beta.exe"), u"Run: my-app.beta.exe\r\nFile path in C:\\Tools");
  EXPECT_EQ(DocumentDescription(u"C:\\report.pdf"), u"Open: report.pdf\r\nFile path in C:\\");
  struct TCase {
    const char16_t* path;
    const char16_t* name;
    const char16_t* folder;
    const char* stem;
  };
  // A drive root keeps its backslash ("C:\\"), a drive-relative path splits at the colon, a UNC or
  // %Variable% folder stays as written, and a bare name has an empty folder.
  for (const TCase& c : {TCase{u"C:\\Tools\\my-app.beta.exe", u"my-app.beta.exe", u"C:\\Tools", "my"},
                         TCase{u"C:\\x.exe", u"x.exe", u"C:\\", "x"},
                         TCase{u"C:notes.txt", u"notes.txt", u"C:", "notes"},
                         TCase{u"\\\\server\\share\\Setup2.msi", u"Setup2.msi", u"\\\\server\\share", "Setup2"},
                         TCase{u"%SystemRoot%\\notepad.exe", u"notepad.exe", u"%SystemRoot%", "notepad"},
                         TCase{u"plain", u"plain", u"", "plain"}}) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << WideToUtf8(c.path);
    EXPECT_EQ(FolderOf(c.path), c.folder) << WideToUtf8(c.path);
    EXPECT_EQ(FileNameStem(c.path), c.stem) << WideToUtf8(c.path);
  }
  // One trailing backslash does not make the name empty.
  EXPECT_EQ(FolderDescription(u"C:\\Work\\Projects\\"), u"Folder: Projects");
  EXPECT_EQ(FolderDescription(u"D:\\Music"), u"Folder: Music");
}

TEST(ActionEditorRulesTest, AWebsiteProposesItsSecondLevelLabel) {
  struct TCase {
    const char16_t* url;
    const char* command;
    const char16_t* description;
  };
  for (const TCase& c : {TCase{u"http://www.Example.com/", "example", u"Browse: Example.com"},
                         TCase{u"www.Example.com/", "", u"Browse: Example.com"},
                         TCase{u"HTTP://WWW.news.org", "news", u"Browse: news.org"},
                         TCase{u"https://mail.google.co.uk/inbox", "co", u"Browse: https://mail.google.co.uk/inbox"},
                         TCase{u"http://user@Intranet:8080/x", "intranet", u"Browse: user@Intranet:8080/x"},
                         TCase{u"http://%77iki.org/", "wiki", u"Browse: %77iki.org"},
                         TCase{u"ftp://files.example.net//", "example", u"Browse: ftp://files.example.net/"}}) {
    EXPECT_EQ(ProposedCommand(WebsiteCommand(c.url)), c.command)
        << WideToUtf8(c.url);
    EXPECT_EQ(WebsiteDescription(c.url), c.description) << WideToUtf8(c.url);
  }
}

TEST(ActionEditorRulesTest, AMailProposesTheFirstRecipientsName) {
  // The local part of the first recipient is taken, up to '@' or ';', whichever comes first.
  EXPECT_EQ(MailCommand(u"john.doe@example.com;jane@example.org"), "john.doe");
  EXPECT_EQ(MailCommand(u"ann;bob@example.com"), "ann");
  EXPECT_EQ(MailCommand(u"J\u00F6rg M\u00FCller@x.de"), "JrgMller") << "separators and wide characters go";
  EXPECT_EQ(MailDescription(u"a@b.c", u"Hi"), u"Mail to: a@b.c\r\nSubject: Hi");
}

TEST(ActionEditorRulesTest, AStoredCommandRefusesSeparatorsAndCharactersTheCodePageLacks) {
  // An accepted command comes back unchanged, case kept.
  EXPECT_EQ(StoredCommandOf(u"Sig2"), "Sig2");
  struct TCase {
    const char16_t* field;
    const char16_t* message;
  };
  // Each refused character is named once in order, even when repeated, joined by ", "; a space is
  // written as "Space". A character outside the basic plane is named whole.
  for (const TCase& c :
       {TCase{u"my cmd", u"Command can not include following text,\r\nSpace"},
        TCase{u"caf\u00E9", u"Command can not include following text,\r\n\u00E9"},
        TCase{u"\u4E2D\u6587x\u4E2D", u"Command can not include following text,\r\n\u4E2D, \u6587"},
        TCase{u"a\U0001F600", u"Command can not include following text,\r\n\U0001F600"}}) {
    // Reaching ADD_FAILURE means the field was accepted when it should have thrown.
    try {
      StoredCommandOf(c.field);
      ADD_FAILURE() << "accepted " << WideToUtf8(c.field);
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

TEST(ActionEditorRulesTest, TheSpecialProgramsKeepTheEnvironmentForms) {
  // The caller passes unexpanded environment forms, and each path is built from them with a
  // backslash, so the menu stores them unexpanded.
  const auto programs = SpecialPrograms(u"%SystemRoot%\\system32", u"%SystemRoot%", u"%PROGRAMFILES%");
  ASSERT_EQ(programs.size(), 7u);
  EXPECT_EQ(programs[0], (TMenuPath{u"Windows &Calculator", u"%SystemRoot%\\system32\\calc.exe"}));
  EXPECT_EQ(programs[1], (TMenuPath{u"Windows &Notepad", u"%SystemRoot%\\notepad.exe"}));
  EXPECT_EQ(programs[3], (TMenuPath{u"&Internet Explorer", u"%PROGRAMFILES%\\Internet Explorer\\iexplore.exe"}));
  EXPECT_EQ(programs[6], (TMenuPath{u"Windows &Regedit", u"%SystemRoot%\\regedit.exe"}));
}

TEST(ActionEditorRulesTest, SpecialFoldersAreOfferedWhenTheyExistNumberedThenLettered) {
  // The existence check gets the full prefixed path; two of them are reported missing. The 18
  // remaining entries are captioned &0 to &9 and then &A to &H.
  const std::set<WideString> missing = {u"%USERPROFILE%\\Desktop", u"%USERPROFILE%\\Cookies"};
  const auto folders =
      SpecialFolders(u"%USERPROFILE%", [&](const WideString& path) { return missing.count(path) == 0; });
  ASSERT_EQ(folders.size(), 18u);
  EXPECT_EQ(folders[0], (TMenuPath{u"&0: My Documents", u"%USERPROFILE%\\My Documents"}));
  EXPECT_EQ(folders[1], (TMenuPath{u"&1: Recently file", u"%USERPROFILE%\\Recent"}));
  EXPECT_EQ(folders[9].Caption, u"&9: Local Settings");
  EXPECT_EQ(folders[10].Caption, u"&A: My Pictures");
  EXPECT_EQ(folders[17], (TMenuPath{u"&H: Templates", u"%USERPROFILE%\\Templates"}));
  // When nothing exists the menu is empty.
  EXPECT_TRUE(SpecialFolders(u"%USERPROFILE%", [](const WideString&) { return false; }).empty());
}

TEST(ActionEditorRulesTest, RunningProgramsOfferDrivePathsAndSharesSortedOnce) {
  EXPECT_EQ(RunningProgramChoices({u"C:\\windows\\notepad.exe", u"\\??\\C:\\x.exe", u"explorer.exe",
                                   u"\\\\srv\\tools\\a.exe", u"b:\\b.exe", u"C:\\Windows\\Notepad.exe"}),
            (std::vector<WideString>{u"b:\\b.exe", u"C:\\windows\\notepad.exe", u"\\\\srv\\tools\\a.exe"}));
}

TEST(ActionEditorRulesTest, StoreFoldersCompareExpandedNormalisedAndWithoutCase) {
  struct TCase {
    const char16_t* a;
    const char16_t* b;
    bool same;
  };
  // Both sides are expanded, trimmed, and normalised for slash kind, "." and ".." and doubled or
  // trailing separators, then compared without case. A different drive, a longer name, or a single
  // leading backslash against a share does not match.
  for (const TCase& c : {TCase{u"C:\\Clips", u"c:\\clips\\", true},
                         TCase{u"C:\\Clips\\", u"C:/Clips", true},
                         TCase{u"C:\\Data\\..\\Clips", u"C:\\Clips", true},
                         TCase{u"C:\\.\\Clips\\\\Work", u"c:\\clips\\work", true},
                         TCase{u"  C:\\Clips  ", u"C:\\Clips", true},
                         TCase{u"\\\\srv\\share\\Clips", u"\\\\SRV\\Share\\clips\\", true},
                         TCase{u"C:\\Clips", u"C:\\Clips2", false},
                         TCase{u"C:\\Clips", u"D:\\Clips", false},
                         TCase{u"\\\\srv\\Clips", u"\\srv\\Clips", false}})
    EXPECT_EQ(SameStoreFolder(c.a, c.b), c.same) << WideToUtf8(c.a) << " / " << WideToUtf8(c.b);
}

}  // namespace
}  // namespace quillora
