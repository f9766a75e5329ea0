#pragma once
// Editing the application profiles on the preferences page, platform-free: a working copy of
// the profiles, the selected row, and the profile editor's fields. The editor's fields go
// into the selected profile when another row is selected, when a profile is added or moved,
// and before the page writes; never into a neighbour (deleting a profile drops what the
// editor held for it).
#include <cstdint>
#include <optional>
#include <vector>

#include "input/application_profiles.h"

namespace quillora {

// What the profile editor's controls hold.
struct TProfileEditorFields {
  WideString FileName;
  bool CommonErase = true;      // the common list's entry, else the custom key
  int CommonEraseIndex = 0;     // into kEraseKeyChoices
  uint32_t CustomEraseKey = 0;  // key kind, 0 for an empty control
  std::vector<uint32_t> PasteKeys;
  bool TypeText = false;  // type the text instead of pasting it
  bool operator==(const TProfileEditorFields&) const = default;

  static TProfileEditorFields Of(const TApplicationProfile& profile);
  // File name trimmed of spaces and control characters at both ends, exactly one erase
  // code, the paste keys and the typing flag.
  void StoreInto(TApplicationProfile& profile) const;
};

// The row caption: the file-name part of the expanded file name, "Undefine" without one.
WideString ProfileCaption(const TApplicationProfile& profile);

class TProfileListEditor {
 public:
  TProfileListEditor() = default;

  // The working copy becomes a copy of the profiles; the first row is selected.
  void Load(const TApplicationProfileManager& profiles);
  const TApplicationProfileManager& Working() const { return working_; }
  size_t Count() const { return working_.Profiles().size(); }
  WideString Caption(size_t row) const { return ProfileCaption(*working_.Profiles().at(row)); }
  std::optional<size_t> Selected() const { return selected_; }
  // The editor shows a profile exactly when a row is selected.
  bool EditorVisible() const { return selected_.has_value(); }

  // The editor's fields for the selected profile; the window moves them to and from its
  // controls and calls Edit after the user's changes.
  const TProfileEditorFields& Fields() const { return fields_; }
  void Edit(const TProfileEditorFields& fields) { fields_ = fields; }

  // Stores the fields into the selected profile, then shows the row's profile.
  void Select(std::optional<size_t> row);
  // A new empty profile ("Undefine") at the end, selected.
  void Add();
  // Removes the selected profile with what the editor held for it; the row now at its index
  // is selected, or the last one.
  void Delete();
  bool CanDelete() const { return selected_.has_value(); }
  bool CanMoveUp() const { return selected_ && *selected_ > 0; }
  bool CanMoveDown() const { return selected_ && *selected_ + 1 < Count(); }
  // Exchanges the selected profile with its neighbour; the moved profile stays selected.
  void MoveUp();
  void MoveDown();
  // Stores the fields into the selected profile.
  void CommitSelected();
  // The user changed something (added, deleted, moved or edited a profile).
  bool Changed() const;

 private:
  void Show(std::optional<size_t> row);
  void Move(size_t to);

  TApplicationProfileManager working_;
  std::optional<size_t> selected_;
  TProfileEditorFields fields_;
  TProfileEditorFields shownFields_;  // as the selected profile was shown
  bool changed_ = false;
};

}  // namespace quillora
