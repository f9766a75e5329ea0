#pragma once
// The user's preferences: every setting of the program as published properties, kept in
// "Quillora.prefer" in the data folder. A damaged or hand-edited file never stops start-up:
// a bad value falls back to its key's default, a value out of range is brought into range,
// and a file that can't be read at all is kept aside under another name instead of being
// overwritten at exit.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/capture_limits.h"
#include "framework/wide_string.h"
#include "persistence/published_properties.h"
#include "triggering/monitor_show_style.h"

namespace quillora {

inline constexpr char16_t kPreferencesFileName[] = u"Quillora.prefer";

// What a stored integer may hold. Out of a clamped range a value is brought to the nearest
// end; out of a strict range (enumerations, Booleans, shortcut codes) it is replaced by the
// key's default.
struct TValueRule {
  enum class TKind { Any, Clamp, Strict, Shortcut };
  TKind Kind = TKind::Any;
  int64_t Min = 0;
  int64_t Max = 0;

  static TValueRule Any() { return {}; }
  static TValueRule Clamp(int64_t min, int64_t max) { return {TKind::Clamp, min, max}; }
  static TValueRule Strict(int64_t min, int64_t max) { return {TKind::Strict, min, max}; }
  static TValueRule Boolean() { return Strict(0, 1); }
  // A shortcut code: bits 16-26 are zero.
  static TValueRule Shortcut() { return {TKind::Shortcut, 0, 0}; }

  // The value to keep for a stored value, given the key's default.
  int32_t Apply(int32_t stored, int32_t defaultValue) const;
};

// A persistent object whose stored integers obey rules and whose lists have a bound.
class TCheckedPersistent : public TPersistent {
 public:
  // The rule of an ordinal property by name; Any for names without one.
  virtual TValueRule RuleOf(const std::string& name) const { return TValueRule::Any(); }
  // At most this many entries of a list property are read.
  virtual size_t MaxListEntries(const std::string& name) const { return 1000; }
  // A fresh object of the same class with its defaults, to fall back on per key.
  virtual std::unique_ptr<TCheckedPersistent> CreateDefault() const = 0;
};

// Reads the object's published properties from the node. Unlike LoadProperties nothing in
// the node makes it fail: a pair that can't be read as its kind, or that breaks its rule,
// gives the key's default; a missing pair or child node keeps the current value.
void LoadPropertiesChecked(TCheckedPersistent& object, INameValueTree& tree, const INameValueNodePtr& node);

enum class TWindowState : int32_t { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// A window's placement between runs (the window side that captures and applies it is the
// Windows layer's). Width -1 means nothing stored yet.
class TControlSizeKeeper : public TCheckedPersistent {
 public:
  const TPropertyTable& PublishedProperties() const override;
  TValueRule RuleOf(const std::string& name) const override;
  std::unique_ptr<TCheckedPersistent> CreateDefault() const override;

  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = -1;
  int32_t Height = 0;
  TWindowState WindowState = TWindowState::wsNormal;
  bool KeepOnScreen = true;  // not stored
};

// The layout of the clip explorer and the clip selector, beside their placement.
class TMultiClipbrdUIStateKeeper : public TControlSizeKeeper {
 public:
  const TPropertyTable& PublishedProperties() const override;
  TValueRule RuleOf(const std::string& name) const override;
  std::unique_ptr<TCheckedPersistent> CreateDefault() const override;

  size_t MaxListEntries(const std::string& name) const override { return 16; }

  bool EnablePreview = true;
  int32_t BottomHeight = 0;
  int32_t ActivePageIndex = 0;
  int32_t LeftWidth = 0;
  bool ViewToolbar = true;
  // The clip list's column captions with their widths (96-DPI units).
  TStringList ColumnWidth;
};

// A most-recent-first history of edit-field texts.
class TAutoCompleteStringQueue : public TCheckedPersistent {
 public:
  static constexpr size_t kMaxCount = 20;
  const TPropertyTable& PublishedProperties() const override;
  size_t MaxListEntries(const std::string& name) const override { return kMaxCount; }
  std::unique_ptr<TCheckedPersistent> CreateDefault() const override;

  // Puts the text in front, dropping entries equal to it regardless of case and those
  // beyond kMaxCount; a text that is empty after trimming is ignored.
  void Add(const std::string& text);

  TStringList StringList;
};

// Settings a subsystem keeps in the preferences file as a child node of its own name.
class TPreferencesObject : public TCheckedPersistent {
 public:
  virtual void SaveTo(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void LoadFrom(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void SetDefaults() {}
};

// Column captions with their widths, of the action list view.
class TQAExplorerListViewConfigObject : public TPreferencesObject {
 public:
  const TPropertyTable& PublishedProperties() const override;
  size_t MaxListEntries(const std::string& name) const override { return 64; }
  std::unique_ptr<TCheckedPersistent> CreateDefault() const override;
  void SetDefaults() override { ColumnWidth.clear(); }

  TStringList ColumnWidth;
};

class TPreferences : public TCheckedPersistent {
 public:
  TPreferences();
  TPreferences(const TPreferences&) = delete;
  TPreferences& operator=(const TPreferences&) = delete;

  const TPropertyTable& PublishedProperties() const override;
  TValueRule RuleOf(const std::string& name) const override;
  std::unique_ptr<TCheckedPersistent> CreateDefault() const override;

  // Every configuration object's defaults, then those of the preferences themselves.
  void ResetToDefaults();

  // Data folder (ending with a separator) + "Quillora.prefer".
  static WideString PreferencesPath(const WideString& dataFolder);

  // Reads the file. A missing file keeps the current values. A file that can't be read as a
  // tree keeps them too and is renamed aside (KeptCopy names it); when even that fails the
  // file stays and SavePreferences leaves it alone until the preferences change.
  void LoadPreferences(const WideString& fileName);
  // Writes every preference (atomically) as a tree of the format: "xml" for the program.
  // Returns false, writing nothing, when the file is an unreadable one that could not be
  // kept aside and nothing changed since it was loaded.
  bool SavePreferences(const WideString& fileName, const std::string& format = "xml");
  // The name an unreadable file was kept under by the last load; empty when none.
  const WideString& KeptCopy() const { return keptCopy_; }
  // The dialog and the windows that change preferences say so, which allows saving over an
  // unreadable file that could not be kept aside.
  void MarkChanged() { changed_ = true; }

  // The preferences and every configuration object written into a node and read back.
  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node);
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node);

  // A deep copy of the source's stored state (through an in-memory tree); counts as a change.
  void Assign(TPreferences& source);

  size_t ConfigObjectCount() const { return configObjects_.size(); }
  TPreferencesObject& ConfigObject(size_t index) { return *configObjects_.at(index).Object; }
  const std::string& ConfigObjectName(size_t index) const { return configObjects_.at(index).Name; }
  TQAExplorerListViewConfigObject& ExplorerListViewConfig();

  int32_t ClipboardCaptureDelay() const { return clipboardCaptureDelay_; }
  // Stores the delay and hands it to the listener (the multiple clipboard, once it exists).
  void SetClipboardCaptureDelay(int32_t milliseconds);
  void SetClipboardCaptureDelayListener(std::function<void(int32_t)> listener);
  // How much one capture reads: bytes per format, milliseconds per snapshot. The setters bring
  // a value into its range and hand both limits to the listener (the multiple clipboard).
  int32_t ClipboardCaptureMaxFormatSize() const { return captureLimits_.MaxFormatSize; }
  void SetClipboardCaptureMaxFormatSize(int32_t bytes);
  int32_t ClipboardCaptureReadTimeout() const { return captureLimits_.ReadTimeout; }
  void SetClipboardCaptureReadTimeout(int32_t milliseconds);
  const TCaptureLimits& ClipboardCaptureLimits() const { return captureLimits_; }
  void SetClipboardCaptureLimitsListener(std::function<void(const TCaptureLimits&)> listener);

  // TrayIconHintCount as the last load found it.
  int32_t LoadedTrayIconHintCount() const { return loadedTrayIconHintCount_; }

  // The published properties, in their stored order.
  uint32_t MainHotkey = 0;
  uint32_t SecondaryHotkey = 0;
  uint32_t ToggleEnableHotkey = 0;
  bool InputBoxVisible = false;
  bool MRUVisible = false;
  bool ShowDescription = false;
  int32_t PopupRowCount = 0;
  int32_t PopupColumnCount = 0;
  bool EnableCommand = false;
  bool PopupShowTip = false;
  bool AutoRun = false;
  bool ShowHintWindow = false;
  uint32_t HintWindowColor = 0;
  int32_t HintWindowItemCount = 0;
  THintWindowShowStyle HintWindowShowStyle = THintWindowShowStyle::ssAlwaysVisible;
  bool HintWindowShowWhenMatched = false;
  bool HintWindowTransparent = false;
  int32_t HintWindowTransparentAlpha = 0;
  bool HintWindowShowIcon = false;
  int32_t LeftPanelWidth = 0;
  int32_t ItemInfoHeight = 0;
  bool ViewToolbar = false;
  bool ViewStatusPane = false;
  TControlSizeKeeper MainFormSizeKeeper;
  TControlSizeKeeper WizardFormSizeKeeper;
  TMultiClipbrdUIStateKeeper MultiClipbrdEditorStateKeeper;
  TMultiClipbrdUIStateKeeper MultiClipbrdSelectorStateKeeper;
  // ClipboardCaptureDelay comes here in the stored order (through its setter).
  bool ClipboardCaptureChangeTrayIcon = false;
  // ClipboardCaptureMaxFormatSize and ClipboardCaptureReadTimeout come here (their setters).
  int32_t TrayIconHintCount = 0;
  bool BackupUserDatabase = false;
  uint32_t CodeEditor_OptionFlags = 0;
  TAutoCompleteStringQueue CodeEditor_SearchAutoComplete;
  TAutoCompleteStringQueue CodeEditor_ReplaceAutoComplete;

 private:
  struct TRegisteredObject {
    std::string Name;
    std::unique_ptr<TPreferencesObject> Object;
  };
  void RegisterConfigObject(std::string name, std::unique_ptr<TPreferencesObject> object);

  int32_t clipboardCaptureDelay_ = 0;
  std::function<void(int32_t)> clipboardCaptureDelayListener_;
  TCaptureLimits captureLimits_;
  std::function<void(const TCaptureLimits&)> captureLimitsListener_;
  std::vector<TRegisteredObject> configObjects_;
  int32_t loadedTrayIconHintCount_ = 0;
  WideString keptCopy_;
  // The unreadable file that stays where it was, and whether anything changed since.
  WideString unreadableFile_;
  bool changed_ = false;
};

}  // namespace quillora
