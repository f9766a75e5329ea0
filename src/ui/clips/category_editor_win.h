#pragma once
// The category editor: the frame that edits a category list's capture and purge rules (a
// panel any form can hold), the program list editor inside it with its add-program dialog,
// and the category editor window (caption, the frame, OK and Cancel).
#include <windows.h>

#include <array>
#include <optional>

#include "clipboard/clip_category.h"
#include "ui/choice_controls_win.h"
#include "ui/clips/category_editor_rules.h"
#include "ui/frame_win.h"

namespace quillora {

// A list of program paths with Add (the add-program dialog) and Delete.
class TFrameMultiClipbrdAppListEditor : public TFrame {
 public:
  struct TTexts {
    WideString Caption, Hint, Add, Delete;
  };
  TFrameMultiClipbrdAppListEditor(TForm& form, const TLayoutRect& place, const TTexts& texts);

  const std::vector<WideString>& Programs() const { return programs_; }
  void SetPrograms(std::vector<WideString> programs);
  // Adds a path typed or picked (trimmed; nothing when empty or there already).
  void AddProgram(const WideString& path);
  // Deletes the selected entry and selects the one now at its place.
  void DeleteSelected();
  // Places the editor anew inside its frame's area (96 DPI), keeping its height.
  void SetLeftAndWidth(int left, int width);

  TLabel* StaticTextCaption = nullptr;
  TListBox* ListBoxApps = nullptr;
  TButton* BtnAdd = nullptr;
  TButton* BtnDelete = nullptr;

 private:
  void Refresh(int selected);
  std::vector<WideString> programs_;
};

// The capture and purge rules of one category list: content types (only those the parent
// list allows), options, the purge rule with its limit, the programs included and excluded.
// Loads from a list, validates (an invalid limit raises EPurgeSettingError with the focus
// in its edit), saves into a list.
class TFrameMultiClipbrdCategoryEditor : public TFrame {
 public:
  static constexpr int kWidth = 440;
  static constexpr int kHeight = 272;

  // Places the frame's controls on the form with its top-left corner at (left, top).
  TFrameMultiClipbrdCategoryEditor(TForm& form, int left, int top);

  void LoadFromList(const TMultiClipboardList& list, uint8_t allowedContentTypes);
  // What the controls hold now.
  TCategoryEditorValues Values() const;
  // Raises the first error of the entered limits, with its page shown and the focus in the
  // edit; the list is not touched.
  void Validate();
  // Validates, then writes the settings into the list.
  void SaveToList(TMultiClipboardList& list);
  // 0 the general page, 1 the programs page.
  void ShowPage(int index);

  TTabControl* PageControl = nullptr;
  TGroupBox* GroupBoxContentTypes = nullptr;
  std::array<TCheckBox*, 6> ContentTypeBoxes{};
  TGroupBox* GroupBoxOptions = nullptr;
  TCheckBox* ChkBoxMonitorClipboard = nullptr;
  TCheckBox* ChkBoxAllowDuplicate = nullptr;
  TGroupBox* GroupBoxPurge = nullptr;
  TRadioButton* RadioBtnPurgeByCount = nullptr;
  TRadioButton* RadioBtnPurgeByAge = nullptr;
  TRadioButton* RadioBtnPurgeByDiskUsage = nullptr;
  TRadioButton* RadioBtnPurgeDisable = nullptr;
  TLabel* LabelPurgeByCount = nullptr;
  TFilteredEdit* EditPurgeByCount = nullptr;
  TLabel* LabelPurgeByAge = nullptr;
  TFilteredEdit* EditPurgeByAge = nullptr;
  TComboBox* CBoxPurgeByAge = nullptr;
  TLabel* LabelPurgeByDiskUsage = nullptr;
  TEdit* EditPurgeByDiskUsage = nullptr;
  std::unique_ptr<TFrameMultiClipbrdAppListEditor> FrameMultiClipbrdAppListEditorInclude;
  std::unique_ptr<TFrameMultiClipbrdAppListEditor> FrameMultiClipbrdAppListEditorExclude;

 private:
  TClipPurgeType SelectedPurgeType() const;
  // Shows the controls of the page shown, and of the purge rule selected only.
  void UpdateVisibility();

  TMultiClipbrdFilterTypeConstrain contentTypes_;
  std::vector<TControl*> generalPage_;
};

// The add-program dialog: a path typed, picked from the running programs or browsed for.
class TFormMultiClipbrdAppListAdd : public TForm {
 public:
  explicit TFormMultiClipbrdAppListAdd(HWND owner);
  // The running programs' paths offered in the box, sorted, each once.
  static std::vector<WideString> RunningProgramPaths();

  TEditComboBox* CBoxAppFileName = nullptr;
  TButton* BtnBrowse = nullptr;

 private:
  void Browse();
};

// The category editor window: a caption and the frame.
class TFormMultiClipbrdCategoryEditor : public TForm {
 public:
  explicit TFormMultiClipbrdCategoryEditor(HWND owner);
  // Loads the caption and the list's settings and shows the title.
  void Load(const WideString& title, const WideString& caption, const TMultiClipboardList& list,
            uint8_t allowedContentTypes);

  TEdit* EditCaption = nullptr;
  std::unique_ptr<TFrameMultiClipbrdCategoryEditor> Frame;
};

// Picks a program: typed, one of the running programs, or browsed for. The trimmed text
// after OK, nothing after Cancel.
std::optional<WideString> AskProgramPath(HWND owner);

// The category editor window: the caption and the frame. After OK the settings are in the
// list and the trimmed caption is answered (empty when none was typed); nothing after Cancel.
std::optional<WideString> EditCategory(HWND owner, const WideString& title, const WideString& caption,
                                       TMultiClipboardList& list, uint8_t allowedContentTypes);

}  // namespace quillora
