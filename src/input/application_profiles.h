#pragma once
// Application profiles: how one program takes typed text (the keystroke that erases a
// character, the keys that paste, whether text must be typed instead of pasted), kept in
// "AppProfiles.dat". Matching works on program paths; finding the path of a window's
// program belongs to the Windows layer (application_profiles_win.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/environment_names.h"
#include "framework/wide_string.h"
#include "input/mix_hotkey_combination.h"
#include "input/shortcut_code.h"
#include "persistence/published_properties.h"

namespace quillora {

inline constexpr char16_t kApplicationProfilesFileName[] = u"AppProfiles.dat";

constexpr uint16_t kVirtualKeyBackspace = 0x08;
constexpr uint16_t kVirtualKeyInsert = 0x2D;
// What applies when a profile (or no profile) leaves the keys empty.
constexpr uint32_t kDefaultEraseKeystroke = kShortcutShift | kVirtualKeyBackspace;
constexpr uint32_t kDefaultPasteKeystroke = kShortcutShift | kVirtualKeyInsert;

struct TEraseKeyChoice {
  uint32_t code;
  WideStringView caption;
};

// The common erase keystrokes the profile editor offers before "custom key".
inline constexpr std::array<TEraseKeyChoice, 4> kEraseKeyChoices = {{
    {kShortcutShift | kVirtualKeyBackspace, u"Shift + Backspace"},
    {kVirtualKeyBackspace, u"Backspace"},
    {kShortcutCtrl | kVirtualKeyBackspace, u"Ctrl + Backspace"},
    {kShortcutAlt | kVirtualKeyBackspace, u"Alt + Backspace"},
}};

// The index in kEraseKeyChoices of the code; -1 for a custom key.
int EraseKeyChoiceIndex(uint32_t code);

// "Paste key sequence: default" / "...: Ctrl+V" / "...: 3 keys".
WideString PasteKeysSummary(const TMixHotkeyCombination& pasteKeys);

// Expands environment variables written as %NAME% in a file name.
using TEnvironmentExpander = std::function<WideString(const WideString&)>;


// Whether a profile's expanded file name designates the program at path: a name with a
// drive colon or a backslash must equal the whole path, a bare name must follow a backslash
// at its end; both ignore case. Empty names and empty paths match nothing.
bool ProfileFileNameMatchesPath(WideStringView expandedName, WideStringView path);

class TApplicationProfile : public TPersistent {
 public:
  explicit TApplicationProfile(TEnvironmentExpander expander = ExpandEnvironmentFromProcess);
  TApplicationProfile(const TApplicationProfile&) = delete;
  TApplicationProfile& operator=(const TApplicationProfile&) = delete;

  const TPropertyTable& PublishedProperties() const override;

  const WideString& ProcessFileName() const { return processFileName_; }
  // Stores the name and its expanded form.
  void SetProcessFileName(const WideString& fileName);
  const WideString& ExpandedFileName() const { return expandedFileName_; }
  // Uses another expander from now on and expands the current name again.
  void SetEnvironmentExpander(TEnvironmentExpander expander);

  TMixHotkeyCombination& PasteKeys() { return pasteKeys_; }
  const TMixHotkeyCombination& PasteKeys() const { return pasteKeys_; }
  TMixHotkeyCombination& EraseKeys() { return eraseKeys_; }
  const TMixHotkeyCombination& EraseKeys() const { return eraseKeys_; }
  bool AutoInputTextByKeystrokes() const { return autoInputTextByKeystrokes_; }
  void SetAutoInputTextByKeystrokes(bool value) { autoInputTextByKeystrokes_ = value; }

  // The keystroke that erases one typed character: the first erase code, Shift+Backspace
  // when there is none.
  uint32_t EraseKeystroke() const;
  // The paste keys, or the caller's default when they are empty.
  TMixHotkeyCombination PasteKeysOrDefault(const TMixHotkeyCombination& defaultKeys = {kDefaultPasteKeystroke}) const;

  bool MatchesPath(WideStringView path) const { return ProfileFileNameMatchesPath(expandedFileName_, path); }

  // Copies name (through the setter), both combinations and the flag.
  void Assign(const TApplicationProfile& source);

 private:
  WideString processFileName_;
  WideString expandedFileName_;
  TMixHotkeyCombination pasteKeys_;
  TMixHotkeyCombination eraseKeys_;
  bool autoInputTextByKeystrokes_ = false;
  TEnvironmentExpander expander_;
};

// Owns its profiles, in the user's order.
using TApplicationProfileList = std::vector<std::unique_ptr<TApplicationProfile>>;

class TApplicationProfileManager {
 public:
  TApplicationProfileManager() = default;
  TApplicationProfileManager(const TApplicationProfileManager&) = delete;
  TApplicationProfileManager& operator=(const TApplicationProfileManager&) = delete;

  TApplicationProfileList& Profiles() { return profiles_; }
  const TApplicationProfileList& Profiles() const { return profiles_; }
  // A new profile using this manager's expander, appended to the list.
  TApplicationProfile& AddProfile();

  // Sets the expander of the manager and of every profile it holds (names are expanded again).
  void SetEnvironmentExpander(TEnvironmentExpander expander);
  const TEnvironmentExpander& EnvironmentExpander() const { return expander_; }

  // Replaces the list with copies of the source's profiles; counts as a change.
  void Assign(const TApplicationProfileManager& source);

  // Appends the profiles of the file (any tree format). A missing file adds nothing; a file
  // that can't be read as profiles adds nothing either and is remembered, so that saving
  // keeps it until the profiles are changed.
  void LoadProfiles(const WideString& fileName);
  // Writes every profile as an XML tree. Skips writing (and returns false) when the file is
  // the one whose loading failed and nothing was changed since; true when written.
  bool SaveProfiles(const WideString& fileName);
  // The profile editor calls this when the user changed profiles.
  void MarkChanged() { changed_ = true; }
  bool Changed() const { return changed_; }
  bool LastLoadFailed() const { return !failedFileName_.empty(); }

  // The index of the profile for the program path, the latest in the list winning; -1 when
  // none matches.
  int FindProfileIndexForPath(WideStringView path) const;
  TApplicationProfile* FindProfileForPath(WideStringView path) const;

 private:
  TApplicationProfileList profiles_;
  TEnvironmentExpander expander_ = ExpandEnvironmentFromProcess;
  bool changed_ = false;
  // The file whose last load failed; empty when the last load did not fail.
  WideString failedFileName_;
};

}  // namespace quillora
