#include "shell/config/format_profiles_editor.h"

#include <algorithm>

#include "framework/text_case.h"

namespace quillora {

void TFormatProfilesEditor::Load(const TAppClipboardFormatProfileManager& profiles) {
  working_.Assign(profiles);
  for (size_t i = 0; i < working_.Count(); ++i) working_.Profile(i).ClearChanged();
  deleted_ = false;
  rows_.clear();
  for (size_t i = 0; i < working_.Count(); ++i) rows_.push_back(&working_.Profile(i));
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto* a, const auto* b) {
    return ToLowerText(ProgramFileNamePart(a->ProgramFile())) < ToLowerText(ProgramFileNamePart(b->ProgramFile()));
  });
  selected_.reset();
  Show(rows_.empty() ? std::nullopt : std::optional<size_t>(0));
}

WideString TFormatProfilesEditor::RowCaption(size_t row) const { return ProgramFileNamePart(rows_.at(row)->ProgramFile()); }

WideString TFormatProfilesEditor::FormatName(size_t index) const { return Shown()->Format(index).Name; }

TAppClipboardFormatProfile* TFormatProfilesEditor::Shown() const { return selected_ ? rows_[*selected_] : nullptr; }

void TFormatProfilesEditor::Show(std::optional<size_t> row) {
  selected_ = row && *row < rows_.size() ? row : std::nullopt;
  checks_.clear();
  if (TAppClipboardFormatProfile* profile = Shown())
    for (size_t i = 0; i < profile->FormatCount(); ++i) checks_.push_back(profile->IsFormatEnabledAt(i));
}

void TFormatProfilesEditor::SelectRow(std::optional<size_t> row) {
  if (row == selected_) return;
  StoreShown();
  Show(row);
}

bool TFormatProfilesEditor::StoreShown() {
  if (TAppClipboardFormatProfile* profile = Shown())
    for (size_t i = 0; i < checks_.size(); ++i)
      if (profile->IsFormatEnabledAt(i) != checks_[i]) profile->SetFormatEnabled(i, checks_[i]);
  bool changed = deleted_;
  for (size_t i = 0; i < working_.Count(); ++i) changed = changed || working_.Profile(i).Changed();
  return changed;
}

void TFormatProfilesEditor::DeleteSelected() {
  if (!selected_) return;
  const size_t row = *selected_;
  const TAppClipboardFormatProfile* gone = rows_[row];
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  selected_.reset();  // its pending marks go with it
  for (size_t i = 0; i < working_.Count(); ++i)
    if (&working_.Profile(i) == gone) {
      working_.RemoveProfile(i);
      break;
    }
  deleted_ = true;
  Show(rows_.empty() ? std::nullopt : std::optional<size_t>(std::min(row, rows_.size() - 1)));
}

}  // namespace quillora
