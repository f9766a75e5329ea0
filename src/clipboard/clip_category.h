#pragma once
// Categories of the multiple clipboard: each owns a list of clips and sub-categories with
// the rules that decide what it captures (auto capture, duplicates, content types,
// programs included or excluded) and how long its clips live (purging by count, age or
// disk usage). The trash can is a category that never captures. The recent-clips list is
// built on demand from a store's whole tree.
#include <cstdint>
#include <memory>
#include <vector>

#include "clipboard/clip.h"

namespace quillora {

class TMultiClipboardCategory;

// List options ("MCList_options_").
constexpr uint32_t kListAllowDuplicates = 1;
constexpr uint32_t kListAutoCapture = 2;

enum class TClipPurgeType : int32_t { None = 0, ByCount = 1, ByAge = 2, ByDiskUsage = 3 };

// Bit n for content type n (1..6); all six make 126.
constexpr uint8_t kAllContentTypes = 0x7E;

// Program file paths, compared as UTF-16 ignoring case; no entry twice.
class TClipProgramList {
 public:
  const std::vector<WideString>& Items() const { return items_; }
  bool Empty() const { return items_.empty(); }
  bool Contains(WideStringView path) const;
  // False when it was there already (ignoring case).
  bool Add(WideString path);
  bool Remove(WideStringView path);
  void Clear() { items_.clear(); }

 private:
  std::vector<WideString> items_;
};

// The items (clips and categories, newest capture first) and rules of one category.
// Owns its items. Main thread only.
class TMultiClipboardList {
 public:
  static constexpr uint32_t kDefaultOptions = kListAutoCapture;
  static constexpr int32_t kDefaultMaxCount = 100;
  static constexpr int32_t kDefaultMaxAgeMinutes = 12960;  // 9 days
  static constexpr int32_t kDefaultMaxDiskUsageKb = 10240;

  explicit TMultiClipboardList(TMultiClipboardCategory* ownerCategory = nullptr);
  ~TMultiClipboardList();
  TMultiClipboardList(const TMultiClipboardList&) = delete;
  TMultiClipboardList& operator=(const TMultiClipboardList&) = delete;

  size_t Count() const { return items_.size(); }
  TMultiClipboard& Item(size_t index) const { return *items_.at(index); }
  // -1 when the item is not in this list.
  int IndexOf(const TMultiClipboard& item) const;
  // Clips only (items minus categories).
  size_t ClipCount() const { return items_.size() - childCategories_.size(); }
  // The categories among the items, in the order they were added.
  const std::vector<TMultiClipboardCategory*>& ChildCategories() const { return childCategories_; }

  // Takes the item: its owner list becomes this list; a category's list gets this list's
  // store and the category joins the child categories.
  TMultiClipboard& Insert(size_t index, std::unique_ptr<TMultiClipboard> item);
  TMultiClipboard& Add(std::unique_ptr<TMultiClipboard> item) { return Insert(items_.size(), std::move(item)); }
  // Hands the item over (moving it elsewhere); its data file stays.
  std::unique_ptr<TMultiClipboard> Extract(size_t index);
  // The item's DeleteData, then it is removed and freed. When deleting the data fails, the
  // item stays in the list with whatever it still has, and the error reaches the caller.
  void DeleteItem(size_t index);
  // DeleteItem for every item, last to first.
  void DeleteAll();

  // The store of the tree this list belongs to; setting it reaches every sub-category.
  IClipStore* Store() const { return store_; }
  void SetStore(IClipStore* store);
  TMultiClipboardCategory* OwnerCategory() const { return ownerCategory_; }

  uint32_t Options() const { return options_; }
  void SetOptions(uint32_t options) { options_ = options; }
  bool AllowDuplicates() const { return (options_ & kListAllowDuplicates) != 0; }
  bool AutoCapture() const { return (options_ & kListAutoCapture) != 0; }
  // Bit n set for each content type n taken.
  uint8_t ContentTypes() const { return contentTypes_; }
  void SetContentTypes(uint8_t mask) { contentTypes_ = mask & kAllContentTypes; }
  bool TakesContentType(uint8_t contentType) const;
  TClipPurgeType PurgeType() const { return purgeType_; }
  void SetPurgeType(TClipPurgeType type) { purgeType_ = type; }
  int32_t MaxCount() const { return maxCount_; }
  void SetMaxCount(int32_t count) { maxCount_ = count; }
  int32_t MaxAgeMinutes() const { return maxAgeMinutes_; }
  void SetMaxAgeMinutes(int32_t minutes) { maxAgeMinutes_ = minutes; }
  int32_t MaxDiskUsageKb() const { return maxDiskUsageKb_; }
  void SetMaxDiskUsageKb(int32_t kilobytes) { maxDiskUsageKb_ = kilobytes; }
  TClipProgramList& IncludedPrograms() { return included_; }
  const TClipProgramList& IncludedPrograms() const { return included_; }
  TClipProgramList& ExcludedPrograms() { return excluded_; }
  const TClipProgramList& ExcludedPrograms() const { return excluded_; }
  // Whether this list's own rules take the change (auto capture, programs, content type);
  // sub-categories are not asked.
  bool Accepts(const TMultiClipboardInfo& info) const;

  // Offers a change to the sub-categories (last added first, depth first), then to this
  // list: when its rules take it, InsertNewClip and the purges by count, disk usage and
  // age. True when some category took it, also when the clip was then dropped. Errors of
  // InsertNewClip reach the caller (no purge then).
  bool CaptureInto(const TMultiClipboardInfo& info);
  // The list CaptureInto would capture the change into (this one or one below), or none.
  TMultiClipboardList* CapturingList(const TMultiClipboardInfo& info);
  // A clip captured elsewhere whose data file is written already: it goes to the top (its
  // formats unloaded), then the purges by count, disk usage and age.
  void AddCapturedClip(std::unique_ptr<TMultiClipboard> clip);
  // Captures a clip (through the store) and inserts it at the top, writes its data file
  // and unloads it. Dropped (null) when it has no formats, or when duplicates are not
  // allowed and a clip of this list (only) has the same digest. When reading the clipboard
  // or writing the data file fails, nothing stays in the list and the error reaches the
  // caller, who may try the capture again. CaptureBegin/CaptureEnd frame every call.
  TMultiClipboard* InsertNewClip(const TMultiClipboardInfo& info);

  // Each applies the list's purge rule when it is of that type.
  // By count: the oldest clips go until at most MaxCount remain (categories don't count).
  void PurgeByCount();
  // By age: every expired clip goes (data file and list entry at once).
  void PurgeByAge();
  // By disk usage: when TotalDiskUsage / 1024 exceeds MaxDiskUsageKb, the oldest clip
  // goes (one per call, so one per capture).
  void PurgeByDiskUsage();
  // The clip (not category) with the earliest capture time, the last one among equals;
  // -1 when there is none.
  int FindOldest() const;
  // The sum of the clips' DataFileSize (clips of earlier runs included once the store has
  // loaded; categories count 0).
  uint64_t TotalDiskUsage() const;
  // Whether the clip's age in whole minutes (either direction) exceeds MaxAgeMinutes.
  bool IsExpired(const TMultiClipboard& clip, TClipFileTime nowUtc) const;

  // The index layout: the six setting pairs, "MC_Items" (headers, categories with their
  // "ss"), "MC_AppsInclude", "MC_AppsExclude". Saving first purges expired clips when the
  // purge type is by age, so no clip stays listed whose data file is gone.
  void SaveIndex(INameValueTree& tree, const INameValueNodePtr& node);
  // Adds the items of an index; the list must have its store already (SetStore, or by
  // being in a store's tree), since clips are checked against the store's files. A clip is kept only when its data file name is a bare clip
  // file name whose file exists in the store folder (its size is taken then) and which no
  // earlier clip of this list's tree names. The program lists are replaced.
  void LoadIndex(INameValueTree& tree, const INameValueNodePtr& node);
  // The full layout (copies): the six pairs, then one unnamed node per item with its
  // "ClassID" and formats and header. No program lists.
  void SaveFull(INameValueTree& tree, const INameValueNodePtr& node);
  void LoadFull(INameValueTree& tree, const INameValueNodePtr& node);
  // The six pairs alone; a missing pair keeps the current value, a content-type mask of 0
  // keeps the current set.
  void SaveSettings(INameValueTree& tree, const INameValueNodePtr& node) const;
  void LoadSettings(INameValueTree& tree, const INameValueNodePtr& node);
  // SaveData of every clip (recursing into categories) that is modified, or of every clip
  // when onlyModified is false. Clips whose formats are not loaded keep their files.
  void SaveAllData(bool onlyModified);

 private:
  TMultiClipboard* InsertCapturedClip(std::unique_ptr<TMultiClipboard> clip);
  const IClipClock& Clock() const;
  TDataCacheManager& DataCache() const;
  void DropClipsSharingFiles();
  void DeleteWhere(const std::function<bool(const TMultiClipboard&)>& condition);

  std::vector<std::unique_ptr<TMultiClipboard>> items_;
  IClipStore* store_ = nullptr;
  uint32_t options_ = kDefaultOptions;
  uint8_t contentTypes_ = kAllContentTypes;
  TClipPurgeType purgeType_ = TClipPurgeType::ByAge;
  int32_t maxCount_ = kDefaultMaxCount;
  int32_t maxAgeMinutes_ = kDefaultMaxAgeMinutes;
  TClipProgramList included_;
  std::vector<TMultiClipboardCategory*> childCategories_;
  TMultiClipboardCategory* ownerCategory_;
  int32_t maxDiskUsageKb_ = kDefaultMaxDiskUsageKb;
  TClipProgramList excluded_;
};

// Whether a clip of the store tree that holds the clip (walked from the top list), other
// than the clip itself, has that data file name (ignoring case).
bool StoreHoldsDataFileName(const TMultiClipboard& clip, WideStringView name);

// A category: a clip without data of its own holding a list. Content type "Others",
// caption "Category".
class TMultiClipboardCategory : public TMultiClipboard {
 public:
  static const TGuid& StaticClassId();  // {BF7F996D-3EFA-4FC8-AE23-E76184C80D3C}

  explicit TMultiClipboardCategory(TDataCacheManager& cache = ClipDataCache());

  TGuid ClassID() const override { return StaticClassId(); }
  bool IsCategory() const override { return true; }
  std::string ContentTypeName() const override { return "Category"; }
  WideString MakeCaption() const override { return u"Category"; }

  TMultiClipboardList& List() { return list_; }
  const TMultiClipboardList& List() const { return list_; }

  // Every child's data, last to first; each child is then freed.
  void DeleteData() override;
  // Its own mark and every child's.
  void MarkModified() override;
  // The header, then (with children) the list's index layout in a child node "ss".
  void SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) override;
  void LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) override;
  // The header, then the list's full layout in a child node "Children".
  void SaveWithFormats(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadWithFormats(INameValueTree& tree, const INameValueNodePtr& node) override;

 private:
  TMultiClipboardList list_;
};

// Where deleted clips wait until the program shuts down; never captures, never stored.
class TMultiClipboardTrashCan : public TMultiClipboardCategory {
 public:
  static const TGuid& StaticClassId();  // {CC9B74A3-234F-476E-B740-F994EF782566}

  explicit TMultiClipboardTrashCan(TDataCacheManager& cache = ClipDataCache());
  TGuid ClassID() const override { return StaticClassId(); }
  bool IsTrashCan() const override { return true; }
};

// The most recent clips of a store's whole tree, newest first; does not own them. Valid
// until the tree changes: rebuild it before each use.
class TMultiClipboardMRUList {
 public:
  static constexpr size_t kMaxClips = 200;

  // Walks the list depth first (categories walked into) and keeps the newest kMaxClips.
  void Rebuild(const TMultiClipboardList& rootList);
  void Clear() { clips_.clear(); }
  size_t Count() const { return clips_.size(); }
  TMultiClipboard& Item(size_t index) const { return *clips_.at(index); }
  // Removes the clip from this list and deletes it from its owner list (its data file
  // goes with it).
  void DeleteClip(size_t index);

 private:
  std::vector<TMultiClipboard*> clips_;
};

}  // namespace quillora
