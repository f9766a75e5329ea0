/*
 * Lets the user edit per-program clipboard format profiles on a working copy. rows_ points into
 * that copy, sorted by program file name, and checks_ holds the shown program's marks until
 * StoreShown or SelectRow writes them into its profile. Deleting a row records the program's file
 * name, so MergeInto can remove that program from the live profiles. MergeInto then writes only
 * the profiles whose Changed flag is set, so StoreShown must run before it for the last marks to
 * count.
 */
#include "shell/config/format_profiles_editor.h"

#include <algorithm>

#include "framework/text_case.h"

namespace quillora {

void TFormatProfilesEditor::Load(const TAppClipboardFormatProfileManager& profiles) {
  working_.Assign(profiles);
  // Clears each Changed flag, so from here on Changed means the user changed that profile.
  for (size_t i = 0; i < working_.Count(); ++i) working_.Profile(i).ClearChanged();
  deleted_ = false;
  deletedPrograms_.clear();
  rows_.clear();
  for (size_t i = 0; i < working_.Count(); ++i) rows_.push_back(&working_.Profile(i));
  // A stable sort keeps the loaded order among equal names. For example, "C:\A\word.exe" and
  // "D:\Word.exe" both compare as "word.exe" and stay as loaded.
  std::stable_sort(rows_.begin(), rows_.end(), [](const auto* a, const auto* b) {
    return ToLowerText(ProgramFileNamePart(a->ProgramFile())) < ToLowerText(ProgramFileNamePart(b->ProgramFile()));
  });
  selected_.reset();
  Show(rows_.empty() ? std::nullopt : std::optional<size_t>(0));
}

WideString TFormatProfilesEditor::RowCaption(size_t row) const { return ProgramFileNamePart(rows_.at(row)->ProgramFile()); }

// Requires a shown row, since Shown() is null without one.
WideString TFormatProfilesEditor::FormatName(size_t index) const { return Shown()->Format(index).Name; }

TAppClipboardFormatProfile* TFormatProfilesEditor::Shown() const { return selected_ ? rows_[*selected_] : nullptr; }

void TFormatProfilesEditor::Show(std::optional<size_t> row) {
  // A missing or out-of-range row shows nothing.
  selected_ = row && *row < rows_.size() ? row : std::nullopt;
  checks_.clear();
  // Reloads the marks from the profile, discarding any marks that were not stored.
  if (TAppClipboardFormatProfile* profile = Shown())
    for (size_t i = 0; i < profile->FormatCount(); ++i) checks_.push_back(profile->IsFormatEnabledAt(i));
}

void TFormatProfilesEditor::SelectRow(std::optional<size_t> row) {
  // Reselecting the shown row returns early, so its pending marks are not reloaded over.
  if (row == selected_) return;
  StoreShown();
  Show(row);
}

bool TFormatProfilesEditor::StoreShown() {
  // Only marks that differ from the profile are written.
  if (TAppClipboardFormatProfile* profile = Shown())
    for (size_t i = 0; i < checks_.size(); ++i)
      if (profile->IsFormatEnabledAt(i) != checks_[i]) profile->SetFormatEnabled(i, checks_[i]);
  // A deletion counts as a change even when no remaining profile was changed.
  bool changed = deleted_;
  for (size_t i = 0; i < working_.Count(); ++i) changed = changed || working_.Profile(i).Changed();
  return changed;
}

void TFormatProfilesEditor::DeleteSelected() {
  if (!selected_) return;
  const size_t row = *selected_;
  // The pointer finds the profile in working_ by identity, since row order and working_ order
  // differ.
  const TAppClipboardFormatProfile* gone = rows_[row];
  // Recorded by file-name part, since MergeInto matches programs by that part.
  deletedPrograms_.push_back(ProgramFileNamePart(gone->ProgramFile()));
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
  selected_.reset();  // its pending marks go with it
  for (size_t i = 0; i < working_.Count(); ++i)
    if (&working_.Profile(i) == gone) {
      working_.RemoveProfile(i);
      break;
    }
  deleted_ = true;
  // Keeps the same index where it can. For example, deleting row 2 of 3 shows min(2, 1) = 1, and
  // deleting the last remaining row shows nothing.
  Show(rows_.empty() ? std::nullopt : std::optional<size_t>(std::min(row, rows_.size() - 1)));
}

namespace {

// The size check settles most mismatches before either string is upper-cased.
bool SameName(WideStringView a, WideStringView b) { return a.size() == b.size() && ToUpperText(a) == ToUpperText(b); }

// The format's index in the profile: a predefined one by its id, others by name ignoring case.
std::optional<size_t> FindFormat(const TAppClipboardFormatProfile& profile,
                                 const TAppClipboardFormatProfile::TFormat& format) {
  // A nonzero id under kIdMask matches by id. Id 0 matches by name.
  const uint32_t id = format.Value & TAppClipboardFormatProfile::kIdMask;
  for (size_t i = 0; i < profile.FormatCount(); ++i) {
    const TAppClipboardFormatProfile::TFormat& other = profile.Format(i);
    if (id != 0 ? (other.Value & TAppClipboardFormatProfile::kIdMask) == id : SameName(other.Name, format.Name))
      return i;
  }
  return std::nullopt;
}

}  // namespace

void TFormatProfilesEditor::MergeInto(TAppClipboardFormatProfileManager& profiles) const {
  // Counts down, so removing a profile does not shift the ones still to be checked. Every profile
  // with that file-name part is removed.
  for (const WideString& program : deletedPrograms_)
    for (size_t i = profiles.Count(); i-- > 0;)
      if (SameName(ProgramFileNamePart(profiles.Profile(i).ProgramFile()), program)) profiles.RemoveProfile(i);
  for (size_t p = 0; p < working_.Count(); ++p) {
    const TAppClipboardFormatProfile& edited = working_.Profile(p);
    // Profiles the user did not touch are skipped, so the live manager keeps what it learned for
    // them.
    if (!edited.Changed()) continue;
    // Writes into the profile that ProfileFor gives for the edited program's file.
    TAppClipboardFormatProfile& target = profiles.ProfileFor(edited.ProgramFile());
    for (size_t f = 0; f < edited.FormatCount(); ++f) {
      const TAppClipboardFormatProfile::TFormat& format = edited.Format(f);
      const bool enabled = edited.IsFormatEnabledAt(f);
      // A format the target already has takes the user's mark. A format it lacks is added by name
      // and value.
      if (const std::optional<size_t> at = FindFormat(target, format))
        target.SetFormatEnabled(*at, enabled);
      else
        target.AddFormat(format.Name, format.Value);
    }
  }
  // Marks the profiles changed even when there were no deletions or edits.
  profiles.MarkChanged();
}

}  // namespace quillora
