/*
 * Prints a clip store's category tree as its index lists it. ListClipStore loads the store from
 * the folder as given, and ListItems walks each category recursively, writing one line per clip
 * and adding to the shared clip, category and byte counters. FormatClipTime turns each clip's
 * FILETIME into UTC text.
 */
#include "tools/nvtree/clip_listing.h"

#include <cstdio>
#include <string>

#include "clipboard/multi_clipboard_store.h"
#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600;

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  // This is flooring division, so negative day counts (dates before 1970) fall into the previous
  // era instead of rounding toward zero.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

void ListItems(const TMultiClipboardList& list, int depth, std::ostream& out, size_t& clips, size_t& categories,
               uint64_t& bytes) {
  // The indent is two spaces per level, and the root's entries are listed at depth 1, so every
  // listed line is indented.
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (size_t i = 0; i < list.Count(); ++i) {
    TMultiClipboard& item = list.Item(i);
    if (item.IsCategory()) {
      ++categories;
      out << indent << "category \"" << WideToUtf8(item.GetCaption()) << "\"\n";
      ListItems(static_cast<TMultiClipboardCategory&>(item).List(), depth + 1, out, clips, categories, bytes);
      continue;
    }
    ++clips;
    // Only clips add to the byte total, because categories are counted but have no data file of
    // their own.
    bytes += item.DataFileSize();
    out << indent << FormatClipTime(item.CaptureTime()) << "  " << item.ContentTypeName() << "  " << item.DataFileSize()
        << " bytes  " << WideToUtf8(item.StoredDataFileName()) << "  \"" << WideToUtf8(item.GetCaption()) << "\"";
    if (!item.OwnerFile().empty()) out << "  from " << WideToUtf8(ProgramFileNamePart(item.OwnerFile()));
    out << "\n";
  }
}

}  // namespace

std::string FormatClipTime(int64_t fileTime) {
  // Integer division drops the sub-second ticks and truncates toward zero, so times before 1970
  // need the correction below.
  const int64_t seconds = fileTime / kTicksPerSecond - kSecondsFrom1601To1970;
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // For example, seconds = -1 gives days 0 and rest -1, which is corrected to day -1 and rest
  // 86399 and printed as 1969-12-31 23:59:59 UTC.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  int year = 0, month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d UTC", year, month, day, static_cast<int>(rest / 3600),
                static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

void ListClipStore(const WideString& folder, std::ostream& out) {
  // The folder as given: no environment expansion, nothing created.
  TMultiClipboardFilter store([](const WideString& path) { return path; });
  store.SetStorePath(folder);
  // This is checked before Load, so a folder without an index raises EFileError naming the
  // expected index path.
  if (!FileExists(store.IndexFilePath()))
    throw EFileError(u"No clip store index in the folder: " + store.IndexFilePath());
  store.Load();
  size_t clips = 0;
  size_t categories = 0;
  out << "store " << WideToUtf8(store.StoreFolder()) << "\n";
  uint64_t bytes = 0;
  ListItems(store.RootCategory().List(), 1, out, clips, categories, bytes);
  // ListItems never counts the root category, hence the + 1.
  out << clips << " clips in " << categories + 1 << " categories, " << bytes << " bytes of clip files\n";
}

}  // namespace quillora
