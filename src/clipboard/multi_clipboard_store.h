#pragma once
// Clip stores and the process-wide multiple clipboard manager. A store is one folder on disk
// ("clipindex.dat" and one data file per clip) holding a category tree; each multiple
// clipboard action owns one. The manager offers every captured clipboard change to the
// stores in turn. The system clipboard is reached through IClipboardReader: in the program
// a capture (clipboard_capture.h) serving the snapshot it took; the tests give their own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clipboard/app_format_profiles.h"
#include "clipboard/capture_limits.h"
#include "clipboard/clip.h"
#include "clipboard/clip_category.h"
#include "framework/environment_names.h"
#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"

namespace quillora {

class TMultiClipboardManager;

// The live clipboard as the clips read it.
class IClipboardReader {
 public:
  virtual ~IClipboardReader() = default;
  // Replaces the clip's formats with the clipboard's (asking clip.AcceptFormat); throws when
  // the clipboard can't be read.
  virtual void ReadClipboard(TMultiClipboard& clip) = 0;
  virtual TClipDigest ComputeDigest(const TSystemClipboard& formats) const = 0;
};

using TPathExpander = std::function<WideString(const WideString&)>;

// A store ("filter"): a folder with an index and the clips' data files, and its category
// tree. Main thread only.
class TMultiClipboardFilter final : public IClipStore {
 public:
  static constexpr char kIndexFileName[] = "clipindex.dat";

  explicit TMultiClipboardFilter(TPathExpander expander = ExpandEnvironmentFromProcess,
                                 std::unique_ptr<IClipFiles> files = std::make_unique<TClipFiles>(),
                                 const IClipClock& clock = SystemClipClock());
  ~TMultiClipboardFilter() override;
  TMultiClipboardFilter(const TMultiClipboardFilter&) = delete;
  TMultiClipboardFilter& operator=(const TMultiClipboardFilter&) = delete;

  // The path as configured (a separator added at its end); the folder has environment
  // variables expanded.
  void SetStorePath(const WideString& path);
  const WideString& StorePath() const { return storePath_; }
  WideString IndexFilePath() const;

  // The pair "StorePath" of the action's "MC_Filter" node.
  void SaveConfig(INameValueTree& tree, const INameValueNodePtr& node) const;
  void LoadConfig(INameValueTree& tree, const INameValueNodePtr& node);

  // Creates the folder (with parents) and reads the index when there is one; a store without
  // an index starts empty. Raises EUIException ("Error load Multiple Clipboard"). Once. A
  // store without a folder (no path configured) stays unloaded.
  void Load();
  // Load succeeded. Until then the store captures nothing and Save writes nothing, so an
  // index that is not read yet (or could not be read) is never replaced by a partial one.
  bool Loaded() const { return loaded_; }
  // Writes the index (a binary tree); raises EUIException ("Error save Multiple Clipboard").
  void SaveIndexFile();
  // The index, then the data files of the modified clips (nothing unless loaded).
  void Save();
  // Every clip and category in the trash can loses its data files and is freed.
  void EmptyTrash();
  // Offers a change to the category tree; true when a category took it (never before the
  // store is loaded). Every fourth capture rewrites the index.
  bool Capture(const TMultiClipboardInfo& info);
  // A capture went into the tree: every fourth rewrites the index.
  void NoteCapture();
  // The data file name of a clip whose file is being written while it is in no list yet;
  // no other clip is given it meanwhile.
  void ReserveDataFileName(const WideString& name);
  void ReleaseDataFileName(const WideString& name);
  // Rebuilt on every call.
  TMultiClipboardMRUList& RecentClips();

  TMultiClipboardCategory& RootCategory() { return *rootCategory_; }
  TMultiClipboardTrashCan& TrashCan() { return *trashCan_; }
  bool Changed() const { return changed_; }
  void SetChanged(bool changed) { changed_ = changed; }

  TMultiClipboardManager* Manager() const { return manager_; }

  // IClipStore
  WideString StoreFolder() const override { return storeFolder_; }
  IClipFiles& Files() override { return *files_; }
  const IClipClock& Clock() const override { return clock_; }
  void ReadClipboard(TMultiClipboard& clip) override;
  TClipDigest ComputeDigest(const TSystemClipboard& formats) const override;
  TClipFormatFilter FormatFilterFor(const WideString& ownerFile) override;
  void CaptureBegin() override;
  void CaptureEnd(const TMultiClipboard* clip) override;
  void ClipAdded() override { changed_ = true; }
  bool DataFileNameReserved(WideStringView name) const override;

 private:
  friend class TMultiClipboardManager;
  void CreateFolder() const;

  TPathExpander expander_;
  std::unique_ptr<IClipFiles> files_;
  const IClipClock& clock_;
  WideString storePath_;
  WideString storeFolder_;
  TMultiClipboardList rootList_;
  TMultiClipboardCategory* rootCategory_ = nullptr;
  TMultiClipboardTrashCan* trashCan_ = nullptr;
  TMultiClipboardMRUList recentClips_;
  bool changed_ = true;
  bool loaded_ = false;
  int captureCounter_ = 0;
  std::vector<WideString> reservedNames_;
  TMultiClipboardManager* manager_ = nullptr;
};

// The stores of all multiple clipboard actions and what the capture needs from the rest of
// the program. The application object owns the program's one; the tests make their own.
class TMultiClipboardManager {
 public:
  static constexpr int kDefaultCaptureDelay = 300;

  TMultiClipboardManager() = default;
  ~TMultiClipboardManager();
  TMultiClipboardManager(const TMultiClipboardManager&) = delete;
  TMultiClipboardManager& operator=(const TMultiClipboardManager&) = delete;

  // Stores in the order their actions were created; not owned. A store leaves before it is
  // freed (its destructor sees to that).
  void AddStore(TMultiClipboardFilter& store);
  void RemoveStore(TMultiClipboardFilter& store);
  size_t StoreCount() const { return stores_.size(); }
  TMultiClipboardFilter& Store(size_t index) const { return *stores_.at(index); }

  // Off while the program pastes a clip of its own.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  // Below 0 is the default.
  int CaptureDelay() const { return captureDelay_; }
  void SetCaptureDelay(int milliseconds);
  // How much a capture reads; values out of range are brought into it.
  const TCaptureLimits& CaptureLimits() const { return captureLimits_; }
  void SetCaptureLimits(const TCaptureLimits& limits) { captureLimits_ = limits.Clamped(); }

  // Offers the change to every store in turn until one takes it.
  bool CaptureIntoStores(const TMultiClipboardInfo& info);
  // Where CaptureIntoStores would put the change: the first store whose tree has a list
  // that takes it; both none when no store does.
  struct TCaptureTarget {
    TMultiClipboardFilter* Store = nullptr;
    TMultiClipboardList* List = nullptr;
  };
  TCaptureTarget FindCaptureTarget(const TMultiClipboardInfo& info) const;

  // Wiring. The reader is the live clipboard; the format profiles narrow what a clip takes
  // from each program (none: every format); the events go to the main window.
  void SetClipboardReader(IClipboardReader* reader) { reader_ = reader; }
  IClipboardReader* ClipboardReader() const { return reader_; }
  void SetFormatProfiles(TAppClipboardFormatProfileManager* profiles) { profiles_ = profiles; }
  TAppClipboardFormatProfileManager* FormatProfiles() const { return profiles_; }
  // The filter of the owner program's format profile; empty (every format) without profiles
  // or owner.
  TClipFormatFilter FormatFilterFor(const WideString& ownerFile) const;
  std::function<void()> OnCaptureBegin;
  std::function<void(const TMultiClipboard* clip)> OnCaptureEnd;
  // The list of stores or the delay changed (the monitor follows).
  std::function<void()> OnStoresChanged;
  std::function<void(int delay)> OnCaptureDelayChanged;

 private:
  std::vector<TMultiClipboardFilter*> stores_;
  bool enabled_ = true;
  int captureDelay_ = kDefaultCaptureDelay;
  TCaptureLimits captureLimits_;
  IClipboardReader* reader_ = nullptr;
  TAppClipboardFormatProfileManager* profiles_ = nullptr;
};

}  // namespace quillora
