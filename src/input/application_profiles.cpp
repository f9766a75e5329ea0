#include "input/application_profiles.h"

#include <cstdlib>
#include <exception>
#include <string>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "persistence/tree_factory.h"

namespace quillora {

namespace {

constexpr char kProfilesNode[] = "profiles";
constexpr char kEraseKeysNode[] = "ClearCommandKeys";
constexpr char kPasteKeysNode[] = "PasteKeys";

INameValueNodePtr AddNamedNode(INameValueTree& tree, const INameValueNodePtr& parent, const std::string& name) {
  INameValueNodePtr node = tree.CreateNode();
  node->SetName(name);
  parent->AddNode(node);
  return node;
}

bool SameFileName(const WideString& a, const WideString& b) {
  return ToLowerText(a) == ToLowerText(b);
}

}  // namespace

int EraseKeyChoiceIndex(uint32_t code) {
  for (size_t i = 0; i < kEraseKeyChoices.size(); ++i)
    if (kEraseKeyChoices[i].code == code) return static_cast<int>(i);
  return -1;
}

WideString PasteKeysSummary(const TMixHotkeyCombination& pasteKeys) {
  WideString summary = u"Paste key sequence: ";
  if (pasteKeys.Empty()) return summary + u"default";
  if (pasteKeys.Count() == 1) return summary + ShortcutText(pasteKeys.First());
  return summary + Utf8ToWide(std::to_string(pasteKeys.Count())) + u" keys";
}

bool ProfileFileNameMatchesPath(WideStringView expandedName, WideStringView path) {
  if (expandedName.empty() || path.empty()) return false;
  const WideString name = ToLowerText(expandedName);
  const WideString lowerPath = ToLowerText(path);
  if (name.find_first_of(u":\\") != WideString::npos) return lowerPath == name;
  // A bare name must be the whole last component: "pad.exe" is not "notepad.exe".
  return lowerPath.size() > name.size() && lowerPath.ends_with(name) &&
         lowerPath[lowerPath.size() - name.size() - 1] == u'\\';
}

TApplicationProfile::TApplicationProfile(TEnvironmentExpander expander) : expander_(std::move(expander)) {}

const TPropertyTable& TApplicationProfile::PublishedProperties() const {
  // The file name goes through its setter so that loading expands it too.
  static const TPropertyTable table =
      TPropertyTable::Of<TApplicationProfile>()
          .Add<WideString>(
              "ProcessFileName", TPropertyKind::WideString,
              [](const TApplicationProfile& p) { return p.processFileName_; },
              [](TApplicationProfile& p, const WideString& v) { p.SetProcessFileName(v); })
          .Ordinal("AutoInputTextByKeystrokes", &TApplicationProfile::autoInputTextByKeystrokes_);
  return table;
}

void TApplicationProfile::SetProcessFileName(const WideString& fileName) {
  processFileName_ = fileName;
  expandedFileName_ = expander_ ? expander_(fileName) : fileName;
}

void TApplicationProfile::SetEnvironmentExpander(TEnvironmentExpander expander) {
  expander_ = std::move(expander);
  SetProcessFileName(WideString(processFileName_));
}

uint32_t TApplicationProfile::EraseKeystroke() const {
  const uint32_t first = eraseKeys_.First();
  return first != 0 ? first : kDefaultEraseKeystroke;
}

TMixHotkeyCombination TApplicationProfile::PasteKeysOrDefault(const TMixHotkeyCombination& defaultKeys) const {
  return pasteKeys_.Empty() ? defaultKeys : pasteKeys_;
}

void TApplicationProfile::Assign(const TApplicationProfile& source) {
  if (&source == this) return;
  SetProcessFileName(source.processFileName_);
  pasteKeys_.Clear();
  for (const uint32_t code : source.pasteKeys_.AllCodes()) pasteKeys_.Add(code);
  eraseKeys_.Clear();
  for (const uint32_t code : source.eraseKeys_.AllCodes()) eraseKeys_.Add(code);
  autoInputTextByKeystrokes_ = source.autoInputTextByKeystrokes_;
}

TApplicationProfile& TApplicationProfileManager::AddProfile() {
  profiles_.push_back(std::make_unique<TApplicationProfile>(expander_));
  return *profiles_.back();
}

void TApplicationProfileManager::SetEnvironmentExpander(TEnvironmentExpander expander) {
  expander_ = std::move(expander);
  for (const auto& profile : profiles_) profile->SetEnvironmentExpander(expander_);
}

void TApplicationProfileManager::Assign(const TApplicationProfileManager& source) {
  if (&source == this) return;
  TApplicationProfileList copies;
  copies.reserve(source.profiles_.size());
  for (const auto& profile : source.profiles_) {
    copies.push_back(std::make_unique<TApplicationProfile>(expander_));
    copies.back()->Assign(*profile);
  }
  profiles_ = std::move(copies);
  changed_ = true;
}

void TApplicationProfileManager::LoadProfiles(const WideString& fileName) {
  if (!FileExists(fileName)) return;
  // Read everything first: a file that fails half-way adds no profile at all.
  TApplicationProfileList loaded;
  try {
    const INameValueTreePtr tree = OpenNameValueTree(fileName);
    const INameValueNodePtr profilesNode = tree->GetRoot()->FindNode(kProfilesNode);
    // Every file we write has this node: without it the file is not a profile file.
    if (!profilesNode) throw Exception(u"No application profiles in " + fileName + u".");
    for (size_t i = 0; i < profilesNode->NodeCount(); ++i) {
      const INameValueNodePtr node = profilesNode->GetNode(i);
      auto profile = std::make_unique<TApplicationProfile>(expander_);
      LoadProperties(*profile, *tree, node);
      if (const INameValueNodePtr keys = node->FindNode(kEraseKeysNode)) profile->EraseKeys().ImportCodes(*tree, keys);
      if (const INameValueNodePtr keys = node->FindNode(kPasteKeysNode)) profile->PasteKeys().ImportCodes(*tree, keys);
      loaded.push_back(std::move(profile));
    }
  } catch (const std::exception&) {
    // Profiles are a convenience: the defaults apply and no message is shown.
    failedFileName_ = fileName;
    changed_ = false;
    return;
  }
  failedFileName_.clear();
  for (auto& profile : loaded) profiles_.push_back(std::move(profile));
}

bool TApplicationProfileManager::SaveProfiles(const WideString& fileName) {
  // Writing the defaults over a damaged file would lose what the user may still recover.
  if (!failedFileName_.empty() && !changed_ && SameFileName(failedFileName_, fileName)) return false;
  const INameValueTreePtr tree = CreateNameValueTree("xml");
  const INameValueNodePtr profilesNode = AddNamedNode(*tree, tree->GetRoot(), kProfilesNode);
  for (const auto& profile : profiles_) {
    INameValueNodePtr node = tree->CreateNode();
    profilesNode->AddNode(node);
    SaveProperties(*profile, *tree, node);
    profile->EraseKeys().ExportCodes(*tree, AddNamedNode(*tree, node, kEraseKeysNode));
    profile->PasteKeys().ExportCodes(*tree, AddNamedNode(*tree, node, kPasteKeysNode));
  }
  tree->SaveToFile(fileName);
  failedFileName_.clear();
  changed_ = false;
  return true;
}

int TApplicationProfileManager::FindProfileIndexForPath(WideStringView path) const {
  for (size_t i = profiles_.size(); i-- > 0;)
    if (profiles_[i]->MatchesPath(path)) return static_cast<int>(i);
  return -1;
}

TApplicationProfile* TApplicationProfileManager::FindProfileForPath(WideStringView path) const {
  const int index = FindProfileIndexForPath(path);
  return index < 0 ? nullptr : profiles_[static_cast<size_t>(index)].get();
}

}  // namespace quillora
