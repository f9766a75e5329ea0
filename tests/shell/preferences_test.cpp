// Preferences: first-start values, the stored layout, and what a damaged or hand-edited
// file does (never stops loading, never gets lost).
#include "shell/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../persistence/tree_test_support.h"
#include "framework/file_stream.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The program writes XML; builds without the system's XML engine check the layout in binary.
std::string StoredFormat() {
#ifdef _WIN32
  return "xml";
#else
  return "binary";
#endif
}

// The formats the hand-edited tests write and read back: on Windows both the binary and the XML
// tree are exercised, elsewhere only the binary one.
std::vector<std::string> ReadableFormats() {
#ifdef _WIN32
  return {"binary", "xml"};
#else
  return {"binary"};
#endif
}

// Looks the key up among the published properties and reads it through the int32_t accessor
// alternative. A misspelt name throws runtime_error, and a key held in another accessor type makes
// std::get throw bad_variant_access, so neither can pass silently.
int32_t Ordinal(const TPersistent& object, const std::string& name) {
  const TPublishedProperty* property = object.PublishedProperties().Find(name);
  if (!property) throw std::runtime_error("no property " + name);
  return std::get<TPublishedProperty::Accessors<int32_t>>(property->Access).Get(object);
}

// Mirror of Ordinal that writes through the property's setter rather than the field, with the same
// two failure paths for an unknown or non-integer key.
void SetOrdinal(TPersistent& object, const std::string& name, int32_t value) {
  const TPublishedProperty* property = object.PublishedProperties().Find(name);
  if (!property) throw std::runtime_error("no property " + name);
  std::get<TPublishedProperty::Accessors<int32_t>>(property->Access).Set(object, value);
}

// One integer-stored key and a value for it, used for the default, changed and hand-written tables
// below.
struct KeyValue {
  const char* Name;
  int32_t Value;
};

// The first-start value of every integer-stored key, in the stored order.
const std::vector<KeyValue> kDefaults = {
    {"MainHotkey", 0x7B},
    {"SecondaryHotkey", 0},
    {"ToggleEnableHotkey", 0},
    {"InputBoxVisible", 1},
    {"MRUVisible", 1},
    {"ShowDescription", 1},
    {"PopupRowCount", 8},
    {"PopupColumnCount", 2},
    {"EnableCommand", 1},
    {"PopupShowTip", 1},
    {"AutoRun", 0},
    {"ShowHintWindow", 1},
    {"HintWindowColor", 0xDEFEFE},
    {"HintWindowItemCount", 1},
    {"HintWindowShowStyle", 0},
    {"HintWindowShowWhenMatched", 0},
    {"HintWindowTransparent", 0},
    {"HintWindowTransparentAlpha", 128},
    {"HintWindowShowIcon", 1},
    {"LeftPanelWidth", 0},
    {"ItemInfoHeight", 0},
    {"ViewToolbar", 1},
    {"ViewStatusPane", 1},
    {"ClipboardCaptureDelay", 300},
    {"ClipboardCaptureChangeTrayIcon", 1},
    {"ClipboardCaptureMaxFormatSize", 64 * 1024 * 1024},
    {"ClipboardCaptureReadTimeout", 3000},
    {"TrayIconHintCount", 5},
    {"BackupUserDatabase", 1},
    {"CodeEditor_OptionFlags", 0},
};

// A value other than the default, in range, for every integer-stored key.
const std::vector<KeyValue> kChanged = {
    {"MainHotkey", 0x20000000 | 0x51},  // Ctrl+Q
    {"SecondaryHotkey", static_cast<int32_t>(0x40008000)},
    {"ToggleEnableHotkey", static_cast<int32_t>(0x80000011)},
    {"InputBoxVisible", 0},
    {"MRUVisible", 0},
    {"ShowDescription", 0},
    {"PopupRowCount", 12},
    {"PopupColumnCount", 3},
    {"EnableCommand", 0},
    {"PopupShowTip", 0},
    {"AutoRun", 1},
    {"ShowHintWindow", 0},
    {"HintWindowColor", 0x123456},
    {"HintWindowItemCount", 4},
    {"HintWindowShowStyle", 2},
    {"HintWindowShowWhenMatched", 1},
    {"HintWindowTransparent", 1},
    {"HintWindowTransparentAlpha", 200},
    {"HintWindowShowIcon", 0},
    {"LeftPanelWidth", 240},
    {"ItemInfoHeight", 90},
    {"ViewToolbar", 0},
    {"ViewStatusPane", 0},
    {"ClipboardCaptureDelay", 750},
    {"ClipboardCaptureChangeTrayIcon", 0},
    {"ClipboardCaptureMaxFormatSize", 2 * 1024 * 1024},
    {"ClipboardCaptureReadTimeout", 1500},
    {"TrayIconHintCount", 2},
    {"BackupUserDatabase", 0},
    {"CodeEditor_OptionFlags", static_cast<int32_t>(0x80000005)},
};

// Every pair the saved root must hold, in this order. The four keepers and the two auto-complete
// queues appear here but not in the integer tables, because their pair holds a reference to a
// child node. ExplorerListViewConfigObject is absent because it is a child node, not a pair.
const std::vector<std::string> kStoredOrder = {
    "MainHotkey", "SecondaryHotkey", "ToggleEnableHotkey", "InputBoxVisible", "MRUVisible", "ShowDescription",
    "PopupRowCount", "PopupColumnCount", "EnableCommand", "PopupShowTip", "AutoRun", "ShowHintWindow",
    "HintWindowColor", "HintWindowItemCount", "HintWindowShowStyle", "HintWindowShowWhenMatched",
    "HintWindowTransparent", "HintWindowTransparentAlpha", "HintWindowShowIcon", "LeftPanelWidth",
    "ItemInfoHeight", "ViewToolbar", "ViewStatusPane", "MainFormSizeKeeper", "WizardFormSizeKeeper",
    "MultiClipbrdEditorStateKeeper", "MultiClipbrdSelectorStateKeeper", "ClipboardCaptureDelay",
    "ClipboardCaptureChangeTrayIcon", "ClipboardCaptureMaxFormatSize", "ClipboardCaptureReadTimeout", "TrayIconHintCount", "BackupUserDatabase", "CodeEditor_OptionFlags",
    "CodeEditor_SearchAutoComplete", "CodeEditor_ReplaceAutoComplete"};

// Moves every key and nested object away from its first-start value, so a save, load or Assign
// that drops anything shows up in ExpectEverythingChanged. The editor keeper's ColumnWidth is
// deliberately left empty.
void ChangeEverything(TPreferences& config) {
  for (const KeyValue& key : kChanged) SetOrdinal(config, key.Name, key.Value);
  config.MainFormSizeKeeper.Left = -20;
  config.MainFormSizeKeeper.Top = 40;
  config.MainFormSizeKeeper.Width = 800;
  config.MainFormSizeKeeper.Height = 600;
  config.MainFormSizeKeeper.WindowState = TWindowState::wsMaximized;
  config.WizardFormSizeKeeper.Width = 500;
  config.MultiClipbrdEditorStateKeeper.LeftWidth = 180;
  config.MultiClipbrdEditorStateKeeper.EnablePreview = false;
  config.MultiClipbrdSelectorStateKeeper.ActivePageIndex = 1;
  config.MultiClipbrdSelectorStateKeeper.BottomHeight = 120;
  // Each entry pairs a column name with its width.
  config.MultiClipbrdSelectorStateKeeper.ColumnWidth = {{"Clip", 240}, {"Type", 60}};
  config.MultiClipbrdEditorStateKeeper.Width = 700;
  // Added in the order needle, haystack; the queue keeps the newest first, so it reads back as
  // haystack, needle.
  config.CodeEditor_SearchAutoComplete.Add("needle");
  config.CodeEditor_SearchAutoComplete.Add("haystack");
  config.CodeEditor_ReplaceAutoComplete.Add("thread");
  // The explorer list view settings live in a config object rather than a published property.
  config.ExplorerListViewConfig().ColumnWidth = {{"Command", 120}, {"Description", 300}};
}

// Checks everything ChangeEverything set, plus two values it never touched.
void ExpectEverythingChanged(TPreferences& config) {
  for (const KeyValue& key : kChanged) EXPECT_EQ(Ordinal(config, key.Name), key.Value) << key.Name;
  EXPECT_EQ(config.MainFormSizeKeeper.Left, -20);
  EXPECT_EQ(config.MainFormSizeKeeper.Top, 40);
  EXPECT_EQ(config.MainFormSizeKeeper.Width, 800);
  EXPECT_EQ(config.MainFormSizeKeeper.Height, 600);
  EXPECT_EQ(config.MainFormSizeKeeper.WindowState, TWindowState::wsMaximized);
  EXPECT_EQ(config.WizardFormSizeKeeper.Width, 500);
  EXPECT_EQ(config.MultiClipbrdEditorStateKeeper.LeftWidth, 180);
  EXPECT_FALSE(config.MultiClipbrdEditorStateKeeper.EnablePreview);
  EXPECT_EQ(config.MultiClipbrdSelectorStateKeeper.ActivePageIndex, 1);
  EXPECT_EQ(config.MultiClipbrdSelectorStateKeeper.BottomHeight, 120);
  EXPECT_EQ(config.MultiClipbrdSelectorStateKeeper.ColumnWidth, (TStringList{{"Clip", 240}, {"Type", 60}}));
  EXPECT_EQ(config.MultiClipbrdEditorStateKeeper.Width, 700);
  // ChangeEverything gave only the selector keeper column widths, so an empty list here shows they
  // did not leak into the editor keeper and that an empty list survives.
  EXPECT_TRUE(config.MultiClipbrdEditorStateKeeper.ColumnWidth.empty());
  // Queue items carry a value of 0, and the newest entry comes first.
  EXPECT_EQ(config.CodeEditor_SearchAutoComplete.StringList, (TStringList{{"haystack", 0}, {"needle", 0}}));
  EXPECT_EQ(config.CodeEditor_ReplaceAutoComplete.StringList, (TStringList{{"thread", 0}}));
  EXPECT_EQ(config.ExplorerListViewConfig().ColumnWidth, (TStringList{{"Command", 120}, {"Description", 300}}));
}

// Compares every integer key with kDefaults, then checks the nested objects' first-start state.
TEST(PreferenceDefaults, FirstStartValuesOfEveryKey) {
  TPreferences config;
  for (const KeyValue& key : kDefaults) EXPECT_EQ(Ordinal(config, key.Name), key.Value) << key.Name;
  // The braced list needs a single element type, so the two multi-clipboard keepers are cast to
  // their TControlSizeKeeper base.
  for (const TControlSizeKeeper* keeper :
       {&config.MainFormSizeKeeper, &config.WizardFormSizeKeeper,
        static_cast<TControlSizeKeeper*>(&config.MultiClipbrdEditorStateKeeper),
        static_cast<TControlSizeKeeper*>(&config.MultiClipbrdSelectorStateKeeper)}) {
    EXPECT_EQ(keeper->Width, -1);  // nothing stored yet
    EXPECT_EQ(keeper->WindowState, TWindowState::wsNormal);
  }
  for (const TMultiClipbrdUIStateKeeper* keeper :
       {&config.MultiClipbrdEditorStateKeeper, &config.MultiClipbrdSelectorStateKeeper}) {
    EXPECT_TRUE(keeper->EnablePreview);
    EXPECT_TRUE(keeper->ViewToolbar);
    EXPECT_EQ(keeper->ActivePageIndex, 0);
  }
  EXPECT_TRUE(config.CodeEditor_SearchAutoComplete.StringList.empty());
  EXPECT_TRUE(config.CodeEditor_ReplaceAutoComplete.StringList.empty());
  // ASSERT rather than EXPECT, so ConfigObjectName(0) is never asked of an empty set.
  ASSERT_EQ(config.ConfigObjectCount(), 1u);
  EXPECT_EQ(config.ConfigObjectName(0), "ExplorerListViewConfigObject");
  EXPECT_TRUE(config.ExplorerListViewConfig().ColumnWidth.empty());
}

// Reset must undo every kind of change ChangeEverything made: integers, keeper fields, queue
// contents and config object lists.
TEST(PreferenceDefaults, ResetBringsBackEveryDefault) {
  TPreferences config;
  ChangeEverything(config);
  config.ResetToDefaults();
  for (const KeyValue& key : kDefaults) EXPECT_EQ(Ordinal(config, key.Name), key.Value) << key.Name;
  EXPECT_EQ(config.MainFormSizeKeeper.Width, -1);
  EXPECT_EQ(config.MultiClipbrdSelectorStateKeeper.ActivePageIndex, 0);
  EXPECT_TRUE(config.CodeEditor_SearchAutoComplete.StringList.empty());
  EXPECT_TRUE(config.ExplorerListViewConfig().ColumnWidth.empty());
}

// Each test gets a fresh scratch folder. path_ is initialised after folder_ only because it is
// declared after it, so the two members must keep this order.
class PreferenceFile : public ::testing::Test {
 protected:
  ScratchFolder folder_;
  WideString path_ = TPreferences::PreferencesPath(folder_.File(""));
};

TEST_F(PreferenceFile, PathIsInTheDataFolder) {
  // The folder is passed with its trailing separator, and the fixed file name is appended straight
  // after it.
  EXPECT_EQ(TPreferences::PreferencesPath(u"C:\\data\\"), u"C:\\data\\Quillora.prefer");
}

// Full round trip through a real file. The file was readable, so nothing is kept aside, and
// LoadedTrayIconHintCount reports the 2 that was read.
TEST_F(PreferenceFile, EveryKeySurvivesSaveAndLoad) {
  TPreferences saved;
  ChangeEverything(saved);
  ASSERT_TRUE(saved.SavePreferences(path_, StoredFormat()));

  TPreferences loaded;
  loaded.LoadPreferences(path_);
  ExpectEverythingChanged(loaded);
  EXPECT_EQ(loaded.LoadedTrayIconHintCount(), 2);
  EXPECT_TRUE(loaded.KeptCopy().empty());
}

// On Windows the default save format must be detected as XML; elsewhere the same layout is checked
// in the binary format.
TEST_F(PreferenceFile, LayoutIsOnePairPerKeyInOrderWithObjectsAsChildNodes) {
  TPreferences config;
  ChangeEverything(config);
#ifdef _WIN32
  config.SavePreferences(path_);  // the program's own format
  EXPECT_EQ(DetectNameValueTreeFormat(path_), "xml");
#else
  // Without the XML engine only the layout can be checked, in another format.
  config.SavePreferences(path_, StoredFormat());
#endif
  const INameValueTreePtr tree = OpenNameValueTree(path_);
  const INameValueNodePtr root = tree->GetRoot();
  std::vector<std::string> names;
  // Only pairs are collected; child nodes are not pairs, so their names never enter this list.
  for (size_t i = 0; i < root->PairCount(); ++i) names.push_back(root->GetPair(i)->GetName());
  EXPECT_EQ(names, kStoredOrder);

  // An object-valued key stores the name of a child node as its string, and FindNode on the same
  // node resolves it.
  const INameValueNodePtr mainForm = root->FindNode(root->FindPair("MainFormSizeKeeper")->GetString({}));
  ASSERT_TRUE(mainForm);
  EXPECT_EQ(ReadInt(mainForm->FindPair("Width"), 0), 800);
  // WindowState is stored as its ordinal: the wsMaximized set by ChangeEverything is written as 2.
  EXPECT_EQ(ReadInt(mainForm->FindPair("WindowState"), 0), 2);
  const INameValueNodePtr selector =
      root->FindNode(root->FindPair("MultiClipbrdSelectorStateKeeper")->GetString({}));
  ASSERT_TRUE(selector);
  EXPECT_EQ(ReadInt(selector->FindPair("ActivePageIndex"), 0), 1);
  const INameValueNodePtr search = root->FindNode(root->FindPair("CodeEditor_SearchAutoComplete")->GetString({}));
  ASSERT_TRUE(search);
  // The queue's StringList is one more reference down; each of its items is a child node whose
  // string is the text.
  const INameValueNodePtr strings = search->FindNode(search->FindPair("StringList")->GetString({}));
  ASSERT_TRUE(strings);
  ASSERT_EQ(strings->NodeCount(), 2u);
  // The newest entry is stored first.
  EXPECT_EQ(strings->GetNode(0)->GetString({}), "haystack");

  // Config objects are not referenced by any pair; they are found under a fixed node name.
  const INameValueNodePtr explorer = root->FindNode("ExplorerListViewConfigObject");
  ASSERT_TRUE(explorer);
  EXPECT_TRUE(explorer->FindPair("ColumnWidth"));
}

// Loading a missing file leaves the in-memory values alone, keeps no copy and writes nothing: the
// folder stays empty.
TEST_F(PreferenceFile, MissingFileKeepsCurrentValuesAndCreatesNothing) {
  TPreferences config;
  config.PopupRowCount = 11;
  config.LoadPreferences(path_);
  EXPECT_EQ(config.PopupRowCount, 11);
  EXPECT_TRUE(config.KeptCopy().empty());
  EXPECT_EQ(folder_.EntryCount(), 0u);
}

// The preferences tree a test fills by hand, as an older version or a user might have left it.
class HandEditedPreferences : public ::testing::TestWithParam<std::string> {
 protected:
  // One tree per format parameter. root_ is taken from tree_, which works only because tree_ is
  // declared, and so constructed, first.
  HandEditedPreferences() : tree_(CreateNameValueTree(GetParam())), root_(tree_->GetRoot()) {}

  // Loads the tree through a file of its format, as the program would.
  void Load(TPreferences& config) {
    // The tree goes through a real file at the real path, so loading detects its format just as it
    // would for a user's file.
    const WideString path = TPreferences::PreferencesPath(folder_.File(""));
    tree_->SaveToFile(path);
    config.LoadPreferences(path);
    // This ASSERT only leaves the helper; the calling test carries on and reports its own
    // expectations as well.
    ASSERT_TRUE(config.KeptCopy().empty()) << "a readable file must not be kept aside";
  }

  ScratchFolder folder_;
  INameValueTreePtr tree_;
  INameValueNodePtr root_;
};

// Each stored value lies outside its key's range and must come back as the nearest bound. For
// example, -5 rows becomes 1, an alpha of 300 becomes 255, 2^30 for ItemInfoHeight becomes 32767,
// and a max format size of 0 becomes 1024.
TEST_P(HandEditedPreferences, OutOfRangeValuesAreBroughtIntoRange) {
  const std::vector<KeyValue> stored = {
      {"PopupRowCount", -5},           {"PopupColumnCount", 0},        {"HintWindowItemCount", 999},
      {"HintWindowTransparentAlpha", 300}, {"ClipboardCaptureDelay", -100}, {"TrayIconHintCount", 100000},
      {"LeftPanelWidth", -10},         {"ItemInfoHeight", 1 << 30},
      {"ClipboardCaptureMaxFormatSize", 0}, {"ClipboardCaptureReadTimeout", 1 << 30},
  };
  const std::vector<KeyValue> expected = {
      {"PopupRowCount", 1},            {"PopupColumnCount", 1},        {"HintWindowItemCount", 5},
      {"HintWindowTransparentAlpha", 255}, {"ClipboardCaptureDelay", 0},  {"TrayIconHintCount", 100},
      {"LeftPanelWidth", 0},           {"ItemInfoHeight", 32767},
      {"ClipboardCaptureMaxFormatSize", 1024}, {"ClipboardCaptureReadTimeout", 60000},
  };
  // PutInt writes an integer pair under the given node of the tree.
  for (const KeyValue& key : stored) PutInt(*tree_, root_, key.Name, key.Value);
  TPreferences config;
  Load(config);
  for (const KeyValue& key : expected) EXPECT_EQ(Ordinal(config, key.Name), key.Value) << key.Name;
}

// Values that cannot be clamped must be replaced by the key's default. The keys are loaded into a
// config whose own values differ from those defaults, which shows the fallback is not simply the
// value held before loading.
TEST_P(HandEditedPreferences, BadValuesFallBackToTheKeysDefaultAndTheRestLoads) {
  // Enumerations, Booleans, colours and shortcut codes have no nearest valid value.
  PutInt(*tree_, root_, "HintWindowShowStyle", 7);
  PutInt(*tree_, root_, "EnableCommand", 2);
  PutInt(*tree_, root_, "HintWindowColor", 0x01000000);
  PutInt(*tree_, root_, "MainHotkey", 0x00010000 | 0x41);
  // Values that are not integers at all.
  PutString(*tree_, root_, "PopupRowCount", "ab");
  PutString(*tree_, root_, "PopupColumnCount", "x");
  // Good values beside them still count.
  PutInt(*tree_, root_, "TrayIconHintCount", 3);
  PutInt(*tree_, root_, "ShowHintWindow", 0);

  TPreferences config;
  // These differ from the defaults (ssAlwaysVisible, true, 8) that the assertions below expect.
  config.HintWindowShowStyle = THintWindowShowStyle::ssAutoPopup;
  config.EnableCommand = false;
  config.PopupRowCount = 30;
  Load(config);
  EXPECT_EQ(config.HintWindowShowStyle, THintWindowShowStyle::ssAlwaysVisible);
  EXPECT_TRUE(config.EnableCommand);
  EXPECT_EQ(config.HintWindowColor, 0xDEFEFEu);
  EXPECT_EQ(config.MainHotkey, 0x7Bu);
  // A non-integer string yields the default 8, not the 30 the config held before loading.
  EXPECT_EQ(config.PopupRowCount, 8);
  EXPECT_EQ(config.PopupColumnCount, 2);
  EXPECT_EQ(config.TrayIconHintCount, 3);
  EXPECT_FALSE(config.ShowHintWindow);
}

// A key the file lacks keeps its current value (here the default of true), while the key that is
// present still loads: 1 maps to ssAutoPopup.
TEST_P(HandEditedPreferences, KeysTheFileLacksKeepTheirValues) {
  // An older version wrote no HintWindowShowIcon.
  PutInt(*tree_, root_, "HintWindowShowStyle", 1);
  TPreferences config;
  Load(config);
  EXPECT_TRUE(config.HintWindowShowIcon);
  EXPECT_EQ(config.HintWindowShowStyle, THintWindowShowStyle::ssAutoPopup);
}

// Hand-builds a keeper with bad fields, a queue holding more items than allowed, and a dangling
// reference. The queue's own child is also named _obj_1, which is expected to resolve within the
// queue rather than to the root's _obj_1.
TEST_P(HandEditedPreferences, NestedObjectsAreCheckedAndListsBounded) {
  INameValueNodePtr keeper = tree_->CreateNode();
  keeper->SetName("_obj_1");
  // Expected on load: Width -500 becomes -1 (nothing stored), WindowState 9 becomes wsNormal, Left
  // 70000 is clamped to 32767, and Top "x" becomes the keeper's default 0, not the 15 set
  // beforehand.
  PutInt(*tree_, keeper, "Width", -500);
  PutInt(*tree_, keeper, "WindowState", 9);
  PutInt(*tree_, keeper, "Left", 70000);
  PutString(*tree_, keeper, "Top", "x");
  root_->AddNode(keeper);
  PutString(*tree_, root_, "MainFormSizeKeeper", "_obj_1");

  INameValueNodePtr queue = tree_->CreateNode();
  queue->SetName("_obj_2");
  INameValueNodePtr strings = tree_->CreateNode();
  strings->SetName("_obj_1");
  // 25 stored items, but only the first kMaxCount are kept in stored order. The asserts below show
  // the list running from text0 to text19, so kMaxCount is 20.
  for (int i = 0; i < 25; ++i) {
    INameValueNodePtr item = tree_->CreateNode();
    item->SetString("text" + std::to_string(i));
    strings->AddNode(item);
  }
  queue->AddNode(strings);
  PutString(*tree_, queue, "StringList", "_obj_1");
  root_->AddNode(queue);
  PutString(*tree_, root_, "CodeEditor_SearchAutoComplete", "_obj_2");
  // A reference to a node that is not there changes nothing.
  PutString(*tree_, root_, "WizardFormSizeKeeper", "_obj_9");

  TPreferences config;
  config.MainFormSizeKeeper.Top = 15;
  // This must survive because WizardFormSizeKeeper points at a node that does not exist.
  config.WizardFormSizeKeeper.Width = 321;
  Load(config);
  EXPECT_EQ(config.MainFormSizeKeeper.Width, -1);
  EXPECT_EQ(config.MainFormSizeKeeper.WindowState, TWindowState::wsNormal);
  EXPECT_EQ(config.MainFormSizeKeeper.Left, 32767);
  EXPECT_EQ(config.MainFormSizeKeeper.Top, 0);  // the keeper's own default
  EXPECT_EQ(config.WizardFormSizeKeeper.Width, 321);
  const TStringList& list = config.CodeEditor_SearchAutoComplete.StringList;
  ASSERT_EQ(list.size(), TAutoCompleteStringQueue::kMaxCount);
  EXPECT_EQ(list.front().Text, "text0");
  EXPECT_EQ(list.back().Text, "text19");
}

// Runs every hand-edited test once per format from ReadableFormats.
INSTANTIATE_TEST_SUITE_P(Formats, HandEditedPreferences, ::testing::ValuesIn(ReadableFormats()));

// An unreadable file, with the valid file it may have been (truncated) or not (garbage).
struct UnreadableCase {
  const char* Name;
  // True: the first half of a genuinely saved file. False: fixed bytes that form no tree at all.
  bool Truncated;
};

// Reuses PreferenceFile's folder and path and adds the damage case as the test parameter.
class UnreadablePreferenceFile : public PreferenceFile, public ::testing::WithParamInterface<UnreadableCase> {
 protected:
  std::vector<uint8_t> WriteUnreadable() {
    std::vector<uint8_t> bytes;
    if (GetParam().Truncated) {
      TPreferences config;
      ChangeEverything(config);
      config.SavePreferences(path_, StoredFormat());
      // The same file that path_ names, read back as raw bytes.
      bytes = ReadBytes(folder_.Path("Quillora.prefer"));
      // Integer division keeps the first half of the bytes, so the file ends mid-tree.
      bytes.resize(bytes.size() / 2);
    } else {
      bytes = {'Q', 'u', 'i', 'l', 0x00, 0xFF, '<', '?', 0x13, 0x37};
    }
    WriteBytes(folder_.Path("Quillora.prefer"), bytes);
    return bytes;
  }
};

// An unreadable file leaves every default in place and is renamed to the path plus ".unreadable-1"
// with its bytes unchanged, so no file remains at path_. A later save must not touch the kept
// copy, and the new file must reload without being kept aside.
TEST_P(UnreadablePreferenceFile, LeavesDefaultsAndIsKeptAsideNotOverwritten) {
  const std::vector<uint8_t> damaged = WriteUnreadable();
  TPreferences config;
  config.LoadPreferences(path_);
  for (const KeyValue& key : kDefaults) EXPECT_EQ(Ordinal(config, key.Name), key.Value) << key.Name;
  EXPECT_EQ(config.KeptCopy(), path_ + u".unreadable-1");
  EXPECT_EQ(ReadBytes(folder_.Path("Quillora.prefer.unreadable-1")), damaged);
  EXPECT_FALSE(FileExists(path_));

  // At exit the defaults are written; the kept copy stays as it was.
  EXPECT_TRUE(config.SavePreferences(path_, StoredFormat()));
  EXPECT_EQ(ReadBytes(folder_.Path("Quillora.prefer.unreadable-1")), damaged);
  TPreferences reloaded;
  reloaded.LoadPreferences(path_);
  EXPECT_TRUE(reloaded.KeptCopy().empty());
}

// The same config loads a second unreadable file. It takes the next free suffix, KeptCopy reports
// the newest copy, and the first copy keeps its bytes.
TEST_P(UnreadablePreferenceFile, AnEarlierKeptCopyIsNeverReplaced) {
  const std::vector<uint8_t> first = WriteUnreadable();
  TPreferences config;
  config.LoadPreferences(path_);
  const std::vector<uint8_t> second = {'s', 'e', 'c', 'o', 'n', 'd', 0x01};
  WriteBytes(folder_.Path("Quillora.prefer"), second);
  config.LoadPreferences(path_);
  EXPECT_EQ(config.KeptCopy(), path_ + u".unreadable-2");
  EXPECT_EQ(ReadBytes(folder_.Path("Quillora.prefer.unreadable-1")), first);
  EXPECT_EQ(ReadBytes(folder_.Path("Quillora.prefer.unreadable-2")), second);
}

// The name generator labels the instances Garbage and Truncated instead of numbering them.
INSTANTIATE_TEST_SUITE_P(Damage, UnreadablePreferenceFile,
                         ::testing::Values(UnreadableCase{"Garbage", false}, UnreadableCase{"Truncated", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With suffixes 1 to 1000 all taken, nothing is kept aside. The test shows that saving then
// returns false and leaves the unreadable bytes in place, until MarkChanged lets the save replace
// them.
TEST_F(PreferenceFile, UnreadableFileThatCannotBeKeptAsideIsLeftAloneUntilAChange) {
  // Every kept name is taken: the file has to stay where it is.
  for (int n = 1; n <= 1000; ++n)
    WriteBytes(folder_.Path("Quillora.prefer.unreadable-" + std::to_string(n)), {'k'});
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 't', 'r', 'e', 'e'};
  WriteBytes(folder_.Path("Quillora.prefer"), garbage);

  TPreferences config;
  config.LoadPreferences(path_);
  EXPECT_TRUE(config.KeptCopy().empty());
  EXPECT_FALSE(config.SavePreferences(path_, StoredFormat()));
  EXPECT_EQ(ReadBytes(folder_.Path("Quillora.prefer")), garbage);

  config.MarkChanged();
  EXPECT_TRUE(config.SavePreferences(path_, StoredFormat()));
  EXPECT_NE(ReadBytes(folder_.Path("Quillora.prefer")), garbage);
}

// After Assign, changing the copy's integer, keeper, queue and config object must leave the source
// exactly as ChangeEverything left it, which shows none of them is shared.
TEST(PreferenceCopy, AssignCopiesDeeplyAndLeavesTheSourceAlone) {
  TPreferences global;
  ChangeEverything(global);
  TPreferences copy;
  copy.Assign(global);
  ExpectEverythingChanged(copy);

  copy.PopupRowCount = 20;
  copy.MainFormSizeKeeper.Width = 10;
  copy.CodeEditor_SearchAutoComplete.Add("other");
  copy.ExplorerListViewConfig().ColumnWidth.clear();
  ExpectEverythingChanged(global);
}

// Assign must pass the loaded delay to the target's listener exactly once, and the getter must
// agree with it.
TEST(PreferenceCopy, CaptureDelayReachesItsListenerWhenLoaded) {
  TPreferences source;
  source.SetClipboardCaptureDelay(900);
  TPreferences target;
  std::vector<int32_t> heard;
  target.SetClipboardCaptureDelayListener([&](int32_t delay) { heard.push_back(delay); });
  target.Assign(source);
  EXPECT_EQ(heard, std::vector<int32_t>{900});
  EXPECT_EQ(target.ClipboardCaptureDelay(), 900);
}

// Only the last notification is checked, since Assign may report the limits more than once; the
// ASSERT keeps back() off an empty vector.
TEST(PreferenceCopy, CaptureLimitsReachTheirListenerInRange) {
  TPreferences source;
  source.SetClipboardCaptureMaxFormatSize(1 << 20);
  source.SetClipboardCaptureReadTimeout(2500);
  TPreferences target;
  std::vector<TCaptureLimits> heard;
  target.SetClipboardCaptureLimitsListener([&](const TCaptureLimits& limits) { heard.push_back(limits); });
  target.Assign(source);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back(), (TCaptureLimits{1 << 20, 2500}));
  EXPECT_EQ(target.ClipboardCaptureLimits(), (TCaptureLimits{1 << 20, 2500}));
  // Set directly (the dialog), an absurd value is brought into range too.
  target.SetClipboardCaptureReadTimeout(-1);
  // A read timeout of -1 set directly is raised to kShortestReadTimeout, and the listener hears
  // the corrected limits.
  EXPECT_EQ(heard.back(), (TCaptureLimits{1 << 20, TCaptureLimits::kShortestReadTimeout}));
}

// Adding t0 to t24 keeps t24 down to t5 (20 entries). The blank "  " is ignored, since t24 stays
// second. Adding T10 removes t10 as a case-insensitive duplicate and puts T10 first, so the count
// stays 20 and t5 stays last.
TEST(AutoCompleteHistory, MostRecentFirstWithoutCaseDuplicatesAndBounded) {
  TAutoCompleteStringQueue queue;
  for (int i = 0; i < 25; ++i) queue.Add("t" + std::to_string(i));
  queue.Add("  ");
  queue.Add("T10");
  ASSERT_EQ(queue.StringList.size(), TAutoCompleteStringQueue::kMaxCount);
  EXPECT_EQ(queue.StringList[0].Text, "T10");
  EXPECT_EQ(queue.StringList[1].Text, "t24");
  EXPECT_EQ(std::count_if(queue.StringList.begin(), queue.StringList.end(),
                          [](const TStringListItem& item) { return item.Text == "t10"; }),
            0);
  EXPECT_EQ(queue.StringList.back().Text, "t5");
}

}  // namespace
}  // namespace quillora
