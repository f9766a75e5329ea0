#pragma once
// Per-program clipboard format profiles: every format name a program has offered and whether
// the multiple clipboard keeps it. A profile learns by itself (a new format is kept); the
// user switches formats off per program. One file, "AppClipsProfiles.dat", holds them all.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TAppClipboardFormatProfile {
 public:
  // Bit 31 of a format's value: the format is kept. Bits 0..30: the predefined id, or 0.
  static constexpr uint32_t kEnabledBit = 0x80000000u;
  static constexpr uint32_t kIdMask = 0x7FFFFFFFu;

  struct TFormat {
    WideString Name;
    uint32_t Value = 0;
  };

  const WideString& ProgramFile() const { return programFile_; }
  // Takes the path unless it is the same ignoring case (no change of the user's).
  void SetProgramFile(const WideString& path);

  size_t FormatCount() const { return formats_.size(); }
  const TFormat& Format(size_t index) const { return formats_.at(index); }
  // Appends without looking for the name (loading).
  void AddFormat(WideString name, uint32_t value);
  void ClearFormats() { formats_.clear(); }

  // Whether a format the program offers is kept. predefinedId is the id when the format's
  // display name is a predefined one, else 0; predefined formats are found by id, others by
  // name ignoring case. A format not seen before is added, kept (learning, no change of the
  // user's).
  bool IsFormatEnabled(const WideString& name, int32_t predefinedId);
  bool IsFormatEnabledAt(size_t index) const;
  // Keeps the id bits.
  void SetFormatEnabled(size_t index, bool enabled);
  // The user switched a format since the profile was loaded.
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

 private:
  WideString programFile_;
  std::vector<TFormat> formats_;
  bool changed_ = false;
};

class TAppClipboardFormatProfileManager {
 public:
  static constexpr char kFileName[] = "AppClipsProfiles.dat";

  size_t Count() const { return profiles_.size(); }
  TAppClipboardFormatProfile& Profile(size_t index) const { return *profiles_.at(index); }

  // The profile of the program, by its executable's name ignoring case (one profile serves
  // every copy of a program wherever it is installed); created when missing. The profile
  // takes the path given. A lookup, whatever it creates or learns, is no change of the
  // user's (see Changed).
  TAppClipboardFormatProfile& ProfileFor(const WideString& programFile);
  // Removes (and frees) the profile at the index; a change of the user's.
  void RemoveProfile(size_t index);
  // Replaces every profile by a copy of the other manager's.
  void Assign(const TAppClipboardFormatProfileManager& source);

  // Appends the profiles of the file (any tree format). A missing file adds nothing. A file
  // that can't be read (damaged, or held by another program) adds nothing either; its error
  // is kept (LoadError), and SaveToFile leaves it alone until the user changes the profiles.
  void LoadFromFile(const WideString& fileName);
  // Writes every profile as a binary tree; raises the tree layer's error. Returns false,
  // writing nothing, for the file whose loading failed while the user changed nothing. When
  // the user did, that file is first kept aside (KeepFileAside, KeptCopy names it); a file
  // that can't be kept aside raises an error naming it and is not written over.
  bool SaveToFile(const WideString& fileName);
  const WideString& LoadError() const { return loadError_; }
  // Where the last save kept the unreadable file; empty when it kept none.
  const WideString& KeptCopy() const { return keptCopy_; }
  // The user changed the profiles (the configuration page); learning by captures is not.
  void MarkChanged() { changed_ = true; }
  bool Changed() const;

 private:
  std::vector<std::unique_ptr<TAppClipboardFormatProfile>> profiles_;
  WideString failedFileName_;
  WideString loadError_;
  WideString keptCopy_;
  bool changed_ = false;
};

// The text after the last backslash, slash or colon.
WideString ProgramFileNamePart(WideStringView path);

}  // namespace quillora
