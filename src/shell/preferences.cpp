/*
 * Loads and saves the program's preferences as a name-value tree and checks each stored value
 * while loading. LoadPropertiesChecked walks an object's published properties and reads each
 * stored pair through ReadOr, so an unreadable value falls back to a freshly made default object's
 * value. Integers also pass the object's RuleOf before they are set. Object references recurse
 * through LoadObjectChecked into bounded lists or nested checked objects. TPreferences adds
 * registered config objects saved as named child nodes, and setters that notify listeners of
 * clipboard-capture settings. When the file cannot be opened, it is set aside and is not
 * overwritten at exit unless something changed.
 */
#include "shell/preferences.h"

#include <algorithm>
#include <limits>
#include <type_traits>
#include <variant>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "persistence/tree_factory.h"

namespace quillora {

namespace {

// Merges several lambdas into one visitor for std::visit, each alternative picking its own
// operator().
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14, the fuzz build).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// A stored shortcut with any of these bits set falls back to its default in TValueRule::Apply.
constexpr uint32_t kShortcutReservedBits = 0x07FF0000;

// Reads a value, or gives the fallback when the stored text or bytes can't be read as one.
template <class V, class Read>
V ReadOr(const V& fallback, Read read) {
  // Only std::exception is caught; a throw of any other type still leaves the load.
  try {
    return read();
  } catch (const std::exception&) {
    // A hand-edited or damaged value: the key's default applies, the rest of the file loads.
    return fallback;
  }
}

// Builds into a local list and assigns it at the end. Nodes beyond maxEntries are ignored: 12
// nodes with maxEntries 10 give 10 entries.
void LoadStringList(TStringList& list, size_t maxEntries, const INameValueNodePtr& child) {
  TStringList loaded;
  for (size_t i = 0; i < child->NodeCount() && loaded.size() < maxEntries; ++i) {
    const INameValueNodePtr item = child->GetNode(i);
    TStringListItem entry;
    entry.Text = ReadOr<std::string>({}, [&] { return item->GetString({}); });
    // The "object" pair is optional; without it the entry's Object keeps its default from
    // TStringListItem.
    if (const INameValuePairPtr object = item->FindPair("object"))
      entry.Object = ReadOr<int32_t>(0, [&] { return object->GetInt(0); });
    loaded.push_back(std::move(entry));
  }
  list = std::move(loaded);
}

void LoadIntegerList(TIntegerList& list, size_t maxEntries, const INameValueNodePtr& child) {
  TIntegerList loaded;
  for (size_t i = 0; i < child->NodeCount() && loaded.size() < maxEntries; ++i) {
    const INameValueNodePtr item = child->GetNode(i);
    // An unreadable item becomes 0 rather than being skipped, so later items keep their positions.
    loaded.push_back(ReadOr<int32_t>(0, [&] { return item->GetInt(0); }));
  }
  list = std::move(loaded);
}

void LoadObjectChecked(TCheckedPersistent& owner, const std::string& name, const TObjectReference& reference,
                       INameValueTree& tree, const INameValueNodePtr& child) {
  // Dispatches on what the reference points to. An empty reference loads nothing. Lists are
  // bounded by the owner's MaxListEntries for this property name. A checked object recurses with
  // its own rules and defaults.
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](TIntegerList* list) { LoadIntegerList(*list, owner.MaxListEntries(name), child); },
                 [&](TStringList* list) { LoadStringList(*list, owner.MaxListEntries(name), child); },
                 [&](TPersistent* object) {
                   if (auto* checked = dynamic_cast<TCheckedPersistent*>(object)) {
                     LoadPropertiesChecked(*checked, tree, child);
                     return;
                   }
                   // Every object of the preferences is checked; anything else loads as usual.
                   LoadProperties(*object, tree, child);
                 },
             },
             reference);
}

}  // namespace

// Maps a stored value to the value kept. Clamp(1, 50) turns 80 into 50. Strict(0, 2) turns 3 into
// the default. Any keeps the value as stored.
int32_t TValueRule::Apply(int32_t stored, int32_t defaultValue) const {
  switch (Kind) {
    case TKind::Any:
      return stored;
    case TKind::Clamp:
      // Compared as int64_t, so the clamp itself cannot overflow.
      return static_cast<int32_t>(std::clamp<int64_t>(stored, Min, Max));
    case TKind::Strict:
      return stored >= Min && stored <= Max ? stored : defaultValue;
    case TKind::Shortcut:
      // The test uses the unsigned bit pattern, so a negative value such as -1, with every bit
      // set, is refused.
      return (static_cast<uint32_t>(stored) & kShortcutReservedBits) == 0 ? stored : defaultValue;
  }
  // Reached only for a Kind outside the listed cases.
  return defaultValue;
}

void LoadPropertiesChecked(TCheckedPersistent& object, INameValueTree& tree, const INameValueNodePtr& node) {
  // A fresh default object supplies every fallback. A value that cannot be read, or that fails its
  // rule, becomes the default, not the object's current value.
  const std::unique_ptr<TCheckedPersistent> defaults = object.CreateDefault();
  for (const TPublishedProperty& property : object.PublishedProperties().Properties()) {
    // Properties that are not stored, and properties with no pair in the node, keep their current
    // values.
    if (!property.IsStored(object)) continue;
    const INameValuePairPtr pair = node->FindPair(property.Name);
    if (!pair) continue;
    std::visit(Overloaded{
                   [&](const TPublishedProperty::Accessors<int32_t>& a) {
                     const int32_t fallback = a.Get(*defaults);
                     // Both GetInt's own fallback and ReadOr's catch give the default.
                     const int32_t stored = ReadOr(fallback, [&] { return pair->GetInt(fallback); });
                     a.Set(object, object.RuleOf(property.Name).Apply(stored, fallback));
                   },
                   [&](const TPublishedProperty::Accessors<char16_t>& a) {
                     const char16_t fallback = a.Get(*defaults);
                     const int32_t stored = ReadOr<int32_t>(fallback, [&] { return pair->GetInt(fallback); });
                     // Read as an integer and accepted only within 0 to 0xFFFF; 70000 or -1 gives
                     // the default.
                     a.Set(object, stored >= 0 && stored <= 0xFFFF ? static_cast<char16_t>(stored) : fallback);
                   },
                   [&](const TPublishedProperty::Accessors<double>& a) {
                     const double fallback = a.Get(*defaults);
                     // Stored as text and parsed by ParseStoredFloat; a parse failure that throws
                     // gives the default.
                     a.Set(object, ReadOr(fallback, [&] { return ParseStoredFloat(pair->GetString({})); }));
                   },
                   [&](const TPublishedProperty::Accessors<std::string>& a) {
                     const std::string fallback = a.Get(*defaults);
                     a.Set(object, ReadOr(fallback, [&] { return pair->GetString(fallback); }));
                   },
                   [&](const TPublishedProperty::Accessors<WideString>& a) {
                     const WideString fallback = a.Get(*defaults);
                     a.Set(object, ReadOr(fallback, [&] { return pair->GetWideString(fallback); }));
                   },
                   [&](const TPublishedProperty::Accessors<int64_t>& a) {
                     const int64_t fallback = a.Get(*defaults);
                     a.Set(object, ReadOr(fallback, [&] { return pair->GetInt64(fallback); }));
                   },
                   [&](const std::function<TObjectReference(TPersistent&)>& reference) {
                     // The pair of an object property holds the name of a child node. An empty or
                     // unreadable name, or a missing node, leaves the object unchanged.
                     const std::string childName = ReadOr<std::string>({}, [&] { return pair->GetString({}); });
                     if (childName.empty()) return;
                     if (const INameValueNodePtr child = node->FindNode(childName))
                       LoadObjectChecked(object, property.Name, reference(object), tree, child);
                   },
               },
               property.Access);
  }
}

// ---- TControlSizeKeeper ----

const TPropertyTable& TControlSizeKeeper::PublishedProperties() const {
  // A function-local static, built on the first call and shared by every instance.
  static const TPropertyTable table = TPropertyTable::Of<TControlSizeKeeper>()
                                          .Ordinal("Left", &TControlSizeKeeper::Left)
                                          .Ordinal("Top", &TControlSizeKeeper::Top)
                                          .Ordinal("Width", &TControlSizeKeeper::Width)
                                          .Ordinal("Height", &TControlSizeKeeper::Height)
                                          .Ordinal("WindowState", &TControlSizeKeeper::WindowState);
  return table;
}

TValueRule TControlSizeKeeper::RuleOf(const std::string& name) const {
  // Screen coordinates and sizes far beyond any desktop come from a damaged file.
  if (name == "Left" || name == "Top") return TValueRule::Clamp(-32768, 32767);
  if (name == "Width") return TValueRule::Clamp(-1, 32767);
  if (name == "Height") return TValueRule::Clamp(0, 32767);
  // A state outside 0 to 2 falls back to the default rather than being clamped to the nearest
  // state.
  if (name == "WindowState") return TValueRule::Strict(0, 2);
  return TValueRule::Any();
}

std::unique_ptr<TCheckedPersistent> TControlSizeKeeper::CreateDefault() const {
  return std::make_unique<TControlSizeKeeper>();
}

// ---- TMultiClipbrdUIStateKeeper ----

const TPropertyTable& TMultiClipbrdUIStateKeeper::PublishedProperties() const {
  // Built on TControlSizeKeeper's table, so the placement properties are saved and loaded together
  // with these.
  static const TPropertyTable table =
      TPropertyTable::Of<TMultiClipbrdUIStateKeeper>(&TControlSizeKeeper::PublishedProperties())
          .Ordinal("EnablePreview", &TMultiClipbrdUIStateKeeper::EnablePreview)
          .Ordinal("BottomHeight", &TMultiClipbrdUIStateKeeper::BottomHeight)
          .Ordinal("ActivePageIndex", &TMultiClipbrdUIStateKeeper::ActivePageIndex)
          .Ordinal("LeftWidth", &TMultiClipbrdUIStateKeeper::LeftWidth)
          .Ordinal("ViewToolbar", &TMultiClipbrdUIStateKeeper::ViewToolbar)
          .Object("ColumnWidth", &TMultiClipbrdUIStateKeeper::ColumnWidth);
  return table;
}

TValueRule TMultiClipbrdUIStateKeeper::RuleOf(const std::string& name) const {
  if (name == "EnablePreview" || name == "ViewToolbar") return TValueRule::Boolean();
  if (name == "BottomHeight" || name == "LeftWidth") return TValueRule::Clamp(0, 32767);
  // The selector has two pages: the tree and the recent clips.
  if (name == "ActivePageIndex") return TValueRule::Strict(0, 1);
  // Names not matched here fall through to the base class's placement rules.
  return TControlSizeKeeper::RuleOf(name);
}

std::unique_ptr<TCheckedPersistent> TMultiClipbrdUIStateKeeper::CreateDefault() const {
  return std::make_unique<TMultiClipbrdUIStateKeeper>();
}

// ---- TAutoCompleteStringQueue ----

const TPropertyTable& TAutoCompleteStringQueue::PublishedProperties() const {
  static const TPropertyTable table =
      TPropertyTable::Of<TAutoCompleteStringQueue>().Object("StringList", &TAutoCompleteStringQueue::StringList);
  return table;
}

std::unique_ptr<TCheckedPersistent> TAutoCompleteStringQueue::CreateDefault() const {
  return std::make_unique<TAutoCompleteStringQueue>();
}

void TAutoCompleteStringQueue::Add(const std::string& text) {
  // Empty or whitespace-only text is not recorded.
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
  // Duplicates are compared case-insensitively after widening. The old entry is removed and the
  // new text goes to the front in its own case: with "Foo", "bar", Add("BAR") gives "BAR", "Foo".
  const WideString key = ToLowerText(AnsiToWide(text));
  std::erase_if(StringList, [&](const TStringListItem& entry) { return ToLowerText(AnsiToWide(entry.Text)) == key; });
  StringList.insert(StringList.begin(), TStringListItem{text, 0});
  // Entries past kMaxCount drop off the end, oldest first.
  if (StringList.size() > kMaxCount) StringList.resize(kMaxCount);
}

// ---- configuration objects ----

void TPreferencesObject::SaveTo(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveProperties(*this, tree, node);
}

void TPreferencesObject::LoadFrom(INameValueTree& tree, const INameValueNodePtr& node) {
  // Config objects load with the same checks and fallbacks as the preferences themselves.
  LoadPropertiesChecked(*this, tree, node);
}

const TPropertyTable& TQAExplorerListViewConfigObject::PublishedProperties() const {
  static const TPropertyTable table = TPropertyTable::Of<TQAExplorerListViewConfigObject>().Object(
      "ColumnWidth", &TQAExplorerListViewConfigObject::ColumnWidth);
  return table;
}

std::unique_ptr<TCheckedPersistent> TQAExplorerListViewConfigObject::CreateDefault() const {
  return std::make_unique<TQAExplorerListViewConfigObject>();
}

// ---- TPreferences ----

namespace {
constexpr char kExplorerListViewConfigName[] = "ExplorerListViewConfigObject";
constexpr uint32_t kVirtualKeyF12 = 0x7B;
}  // namespace

TPreferences::TPreferences() {
  // Registered before ResetToDefaults so that it receives its defaults too. ExplorerListViewConfig
  // relies on it being the first entry.
  RegisterConfigObject(kExplorerListViewConfigName, std::make_unique<TQAExplorerListViewConfigObject>());
  ResetToDefaults();
  // Starts equal to the default count; LoadPreferences updates it only after a successful load.
  loadedTrayIconHintCount_ = TrayIconHintCount;
}

void TPreferences::RegisterConfigObject(std::string name, std::unique_ptr<TPreferencesObject> object) {
  configObjects_.push_back({std::move(name), std::move(object)});
}

TQAExplorerListViewConfigObject& TPreferences::ExplorerListViewConfig() {
  // The static_cast relies on the front entry being the object the constructor registered.
  return static_cast<TQAExplorerListViewConfigObject&>(*configObjects_.front().Object);
}

const TPropertyTable& TPreferences::PublishedProperties() const {
  using C = TPreferences;
  // The three capture settings use a getter and setter pair, so loading goes through the setters,
  // which clamp and notify listeners.
  static const TPropertyTable table =
      TPropertyTable::Of<C>()
          .Ordinal("MainHotkey", &C::MainHotkey)
          .Ordinal("SecondaryHotkey", &C::SecondaryHotkey)
          .Ordinal("ToggleEnableHotkey", &C::ToggleEnableHotkey)
          .Ordinal("InputBoxVisible", &C::InputBoxVisible)
          .Ordinal("MRUVisible", &C::MRUVisible)
          .Ordinal("ShowDescription", &C::ShowDescription)
          .Ordinal("PopupRowCount", &C::PopupRowCount)
          .Ordinal("PopupColumnCount", &C::PopupColumnCount)
          .Ordinal("EnableCommand", &C::EnableCommand)
          .Ordinal("PopupShowTip", &C::PopupShowTip)
          .Ordinal("AutoRun", &C::AutoRun)
          .Ordinal("ShowHintWindow", &C::ShowHintWindow)
          .Ordinal("HintWindowColor", &C::HintWindowColor)
          .Ordinal("HintWindowItemCount", &C::HintWindowItemCount)
          .Ordinal("HintWindowShowStyle", &C::HintWindowShowStyle)
          .Ordinal("HintWindowShowWhenMatched", &C::HintWindowShowWhenMatched)
          .Ordinal("HintWindowTransparent", &C::HintWindowTransparent)
          .Ordinal("HintWindowTransparentAlpha", &C::HintWindowTransparentAlpha)
          .Ordinal("HintWindowShowIcon", &C::HintWindowShowIcon)
          .Ordinal("LeftPanelWidth", &C::LeftPanelWidth)
          .Ordinal("ItemInfoHeight", &C::ItemInfoHeight)
          .Ordinal("ViewToolbar", &C::ViewToolbar)
          .Ordinal("ViewStatusPane", &C::ViewStatusPane)
          .Object("MainFormSizeKeeper", &C::MainFormSizeKeeper)
          .Object("WizardFormSizeKeeper", &C::WizardFormSizeKeeper)
          .Object("MultiClipbrdEditorStateKeeper", &C::MultiClipbrdEditorStateKeeper)
          .Object("MultiClipbrdSelectorStateKeeper", &C::MultiClipbrdSelectorStateKeeper)
          .Add<int32_t>("ClipboardCaptureDelay", TPropertyKind::Ordinal,
                        [](const C& c) { return c.ClipboardCaptureDelay(); },
                        [](C& c, const int32_t& v) { c.SetClipboardCaptureDelay(v); })
          .Ordinal("ClipboardCaptureChangeTrayIcon", &C::ClipboardCaptureChangeTrayIcon)
          .Add<int32_t>("ClipboardCaptureMaxFormatSize", TPropertyKind::Ordinal,
                        [](const C& c) { return c.ClipboardCaptureMaxFormatSize(); },
                        [](C& c, const int32_t& v) { c.SetClipboardCaptureMaxFormatSize(v); })
          .Add<int32_t>("ClipboardCaptureReadTimeout", TPropertyKind::Ordinal,
                        [](const C& c) { return c.ClipboardCaptureReadTimeout(); },
                        [](C& c, const int32_t& v) { c.SetClipboardCaptureReadTimeout(v); })
          .Ordinal("TrayIconHintCount", &C::TrayIconHintCount)
          .Ordinal("BackupUserDatabase", &C::BackupUserDatabase)
          .Ordinal("CodeEditor_OptionFlags", &C::CodeEditor_OptionFlags)
          .Object("CodeEditor_SearchAutoComplete", &C::CodeEditor_SearchAutoComplete)
          .Object("CodeEditor_ReplaceAutoComplete", &C::CodeEditor_ReplaceAutoComplete);
  return table;
}

// A linear search by name. Names not listed, such as the object properties and
// CodeEditor_OptionFlags, get Any and keep their stored value.
TValueRule TPreferences::RuleOf(const std::string& name) const {
  struct TNamedRule {
    const char* Name;
    TValueRule Rule;
  };
  // Where the stored value has no natural bound, the bound is what the windows can show.
  static const TNamedRule rules[] = {
      {"MainHotkey", TValueRule::Shortcut()},
      {"SecondaryHotkey", TValueRule::Shortcut()},
      {"ToggleEnableHotkey", TValueRule::Shortcut()},
      {"InputBoxVisible", TValueRule::Boolean()},
      {"MRUVisible", TValueRule::Boolean()},
      {"ShowDescription", TValueRule::Boolean()},
      {"PopupRowCount", TValueRule::Clamp(1, 50)},
      {"PopupColumnCount", TValueRule::Clamp(1, 10)},
      {"EnableCommand", TValueRule::Boolean()},
      {"PopupShowTip", TValueRule::Boolean()},
      {"AutoRun", TValueRule::Boolean()},
      {"ShowHintWindow", TValueRule::Boolean()},
      {"HintWindowColor", TValueRule::Strict(0, 0xFFFFFF)},
      {"HintWindowItemCount", TValueRule::Clamp(1, 5)},
      {"HintWindowShowStyle", TValueRule::Strict(0, 2)},
      {"HintWindowShowWhenMatched", TValueRule::Boolean()},
      {"HintWindowTransparent", TValueRule::Boolean()},
      {"HintWindowTransparentAlpha", TValueRule::Clamp(0, 255)},
      {"HintWindowShowIcon", TValueRule::Boolean()},
      {"LeftPanelWidth", TValueRule::Clamp(0, 32767)},
      {"ItemInfoHeight", TValueRule::Clamp(0, 32767)},
      {"ViewToolbar", TValueRule::Boolean()},
      {"ViewStatusPane", TValueRule::Boolean()},
      {"ClipboardCaptureDelay", TValueRule::Clamp(0, 10000)},
      {"ClipboardCaptureChangeTrayIcon", TValueRule::Boolean()},
      {"ClipboardCaptureMaxFormatSize",
       TValueRule::Clamp(TCaptureLimits::kLowestMaxFormatSize, TCaptureLimits::kHighestMaxFormatSize)},
      {"ClipboardCaptureReadTimeout",
       TValueRule::Clamp(TCaptureLimits::kShortestReadTimeout, TCaptureLimits::kLongestReadTimeout)},
      {"TrayIconHintCount", TValueRule::Clamp(0, 100)},
      {"BackupUserDatabase", TValueRule::Boolean()},
  };
  for (const TNamedRule& entry : rules)
    if (name == entry.Name) return entry.Rule;
  return TValueRule::Any();
}

std::unique_ptr<TCheckedPersistent> TPreferences::CreateDefault() const {
  return std::make_unique<TPreferences>();
}

void TPreferences::ResetToDefaults() {
  // Config objects are reset first, then the preferences' own fields.
  for (TRegisteredObject& entry : configObjects_) entry.Object->SetDefaults();
  MainHotkey = kVirtualKeyF12;
  SecondaryHotkey = 0;
  ToggleEnableHotkey = 0;
  InputBoxVisible = true;
  MRUVisible = true;
  ShowDescription = true;
  PopupRowCount = 8;
  PopupColumnCount = 2;
  EnableCommand = true;
  PopupShowTip = true;
  AutoRun = false;
  ShowHintWindow = true;
  HintWindowColor = 0xDEFEFE;
  HintWindowItemCount = 1;
  HintWindowShowStyle = THintWindowShowStyle::ssAlwaysVisible;
  HintWindowShowWhenMatched = false;
  HintWindowTransparent = false;
  HintWindowTransparentAlpha = 128;
  HintWindowShowIcon = true;
  LeftPanelWidth = 0;
  ItemInfoHeight = 0;
  ViewToolbar = true;
  ViewStatusPane = true;
  MainFormSizeKeeper = TControlSizeKeeper();
  WizardFormSizeKeeper = TControlSizeKeeper();
  MultiClipbrdEditorStateKeeper = TMultiClipbrdUIStateKeeper();
  MultiClipbrdSelectorStateKeeper = TMultiClipbrdUIStateKeeper();
  // Setters are used instead of fields so that listeners hear the defaults and the capture limits
  // are clamped.
  SetClipboardCaptureDelay(300);
  ClipboardCaptureChangeTrayIcon = true;
  SetClipboardCaptureMaxFormatSize(TCaptureLimits::kDefaultMaxFormatSize);
  SetClipboardCaptureReadTimeout(TCaptureLimits::kDefaultReadTimeout);
  TrayIconHintCount = 5;
  BackupUserDatabase = true;
  CodeEditor_OptionFlags = 0;
  CodeEditor_SearchAutoComplete.StringList.clear();
  CodeEditor_ReplaceAutoComplete.StringList.clear();
}

WideString TPreferences::PreferencesPath(const WideString& dataFolder) {
  // The folder is joined as given, with no separator added.
  return dataFolder + kPreferencesFileName;
}

void TPreferences::SetClipboardCaptureDelay(int32_t milliseconds) {
  clipboardCaptureDelay_ = milliseconds;
  // The listener hears every set, including those made while loading or resetting.
  if (clipboardCaptureDelayListener_) clipboardCaptureDelayListener_(milliseconds);
}

void TPreferences::SetClipboardCaptureDelayListener(std::function<void(int32_t)> listener) {
  clipboardCaptureDelayListener_ = std::move(listener);
}

void TPreferences::SetClipboardCaptureMaxFormatSize(int32_t bytes) {
  // Stored after clamping by TCaptureLimits; the listener receives the whole limits, not only this
  // field.
  captureLimits_.MaxFormatSize = TCaptureLimits::ClampMaxFormatSize(bytes);
  if (captureLimitsListener_) captureLimitsListener_(captureLimits_);
}

void TPreferences::SetClipboardCaptureReadTimeout(int32_t milliseconds) {
  captureLimits_.ReadTimeout = TCaptureLimits::ClampReadTimeout(milliseconds);
  if (captureLimitsListener_) captureLimitsListener_(captureLimits_);
}

void TPreferences::SetClipboardCaptureLimitsListener(std::function<void(const TCaptureLimits&)> listener) {
  captureLimitsListener_ = std::move(listener);
}

void TPreferences::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveProperties(*this, tree, node);
  // After the preferences' own properties, each config object is written as a child node named by
  // its registered name.
  for (TRegisteredObject& entry : configObjects_) {
    INameValueNodePtr child = tree.CreateNode();
    child->SetName(entry.Name);
    entry.Object->SaveTo(tree, child);
    node->AddNode(child);
  }
}

void TPreferences::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadPropertiesChecked(*this, tree, node);
  for (TRegisteredObject& entry : configObjects_)
    if (const INameValueNodePtr child = node->FindNode(entry.Name)) entry.Object->LoadFrom(tree, child);
}

void TPreferences::LoadPreferences(const WideString& fileName) {
  // State from a previous load is cleared first. A missing file loads nothing and keeps the
  // current values, which are the defaults after construction.
  keptCopy_.clear();
  unreadableFile_.clear();
  changed_ = false;
  if (!FileExists(fileName)) return;
  INameValueTreePtr tree;
  try {
    tree = OpenNameValueTree(fileName);
  } catch (const std::exception&) {
    // Preferences are no reason to refuse to start: the defaults apply, and the damaged file
    // goes aside where the user can still find it, instead of being overwritten at exit.
    keptCopy_ = KeepFileAside(fileName);
    // If the file could not be set aside, its name is remembered so that SavePreferences will not
    // overwrite it unless something changed.
    if (keptCopy_.empty()) unreadableFile_ = fileName;
    return;
  }
  LoadFromNode(*tree, tree->GetRoot());
  // Updated only after a successful load.
  loadedTrayIconHintCount_ = TrayIconHintCount;
}

bool TPreferences::SavePreferences(const WideString& fileName, const std::string& format) {
  // Returns false without writing when this same file was unreadable and nothing has changed
  // since. Any change, or a different file name, is saved.
  if (!unreadableFile_.empty() && !changed_ && unreadableFile_ == fileName) return false;
  const INameValueTreePtr tree = CreateNameValueTree(format);
  // An unknown format throws before anything is written.
  if (!tree) throw Exception("Unknown tree format \"" + format + "\".");
  SaveToNode(*tree, tree->GetRoot());
  tree->SaveToFile(fileName);
  // Once written, the file is readable again, so the guard is lifted.
  unreadableFile_.clear();
  changed_ = false;
  return true;
}

void TPreferences::Assign(TPreferences& source) {
  // Assigning an object to itself does nothing.
  if (&source == this) return;
  const INameValueTreePtr tree = CreateNameValueTree("binary");
  // The source is copied through a binary tree and loaded back with LoadFromNode, so copied values
  // pass the same checks as values read from a file.
  source.SaveToNode(*tree, tree->GetRoot());
  LoadFromNode(*tree, tree->GetRoot());
  // Marked as changed, so a later SavePreferences writes even over a file that was kept as
  // unreadable.
  changed_ = true;
}

}  // namespace quillora
