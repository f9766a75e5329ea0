/*
 * Builds the category editor from three parts. The first is a frame with a General page (content
 * types, options, purge rule and its limit) and a Programs page (include and exclude lists). The
 * second is the modal window that holds the frame with a caption edit, and the third is the
 * add-program dialog. The frame's controls are loaded from and read into TCategoryEditorValues, so
 * parsing and checking stay in the editor's rule functions. SaveToList validates before anything
 * is written, and a failed check moves the focus to the edit at fault. Switching pages only shows
 * and hides controls; the program lists are separate frames on the same form.
 */
#include "ui/clips/category_editor_win.h"

#include <commdlg.h>
#include <psapi.h>

#include <algorithm>

#include "framework/text_case.h"
#include "framework/win/wide_view.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

// The frame's pages: the tabs take the top 24 pixels, the pages sit 8 pixels inside.
constexpr int kPageLeft = 8;
constexpr int kPageTop = 30;
// The pages are as wide as the frame, less an 8-pixel margin on each side.
constexpr int kPageWidth = TFrameMultiClipbrdCategoryEditor::kWidth - 2 * kPageLeft;

// Removes blanks (codes up to 32) from both ends of the caption and of a chosen program path.
WideString Trimmed(const WideString& text) {
  size_t first = 0, last = text.size();
  while (first < last && text[first] <= u' ') ++first;
  while (last > first && text[last - 1] <= u' ') --last;
  return text.substr(first, last - first);
}

}  // namespace

// --- program list editor ---

TFrameMultiClipbrdAppListEditor::TFrameMultiClipbrdAppListEditor(TForm& form, const TLayoutRect& place,
                                                                 const TTexts& texts)
    : TFrame(form, place) {
  // The list fills the height between the caption and a 30-pixel strip at the bottom, where both
  // 24-pixel-high buttons sit.
  StaticTextCaption = &Add<TLabel>({0, 0, place.Width, 16}, texts.Caption);
  ListBoxApps = &Add<TListBox>({0, 18, place.Width, place.Height - 18 - 30}, u"");
  ListBoxApps->Hint = texts.Hint;
  BtnAdd = &Add<TButton>({0, place.Height - 24, 80, 24}, texts.Add);
  BtnAdd->Hint = texts.Hint;
  BtnDelete = &Add<TButton>({86, place.Height - 24, 80, 24}, texts.Delete);
  BtnDelete->Hint = texts.Hint;
  BtnAdd->OnClick = [this] {
    // A cancelled or blank dialog adds nothing, and AddProgram skips a path already listed,
    // ignoring case.
    if (const std::optional<WideString> path = AskProgramPath(Form().Handle())) AddProgram(*path);
  };
  BtnDelete->OnClick = [this] { DeleteSelected(); };
}

void TFrameMultiClipbrdAppListEditor::SetPrograms(std::vector<WideString> programs) {
  programs_ = std::move(programs);
  // A non-empty list starts with its first entry selected, an empty one with none.
  Refresh(programs_.empty() ? -1 : 0);
}

void TFrameMultiClipbrdAppListEditor::AddProgram(const WideString& path) {
  // The new entry goes last and is selected. A duplicate or blank path leaves both the list and
  // the selection as they are.
  if (AddProgramToList(programs_, path)) Refresh(static_cast<int>(programs_.size()) - 1);
}

void TFrameMultiClipbrdAppListEditor::DeleteSelected() {
  const int index = ListBoxApps->ItemIndex();
  // A negative or out-of-range index means there is nothing to delete.
  if (index < 0 || index >= static_cast<int>(programs_.size())) return;
  programs_.erase(programs_.begin() + index);
  Refresh(SelectionAfterDelete(index, static_cast<int>(programs_.size())));
}

void TFrameMultiClipbrdAppListEditor::Refresh(int selected) {
  // programs_ is the record and the list box only mirrors it, so every change to the list goes
  // through here.
  ListBoxApps->SetItems(programs_);
  ListBoxApps->SetItemIndex(selected);
  BtnDelete->SetEnabled(!programs_.empty());
}

void TFrameMultiClipbrdAppListEditor::SetLeftAndWidth(int left, int width) {
  const TLayoutRect& place = Place();
  // Only the horizontal place changes. The vertical layout repeats the constructor's, so the two
  // must be kept in step.
  Move(*StaticTextCaption, {left, 0, width, 16});
  Move(*ListBoxApps, {left, 18, width, place.Height - 18 - 30});
  Move(*BtnAdd, {left, place.Height - 24, 80, 24});
  Move(*BtnDelete, {left + 86, place.Height - 24, 80, 24});
}

// --- category editor frame ---

TFrameMultiClipbrdCategoryEditor::TFrameMultiClipbrdCategoryEditor(TForm& form, int left, int top)
    : TFrame(form, {left, top, kWidth, kHeight}) {
  using Texts = TCategoryEditorTexts;
  // The tabs first, sent behind the pages' controls at the end.
  PageControl = &Add<TTabControl>({0, 0, kWidth, kHeight}, u"");
  PageControl->SetTabs({u"General", u"Programs"});
  PageControl->Hint = u"Ctrl+Tab shows the next page";

  GroupBoxContentTypes = &Add<TGroupBox>({kPageLeft, kPageTop, kPageWidth, 46}, u"Content types");
  const auto& boxes = quillora::ContentTypeBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Six boxes sit in a row, 68 pixels apart; the last one, Others, starts at kPageLeft + 348.
    TCheckBox& box = Add<TCheckBox>({kPageLeft + 8 + 68 * static_cast<int>(i), kPageTop + 16, 68, 20}, boxes[i].Caption);
    box.Hint = u"Clips of this kind are captured";
    const uint8_t type = boxes[i].ContentType;
    // Each click updates contentTypes_, whose SetChecked ignores types the parent list does not
    // allow.
    box.OnClick = [this, &box, type] { contentTypes_.SetChecked(type, box.Checked()); };
    ContentTypeBoxes[i] = &box;
  }
  GroupBoxOptions = &Add<TGroupBox>({kPageLeft, kPageTop + 50, kPageWidth, 44}, u"Options");
  ChkBoxMonitorClipboard = &Add<TCheckBox>({kPageLeft + 8, kPageTop + 66, 200, 20},
                                           WideString(u"&") + Texts::MonitorClipboard);
  ChkBoxMonitorClipboard->Hint = Texts::MonitorClipboardHint;
  // Texts::AllowDuplicates moved on 6 characters is 'Duplicates', so the caption reads 'Allow
  // &Duplicates' with D as its accelerator.
  ChkBoxAllowDuplicate = &Add<TCheckBox>({kPageLeft + 216, kPageTop + 66, 200, 20},
                                         WideString(u"Allow &") + (Texts::AllowDuplicates + 6));
  ChkBoxAllowDuplicate->Hint = Texts::AllowDuplicatesHint;

  const int purgeTop = kPageTop + 98;
  GroupBoxPurge = &Add<TGroupBox>({kPageLeft, purgeTop, kPageWidth, 126}, u"Purging");
  // The four radios lie 26 pixels apart inside the 126-pixel purge box. Count starts checked until
  // LoadFromList sets the real rule.
  RadioBtnPurgeByCount = &Add<TRadioButton>({kPageLeft + 8, purgeTop + 18, 140, 20}, u"By &count", true);
  RadioBtnPurgeByCount->Hint = Texts::PurgeByCountHint;
  RadioBtnPurgeByAge = &Add<TRadioButton>({kPageLeft + 8, purgeTop + 44, 140, 20}, u"By a&ge", false);
  RadioBtnPurgeByAge->Hint = Texts::PurgeByAgeHint;
  RadioBtnPurgeByDiskUsage = &Add<TRadioButton>({kPageLeft + 8, purgeTop + 70, 140, 20}, u"By d&isk usage", false);
  RadioBtnPurgeByDiskUsage->Hint = Texts::PurgeByDiskUsageHint;
  RadioBtnPurgeDisable = &Add<TRadioButton>({kPageLeft + 8, purgeTop + 96, 140, 20}, u"Ne&ver purge", false);
  RadioBtnPurgeDisable->Hint = Texts::PurgeDisableHint;
  for (TRadioButton* radio : {RadioBtnPurgeByCount, RadioBtnPurgeByAge, RadioBtnPurgeByDiskUsage, RadioBtnPurgeDisable})
    radio->OnClick = [this] { UpdateVisibility(); };

  // The count and age edits drop typed non-digits. The disk edit is a plain TEdit, so its text is
  // checked only on validation.
  const auto keeps = [](wchar_t c) { return PurgeEditKeepsCharacter(static_cast<char16_t>(c)); };
  const int labelLeft = kPageLeft + 156, editLeft = kPageLeft + 290;
  LabelPurgeByCount = &Add<TLabel>({labelLeft, purgeTop + 20, 130, 16}, u"Maximum n&umber of clips:");
  StartGroup(*LabelPurgeByCount);
  EditPurgeByCount = &Add<TFilteredEdit>({editLeft, purgeTop + 17, 70, 22}, u"", keeps);
  EditPurgeByCount->Hint = Texts::CountHint;
  LabelPurgeByAge = &Add<TLabel>({labelLeft, purgeTop + 46, 130, 16}, u"&Keep clips for:");
  EditPurgeByAge = &Add<TFilteredEdit>({editLeft, purgeTop + 43, 60, 22}, u"", keeps);
  EditPurgeByAge->Hint = Texts::AgeHint;
  CBoxPurgeByAge = &Add<TComboBox>({editLeft + 64, purgeTop + 43, 72, 100}, u"");
  std::vector<WideString> units;
  for (const TPurgeAgeUnit& unit : PurgeAgeUnits()) units.emplace_back(unit.Caption);
  CBoxPurgeByAge->SetItems(units);
  CBoxPurgeByAge->Hint = Texts::AgeUnitHint;
  LabelPurgeByDiskUsage = &Add<TLabel>({labelLeft, purgeTop + 72, 130, 16}, u"Maximum &space (MB):");
  EditPurgeByDiskUsage = &Add<TEdit>({editLeft, purgeTop + 69, 70, 22}, u"");
  EditPurgeByDiskUsage->Hint = Texts::DiskUsageHint;

  // These controls show on the General page whatever the purge rule is. The purge labels, edits
  // and unit box are left out because UpdateVisibility also ties them to the selected rule.
  generalPage_ = {GroupBoxContentTypes, GroupBoxOptions, ChkBoxMonitorClipboard, ChkBoxAllowDuplicate,
                  GroupBoxPurge, RadioBtnPurgeByCount, RadioBtnPurgeByAge, RadioBtnPurgeByDiskUsage,
                  RadioBtnPurgeDisable};
  for (TCheckBox* box : ContentTypeBoxes) generalPage_.push_back(box);

  // The program lists share the page's width (include left, exclude right).
  const TProgramListsLayout lists = ProgramListsLayout(kPageWidth);
  // The lists run from the page top down to 8 pixels above the frame's bottom.
  const int listsHeight = kHeight - kPageTop - 8;
  // The list editors are made on the form itself, at form coordinates with the frame's own left
  // and top added, and are then registered through AddFrame.
  FrameMultiClipbrdAppListEditorInclude = std::make_unique<TFrameMultiClipbrdAppListEditor>(
      form, TLayoutRect{left + kPageLeft + lists.IncludeLeft, top + kPageTop, lists.IncludeWidth, listsHeight},
      TFrameMultiClipbrdAppListEditor::TTexts{WideString(u"&") + Texts::IncludeCaption, Texts::IncludeHint,
                                              u"&Add...", u"De&lete"});
  StartGroup(*FrameMultiClipbrdAppListEditorInclude->StaticTextCaption);
  // The exclude list's buttons take D and T as accelerators, apart from the include list's A and
  // L.
  FrameMultiClipbrdAppListEditorExclude = std::make_unique<TFrameMultiClipbrdAppListEditor>(
      form, TLayoutRect{left + kPageLeft + lists.ExcludeLeft, top + kPageTop, lists.ExcludeWidth, listsHeight},
      TFrameMultiClipbrdAppListEditor::TTexts{WideString(u"&") + Texts::ExcludeCaption, Texts::ExcludeHint,
                                              u"A&dd...", u"Dele&te"});
  AddFrame(*FrameMultiClipbrdAppListEditorInclude);
  AddFrame(*FrameMultiClipbrdAppListEditorExclude);
  // The tabs are sent to the bottom only once every page control exists, so they lie behind all of
  // them.
  PageControl->SendToBack();
  PageControl->OnChange = [this] { UpdateVisibility(); };
  // Ctrl+Tab and Ctrl+Shift+Tab switch pages from anywhere in the frame.
  for (const bool previous : {false, true}) {
    // Ctrl+Tab starts from an even id and Ctrl+Shift+Tab from an odd one, and each steps by 2 past
    // ids already taken, so the two never meet.
    int id = 0x7A00 + (previous ? 1 : 0);
    while (Form().Commands().Find(id)) id += 2;
    // Both shortcuts flip between the two pages, 0 and 1, and act only while the tabs are visible.
    Form().Commands().Add({.Id = id,
                           .ShortCut = static_cast<uint16_t>(VK_TAB | kMenuCtrl | (previous ? kMenuShift : 0)),
                           .Execute = [this] { ShowPage(1 - PageControl->ItemIndex()); },
                           .EnabledRule = [this] { return PageControl->Visible(); }});
  }
  // The frame starts from a default list with all types allowed, so every control holds a value
  // before the first real load.
  LoadFromList(TMultiClipboardList(), kAllContentTypes);
}

void TFrameMultiClipbrdCategoryEditor::ShowPage(int index) {
  // The tab is set directly and visibility is updated here, because the message itself raises no
  // OnChange.
  SendMessageW(PageControl->Handle(), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  UpdateVisibility();
}

TClipPurgeType TFrameMultiClipbrdCategoryEditor::SelectedPurgeType() const {
  if (RadioBtnPurgeByCount->Checked()) return TClipPurgeType::ByCount;
  if (RadioBtnPurgeByAge->Checked()) return TClipPurgeType::ByAge;
  if (RadioBtnPurgeByDiskUsage->Checked()) return TClipPurgeType::ByDiskUsage;
  return TClipPurgeType::None;
}

void TFrameMultiClipbrdCategoryEditor::UpdateVisibility() {
  // Only the frame's own rules here: whoever holds the frame shows or hides it as a whole.
  const bool general = PageControl->ItemIndex() != 1;
  for (TControl* control : generalPage_) SetControlShown(*control, general);
  const TClipPurgeType type = SelectedPurgeType();
  // The limit controls show only on the General page, and only for the selected rule; 'Never
  // purge' shows none of them.
  for (TControl* control : {static_cast<TControl*>(LabelPurgeByCount), static_cast<TControl*>(EditPurgeByCount)})
    SetControlShown(*control, general && type == TClipPurgeType::ByCount);
  for (TControl* control : {static_cast<TControl*>(LabelPurgeByAge), static_cast<TControl*>(EditPurgeByAge),
                            static_cast<TControl*>(CBoxPurgeByAge)})
    SetControlShown(*control, general && type == TClipPurgeType::ByAge);
  for (TControl* control :
       {static_cast<TControl*>(LabelPurgeByDiskUsage), static_cast<TControl*>(EditPurgeByDiskUsage)})
    SetControlShown(*control, general && type == TClipPurgeType::ByDiskUsage);
  SetFrameShown(*FrameMultiClipbrdAppListEditorInclude, !general);
  SetFrameShown(*FrameMultiClipbrdAppListEditorExclude, !general);
}

void TFrameMultiClipbrdCategoryEditor::LoadFromList(const TMultiClipboardList& list, uint8_t allowedContentTypes) {
  LoadValues(LoadCategoryEditor(list, allowedContentTypes));
}

void TFrameMultiClipbrdCategoryEditor::LoadValues(const TCategoryEditorValues& values) {
  // The check boxes follow the loaded set: a type the parent list does not allow is disabled and
  // unchecked.
  contentTypes_ = values.ContentTypes;
  const auto& boxes = quillora::ContentTypeBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) {
    ContentTypeBoxes[i]->SetEnabled(contentTypes_.Enabled(boxes[i].ContentType));
    ContentTypeBoxes[i]->SetChecked(contentTypes_.Checked(boxes[i].ContentType));
  }
  ChkBoxMonitorClipboard->SetChecked(values.MonitorClipboard);
  ChkBoxAllowDuplicate->SetChecked(values.AllowDuplicates);
  RadioBtnPurgeByCount->SetChecked(values.PurgeType == TClipPurgeType::ByCount);
  RadioBtnPurgeByAge->SetChecked(values.PurgeType == TClipPurgeType::ByAge);
  RadioBtnPurgeByDiskUsage->SetChecked(values.PurgeType == TClipPurgeType::ByDiskUsage);
  RadioBtnPurgeDisable->SetChecked(values.PurgeType == TClipPurgeType::None);
  EditPurgeByCount->SetText(values.CountText);
  EditPurgeByAge->SetText(values.AgeText);
  CBoxPurgeByAge->SetItemIndex(values.AgeUnitIndex);
  EditPurgeByDiskUsage->SetText(values.DiskUsageText);
  FrameMultiClipbrdAppListEditorInclude->SetPrograms(values.IncludedPrograms);
  FrameMultiClipbrdAppListEditorExclude->SetPrograms(values.ExcludedPrograms);
  // Every load ends on the General page, with visibility matched to the loaded rule.
  ShowPage(0);
}

TCategoryEditorValues TFrameMultiClipbrdCategoryEditor::Values() const {
  TCategoryEditorValues values;
  values.ContentTypes = contentTypes_;
  values.MonitorClipboard = ChkBoxMonitorClipboard->Checked();
  values.AllowDuplicates = ChkBoxAllowDuplicate->Checked();
  values.PurgeType = SelectedPurgeType();
  values.CountText = EditPurgeByCount->Text();
  values.AgeText = EditPurgeByAge->Text();
  // The unit box may answer -1 with nothing selected; ValidatePurgeLimits then reads it as days.
  values.AgeUnitIndex = CBoxPurgeByAge->ItemIndex();
  values.DiskUsageText = EditPurgeByDiskUsage->Text();
  values.IncludedPrograms = FrameMultiClipbrdAppListEditorInclude->Programs();
  values.ExcludedPrograms = FrameMultiClipbrdAppListEditorExclude->Programs();
  return values;
}

void TFrameMultiClipbrdCategoryEditor::Validate() {
  try {
    // Only the check matters here; the limits are parsed again when SaveCategoryEditor writes
    // them.
    ValidatePurgeLimits(Values());
  } catch (const EPurgeSettingError& error) {
    ShowPage(0);
    // The error names its edit, so the General page is shown first and the edit can then take the
    // focus.
    TEdit* edit = error.Field() == TPurgeField::Count ? static_cast<TEdit*>(EditPurgeByCount)
                  : error.Field() == TPurgeField::Age ? static_cast<TEdit*>(EditPurgeByAge)
                                                      : EditPurgeByDiskUsage;
    edit->Focus();
    edit->SelectAll();
    // The error is rethrown unchanged, so the caller still gets its message and field.
    throw;
  }
}

void TFrameMultiClipbrdCategoryEditor::SaveToList(TMultiClipboardList& list) {
  // Validate runs first so that a failure also moves the focus; SaveCategoryEditor checks again
  // before writing.
  Validate();
  SaveCategoryEditor(Values(), list);
}

// --- add-program dialog ---

TFormMultiClipbrdAppListAdd::TFormMultiClipbrdAppListAdd(HWND owner) : TForm({u"Add a program", 420, 96}) {
  CreateForm(owner);
  Add<TLabel>({8, 8, 300, 16}, u"&Program (type a path, pick a running program or browse):");
  CBoxAppFileName = &Add<TEditComboBox>({8, 28, 316, 200}, u"");
  // The running programs are listed afresh each time the list drops, and the typed text is kept.
  CBoxAppFileName->OnDropDown = [this] { CBoxAppFileName->SetItems(RunningProgramPaths()); };
  BtnBrowse = &Add<TButton>({330, 27, 82, 24}, u"&Browse...");
  BtnBrowse->OnClick = [this] { Browse(); };
  Add<TButton>({256, 64, 75, 24}, u"OK", TButton::TRole::Default, mrOk);
  Add<TButton>({337, 64, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
}

std::vector<WideString> TFormMultiClipbrdAppListAdd::RunningProgramPaths() {
  // EnumProcesses gives no count of processes it missed. A buffer filled to the last byte may have
  // been too small, so its size is doubled and the call repeated: 1024 ids, then 2048, and so on.
  std::vector<DWORD> ids(1024);
  DWORD bytes = 0;
  while (true) {
    if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
    if (bytes < ids.size() * sizeof(DWORD)) break;
    ids.resize(ids.size() * 2);
  }
  ids.resize(bytes / sizeof(DWORD));
  std::vector<WideString> paths;
  for (const DWORD id : ids) {
    // Processes that can't be opened or named are left out without an error.
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process) continue;
    // size goes in as the buffer's character count and comes back as the name's length.
    wchar_t buffer[MAX_PATH * 2] = {};
    DWORD size = static_cast<DWORD>(std::size(buffer));
    const bool named = QueryFullProcessImageNameW(process, 0, buffer, &size) != FALSE;
    CloseHandle(process);
    if (!named) continue;
    WideString path = FromWin(buffer);
    if (!IsOfferedProgramPath(path)) continue;
    // Duplicates are found ignoring case, so a program running twice is listed once, spelled as
    // first seen.
    const WideString key = ToLowerText(path);
    if (std::none_of(paths.begin(), paths.end(), [&](const WideString& p) { return ToLowerText(p) == key; }))
      paths.push_back(std::move(path));
  }
  // The paths are sorted ignoring case, so 'c:\b' comes before 'D:\a'.
  std::sort(paths.begin(), paths.end(),
            [](const WideString& a, const WideString& b) { return ToLowerText(a) < ToLowerText(b); });
  return paths;
}

void TFormMultiClipbrdAppListAdd::Browse() {
  wchar_t file[MAX_PATH * 2] = {};
  OPENFILENAMEW open{};
  open.lStructSize = sizeof open;
  open.hwndOwner = Handle();
  // Pairs of description and pattern, each ending in a null, with a second null closing the list.
  open.lpstrFilter = L"Programs (*.exe)\0*.exe\0All files (*.*)\0*.*\0";
  open.lpstrFile = file;
  open.nMaxFile = static_cast<DWORD>(std::size(file));
  // OFN_NOCHANGEDIR keeps the process's current directory as it was after the user browses.
  open.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (GetOpenFileNameW(&open)) CBoxAppFileName->SetText(FromWin(file));
  // The focus goes back to the box whether or not a file was chosen.
  CBoxAppFileName->Focus();
}

std::optional<WideString> AskProgramPath(HWND owner) {
  TFormMultiClipbrdAppListAdd form(owner);
  if (form.ShowModal() != mrOk) return std::nullopt;
  // Only OK with a text that is not blank gives a path; it is trimmed but not checked to exist.
  const WideString path = Trimmed(form.CBoxAppFileName->Text());
  if (path.empty()) return std::nullopt;
  return path;
}

// --- category editor window ---

TFormMultiClipbrdCategoryEditor::TFormMultiClipbrdCategoryEditor(HWND owner)
    : TForm({u"Category", TFrameMultiClipbrdCategoryEditor::kWidth + 16, TFrameMultiClipbrdCategoryEditor::kHeight + 76}) {
  CreateForm(owner);
  Add<TLabel>({8, 11, 60, 16}, u"C&aption:");
  EditCaption = &Add<TEdit>({70, 8, TFrameMultiClipbrdCategoryEditor::kWidth - 62, 22}, u"");
  // The frame sits below the caption edit, 8 pixels in from the left.
  Frame = std::make_unique<TFrameMultiClipbrdCategoryEditor>(*this, 8, 38);
  // The buttons sit 8 pixels below the frame, right-aligned with its right edge: Cancel ends at
  // kWidth + 8, and OK ends 6 pixels to its left.
  const int buttonTop = 38 + TFrameMultiClipbrdCategoryEditor::kHeight + 8;
  const int right = TFrameMultiClipbrdCategoryEditor::kWidth + 8;
  // OK closes only when the limits are valid; otherwise the error shows and the form stays.
  Add<TButton>({right - 156, buttonTop, 75, 24}, u"OK", TButton::TRole::Default, mrOk).OnClick = [this] {
    Frame->Validate();
  };
  Add<TButton>({right - 75, buttonTop, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
}

void TFormMultiClipbrdCategoryEditor::Load(const WideString& title, const WideString& caption,
                                           const TMultiClipboardList& list, uint8_t allowedContentTypes) {
  // The title names the window; the caption is the category's own text, shown in the edit.
  SetWindowTextW(Handle(), AsWin(title));
  EditCaption->SetText(caption);
  Frame->LoadFromList(list, allowedContentTypes);
}

std::optional<WideString> EditCategory(HWND owner, const WideString& title, const WideString& caption,
                                       TMultiClipboardList& list, uint8_t allowedContentTypes) {
  TFormMultiClipbrdCategoryEditor form(owner);
  form.Load(title, caption, list, allowedContentTypes);
  if (form.ShowModal() != mrOk) return std::nullopt;
  // Cancel leaves the list as it was; on OK the frame validates the values and writes them into
  // the list.
  form.Frame->SaveToList(list);
  // The answer is the trimmed caption; nullopt means the dialog was cancelled and nothing was
  // written.
  return Trimmed(form.EditCaption->Text());
}

}  // namespace quillora
