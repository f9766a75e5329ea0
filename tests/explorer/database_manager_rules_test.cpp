// The database manager's texts, pages and sizes.
#include <gtest/gtest.h>

#include "explorer/database_manager_rules.h"

namespace quillora {
namespace {

using enum TDatabaseOperation;
using enum TDatabasePage;

// The cases fit a limit on the whole text's length, suffix included: 99,999 bytes has 12
// characters and stays, while 123,456 bytes has 13 and falls to 123456 / 1024 = 120.56, shown as
// 120 KB. Units step up while the text is still too long and drop the fraction, so 123456789012 /
// 1024 gives 120,563,270 KB, too long, and / 1048576 gives 117,737 MB.
TEST(DatabaseManagerRules, FileSizesGroupDigitsAndFallBackToLargerUnits) {
  const struct {
    uint64_t value;
    size_t limit;
    const char16_t* suffix;
    const char16_t* text;
  } cases[] = {
      {0, 12, u" bytes", u"0 bytes"},
      {999, 12, u" bytes", u"999 bytes"},
      {1000, 12, u" bytes", u"1,000 bytes"},
      {99999, 12, u" bytes", u"99,999 bytes"},
      {123456, 12, u" bytes", u"120 KB"},
      {1234567, 10, u"", u"1,234,567"},
      {12345678, 10, u"", u"12,345,678"},
      {123456789, 10, u"", u"120,563 KB"},
      {123456789012, 10, u"", u"117,737 MB"},
      {12345678901234, 10, u"", u"11,497 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.value, c.limit, c.suffix), c.text) << c.value;
}

// Importing actions picks the source file before choosing actions and exporting chooses actions
// before the destination; every operation starts on the operation choice and ends on the final
// page.
TEST(DatabaseManagerRules, EachOperationSeesOnlyItsPages) {
  const struct {
    TDatabaseOperation operation;
    std::vector<TDatabasePage> pages;
  } cases[] = {
      {Compact, {OperationSelect, Final}},
      {ImportDatabase, {OperationSelect, ImportFileName, Final}},
      {ExportDatabase, {OperationSelect, ExportFileName, Final}},
      {ImportActions, {OperationSelect, ImportFileName, ItemSelect, Final}},
      {ExportActions, {OperationSelect, ItemSelect, ExportFileName, Final}},
  };
  // The operation is cast to int so a failure can print which case it was.
  for (const auto& c : cases) EXPECT_EQ(PagesOf(c.operation), c.pages) << static_cast<int>(c.operation);
}

TEST(DatabaseManagerRules, PageTitlesFollowTheOperation) {
  EXPECT_EQ(PageTitles(ImportFileName, ImportDatabase).Subtitle, u"You can select where to import the dababase");
  EXPECT_EQ(PageTitles(ImportFileName, ImportActions).Title, u"Import action source");
  EXPECT_EQ(PageTitles(ItemSelect, ImportActions).Title, u"Select actions to import");
  EXPECT_EQ(PageTitles(ItemSelect, ExportActions).Subtitle, u"You can select which actions you want to export");
  EXPECT_EQ(PageTitles(ExportFileName, ExportActions).Title, u"export action destination");
  EXPECT_EQ(PageTitles(ExportFileName, ExportDatabase).Title, u"Export database destination");
  EXPECT_EQ(PageTitles(Final, Compact).Title, u"Completing the Database Manager Wizard");
}

// DatabaseSizeLine feeds the Compact description, which appends it after a blank line; the export
// description ignores its second argument, and the import summary appends the chosen path while
// the compaction summary does not.
TEST(DatabaseManagerRules, DescriptionsAndSummaries) {
  EXPECT_EQ(OperationDescription(Compact, DatabaseSizeLine(123456)),
            u"Description:\r\n\r\nReduce the size of your database file.\r\n\r\nCurrent database file size 120 KB");
  EXPECT_EQ(DatabaseSizeLine(std::nullopt), u"");
  EXPECT_EQ(OperationDescription(ExportActions, u"ignored"),
            u"Description:\r\n\r\nExport part of database to external file.");
  EXPECT_EQ(FinalDescription(ImportDatabase, u"C:\\a.qdb"),
            u"Operation description:\r\nImport whole database from file\r\nC:\\a.qdb");
  EXPECT_EQ(FinalDescription(Compact, u"C:\\a.qdb"),
            u"Operation description:\r\nCompact current database to reduce file size.");
  EXPECT_EQ(WaitText(ExportActions), u"Please wait while exporting actions...");
  EXPECT_EQ(WideString(DatabaseOperationTexts(ImportDatabase).Result), u"Import datase complete.");
  EXPECT_EQ(MissingFileError(u"x.qdb"), u"File x.qdb doesn't exit");
  EXPECT_EQ(OverwriteQuestion(u"x.qdb"), u"File x.qdb already exists.\r\nDo you want to overwrite it?");
}

// Reduced is old minus new, shown with its share of the old size to two decimals: 1,024,000 of
// 2,048,000 is 50.00%, and 3,000 growing to 3,072 gives -72 and -72 / 3000 = -2.40%. A zero on
// either side leaves only the heading line.
TEST(DatabaseManagerRules, CompactionMessage) {
  EXPECT_EQ(CompactionMessage(2048000, 1024000),
            u"Defrag complete.\r\n\r\nOld size: 2,048,000\r\nNew size: 1,024,000\r\nReduced: 1,024,000 (50.00%)");
  EXPECT_EQ(CompactionMessage(3000, 3072),
            u"Defrag complete.\r\n\r\nOld size: 3,000\r\nNew size: 3,072\r\nReduced: -72 (-2.40%)");
  EXPECT_EQ(CompactionMessage(0, 3072), u"Defrag complete.\r\n");
  EXPECT_EQ(CompactionMessage(3072, 0), u"Defrag complete.\r\n");
}

// The extension is added only when the last path part has no dot; a dot in a folder name does not
// count.
TEST(DatabaseManagerRules, OnlyNamesWithoutExtensionGetOne) {
  EXPECT_EQ(WithDatabaseExtension(u"C:\\backup\\mine"), u"C:\\backup\\mine.qdb");
  EXPECT_EQ(WithDatabaseExtension(u"C:\\backup\\mine.dat"), u"C:\\backup\\mine.dat");
  EXPECT_EQ(WithDatabaseExtension(u"C:\\my.folder\\mine"), u"C:\\my.folder\\mine.qdb");
}

}  // namespace
}  // namespace quillora
