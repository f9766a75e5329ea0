/*
 * Turns a clipboard list's settings into the texts and choices the category editor shows, then
 * checks them and writes them back. LoadCategoryEditor fills a TCategoryEditorValues from a list,
 * showing the age in the largest unit that divides it and disk usage in megabytes.
 * SaveCategoryEditor first runs ValidatePurgeLimits, which parses only the selected rule's edit
 * through CheckedLimit, and writes nothing if that throws. The remaining functions are small rules
 * the editor's window uses for its program lists, its edits and its layout.
 */
#include "ui/clips/category_editor_rules.h"

#include <limits>
#include <string>

#include "framework/text_case.h"

namespace quillora {
namespace {

// The largest value the list's 32-bit limit fields hold; every entered limit, once multiplied by
// its factor, must stay at or below it.
constexpr int64_t kMaxField = std::numeric_limits<int32_t>::max();

// Blanks are the characters of code 32 or less.
WideString Trimmed(const WideString& text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

WideString Number(int64_t value) { return Utf8ToWide(std::to_string(value)); }

struct TFieldRule {
  const char16_t* Name;
  int64_t Factor;  // the stored value per unit entered
  const char16_t* Unit;
};

// A whole number above zero whose product with the factor fits the 32-bit field. The
// product is never formed before the number is known to fit.
int32_t CheckedLimit(TPurgeField field, const WideString& text, const TFieldRule& rule) {
  const WideString trimmed = Trimmed(text);
  size_t at = 0;
  bool negative = false;
  // A single sign is accepted. A sign with nothing after it, or an empty text, is an invalid
  // entry.
  if (at < trimmed.size() && (trimmed[at] == u'+' || trimmed[at] == u'-')) negative = trimmed[at++] == u'-';
  if (at == trimmed.size()) throw EPurgeSettingError(field, WideString(u"Invalid purging ") + rule.Name);
  // The largest entry that still fits once multiplied: 2147483647 for a count, 1491308 for days
  // (factor 1440), 2097151 for megabytes (factor 1024).
  const int64_t largest = kMaxField / rule.Factor;
  int64_t value = 0;
  bool tooLarge = false;
  for (; at < trimmed.size(); ++at) {
    const char16_t c = trimmed[at];
    if (c < u'0' || c > u'9') throw EPurgeSettingError(field, WideString(u"Invalid purging ") + rule.Name);
    // Once over the bound the value stops growing, so it cannot overflow, but the remaining
    // characters are still checked: '99999999999x' is reported as invalid, not as too large.
    if (!tooLarge) {
      value = value * 10 + (c - u'0');
      if (value > largest) tooLarge = true;
    }
  }
  // Entries such as '0', '-0' and '-5' all get the greater-than-zero message; a minus sign is
  // refused only here, after the digits have been read.
  if (negative || value == 0)
    throw EPurgeSettingError(field, WideString(u"Purging ") + rule.Name + u" must be greater than zero");
  if (tooLarge)
    throw EPurgeSettingError(field, WideString(u"Purging ") + rule.Name + u" must be at most " + Number(largest) +
                                        rule.Unit);
  return static_cast<int32_t>(value * rule.Factor);
}

}  // namespace

const std::array<TContentTypeBox, 6>& ContentTypeBoxes() {
  static const std::array<TContentTypeBox, 6> boxes{{{kContentHtml, u"HTML"},
                                                     {kContentRtf, u"Rich Text"},
                                                     {kContentText, u"Text"},
                                                     {kContentImage, u"Image"},
                                                     {kContentFiles, u"Files"},
                                                     {kContentOthers, u"Others"}}};
  return boxes;
}

void TMultiClipbrdFilterTypeConstrain::Load(uint8_t allowedMask, uint8_t listMask) {
  allowed_ = allowedMask & kAllContentTypes;
  // The checked set comes out as the list's types that are also allowed; any others are dropped.
  checked_ = listMask & allowed_;
}

void TMultiClipbrdFilterTypeConstrain::SetChecked(uint8_t contentType, bool checked) {
  // A type outside 1..6, or one that is not allowed, maps to no bit, so the call changes nothing.
  const uint8_t bit = Bit(contentType) & allowed_;
  checked_ = checked ? (checked_ | bit) : (checked_ & ~bit);
}

const std::array<TPurgeAgeUnit, 3>& PurgeAgeUnits() {
  static const std::array<TPurgeAgeUnit, 3> units{{{u"Days", 1440}, {u"Hours", 60}, {u"Minutes", 1}}};
  return units;
}

TPurgeAgeShown PurgeAgeShown(int32_t maxAgeMinutes) {
  const auto& units = PurgeAgeUnits();
  // The units run from largest to smallest, so 2880 shows as 2 days, 180 as 3 hours, 90 as 90
  // minutes, and 0 as 0 days.
  for (size_t i = 0; i < units.size(); ++i)
    if (maxAgeMinutes % units[i].Minutes == 0) return {maxAgeMinutes / units[i].Minutes, static_cast<int>(i)};
  return {maxAgeMinutes, static_cast<int>(units.size()) - 1};
}

int32_t DiskUsageShownMb(int32_t maxDiskUsageKb) { return maxDiskUsageKb / 1024; }

TCategoryEditorValues LoadCategoryEditor(const TMultiClipboardList& list, uint8_t allowedMask) {
  TCategoryEditorValues values;
  values.ContentTypes.Load(allowedMask, list.ContentTypes());
  values.MonitorClipboard = list.AutoCapture();
  values.AllowDuplicates = list.AllowDuplicates();
  values.PurgeType = list.PurgeType();
  values.CountText = Number(list.MaxCount());
  const TPurgeAgeShown age = PurgeAgeShown(list.MaxAgeMinutes());
  values.AgeText = Number(age.Number);
  values.AgeUnitIndex = age.UnitIndex;
  values.DiskUsageText = Number(DiskUsageShownMb(list.MaxDiskUsageKb()));
  values.IncludedPrograms = list.IncludedPrograms().Items();
  values.ExcludedPrograms = list.ExcludedPrograms().Items();
  return values;
}

TPurgeLimits ValidatePurgeLimits(const TCategoryEditorValues& values) {
  TPurgeLimits limits;
  switch (values.PurgeType) {
    case TClipPurgeType::ByCount:
      limits.MaxCount = CheckedLimit(TPurgeField::Count, values.CountText, {u"count", 1, u""});
      break;
    case TClipPurgeType::ByAge: {
      const auto& units = PurgeAgeUnits();
      // An unselected or out-of-range unit index is read as the first unit, days.
      const int index = values.AgeUnitIndex >= 0 && values.AgeUnitIndex < static_cast<int>(units.size())
                            ? values.AgeUnitIndex
                            : 0;
      // The unit as the error message shows it after the largest number, e.g. ' hours'.
      const WideString unit = WideString(u" ") + ToLowerText(units[static_cast<size_t>(index)].Caption);
      limits.MaxAgeMinutes =
          CheckedLimit(TPurgeField::Age, values.AgeText, {u"age", units[static_cast<size_t>(index)].Minutes, unit.c_str()});
      break;
    }
    case TClipPurgeType::ByDiskUsage:
      limits.MaxDiskUsageKb = CheckedLimit(TPurgeField::DiskUsage, values.DiskUsageText, {u"disk usage", 1024, u" MB"});
      break;
    case TClipPurgeType::None:
      break;
  }
  return limits;
}

void SaveCategoryEditor(const TCategoryEditorValues& values, TMultiClipboardList& list) {
  const TPurgeLimits limits = ValidatePurgeLimits(values);
  list.SetContentTypes(values.ContentTypes.CheckedMask());
  // Both bits are cleared first, so an unchecked box turns its bit off.
  uint32_t options = list.Options() & ~(kListAllowDuplicates | kListAutoCapture);
  if (values.AllowDuplicates) options |= kListAllowDuplicates;
  if (values.MonitorClipboard) options |= kListAutoCapture;
  list.SetOptions(options);
  // Each program list is replaced whole, in the editor's order.
  list.IncludedPrograms().Clear();
  for (const WideString& path : values.IncludedPrograms) list.IncludedPrograms().Add(path);
  list.ExcludedPrograms().Clear();
  for (const WideString& path : values.ExcludedPrograms) list.ExcludedPrograms().Add(path);
  list.SetPurgeType(values.PurgeType);
  switch (values.PurgeType) {
    case TClipPurgeType::ByCount: list.SetMaxCount(limits.MaxCount); break;
    case TClipPurgeType::ByAge: list.SetMaxAgeMinutes(limits.MaxAgeMinutes); break;
    case TClipPurgeType::ByDiskUsage: list.SetMaxDiskUsageKb(limits.MaxDiskUsageKb); break;
    case TClipPurgeType::None: break;
  }
}

// Codes under 32 are control keys such as Backspace, which must still reach the edit.
bool PurgeEditKeepsCharacter(char16_t c) { return c < 32 || c > 127 || (c >= u'0' && c <= u'9'); }

bool AddProgramToList(std::vector<WideString>& programs, const WideString& typed) {
  const WideString path = Trimmed(typed);
  if (path.empty()) return false;
  // Paths are compared in lower case, so 'C:\App.exe' and 'c:\app.EXE' count as one; the path is
  // stored as typed, after trimming.
  const WideString key = ToLowerText(path);
  for (const WideString& program : programs)
    if (ToLowerText(program) == key) return false;
  programs.push_back(path);
  return true;
}

int SelectionAfterDelete(int deletedIndex, int countAfter) {
  if (countAfter <= 0) return -1;
  // Deleting index 2 of 3 leaves 2 entries, so index 1, the new last entry, is selected. Deleting
  // index 0 of 3 selects the new index 0.
  return deletedIndex < countAfter ? deletedIndex : countAfter - 1;
}

bool IsOfferedProgramPath(WideStringView path) {
  // This is a UNC path such as \\server\share; the characters after the first two are not checked.
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

TProgramListsLayout ProgramListsLayout(int clientWidth) {
  const int half = clientWidth / 2;
  // The width is held at zero when half the client width is 4 pixels or less. The exclude list
  // starts at clientWidth minus its width, so its right edge meets the client's: 400 gives {0,
  // 196, 204, 196}.
  const int width = half - 4 > 0 ? half - 4 : 0;
  return {0, width, clientWidth - width, width};
}

}  // namespace quillora
