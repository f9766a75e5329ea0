// The category editor on a form under Wine: what loading shows, the purge rule's edits
// shown alone, an invalid limit refused with the focus in its edit and nothing written,
// typed non-digits dropped, the pages and the program lists.
#include <gtest/gtest.h>

#include "ui/clips/category_editor_win.h"

namespace quillora {
namespace {

// Returns the bit that marks one content type in a content-type mask, such as the allowed-types
// argument to Load; the content type is used as a shift count, so it must be below 8 to fit the
// uint8_t result.
uint8_t Bit(uint8_t contentType) { return static_cast<uint8_t>(1u << contentType); }

class CategoryEditorWinTest : public ::testing::Test {
 protected:
  TFormMultiClipbrdCategoryEditor form{nullptr};
  // Bound once, when the fixture is built. Every test reaches the frame's controls through this
  // reference, and it stays valid only while the form owns that frame.
  TFrameMultiClipbrdCategoryEditor& frame = *form.Frame;

  // Each test starts with the form shown, because several expectations read Visible() and the
  // focus, and a hidden form would not report the state a user sees.
  void SetUp() override { ShowWindow(form.Handle(), SW_SHOW); }
};

TEST_F(CategoryEditorWinTest, LoadingShowsTheAllowedTypesAndTheSelectedRule) {
  TMultiClipboardList list;
  list.SetContentTypes(Bit(kContentText) | Bit(kContentImage));
  list.SetMaxAgeMinutes(120);
  list.SetMaxDiskUsageKb(1500);
  // The last argument is the set of types the editor allows, which is HTML and Text here. A box is
  // enabled when its type is allowed, and checked only when its type is also in the list's own
  // types. So Image stays unchecked: the list holds it, but it is not allowed.
  form.Load(u"Edit category", u"Notes", list, Bit(kContentHtml) | Bit(kContentText));
  // HTML, Rich Text, Text, Image, Files, Others.
  const bool enabled[] = {true, false, true, false, false, false};
  const bool checked[] = {false, false, true, false, false, false};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(frame.ContentTypeBoxes[i]->Enabled(), enabled[i]) << i;
    EXPECT_EQ(frame.ContentTypeBoxes[i]->Checked(), checked[i]) << i;
  }
  EXPECT_EQ(form.EditCaption->Text(), u"Notes");
  EXPECT_TRUE(frame.RadioBtnPurgeByAge->Checked());
  // The 120 minutes show as "2" with the unit box on its second entry, and the 1500 disk limit
  // shows as "1", a whole number with the remainder dropped.
  EXPECT_EQ(frame.EditPurgeByAge->Text(), u"2");
  EXPECT_EQ(frame.CBoxPurgeByAge->ItemIndex(), 1);
  EXPECT_EQ(frame.EditPurgeByDiskUsage->Text(), u"1");
  EXPECT_TRUE(frame.EditPurgeByAge->Visible());
  EXPECT_TRUE(frame.CBoxPurgeByAge->Visible());
  EXPECT_FALSE(frame.EditPurgeByCount->Visible());
  EXPECT_FALSE(frame.EditPurgeByDiskUsage->Visible());
  // The program lists belong to another page, so they stay hidden while the first page shows.
  EXPECT_FALSE(frame.FrameMultiClipbrdAppListEditorInclude->ListBoxApps->Visible());

  frame.RadioBtnPurgeByCount->SetChecked(true);
  frame.RadioBtnPurgeByAge->SetChecked(false);
  // Calling SetChecked alone does not make the form react. The BN_CLICKED notification sent to the
  // form is what swaps the visible limit edit from age to count.
  SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(frame.RadioBtnPurgeByCount->Id(), BN_CLICKED),
               reinterpret_cast<LPARAM>(frame.RadioBtnPurgeByCount->Handle()));
  EXPECT_TRUE(frame.EditPurgeByCount->Visible());
  EXPECT_FALSE(frame.EditPurgeByAge->Visible());

  // Turning to the second page shows the include list and hides all of the first page's controls,
  // including the edit that the radio click just showed.
  frame.ShowPage(1);
  EXPECT_TRUE(frame.FrameMultiClipbrdAppListEditorInclude->ListBoxApps->Visible());
  EXPECT_FALSE(frame.EditPurgeByCount->Visible());
  EXPECT_FALSE(frame.ChkBoxMonitorClipboard->Visible());
}

TEST_F(CategoryEditorWinTest, AHugeAgeIsRefusedWithTheFocusInItsEditAndNothingWritten) {
  TMultiClipboardList list;
  form.Load(u"Edit category", u"Notes", list, kAllContentTypes);
  // The form is left on the second page, so the age edit is hidden when the save starts. The
  // refusal must bring that edit back into view before it can hold the focus.
  frame.ShowPage(1);
  // The value is 2982616 × 1440 = 4294967040 minutes, which is 256 below 2^32. The limit 1491308
  // in the message is the largest day count whose minutes, 2147483520, still fit in a signed
  // 32-bit int.
  frame.EditPurgeByAge->SetText(u"2982616");  // days: wraps to a negative limit in 32 bits
  frame.CBoxPurgeByAge->SetItemIndex(0);
  try {
    frame.SaveToList(list);
    ADD_FAILURE() << "the limit was accepted";
  } catch (const EPurgeSettingError& error) {
    EXPECT_EQ(error.Message(), u"Purging age must be at most 1491308 days");
  }
  EXPECT_EQ(GetFocus(), frame.EditPurgeByAge->Handle());
  EXPECT_TRUE(frame.EditPurgeByAge->Visible());
  // The list still holds its default age after the refusal, so a failed save changes no setting.
  EXPECT_EQ(list.MaxAgeMinutes(), TMultiClipboardList::kDefaultMaxAgeMinutes);

  frame.EditPurgeByAge->SetText(u"3");
  frame.ChkBoxAllowDuplicate->SetChecked(true);
  frame.SaveToList(list);
  // Unit entry 0 multiplies by 1440, so 3 days become 4320 minutes. The same save also writes the
  // duplicates box.
  EXPECT_EQ(list.MaxAgeMinutes(), 3 * 1440);
  EXPECT_TRUE(list.AllowDuplicates());
}

TEST_F(CategoryEditorWinTest, TheCountEditDropsTypedNonDigits) {
  TMultiClipboardList list;
  list.SetPurgeType(TClipPurgeType::ByCount);
  form.Load(u"Edit category", u"Notes", list, kAllContentTypes);
  frame.EditPurgeByCount->SetText(u"");
  // Each character is sent as a WM_CHAR with a repeat count of 1. The edit keeps '1' and '2', and
  // drops the letter, the minus sign and the space.
  for (const wchar_t c : {L'1', L'x', L'2', L'-', L' '}) SendMessageW(frame.EditPurgeByCount->Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(frame.EditPurgeByCount->Text(), u"12");
}

TEST_F(CategoryEditorWinTest, ProgramListsAddAndDeleteAndAreWrittenBack) {
  TMultiClipboardList list;
  list.ExcludedPrograms().Add(u"C:\\old.exe");
  form.Load(u"Edit category", u"Notes", list, kAllContentTypes);
  auto& include = *frame.FrameMultiClipbrdAppListEditorInclude;
  include.AddProgram(u" C:\\a.exe ");
  include.AddProgram(u"c:\\A.EXE");
  include.AddProgram(u"C:\\b.exe");
  // The surrounding spaces are trimmed, and the second path differs only in case, so it counts as
  // a duplicate. That leaves a.exe and b.exe.
  EXPECT_EQ(include.ListBoxApps->Count(), 2);
  include.ListBoxApps->SetItemIndex(1);
  include.DeleteSelected();
  // After the last row is deleted, the selection moves up to the row that is now last, instead of
  // being left pointing past the end.
  EXPECT_EQ(include.ListBoxApps->ItemIndex(), 0);
  frame.SaveToList(list);
  EXPECT_TRUE(list.IncludedPrograms().Contains(u"C:\\a.exe"));
  EXPECT_FALSE(list.IncludedPrograms().Contains(u"C:\\b.exe"));
  // Saving rewrites the include list from the box and keeps the excluded program that Load read
  // in.
  EXPECT_TRUE(list.ExcludedPrograms().Contains(u"C:\\old.exe"));
  // The running programs offered: at least this test itself, by a full path.
  const std::vector<WideString> running = TFormMultiClipbrdAppListAdd::RunningProgramPaths();
  EXPECT_FALSE(running.empty());
  for (const WideString& path : running) EXPECT_TRUE(IsOfferedProgramPath(path));
}

}  // namespace
}  // namespace quillora
