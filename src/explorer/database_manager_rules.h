#pragma once
// The database manager's rules: its five operations with their texts, the pages each one
// goes through, file sizes as the user reads them, and the message after a compaction.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

enum class TDatabaseOperation : int {
  Compact = 0,
  ImportDatabase = 1,
  ExportDatabase = 2,
  ImportActions = 3,
  ExportActions = 4,
};
constexpr int kDatabaseOperationCount = 5;

struct TDatabaseOperationTexts {
  const char16_t* Caption;  // the radio button's
  const char16_t* Hint;     // the description (compact adds the size line)
  const char16_t* Summary;  // on the last page, followed by the file name except for compact
  const char16_t* Progress;
  const char16_t* Result;   // compact builds its own
};
const TDatabaseOperationTexts& DatabaseOperationTexts(TDatabaseOperation operation);

enum class TDatabasePage { OperationSelect, ImportFileName, ItemSelect, ExportFileName, Final };
struct TPageTitles {
  WideString Title;
  WideString Subtitle;
};
// The pages of an operation, in the order the wizard shows them.
std::vector<TDatabasePage> PagesOf(TDatabaseOperation operation);
bool PageBelongsTo(TDatabasePage page, TDatabaseOperation operation);
TPageTitles PageTitles(TDatabasePage page, TDatabaseOperation operation);

// "123,456,789" + suffix; when longer than the limit, in KB, then MB, then GB.
WideString FormatFileSize(uint64_t value, size_t limit, const WideString& suffix);
// "Current database file size 1,234 bytes"; empty when the size is unknown.
WideString DatabaseSizeLine(std::optional<uint64_t> size);
// "Description:\r\n\r\n" + the operation's hint (compact's with the size line).
WideString OperationDescription(TDatabaseOperation operation, const WideString& sizeLine);
// "Operation description:\r\n" + the summary.
WideString FinalDescription(TDatabaseOperation operation, const WideString& fileName);
// "Defrag complete.\r\n" and, when both sizes are known, old, new and the reduction.
WideString CompactionMessage(uint64_t oldSize, uint64_t newSize);
// "Please wait while " + progress text + "...".
WideString WaitText(TDatabaseOperation operation);

inline constexpr char16_t kDatabaseManagerCaption[] = u"Database Manager Wizard";
inline constexpr char16_t kDatabaseManagerWaitCaption[] = u"Quillora - Data file manager";
inline constexpr char16_t kFinalPageLabel[] =
    u"You have successfully completed the Database Manager Wizard.\r\n\r\nPlease click Finish to perform the "
    u"operation.\r\nThis step may take several minutes to accomplish.";
inline constexpr char16_t kEmptyFileNameError[] = u"The file name can't be empty.";
// "File <name> doesn't exit".
WideString MissingFileError(const WideString& name);
// "File <name> already exists.\r\nDo you want to overwrite it?".
WideString OverwriteQuestion(const WideString& name);
// The name chosen through the save dialog, with ".qdb" when it has no extension.
WideString WithDatabaseExtension(const WideString& name);

}  // namespace quillora
