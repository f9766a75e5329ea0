/*
 * Keeps, for each program, a list of clipboard format names, each with a kept flag packed together
 * with an optional predefined id into one 32-bit value. The manager finds a profile by executable
 * name ignoring case and creates it on first use; IsFormatEnabled both answers and learns new
 * formats. Loading gathers profiles aside and appends them only once the whole file has been read.
 * Saving rebuilds the file as a binary tree, but refuses, or first keeps aside, a file whose load
 * failed.
 */
#include "clipboard/app_format_profiles.h"

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

constexpr char kProfilesNode[] = "clipformatsprofiles";
constexpr char kProgramPair[] = "ProcessFileNameW";
constexpr char kFormatPair[] = "format";
constexpr char kDataPair[] = "data";

bool SameIgnoringCase(WideStringView a, WideStringView b) {
  // Lengths are compared first, so texts of different length are rejected without being
  // upper-cased.
  return a.size() == b.size() && ToUpperText(a) == ToUpperText(b);
}

}  // namespace

WideString ProgramFileNamePart(WideStringView path) {
  // For C:\Apps\Editor.exe the cut is at the last backslash and "Editor.exe" is returned; a path
  // with none of the three characters is returned whole.
  const size_t cut = path.find_last_of(u"\\/:");
  return WideString(cut == WideStringView::npos ? path : path.substr(cut + 1));
}

// ---- TAppClipboardFormatProfile

void TAppClipboardFormatProfile::SetProgramFile(const WideString& path) {
  // A path that differs only in letter case leaves the stored spelling as it was.
  if (!SameIgnoringCase(programFile_, path)) programFile_ = path;
}

void TAppClipboardFormatProfile::AddFormat(WideString name, uint32_t value) {
  formats_.push_back({std::move(name), value});
}

bool TAppClipboardFormatProfile::IsFormatEnabled(const WideString& name, int32_t predefinedId) {
  const auto id = static_cast<uint32_t>(predefinedId) & kIdMask;
  // The search runs from the end, so when a name was added twice, the later entry decides.
  for (size_t i = formats_.size(); i-- > 0;) {
    const TFormat& format = formats_[i];
    // A predefined format is known by its id whatever name it was stored under.
    const bool match = id != 0 ? (format.Value & kIdMask) == id : SameIgnoringCase(format.Name, name);
    if (match) return (format.Value & kEnabledBit) != 0;
  }
  // An unseen format is stored as kept: name "HTML Format" with id 0 gives the value 0x80000000.
  formats_.push_back({name, id | kEnabledBit});
  return true;
}

bool TAppClipboardFormatProfile::IsFormatEnabledAt(size_t index) const {
  return (formats_.at(index).Value & kEnabledBit) != 0;
}

void TAppClipboardFormatProfile::SetFormatEnabled(size_t index, bool enabled) {
  uint32_t& value = formats_.at(index).Value;
  // Disabling masks with kIdMask and clears only bit 31, so 0x80000005 becomes 5; changed_ is set
  // only when the value actually changes.
  const uint32_t updated = enabled ? (value | kEnabledBit) : (value & kIdMask);
  if (updated == value) return;
  value = updated;
  changed_ = true;
}

// ---- TAppClipboardFormatProfileManager

TAppClipboardFormatProfile& TAppClipboardFormatProfileManager::ProfileFor(const WideString& programFile) {
  const WideString name = ProgramFileNamePart(programFile);
  TAppClipboardFormatProfile* found = nullptr;
  // File-name parts are compared on both sides, so C:\A\Tool.exe finds a profile stored for
  // D:\B\TOOL.EXE, searching from the newest profile.
  for (size_t i = profiles_.size(); i-- > 0 && !found;)
    if (SameIgnoringCase(ProgramFileNamePart(profiles_[i]->ProgramFile()), name)) found = profiles_[i].get();
  if (!found) found = profiles_.emplace_back(std::make_unique<TAppClipboardFormatProfile>()).get();
  found->SetProgramFile(programFile);
  return *found;
}

void TAppClipboardFormatProfileManager::RemoveProfile(size_t index) {
  profiles_.erase(profiles_.begin() + static_cast<std::ptrdiff_t>(index));
  changed_ = true;
}

void TAppClipboardFormatProfileManager::Assign(const TAppClipboardFormatProfileManager& source) {
  // Without this check, clear() would free the very profiles about to be copied.
  if (&source == this) return;
  profiles_.clear();
  for (const auto& profile : source.profiles_)
    profiles_.push_back(std::make_unique<TAppClipboardFormatProfile>(*profile));
  changed_ = true;
}

bool TAppClipboardFormatProfileManager::Changed() const {
  if (changed_) return true;
  for (const auto& profile : profiles_)
    if (profile->Changed()) return true;
  return false;
}

void TAppClipboardFormatProfileManager::LoadFromFile(const WideString& fileName) {
  if (!FileExists(fileName)) return;
  // Profiles are gathered here first, so a read that fails midway leaves profiles_ as it was.
  std::vector<std::unique_ptr<TAppClipboardFormatProfile>> loaded;
  try {
    INameValueTreePtr tree = OpenNameValueTree(fileName);
    if (const INameValueNodePtr list = tree->GetRoot()->FindNode(kProfilesNode)) {
      for (size_t i = 0; i < list->NodeCount(); ++i) {
        const INameValueNodePtr node = list->GetNode(i);
        auto& profile = loaded.emplace_back(std::make_unique<TAppClipboardFormatProfile>());
        profile->SetProgramFile(ReadWideString(node->FindPair(kProgramPair), {}));
        for (size_t f = 0; f < node->NodeCount(); ++f) {
          const INameValueNodePtr format = node->GetNode(f);
          WideString name = ReadWideString(format->FindPair(kFormatPair), {});
          // A format entry with no name is skipped; one with no data pair is read as kept with no
          // predefined id.
          if (name.empty()) continue;
          const auto value = static_cast<uint32_t>(
              ReadInt(format->FindPair(kDataPair), static_cast<int32_t>(TAppClipboardFormatProfile::kEnabledBit)));
          profile->AddFormat(std::move(name), value);
        }
        profile->ClearChanged();
      }
    }
  } catch (const Exception& error) {
    failedFileName_ = fileName;
    loadError_ = error.Message();
    return;
  }
  // A successful load forgets an earlier failure, so a later save writes this file normally.
  failedFileName_.clear();
  loadError_.clear();
  for (auto& profile : loaded) profiles_.push_back(std::move(profile));
}

bool TAppClipboardFormatProfileManager::SaveToFile(const WideString& fileName) {
  keptCopy_.clear();
  if (!failedFileName_.empty() && SameIgnoringCase(failedFileName_, fileName)) {
    // What the file holds was never loaded: only the user's own changes are worth more than
    // it, and even then it goes aside, where the user can still find it.
    if (!Changed()) return false;
    if (FileExists(fileName)) {
      keptCopy_ = KeepFileAside(fileName);
      if (keptCopy_.empty())
        throw EFileError(u"The clipboard format profiles were not saved: " + fileName +
                         u" could not be read at start and can't be kept aside now.");
    }
    // Once handled, the file is written normally on later saves, even with no further change.
    failedFileName_.clear();
  }
  INameValueTreePtr tree = CreateNameValueTree("binary");
  INameValueNodePtr list = tree->CreateNode();
  list->SetName(kProfilesNode);
  tree->GetRoot()->AddNode(list);
  for (const auto& profile : profiles_) {
    INameValueNodePtr node = tree->CreateNode();
    list->AddNode(node);
    PutWideString(*tree, node, kProgramPair, profile->ProgramFile());
    for (size_t f = 0; f < profile->FormatCount(); ++f) {
      INameValueNodePtr format = tree->CreateNode();
      node->AddNode(format);
      PutWideString(*tree, format, kFormatPair, profile->Format(f).Name);
      // The unsigned value is stored as a signed int and cast back on load, so 0x80000005 is
      // written as -2147483643.
      PutInt(*tree, format, kDataPair, static_cast<int32_t>(profile->Format(f).Value));
    }
  }
  tree->SaveToFile(fileName);
  return true;
}

}  // namespace quillora
