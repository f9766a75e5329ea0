#pragma once
// Editing the per-program clipboard format profiles on the preferences page, platform-free:
// a working copy, the programs sorted by name, the check marks of the shown program's
// formats (stored into its profile when another program is shown and before the page
// writes), and deleting a program's profile.
#include <optional>
#include <vector>

#include "clipboard/app_format_profiles.h"

namespace quillora {

class TFormatProfilesEditor {
 public:
  // The working copy becomes a copy of the profiles; the first program is shown.
  void Load(const TAppClipboardFormatProfileManager& profiles);
  const TAppClipboardFormatProfileManager& Working() const { return working_; }

  // The programs' rows, sorted by their file name (ignoring case).
  size_t RowCount() const { return rows_.size(); }
  WideString RowCaption(size_t row) const;
  std::optional<size_t> SelectedRow() const { return selected_; }
  // Stores the shown marks, then shows the row's formats.
  void SelectRow(std::optional<size_t> row);

  // The shown program's formats and their marks.
  size_t FormatCount() const { return checks_.size(); }
  WideString FormatName(size_t index) const;
  bool Checked(size_t index) const { return checks_.at(index); }
  void SetChecked(size_t index, bool checked) { checks_.at(index) = checked; }
  void CheckAll(bool checked) { checks_.assign(checks_.size(), checked); }

  // Removes the selected program's profile, its pending marks with it; the row at the same
  // index is shown, or the one before it when the last row went.
  void DeleteSelected();
  // Stores the shown marks; answers whether the user changed anything at all.
  bool StoreShown();
  // Brings the user's edits into the program's profiles, which captures may have taught new
  // programs and formats since Load: the deleted programs go, the touched profiles take the
  // user's marks (formats learned meanwhile stay as learned), everything else is left alone.
  void MergeInto(TAppClipboardFormatProfileManager& profiles) const;

 private:
  TAppClipboardFormatProfile* Shown() const;
  void Show(std::optional<size_t> row);

  TAppClipboardFormatProfileManager working_;
  std::vector<TAppClipboardFormatProfile*> rows_;
  std::optional<size_t> selected_;
  std::vector<bool> checks_;
  bool deleted_ = false;
  std::vector<WideString> deletedPrograms_;
};

}  // namespace quillora
