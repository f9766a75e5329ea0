// The category editor's rules: the content types a category may take, the limits shown in
// days, hours, minutes and megabytes, the checks of entered limits (which must never wrap
// into a tiny limit), writing back, and the program lists.
#include <gtest/gtest.h>

#include <limits>

#include "ui/clips/category_editor_rules.h"

namespace quillora {
namespace {

// Builds a one-bit mask from a content-type index, in the same form the type masks below are
// combined with |, so a test can ask whether one box's type is inside a mask.
uint8_t Bit(uint8_t contentType) { return static_cast<uint8_t>(1u << contentType); }

// Pairs each box with the type and caption at the same index, so both the order of the six boxes
// and their captions are checked.
TEST(CategoryEditorRulesTest, TheBoxesComeInTheirOrderWithTheirTypes) {
  const auto& boxes = ContentTypeBoxes();
  const uint8_t types[] = {kContentHtml, kContentRtf, kContentText, kContentImage, kContentFiles, kContentOthers};
  const WideString captions[] = {u"HTML", u"Rich Text", u"Text", u"Image", u"Files", u"Others"};
  for (size_t i = 0; i < boxes.size(); ++i) {
    EXPECT_EQ(boxes[i].ContentType, types[i]);
    EXPECT_EQ(WideString(boxes[i].Caption), captions[i]);
  }
}

// Each case gives the allowed mask, the list's stored mask, and the expected enabled and checked
// masks. Enabled follows the allowed mask alone; checked is the overlap, e.g. allowed HTML|Text
// with a list of Text|Image checks only Text, since Image is not allowed.
TEST(CategoryEditorRulesTest, OnlyAllowedTypesAreEnabledAndChecked) {
  struct TCase {
    int allowed, list, enabled, checked;
  };
  const uint8_t htmlText = Bit(kContentHtml) | Bit(kContentText);
  for (const TCase& c : {TCase{kAllContentTypes, kAllContentTypes, kAllContentTypes, kAllContentTypes},
                         TCase{htmlText, kAllContentTypes, htmlText, htmlText},
                         TCase{htmlText, Bit(kContentText) | Bit(kContentImage), htmlText, Bit(kContentText)},
                         TCase{0, kAllContentTypes, 0, 0}}) {
    TMultiClipbrdFilterTypeConstrain constrain;
    constrain.Load(static_cast<uint8_t>(c.allowed), static_cast<uint8_t>(c.list));
    for (const TContentTypeBox& box : ContentTypeBoxes()) {
      EXPECT_EQ(constrain.Enabled(box.ContentType), (c.enabled & Bit(box.ContentType)) != 0);
      EXPECT_EQ(constrain.Checked(box.ContentType), (c.checked & Bit(box.ContentType)) != 0);
    }
  }
  // Loading with a list mask of zero starts every box unchecked. SetChecked is then ignored for a
  // type outside the allowed mask, so CheckedMask can only ever hold allowed bits.
  TMultiClipbrdFilterTypeConstrain constrain;
  constrain.Load(htmlText, 0);
  constrain.SetChecked(kContentImage, true);  // not allowed: stays off
  constrain.SetChecked(kContentHtml, true);
  EXPECT_EQ(constrain.CheckedMask(), Bit(kContentHtml));
  constrain.SetChecked(kContentHtml, false);
  EXPECT_EQ(constrain.CheckedMask(), 0);
}

// PurgeAgeShown gives a value and a unit index (0 days, 1 hours, 2 minutes), using the largest
// unit that divides the minutes exactly. For example, 1500 minutes is not whole days but is 25
// hours, so it shows {25, 1}; 12960 is 9 days, and 90 stays 90 minutes.
TEST(CategoryEditorRulesTest, AgeAndDiskUsageShowInFriendlyUnits) {
  struct TCase {
    int32_t minutes;
    TPurgeAgeShown shown;
  };
  for (const TCase& c : {TCase{2880, {2, 0}}, TCase{120, {2, 1}}, TCase{90, {90, 2}}, TCase{12960, {9, 0}},
                         TCase{1, {1, 2}}, TCase{1500, {25, 1}}})
    EXPECT_EQ(PurgeAgeShown(c.minutes), c.shown) << c.minutes;
  // Kilobytes are shown as whole megabytes by dividing by 1024 and dropping the remainder: 1500 KB
  // shows as 1 and 10240 KB as 10.
  EXPECT_EQ(DiskUsageShownMb(1500), 1);
  EXPECT_EQ(DiskUsageShownMb(10240), 10);
  EXPECT_EQ(WideString(PurgeAgeUnits()[0].Caption), u"Days");
  EXPECT_EQ(PurgeAgeUnits()[1].Minutes, 60);
}

// The list allows Text|Files but the editor is loaded with Text|HTML allowed. So only Text is
// checked, HTML is enabled though unchecked, and Files is disabled. The options hold no
// kListAutoCapture bit, so MonitorClipboard is off. The 120 minutes show as "2" in hours, and 3072
// KB shows as "3".
TEST(CategoryEditorRulesTest, LoadingShowsTheListsSettings) {
  TMultiClipboardList list;
  list.SetOptions(kListAllowDuplicates);
  list.SetContentTypes(Bit(kContentText) | Bit(kContentFiles));
  list.SetPurgeType(TClipPurgeType::ByCount);
  list.SetMaxCount(33);
  list.SetMaxAgeMinutes(120);
  list.SetMaxDiskUsageKb(3072);
  list.IncludedPrograms().Add(u"C:\\a.exe");
  list.ExcludedPrograms().Add(u"C:\\b.exe");
  const TCategoryEditorValues values = LoadCategoryEditor(list, Bit(kContentText) | Bit(kContentHtml));
  EXPECT_EQ(values.ContentTypes.CheckedMask(), Bit(kContentText));
  EXPECT_TRUE(values.ContentTypes.Enabled(kContentHtml));
  EXPECT_FALSE(values.ContentTypes.Enabled(kContentFiles));
  EXPECT_FALSE(values.MonitorClipboard);
  EXPECT_TRUE(values.AllowDuplicates);
  EXPECT_EQ(values.PurgeType, TClipPurgeType::ByCount);
  EXPECT_EQ(values.CountText, u"33");
  EXPECT_EQ(values.AgeText, u"2");
  EXPECT_EQ(values.AgeUnitIndex, 1);
  EXPECT_EQ(values.DiskUsageText, u"3");
  EXPECT_EQ(values.IncludedPrograms, std::vector<WideString>{u"C:\\a.exe"});
  EXPECT_EQ(values.ExcludedPrograms, std::vector<WideString>{u"C:\\b.exe"});
}

// Limits are entered in a unit and multiplied into 32-bit storage, so each maximum is the largest
// entry whose product still fits. 1491308 days × 1440 is 2147483520, 35791394 hours × 60 is
// 2147483640, and 2097151 MB × 1024 is 2147482624. One more unit would pass INT32_MAX.
TEST(CategoryEditorRulesTest, EnteredLimitsAreCheckedBeforeTheyAreStored) {
  struct TCase {
    TClipPurgeType type;
    const char16_t* text;
    int unit;
    TPurgeField field;
    const char16_t* error;  // null: valid
    int32_t stored;
  };
  const TCase cases[] = {
      {TClipPurgeType::ByCount, u" 25 ", 0, TPurgeField::Count, nullptr, 25},
      {TClipPurgeType::ByCount, u"abc", 0, TPurgeField::Count, u"Invalid purging count", 0},
      {TClipPurgeType::ByCount, u"", 0, TPurgeField::Count, u"Invalid purging count", 0},
      {TClipPurgeType::ByCount, u"0", 0, TPurgeField::Count, u"Purging count must be greater than zero", 0},
      {TClipPurgeType::ByCount, u"-4", 0, TPurgeField::Count, u"Purging count must be greater than zero", 0},
      {TClipPurgeType::ByCount, u"2147483647", 0, TPurgeField::Count, nullptr, 2147483647},
      {TClipPurgeType::ByCount, u"2147483648", 0, TPurgeField::Count, u"Purging count must be at most 2147483647",
       0},
      {TClipPurgeType::ByAge, u"2", 0, TPurgeField::Age, nullptr, 2880},
      {TClipPurgeType::ByAge, u"2", 1, TPurgeField::Age, nullptr, 120},
      {TClipPurgeType::ByAge, u"90", 2, TPurgeField::Age, nullptr, 90},
      {TClipPurgeType::ByAge, u"1x", 2, TPurgeField::Age, u"Invalid purging age", 0},
      // 2982616 days make 4294967040 minutes: multiplied in 32 bits that wraps to -256, a limit
      // that would purge every clip at the next capture.
      {TClipPurgeType::ByAge, u"2982616", 0, TPurgeField::Age, u"Purging age must be at most 1491308 days", 0},
      {TClipPurgeType::ByAge, u"1491308", 0, TPurgeField::Age, nullptr, 1491308 * 1440},
      {TClipPurgeType::ByAge, u"99999999999999999999999", 1, TPurgeField::Age,
       u"Purging age must be at most 35791394 hours", 0},
      {TClipPurgeType::ByDiskUsage, u"3", 0, TPurgeField::DiskUsage, nullptr, 3072},
      {TClipPurgeType::ByDiskUsage, u"4194304", 0, TPurgeField::DiskUsage,
       u"Purging disk usage must be at most 2097151 MB", 0},
      {TClipPurgeType::ByDiskUsage, u"0", 0, TPurgeField::DiskUsage, u"Purging disk usage must be greater than zero",
       0},
  };
  for (const TCase& c : cases) {
    TMultiClipboardList list;
    // Each case starts from a default list. Only the edit that matches the case's purge type
    // receives the text.
    TCategoryEditorValues values = LoadCategoryEditor(list, kAllContentTypes);
    values.PurgeType = c.type;
    values.AgeUnitIndex = c.unit;
    (c.type == TClipPurgeType::ByCount ? values.CountText
     : c.type == TClipPurgeType::ByAge ? values.AgeText
                                       : values.DiskUsageText) = c.text;
    // AllowDuplicates is set so that the failing branch can see whether anything at all reached
    // the list.
    values.AllowDuplicates = true;
    if (!c.error) {
      SaveCategoryEditor(values, list);
      // A valid entry is read back from the field of its own purge type, in the stored unit:
      // minutes for age and KB for disk usage.
      const int32_t stored = c.type == TClipPurgeType::ByCount ? list.MaxCount()
                             : c.type == TClipPurgeType::ByAge ? list.MaxAgeMinutes()
                                                               : list.MaxDiskUsageKb();
      EXPECT_EQ(stored, c.stored) << WideToUtf8(c.text);
      EXPECT_EQ(list.PurgeType(), c.type);
      continue;
    }
    // An invalid entry must throw EPurgeSettingError. The error carries both the message and the
    // edit it concerns, so the caller can point at that edit.
    try {
      SaveCategoryEditor(values, list);
      ADD_FAILURE() << "accepted " << WideToUtf8(c.text);
    } catch (const EPurgeSettingError& error) {
      EXPECT_EQ(error.Message(), c.error) << WideToUtf8(c.text);
      EXPECT_EQ(error.Field(), c.field);
    }
    // Nothing was written.
    EXPECT_FALSE(list.AllowDuplicates());
    EXPECT_EQ(list.PurgeType(), TClipPurgeType::ByAge);
    EXPECT_EQ(list.MaxAgeMinutes(), TMultiClipboardList::kDefaultMaxAgeMinutes);
  }
}

// The 0x100 bit is not one the editor controls. After saving, it survives, while kListAutoCapture
// is cleared by MonitorClipboard being false and kListAllowDuplicates is added.
TEST(CategoryEditorRulesTest, OnlyTheSelectedRulesEditIsCheckedAndWritten) {
  TMultiClipboardList list;
  list.SetOptions(kListAutoCapture | 0x100);
  TCategoryEditorValues values = LoadCategoryEditor(list, kAllContentTypes);
  values.PurgeType = TClipPurgeType::ByCount;
  values.CountText = u"7";
  // Only the edit for the selected purge type is validated and stored. The other two keep their
  // stored defaults even though their texts would fail the check.
  values.AgeText = u"not a number";  // hidden: not checked
  values.DiskUsageText = u"0";
  values.MonitorClipboard = false;
  values.AllowDuplicates = true;
  values.ContentTypes.SetChecked(kContentImage, false);
  values.IncludedPrograms = {u"C:\\x.exe"};
  values.ExcludedPrograms = {};
  SaveCategoryEditor(values, list);
  EXPECT_EQ(list.MaxCount(), 7);
  EXPECT_EQ(list.MaxAgeMinutes(), TMultiClipboardList::kDefaultMaxAgeMinutes);
  EXPECT_EQ(list.MaxDiskUsageKb(), TMultiClipboardList::kDefaultMaxDiskUsageKb);
  EXPECT_EQ(list.Options(), kListAllowDuplicates | 0x100u);
  EXPECT_EQ(list.ContentTypes(), kAllContentTypes & ~Bit(kContentImage));
  // Program paths are matched without regard to case.
  EXPECT_TRUE(list.IncludedPrograms().Contains(u"c:\\X.EXE"));

  // With no purge type, no limit is checked, and the count saved before is kept.
  values.PurgeType = TClipPurgeType::None;
  SaveCategoryEditor(values, list);
  EXPECT_EQ(list.PurgeType(), TClipPurgeType::None);
  EXPECT_EQ(list.MaxCount(), 7);
}

// Digits and the control characters shown are kept, as is a non-ASCII letter, while ASCII letters,
// space, sign and punctuation are dropped.
TEST(CategoryEditorRulesTest, CountAndAgeEditsDropTypedNonDigits) {
  for (const char16_t c : {u'a', u' ', u'-', u'.', u'~'}) EXPECT_FALSE(PurgeEditKeepsCharacter(c)) << char(c);
  for (const char16_t c : {u'0', u'9', u'\b', u'\x16', u'\u00e9'}) EXPECT_TRUE(PurgeEditKeepsCharacter(c));
}

// AddProgramToList trims the path and returns false, adding nothing, for a blank entry or one that
// differs from an existing entry only by case.
TEST(CategoryEditorRulesTest, ProgramListsAddTrimmedNewPathsAndSelectAfterDeleting) {
  std::vector<WideString> programs;
  EXPECT_TRUE(AddProgramToList(programs, u"  C:\\Tools\\a.exe "));
  EXPECT_FALSE(AddProgramToList(programs, u"c:\\tools\\A.EXE"));
  EXPECT_FALSE(AddProgramToList(programs, u"   "));
  EXPECT_EQ(programs, std::vector<WideString>{u"C:\\Tools\\a.exe"});
  struct TCase {
    int deleted, countAfter, selected;
  };
  // After a delete, the same index stays selected if it is still in range, otherwise the last item
  // is selected, and -1 is returned once the list is empty. For example, deleting index 2 with two
  // items left selects index 1.
  for (const TCase& c : {TCase{0, 2, 0}, TCase{1, 2, 1}, TCase{2, 2, 1}, TCase{0, 0, -1}})
    EXPECT_EQ(SelectionAfterDelete(c.deleted, c.countAfter), c.selected);
  for (const char16_t* path : {u"C:\\a.exe", u"z:x", u"\\\\server\\share\\b.exe"}) EXPECT_TRUE(IsOfferedProgramPath(path));
  for (const char16_t* path : {u"", u"\\??\\C:\\a.exe", u"a.exe", u"1:\\a.exe", u"\\a"})
    EXPECT_FALSE(IsOfferedProgramPath(path));
}

// One extra pixel of width changes only the third value. A width too small for two lists gives
// zero for the second and fourth values.
TEST(CategoryEditorRulesTest, ProgramListsShareTheWidth) {
  EXPECT_EQ(ProgramListsLayout(400), (TProgramListsLayout{0, 196, 204, 196}));
  EXPECT_EQ(ProgramListsLayout(401), (TProgramListsLayout{0, 196, 205, 196}));
  EXPECT_EQ(ProgramListsLayout(4), (TProgramListsLayout{0, 0, 4, 0}));
}

}  // namespace
}  // namespace quillora
