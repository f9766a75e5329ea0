/*
 * TProfileEditorFields converts between an application profile and the values its editor shows,
 * through Of and StoreInto. TProfileListEditor keeps a working copy of the profiles, the selected
 * row, the fields being edited and the fields as they were shown. Edits change only fields_.
 * CommitSelected stores them into the selected profile when they differ from shownFields_, and
 * Select, Add, Move and the page's write call it, while Delete drops them.
 */
#include "shell/config/profile_list_editor.h"

#include <utility>

namespace quillora {

TProfileEditorFields TProfileEditorFields::Of(const TApplicationProfile& profile) {
  TProfileEditorFields fields;
  fields.FileName = profile.ProcessFileName();
  // Only the first erase key is shown.
  const uint32_t erase = profile.EraseKeys().First();
  if (erase != 0) {
    // A code among the common choices selects that choice. Any other code of plain key kind
    // becomes the custom key. Any other code leaves the custom key 0, which is an empty control.
    // With no erase key at all, the defaults apply: common erase, index 0.
    const int common = EraseKeyChoiceIndex(erase);
    fields.CommonErase = common >= 0;
    if (common >= 0)
      fields.CommonEraseIndex = common;
    else if (ShortcutKindOf(erase) == TShortcutKind::Key)
      fields.CustomEraseKey = erase;
  }
  for (size_t i = 0; i < profile.PasteKeys().Count(); ++i) fields.PasteKeys.push_back(profile.PasteKeys().Codes(i));
  fields.TypeText = profile.AutoInputTextByKeystrokes();
  return fields;
}

void TProfileEditorFields::StoreInto(TApplicationProfile& profile) const {
  // Trims every character up to and including space at both ends. For example, "  app.exe\t"
  // becomes "app.exe".
  size_t begin = 0, end = FileName.size();
  while (begin < end && FileName[begin] <= u' ') ++begin;
  while (end > begin && FileName[end - 1] <= u' ') --end;
  profile.SetProcessFileName(FileName.substr(begin, end - begin));
  // An out-of-range index falls back to 0; a negative one becomes a huge size_t and so falls back
  // too.
  const size_t common = static_cast<size_t>(CommonEraseIndex) < kEraseKeyChoices.size() ? CommonEraseIndex : 0;
  // Replaces the erase keys with the single chosen code. A custom choice with an empty control
  // stores 0.
  profile.EraseKeys().SetSingle(CommonErase ? kEraseKeyChoices[common].code : CustomEraseKey);
  profile.PasteKeys().Clear();
  for (uint32_t code : PasteKeys) profile.PasteKeys().Add(code);
  profile.SetAutoInputTextByKeystrokes(TypeText);
}

WideString ProfileCaption(const TApplicationProfile& profile) {
  const WideString& name = profile.ExpandedFileName();
  if (name.empty()) return u"Undefine";
  // Splits at the last backslash or colon. For example, "C:\Tools\app.exe" gives "app.exe", and
  // "C:app.exe" gives "app.exe".
  const size_t separator = name.find_last_of(u"\\:");
  return separator == WideString::npos ? name : name.substr(separator + 1);
}

void TProfileListEditor::Load(const TApplicationProfileManager& profiles) {
  // The copy uses the source's expander, which its expanded file names and so the captions depend
  // on.
  working_.SetEnvironmentExpander(profiles.EnvironmentExpander());
  working_.Assign(profiles);
  changed_ = false;
  selected_.reset();
  Show(Count() > 0 ? std::optional<size_t>(0) : std::nullopt);
}

void TProfileListEditor::Show(std::optional<size_t> row) {
  selected_ = row && *row < Count() ? row : std::nullopt;
  fields_ = selected_ ? TProfileEditorFields::Of(*working_.Profiles()[*selected_]) : TProfileEditorFields{};
  // shownFields_ records the fields as first shown, and later comparisons against it detect
  // pending edits.
  shownFields_ = fields_;
}

void TProfileListEditor::CommitSelected() {
  // With no selection or nothing edited, no profile is written and changed_ keeps its value.
  if (!selected_ || fields_ == shownFields_) return;
  fields_.StoreInto(*working_.Profiles()[*selected_]);
  // As stored (the name trimmed): what the profile holds now.
  fields_ = shownFields_ = TProfileEditorFields::Of(*working_.Profiles()[*selected_]);
  changed_ = true;
}

void TProfileListEditor::Select(std::optional<size_t> row) {
  // Reselecting the selected row does nothing, so its pending edits are kept.
  if (row == selected_) return;
  CommitSelected();
  Show(row);
}

void TProfileListEditor::Add() {
  // The fields go into the current profile before the selection moves to the new one.
  CommitSelected();
  working_.AddProfile();
  changed_ = true;
  Show(Count() - 1);
}

void TProfileListEditor::Delete() {
  if (!selected_) return;
  // The editor's fields belong to the profile that goes: they are dropped with it.
  const size_t index = *selected_;
  auto& profiles = working_.Profiles();
  // Erased without committing, so the editor's pending fields are lost with the profile.
  profiles.erase(profiles.begin() + static_cast<std::ptrdiff_t>(index));
  changed_ = true;
  // For example, deleting index 2 of 3 selects min(2, 1) = 1. Deleting the only profile selects
  // nothing.
  Show(profiles.empty() ? std::nullopt : std::optional<size_t>(std::min(index, profiles.size() - 1)));
}

void TProfileListEditor::Move(size_t to) {
  CommitSelected();
  auto& profiles = working_.Profiles();
  // Requires a selection, which CanMoveUp and CanMoveDown ensure. After the commit, the fields
  // already match the moved profile, so nothing is reshown.
  std::swap(profiles[*selected_], profiles[to]);
  selected_ = to;
  changed_ = true;
}

void TProfileListEditor::MoveUp() {
  if (CanMoveUp()) Move(*selected_ - 1);
}

void TProfileListEditor::MoveDown() {
  if (CanMoveDown()) Move(*selected_ + 1);
}

// Pending, uncommitted field edits count as a change too.
bool TProfileListEditor::Changed() const { return changed_ || (selected_ && fields_ != shownFields_); }

}  // namespace quillora
