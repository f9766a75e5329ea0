/*
 * Holds the database manager's texts for each operation in a table indexed by operation number.
 * From it come the wizard's page membership, the page titles and the messages the user reads. A
 * page's membership is a bit mask over the operation numbers, and PagesOf walks the pages in
 * wizard order, keeping those whose bit is set. File sizes are written with comma-grouped digits
 * and stepped up through KB, MB and GB until the text fits a width limit; the size line and the
 * compaction report are built on that formatter.
 */
#include "explorer/database_manager_rules.h"

#include <cstdio>
#include <string>

namespace quillora {
namespace {

// Rows must stay in TDatabaseOperation order (Compact 0 to ExportActions 4), because
// DatabaseOperationTexts reads the table by the enum's value. Each row fills Caption, Hint,
// Summary, Progress and Result in the struct's field order.
const std::array<TDatabaseOperationTexts, kDatabaseOperationCount> kTexts{{
    {u"&Compact database", u"Reduce the size of your database file.\r\n\r\n",
     u"Compact current database to reduce file size.", u"compacting", u"Defrag complete.\r\n"},
    {u"&Import database",
     u"Import whole database from external file.\r\n\r\nWARNING:\r\nThis operation will overwrite your user database "
     u"with the imported one.",
     u"Import whole database from file\r\n", u"importing database", u"Import datase complete."},
    {u"&Export database",
     u"Export whole database to external file.\r\n\r\nThis is useful if you'd like to backup the database to another "
     u"file or transfer the database to another system.",
     u"Export whole database from file\r\n", u"exporting database", u"Export datase complete."},
    {u"Import &actions",
     u"Import part of database from external file.\r\n\r\nImported actions will be append to current database.",
     u"Import actions from file\r\n", u"importing actions", u"Import action complete."},
    {u"Export ac&tions", u"Export part of database to external file.", u"export actions to file\r\n",
     u"exporting actions", u"Export action complete."},
}};

// Which operations a page belongs to, as a mask over the operation numbers.
int OperationMask(TDatabasePage page) {
  // Bit n stands for operation n. For example, ImportFileName gives 0b01010, so ImportDatabase (1)
  // and ImportActions (3) pass through it, while Compact reaches only the two pages that carry all
  // five bits.
  switch (page) {
    case TDatabasePage::OperationSelect:
    case TDatabasePage::Final:
      return 0b11111;
    case TDatabasePage::ImportFileName:
      return 1 << 1 | 1 << 3;
    case TDatabasePage::ItemSelect:
      return 1 << 3 | 1 << 4;
    case TDatabasePage::ExportFileName:
      return 1 << 2 | 1 << 4;
  }
  // Reached only for a value outside the enum's named pages, which then belongs to no operation.
  return 0;
}

// Puts a comma before each digit that has a multiple of three digits after it. 1234567 has 7
// digits, so commas go before positions 1 and 4, giving 1,234,567; values under 1000 get none.
WideString Grouped(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return Utf8ToWide(text);
}

}  // namespace

const TDatabaseOperationTexts& DatabaseOperationTexts(TDatabaseOperation operation) {
  // at() throws std::out_of_range for a number outside 0..4 instead of reading past the table.
  return kTexts.at(static_cast<size_t>(operation));
}

bool PageBelongsTo(TDatabasePage page, TDatabaseOperation operation) {
  // Shifts the page's mask right by the operation number and tests the low bit. For example,
  // ItemSelect (0b11000) with ExportDatabase (2) gives 0b110, whose low bit is 0, so that page is
  // left out.
  return (OperationMask(page) >> static_cast<int>(operation) & 1) != 0;
}

std::vector<TDatabasePage> PagesOf(TDatabaseOperation operation) {
  std::vector<TDatabasePage> pages;
  // Pages are tried in the wizard's order, so every result starts with OperationSelect and ends
  // with Final. ExportActions, for instance, yields OperationSelect, ItemSelect, ExportFileName,
  // Final.
  for (TDatabasePage page : {TDatabasePage::OperationSelect, TDatabasePage::ImportFileName,
                             TDatabasePage::ItemSelect, TDatabasePage::ExportFileName, TDatabasePage::Final})
    if (PageBelongsTo(page, operation)) pages.push_back(page);
  return pages;
}

TPageTitles PageTitles(TDatabasePage page, TDatabaseOperation operation) {
  // The two action operations get file-page wording about actions; the whole-database operations
  // get wording about the database.
  const bool actions = operation == TDatabaseOperation::ImportActions || operation == TDatabaseOperation::ExportActions;
  switch (page) {
    case TDatabasePage::OperationSelect:
      return {u"Operation Selection", u"You can select what operation to be performed."};
    case TDatabasePage::ImportFileName:
      if (actions) return {u"Import action source", u"You can select where to import the actions"};
      return {u"Import database source", u"You can select where to import the dababase"};
    case TDatabasePage::ItemSelect:
      // Only ImportActions gets import wording here; every other operation, including those that
      // never reach this page, gets the export titles.
      if (operation == TDatabaseOperation::ImportActions)
        return {u"Select actions to import", u"You can select which actions you want to import"};
      return {u"Select actions to export", u"You can select which actions you want to export"};
    case TDatabasePage::ExportFileName:
      if (actions) return {u"export action destination", u"You can select where you want the actions exported to"};
      return {u"Export database destination", u"You can select where you want the database exported to"};
    case TDatabasePage::Final:
      return {u"Completing the Database Manager Wizard", u"Operation will be performed after you click Finish."};
  }
  // Only for a page value outside the enum: an empty title and subtitle.
  return {};
}

// Each step divides the original value, not the previous result, and truncates. For example,
// 123456789 with limit 12 and suffix " bytes" gives "123,456,789 bytes" (17 characters), then
// "120,563 KB" (10), which fits. The GB text is returned whatever its length.
WideString FormatFileSize(uint64_t value, size_t limit, const WideString& suffix) {
  WideString text = Grouped(value) + suffix;
  if (text.size() <= limit) return text;
  text = Grouped(value / 1024) + u" KB";
  if (text.size() <= limit) return text;
  text = Grouped(value / 1048576) + u" MB";
  if (text.size() <= limit) return text;
  return Grouped(value / 1073741824) + u" GB";
}

WideString DatabaseSizeLine(std::optional<uint64_t> size) {
  // An unknown size gives an empty line, so compact's description then shows its hint alone.
  if (!size) return {};
  return u"Current database file size " + FormatFileSize(*size, 12, u" bytes");
}

WideString OperationDescription(TDatabaseOperation operation, const WideString& sizeLine) {
  WideString hint = DatabaseOperationTexts(operation).Hint;
  // Compact's hint ends in two line breaks, so the size line forms its own paragraph; the other
  // operations ignore sizeLine.
  if (operation == TDatabaseOperation::Compact) hint += sizeLine;
  return u"Description:\r\n\r\n" + hint;
}

WideString FinalDescription(TDatabaseOperation operation, const WideString& fileName) {
  WideString summary = DatabaseOperationTexts(operation).Summary;
  // Compact asks for no file, so its summary gets no name; every other summary ends in a line
  // break ahead of the name.
  if (operation != TDatabaseOperation::Compact) summary += fileName;
  return u"Operation description:\r\n" + summary;
}

WideString CompactionMessage(uint64_t oldSize, uint64_t newSize) {
  WideString message = u"Defrag complete.\r\n";
  // Either size being zero, which CompactDatabase passes when a size could not be read, leaves
  // only the header line.
  if (oldSize == 0 || newSize == 0) return message;
  // The difference is written as a magnitude, with a leading minus when the file grew, and the
  // percentage carries the same sign. Old 2048 and new 1024 give "Reduced: 1,024 (50.00%)".
  const bool grew = newSize > oldSize;
  const WideString difference =
      (grew ? u"-" : u"") + FormatFileSize(grew ? newSize - oldSize : oldSize - newSize, 10, u"");
  const double percent =
      (static_cast<double>(oldSize) - static_cast<double>(newSize)) * 100.0 / static_cast<double>(oldSize);
  char number[64];
  std::snprintf(number, sizeof number, "%.2f", percent);
  message += u"\r\n" + (u"Old size: " + FormatFileSize(oldSize, 10, u"")) + u"\r\n" +
             (u"New size: " + FormatFileSize(newSize, 10, u"")) + u"\r\n" + u"Reduced: " + difference + u" (" +
             Utf8ToWide(number) + u"%)";
  return message;
}

WideString WaitText(TDatabaseOperation operation) {
  // Progress is the table's lowercase fragment, giving for example "Please wait while
  // compacting...".
  return u"Please wait while " + WideString(DatabaseOperationTexts(operation).Progress) + u"...";
}

WideString MissingFileError(const WideString& name) { return u"File " + name + u" doesn't exit"; }

WideString OverwriteQuestion(const WideString& name) {
  return u"File " + name + u" already exists.\r\n" + u"Do you want to overwrite it?";
}

// Only the final path component is tested. A dot in a folder name, as in "a.b\c", does not count,
// so "c" still gets .qdb, while a name with a dot after its last separator is returned unchanged.
WideString WithDatabaseExtension(const WideString& name) {
  const size_t slash = name.find_last_of(u"\\/");
  const size_t dot = name.find_last_of(u'.');
  if (dot != WideString::npos && (slash == WideString::npos || dot > slash)) return name;
  return name + u".qdb";
}

}  // namespace quillora
