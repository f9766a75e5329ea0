#pragma once
// What the category editor shows and how it writes back: the content types a category may
// take (only those its parent list allows), its options, its purge rule with the limits
// told in friendly units (days, hours or minutes; megabytes) and the programs it includes
// or excludes. Entered limits are checked for range before they are turned into minutes or
// kilobytes, so a large entry is refused instead of wrapping into a tiny limit.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "clipboard/clip_category.h"
#include "framework/exception.h"
#include "framework/wide_string.h"

namespace quillora {

// One content-type check box: the type it stands for and its caption.
struct TContentTypeBox {
  uint8_t ContentType;
  const char16_t* Caption;
};
// HTML, Rich Text, Text, Image, Files, Others: the order the boxes are shown in.
const std::array<TContentTypeBox, 6>& ContentTypeBoxes();

// The allowed set (the types the parent list takes) and the checked set, which never holds
// a type outside the allowed one.
class TMultiClipbrdFilterTypeConstrain {
 public:
  // Boxes of the allowed types are enabled; checked are those both allowed and in the list.
  void Load(uint8_t allowedMask, uint8_t listMask);
  bool Enabled(uint8_t contentType) const { return (allowed_ & Bit(contentType)) != 0; }
  bool Checked(uint8_t contentType) const { return (checked_ & Bit(contentType)) != 0; }
  // A type that is not allowed stays unchecked.
  void SetChecked(uint8_t contentType, bool checked);
  uint8_t AllowedMask() const { return allowed_; }
  uint8_t CheckedMask() const { return checked_; }

 private:
  static uint8_t Bit(uint8_t contentType) {
    return contentType >= 1 && contentType <= 6 ? static_cast<uint8_t>(1u << contentType) : 0;
  }
  uint8_t allowed_ = kAllContentTypes;
  uint8_t checked_ = kAllContentTypes;
};

// The units of the age box, in its order: "Days" (1440 minutes), "Hours" (60), "Minutes" (1).
struct TPurgeAgeUnit {
  const char16_t* Caption;
  int32_t Minutes;
};
const std::array<TPurgeAgeUnit, 3>& PurgeAgeUnits();

// A maximum age in minutes as the editor shows it: the first unit that divides it evenly
// and the quotient.
struct TPurgeAgeShown {
  int32_t Number;
  int UnitIndex;
  bool operator==(const TPurgeAgeShown&) const = default;
};
TPurgeAgeShown PurgeAgeShown(int32_t maxAgeMinutes);
// Kilobytes as whole megabytes (rounded down).
int32_t DiskUsageShownMb(int32_t maxDiskUsageKb);

// The purge edits, for errors that say which edit to put the focus into.
enum class TPurgeField { Count, Age, DiskUsage };

// A purge edit that holds no valid limit; the editor stays open with the focus in it.
class EPurgeSettingError : public Exception {
 public:
  EPurgeSettingError(TPurgeField field, WideString message) : Exception(std::move(message)), field_(field) {}
  TPurgeField Field() const { return field_; }

 private:
  TPurgeField field_;
};

// Everything the editor's controls hold, as texts where the user types.
struct TCategoryEditorValues {
  TMultiClipbrdFilterTypeConstrain ContentTypes;
  bool MonitorClipboard = true;
  bool AllowDuplicates = false;
  TClipPurgeType PurgeType = TClipPurgeType::ByAge;
  WideString CountText;
  WideString AgeText;
  int AgeUnitIndex = 0;
  WideString DiskUsageText;
  std::vector<WideString> IncludedPrograms;
  std::vector<WideString> ExcludedPrograms;
};

// The editor's values for a list, offering the allowed content types.
TCategoryEditorValues LoadCategoryEditor(const TMultiClipboardList& list, uint8_t allowedMask);

// The limits the selected purge rule's edit gives, checked: a whole number above zero whose
// value in minutes or kilobytes fits the list's 32-bit field. Only the selected rule's edit
// is checked (the others are hidden). Throws EPurgeSettingError.
struct TPurgeLimits {
  int32_t MaxCount = 0;
  int32_t MaxAgeMinutes = 0;
  int32_t MaxDiskUsageKb = 0;
};
TPurgeLimits ValidatePurgeLimits(const TCategoryEditorValues& values);

// Validates, then writes into the list: content types, options 1 and 2 (other option bits
// kept), the program lists, the purge type and the selected rule's limit; the other limits
// stay as they were. Nothing is written when validation fails.
void SaveCategoryEditor(const TCategoryEditorValues& values, TMultiClipboardList& list);

// Whether a typed character stays in the count and age edits: characters 32..127 other
// than digits are dropped; control keys and others pass.
bool PurgeEditKeepsCharacter(char16_t c);

// Adds a trimmed path to a program list unless empty or already there (ignoring case);
// answers whether it was added.
bool AddProgramToList(std::vector<WideString>& programs, const WideString& typed);
// After deleting the entry at index from a list that now holds count entries: the entry to
// select (the one now at that place, else the previous one), -1 when the list is empty.
int SelectionAfterDelete(int deletedIndex, int countAfter);
// Running programs offered in the add-program box: paths that begin with a drive letter
// and a colon, or with two backslashes.
bool IsOfferedProgramPath(WideStringView path);

// The texts and hints set in code.
struct TCategoryEditorTexts {
  static constexpr const char16_t* MonitorClipboard = u"Auto Capture Clipboard";
  static constexpr const char16_t* AllowDuplicates = u"Allow Duplicates";
  static constexpr const char16_t* IncludeCaption = u"Include following programs:";
  static constexpr const char16_t* ExcludeCaption = u"Exclude following programs:";
  static constexpr const char16_t* MonitorClipboardHint =
      u"Select to allow this category to monitor the clipboard and capture the clips which matching the options.";
  static constexpr const char16_t* AllowDuplicatesHint =
      u"Select to all this category to allow duplicate clips. Usually duplicate clips are useless and wasting you "
      u"disk space.";
  static constexpr const char16_t* PurgeByCountHint =
      u"Select to allow automatically purging when there are too many clips.\r\nPurging will delete older clips and "
      u"save you disk space.";
  static constexpr const char16_t* PurgeByAgeHint =
      u"Select to allow automatically purging when any clips are out of age.\r\nPurging will delete older clips and "
      u"save you disk space.";
  static constexpr const char16_t* PurgeByDiskUsageHint =
      u"Select to allow automatically purging when the clips cost too much dis space.\r\nPurging will delete older "
      u"clips and save you disk space.";
  static constexpr const char16_t* PurgeDisableHint =
      u"Select to disable automatically purging on this category.\r\nOnly select this option on the category you'd "
      u"like to keep clips for long time.";
  static constexpr const char16_t* CountHint = u"Input the maximum number here.";
  static constexpr const char16_t* AgeHint = u"Input the maximum age here.";
  static constexpr const char16_t* AgeUnitHint = u"Select the age unit here.";
  static constexpr const char16_t* DiskUsageHint = u"Select the max disk space here.";
  static constexpr const char16_t* IncludeHint =
      u"Only clips from the program list can be captured.\r\nIf the list is empty, all programs are captured.";
  static constexpr const char16_t* ExcludeHint =
      u"All clips from the program list will be ignored.\r\nIf the list is empty, no programs are ignored.";
};

// The two program lists side by side in a client width: the include list takes the left
// half minus 4 pixels, the exclude list the right half minus 4 pixels, flush right.
struct TProgramListsLayout {
  int IncludeLeft, IncludeWidth, ExcludeLeft, ExcludeWidth;
  bool operator==(const TProgramListsLayout&) const = default;
};
TProgramListsLayout ProgramListsLayout(int clientWidth);

}  // namespace quillora
