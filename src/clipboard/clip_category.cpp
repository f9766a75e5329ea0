/*
 * Keeps the multiple clipboard's tree of clips and categories: each TMultiClipboardList owns its
 * items, routes a captured change to the deepest accepting category, and trims its clips by count,
 * disk usage or age after each capture. Capture runs CapturingList, then InsertNewClip and
 * InsertCapturedClip, framed by the store's CaptureBegin/CaptureEnd. The store pointer is shared
 * down the tree through childCategories_, which also fixes the order in which categories are
 * offered changes. The index and full layouts are written and read through the name/value tree,
 * with one node per item identified by its "ClassID" bytes. TMultiClipboardMRUList is a flat,
 * newest-first view over the same tree that does not own its clips.
 */
#include "clipboard/clip_category.h"

#include <algorithm>
#include <set>

#include "framework/text_case.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {

// Creates the node, names it and attaches it under the parent, returning it so callers can fill
// it.
INameValueNodePtr AddNamedNode(INameValueTree& tree, const INameValueNodePtr& parent, const std::string& name) {
  INameValueNodePtr child = tree.CreateNode();
  child->SetName(name);
  parent->AddNode(child);
  return child;
}

// The item's class id when the node holds a valid one.
std::optional<TGuid> StoredClassId(const INameValueNodePtr& node) {
  // A missing pair, or one whose size differs from the id's byte count, yields nullopt, so loaders
  // skip that node instead of copying a wrong-sized buffer.
  const INameValuePairPtr pair = node->FindPair("ClassID");
  TGuid id;
  if (!pair || pair->GetSize() != id.Bytes.size()) return std::nullopt;
  pair->GetData(id.Bytes.data());
  return id;
}

// Writes an unnamed node whose only pair is the item's "ClassID"; StoredClassId reads it back to
// pick the item's class on load.
INameValueNodePtr AddItemNode(INameValueTree& tree, const INameValueNodePtr& parent, const TMultiClipboard& item) {
  INameValueNodePtr child = tree.CreateNode();
  parent->AddNode(child);
  const TGuid id = item.ClassID();
  PutData(tree, child, "ClassID", id.Bytes.data(), id.Bytes.size());
  return child;
}

// Lengths are compared first as a cheap reject before both paths are upper-cased.
bool SameProgram(WideStringView a, WideStringView b) {
  return a.size() == b.size() && ToUpperText(a) == ToUpperText(b);
}

// Every clip of the tree, depth first in list order.
template <class Visit>
void ForEachClip(const TMultiClipboardList& list, const Visit& visit) {
  // Categories are walked into but never passed to visit; only clips reach it.
  for (size_t i = 0; i < list.Count(); ++i) {
    TMultiClipboard& item = list.Item(i);
    if (item.IsCategory())
      ForEachClip(static_cast<const TMultiClipboardCategory&>(item).List(), visit);
    else
      visit(item);
  }
}

// Removes (without touching files) every clip naming a file that an earlier clip names.
void DropLaterSharers(TMultiClipboardList& list, std::set<WideString>& seen) {
  // The set holds upper-cased names across the whole walk, so a clip in a later category is
  // dropped when an earlier category named the same file.
  for (size_t i = 0; i < list.Count();) {
    TMultiClipboard& item = list.Item(i);
    if (item.IsCategory()) {
      DropLaterSharers(static_cast<TMultiClipboardCategory&>(item).List(), seen);
    } else if (!seen.insert(ToUpperText(item.StoredDataFileName())).second) {
      // Extract shifts the next item into slot i, so the index is not advanced; the returned
      // pointer is discarded, which frees the clip without calling DeleteData.
      list.Extract(i);
      continue;
    }
    ++i;
  }
}

}  // namespace

// --- TClipProgramList

bool TClipProgramList::Contains(WideStringView path) const {
  return std::any_of(items_.begin(), items_.end(), [&](const WideString& item) { return SameProgram(item, path); });
}

bool TClipProgramList::Add(WideString path) {
  if (Contains(path)) return false;
  items_.push_back(std::move(path));
  return true;
}

// Because Add never stores a path twice ignoring case, removing the first match removes the only
// one.
bool TClipProgramList::Remove(WideStringView path) {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const WideString& item) { return SameProgram(item, path); });
  if (found == items_.end()) return false;
  items_.erase(found);
  return true;
}

// --- TMultiClipboardList

TMultiClipboardList::TMultiClipboardList(TMultiClipboardCategory* ownerCategory) : ownerCategory_(ownerCategory) {}

TMultiClipboardList::~TMultiClipboardList() = default;

// Matches by address, not by content, so two equal clips still have distinct indexes.
int TMultiClipboardList::IndexOf(const TMultiClipboard& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return static_cast<int>(i);
  return -1;
}

TMultiClipboard& TMultiClipboardList::Insert(size_t index, std::unique_ptr<TMultiClipboard> item) {
  // The reference is taken before the move, since item is empty afterwards.
  TMultiClipboard& added = *item;
  // An index past the end is clamped, so Insert(99, x) on a three-item list appends.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), std::move(item));
  added.SetOwnerList(this);
  if (added.IsCategory()) {
    auto& category = static_cast<TMultiClipboardCategory&>(added);
    // The category's list gets the store before anything is loaded into it, which lets a nested
    // LoadIndex check files against the store.
    category.List().SetStore(store_);
    // Categories are recorded in insertion order, not list position; CapturingList walks this
    // vector backwards.
    childCategories_.push_back(&category);
  }
  return added;
}

std::unique_ptr<TMultiClipboard> TMultiClipboardList::Extract(size_t index) {
  // at() throws on a bad index before the list is changed.
  std::unique_ptr<TMultiClipboard> item = std::move(items_.at(index));
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  // Removes the pointer only when the item is a category; for a clip this erases nothing.
  std::erase(childCategories_, item.get());
  item->SetOwnerList(nullptr);
  return item;
}

void TMultiClipboardList::DeleteItem(size_t index) {
  // The file goes first: a clip whose file could not be deleted stays listed with it.
  Item(index).DeleteData();
  Extract(index);
}

void TMultiClipboardList::DeleteAll() {
  // Going from the end keeps the remaining indexes valid as each item is removed.
  for (size_t i = items_.size(); i-- > 0;) DeleteItem(i);
}

void TMultiClipboardList::SetStore(IClipStore* store) {
  store_ = store;
  for (TMultiClipboardCategory* category : childCategories_) category->List().SetStore(store);
}

bool TMultiClipboardList::TakesContentType(uint8_t contentType) const {
  // Types outside kContentOthers..kContentFiles are refused before shifting; with the default mask
  // 0x7E, type 3 tests bit 0x08 and is taken.
  return contentType >= kContentOthers && contentType <= kContentFiles && (contentTypes_ & (1u << contentType)) != 0;
}

bool TMultiClipboardList::Accepts(const TMultiClipboardInfo& info) const {
  // Checks run cheapest and most absolute first: a trash can or a list without auto capture
  // refuses before the program lists are consulted.
  if (ownerCategory_ && ownerCategory_->IsTrashCan()) return false;
  if (!AutoCapture()) return false;
  // An empty include list takes every program; the exclude list is then applied on top.
  if (!included_.Empty() && !included_.Contains(info.OwnerFile)) return false;
  if (!excluded_.Empty() && excluded_.Contains(info.OwnerFile)) return false;
  return TakesContentType(info.ContentType);
}

bool TMultiClipboardList::CaptureInto(const TMultiClipboardInfo& info) {
  // Purges below run only on the list that captured, not on its parents or siblings.
  TMultiClipboardList* list = CapturingList(info);
  if (!list) return false;
  list->InsertNewClip(info);
  list->PurgeByCount();
  list->PurgeByDiskUsage();
  list->PurgeByAge();
  return true;
}

TMultiClipboardList* TMultiClipboardList::CapturingList(const TMultiClipboardInfo& info) {
  // Later-added sub-categories first, and every sub-category before its parent.
  for (auto child = childCategories_.rbegin(); child != childCategories_.rend(); ++child)
    if (TMultiClipboardList* list = (*child)->List().CapturingList(info)) return list;
  return Accepts(info) ? this : nullptr;
}

// No SaveData here, since the clip's data file already exists; ClipAdded still reports it to the
// store.
void TMultiClipboardList::AddCapturedClip(std::unique_ptr<TMultiClipboard> clip) {
  Insert(0, std::move(clip));
  if (store_) store_->ClipAdded();
  PurgeByCount();
  PurgeByDiskUsage();
  PurgeByAge();
}

TMultiClipboard* TMultiClipboardList::InsertNewClip(const TMultiClipboardInfo& info) {
  // The store is read once, so the CaptureEnd calls always go to the store that received
  // CaptureBegin.
  IClipStore* store = store_;
  if (store) store->CaptureBegin();
  TMultiClipboard* stored = nullptr;
  try {
    auto clip = std::make_unique<TMultiClipboard>(DataCache());
    clip->SetOwnerList(this);
    clip->Capture(info);
    // Only this list's own clips are compared by digest; clips in sub-categories are not.
    const bool duplicate =
        !AllowDuplicates() && std::any_of(items_.begin(), items_.end(), [&](const auto& item) {
          return !item->IsCategory() && item->Digest() == clip->Digest();
        });
    // A dropped clip is freed when clip leaves scope, and CaptureEnd then receives null.
    if (clip->Formats().Count() > 0 && !duplicate) stored = InsertCapturedClip(std::move(clip));
  } catch (...) {
    // The capture can be tried again: nothing of it stays in the list.
    if (store) store->CaptureEnd(nullptr);
    throw;
  }
  if (store) store->CaptureEnd(stored);
  return stored;
}

TMultiClipboard* TMultiClipboardList::InsertCapturedClip(std::unique_ptr<TMultiClipboard> clip) {
  // The clip is listed before SaveData, so during the save it already has its owner list and
  // position.
  TMultiClipboard& added = Insert(0, std::move(clip));
  try {
    added.SaveData();
  } catch (...) {
    // A clip never stays listed without its data file.
    Extract(static_cast<size_t>(IndexOf(added)));
    throw;
  }
  // After its file is written, the clip's formats are released from memory.
  added.UnloadData();
  if (store_) store_->ClipAdded();
  return &added;
}

int TMultiClipboardList::FindOldest() const {
  int oldest = -1;
  for (size_t i = 0; i < items_.size(); ++i) {
    const TMultiClipboard& item = *items_[i];
    if (item.IsCategory()) continue;
    // With <=, the last of equal times wins: capture times 5, 3, 3 give index 2.
    if (oldest < 0 || item.CaptureTime() <= items_[static_cast<size_t>(oldest)]->CaptureTime())
      oldest = static_cast<int>(i);
  }
  return oldest;
}

void TMultiClipboardList::PurgeByCount() {
  if (purgeType_ != TClipPurgeType::ByCount) return;
  // A negative maximum counts as 0, so every clip is deleted.
  const size_t maximum = static_cast<size_t>(std::max(0, maxCount_));
  while (ClipCount() > maximum) {
    const int oldest = FindOldest();
    // Stops if no clip is left to delete; an error from DeleteItem ends the loop and reaches the
    // caller.
    if (oldest < 0) break;
    DeleteItem(static_cast<size_t>(oldest));
  }
}

void TMultiClipboardList::PurgeByDiskUsage() {
  if (purgeType_ != TClipPurgeType::ByDiskUsage) return;
  // Integer kilobytes: 10485759 bytes gives 10239, which fits in 10240; 10486784 gives 10241 and
  // one clip is deleted.
  if (static_cast<uint64_t>(std::max(0, maxDiskUsageKb_)) >= TotalDiskUsage() / 1024) return;
  const int oldest = FindOldest();
  if (oldest >= 0) DeleteItem(static_cast<size_t>(oldest));
}

void TMultiClipboardList::PurgeByAge() {
  if (purgeType_ != TClipPurgeType::ByAge) return;
  // The current time is read once so every clip is judged against the same moment.
  const TClipFileTime now = Clock().NowUtc();
  DeleteWhere([&](const TMultiClipboard& clip) { return IsExpired(clip, now); });
}

void TMultiClipboardList::DeleteWhere(const std::function<bool(const TMultiClipboard&)>& condition) {
  for (size_t i = items_.size(); i-- > 0;) {
    // Skips any index a deletion has left past the end of the list.
    if (i >= items_.size()) continue;
    const TMultiClipboard& item = *items_[i];
    if (!item.IsCategory() && condition(item)) DeleteItem(i);
  }
}

uint64_t TMultiClipboardList::TotalDiskUsage() const {
  uint64_t total = 0;
  // Only this list's clips count; sub-categories' files are not included.
  for (const auto& item : items_)
    if (!item->IsCategory()) total += item->DataFileSize();
  return total;
}

bool TMultiClipboardList::IsExpired(const TMultiClipboard& clip, TClipFileTime nowUtc) const {
  const TClipFileTime difference = nowUtc - clip.CaptureTime();
  // The absolute difference is used, so a capture time in the future also ages; division
  // truncates, so 12960.9 minutes is 12960 and is not over a 12960 limit.
  const TClipFileTime minutes = (difference < 0 ? -difference : difference) / kFileTimeTicksPerMinute;
  return minutes > maxAgeMinutes_;
}

// Without a store, the system clock and the shared data cache are used instead.
const IClipClock& TMultiClipboardList::Clock() const { return store_ ? store_->Clock() : SystemClipClock(); }

TDataCacheManager& TMultiClipboardList::DataCache() const { return store_ ? store_->DataCache() : ClipDataCache(); }

void TMultiClipboardList::SaveSettings(INameValueTree& tree, const INameValueNodePtr& node) const {
  PutInt(tree, node, "MCList_options_", static_cast<int32_t>(options_));
  PutInt(tree, node, "MCList_PurgeType_", static_cast<int32_t>(purgeType_));
  PutInt(tree, node, "MCList_PurgeMaxCount_", maxCount_);
  PutInt(tree, node, "MCList_PurgeMaxAge_", maxAgeMinutes_);
  PutInt(tree, node, "MCList_PurgeMaxDiskUsage_", maxDiskUsageKb_);
  PutInt(tree, node, "MCList_ContentTypes_", contentTypes_);
}

void TMultiClipboardList::LoadSettings(INameValueTree& /*tree*/, const INameValueNodePtr& node) {
  // Each ReadInt falls back to the current value, so a missing pair leaves that setting unchanged.
  options_ = static_cast<uint32_t>(ReadInt(node->FindPair("MCList_options_"), static_cast<int32_t>(options_)));
  purgeType_ = static_cast<TClipPurgeType>(
      ReadInt(node->FindPair("MCList_PurgeType_"), static_cast<int32_t>(purgeType_)));
  maxCount_ = ReadInt(node->FindPair("MCList_PurgeMaxCount_"), maxCount_);
  maxAgeMinutes_ = ReadInt(node->FindPair("MCList_PurgeMaxAge_"), maxAgeMinutes_);
  maxDiskUsageKb_ = ReadInt(node->FindPair("MCList_PurgeMaxDiskUsage_"), maxDiskUsageKb_);
  // Bits outside the six content types are masked off; a result of 0 keeps the current set, so a
  // list never loads with no content types.
  const auto mask = static_cast<uint8_t>(ReadInt(node->FindPair("MCList_ContentTypes_"), 0) & kAllContentTypes);
  if (mask != 0) contentTypes_ = mask;
}

void TMultiClipboardList::SaveIndex(INameValueTree& tree, const INameValueNodePtr& node) {
  // The index never lists a clip whose data file purging removes.
  PurgeByAge();
  SaveSettings(tree, node);
  const INameValueNodePtr itemsNode = AddNamedNode(tree, node, "MC_Items");
  // Passing true makes each category write its own list under "ss", recursing through the whole
  // tree.
  for (const auto& item : items_) item->SaveHeaderTree(tree, AddItemNode(tree, itemsNode, *item), true);
  SaveWideStrings(included_.Items(), tree, AddNamedNode(tree, node, "MC_AppsInclude"));
  SaveWideStrings(excluded_.Items(), tree, AddNamedNode(tree, node, "MC_AppsExclude"));
}

void TMultiClipboardList::LoadIndex(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadSettings(tree, node);
  if (const INameValueNodePtr itemsNode = node->FindNode("MC_Items")) {
    for (size_t i = 0; i < itemsNode->NodeCount(); ++i) {
      const INameValueNodePtr child = itemsNode->GetNode(i);
      const std::optional<TGuid> classId = StoredClassId(child);
      if (!classId) continue;
      // Add appends, so items keep the saved order; Insert gives a category's list the store
      // before LoadHeaderTree loads its children.
      TMultiClipboard& item = Add(CreateClipItem(*classId, DataCache()));
      item.LoadHeaderTree(tree, child, true);
      if (item.IsCategory()) continue;
      // LoadHeader kept the name only when it is a bare clip file name.
      const WideString folder = store_ ? store_->StoreFolder() : WideString();
      const WideString path = folder.empty() || item.StoredDataFileName().empty()
                                  ? WideString()
                                  : folder + item.StoredDataFileName();
      // Known from the start, so that purging by disk usage counts earlier runs' clips.
      const std::optional<uint64_t> size = path.empty() ? std::nullopt : store_->Files().Size(path);
      // A clip whose file exists but has no readable size is kept with size 0; with no path or no
      // file it is removed again.
      if (!size && (path.empty() || !store_->Files().Exists(path))) {
        // The clip just added is the last item, so that is the one removed.
        Extract(items_.size() - 1);
        continue;
      }
      item.SetDataFileSize(size.value_or(0));
    }
  }
  // Runs at every level; the top level's call covers the whole tree, including clips its
  // categories kept.
  DropClipsSharingFiles();

  std::vector<WideString> programs;
  included_.Clear();
  if (const INameValueNodePtr include = node->FindNode("MC_AppsInclude")) LoadWideStrings(programs, tree, include);
  // Add skips paths already present ignoring case, so duplicates in the saved list collapse.
  for (WideString& program : programs) included_.Add(std::move(program));
  programs.clear();
  excluded_.Clear();
  if (const INameValueNodePtr exclude = node->FindNode("MC_AppsExclude")) LoadWideStrings(programs, tree, exclude);
  for (WideString& program : programs) excluded_.Add(std::move(program));
}

void TMultiClipboardList::DropClipsSharingFiles() {
  // Deleting one of two clips naming the same file would leave the other without data.
  std::set<WideString> seen;
  DropLaterSharers(*this, seen);
}

void TMultiClipboardList::SaveFull(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveSettings(tree, node);
  // Items sit directly under node here, with no "MC_Items" or program-list nodes.
  for (const auto& item : items_) item->SaveWithFormats(tree, AddItemNode(tree, node, *item));
}

void TMultiClipboardList::LoadFull(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadSettings(tree, node);
  // Appends to the current items without clearing them; nodes without a valid class id are
  // skipped.
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    const INameValueNodePtr child = node->GetNode(i);
    const std::optional<TGuid> classId = StoredClassId(child);
    if (!classId) continue;
    Add(CreateClipItem(*classId, DataCache())).LoadWithFormats(tree, child);
  }
}

void TMultiClipboardList::SaveAllData(bool onlyModified) {
  for (const auto& item : items_) {
    if (item->IsCategory()) {
      static_cast<TMultiClipboardCategory&>(*item).List().SaveAllData(onlyModified);
    } else if (item->IsLoaded() && (!onlyModified || item->IsModified())) {
      item->SaveData();
    }
  }
}

bool StoreHoldsDataFileName(const TMultiClipboard& clip, WideStringView name) {
  const TMultiClipboardList* top = clip.OwnerList();
  if (!top) return false;
  while (top->OwnerCategory() && top->OwnerCategory()->OwnerList()) top = top->OwnerCategory()->OwnerList();
  const WideString wanted = ToUpperText(name);
  bool found = false;
  // The walk does not stop at the first match; the clip itself and clips without a file name never
  // match.
  ForEachClip(*top, [&](const TMultiClipboard& other) {
    if (&other != &clip && !other.StoredDataFileName().empty() && ToUpperText(other.StoredDataFileName()) == wanted)
      found = true;
  });
  return found;
}

std::unique_ptr<TMultiClipboard> CreateClipItem(const TGuid& classId, TDataCacheManager& cache) {
  // Every other id, the trash can's included, makes a plain category.
  if (classId == TMultiClipboard::StaticClassId()) return std::make_unique<TMultiClipboard>(cache);
  return std::make_unique<TMultiClipboardCategory>(cache);
}

// --- TMultiClipboardCategory

const TGuid& TMultiClipboardCategory::StaticClassId() {
  // Built once, on the first call.
  static const TGuid id = TGuid::FromString("{BF7F996D-3EFA-4FC8-AE23-E76184C80D3C}");
  return id;
}

// The list is given its category, which Accepts uses for the trash-can check and
// StoreHoldsDataFileName uses to climb the tree.
TMultiClipboardCategory::TMultiClipboardCategory(TDataCacheManager& cache) : TMultiClipboard(cache), list_(this) {
  SetCaption(u"Category");
}

void TMultiClipboardCategory::DeleteData() {
  // If one child's deletion throws, the children before it stay in the list.
  for (size_t i = list_.Count(); i-- > 0;) list_.DeleteItem(i);
}

void TMultiClipboardCategory::MarkModified() {
  TMultiClipboard::MarkModified();
  // Children are reached through the virtual call, so nested categories mark their own children
  // too.
  for (size_t i = 0; i < list_.Count(); ++i) list_.Item(i).MarkModified();
}

void TMultiClipboardCategory::SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) {
  SaveHeader(tree, node);
  if (withChildren) list_.SaveIndex(tree, AddNamedNode(tree, node, "ss"));
}

void TMultiClipboardCategory::LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool withChildren) {
  LoadHeader(tree, node);
  if (!withChildren) return;
  // A header without "ss" leaves the list empty.
  if (const INameValueNodePtr children = node->FindNode("ss")) list_.LoadIndex(tree, children);
}

void TMultiClipboardCategory::SaveWithFormats(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveHeader(tree, node);
  list_.SaveFull(tree, AddNamedNode(tree, node, "Children"));
}

void TMultiClipboardCategory::LoadWithFormats(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadHeader(tree, node);
  if (const INameValueNodePtr children = node->FindNode("Children")) list_.LoadFull(tree, children);
}

// --- TMultiClipboardTrashCan

const TGuid& TMultiClipboardTrashCan::StaticClassId() {
  static const TGuid id = TGuid::FromString("{CC9B74A3-234F-476E-B740-F994EF782566}");
  return id;
}

TMultiClipboardTrashCan::TMultiClipboardTrashCan(TDataCacheManager& cache) : TMultiClipboardCategory(cache) {}

// --- TMultiClipboardMRUList

void TMultiClipboardMRUList::Rebuild(const TMultiClipboardList& rootList) {
  clips_.clear();
  ForEachClip(rootList, [&](TMultiClipboard& clip) {
    const auto older = std::find_if(clips_.begin(), clips_.end(), [&](const TMultiClipboard* entry) {
      // clips_ stays newest first; a clip goes before the first strictly older entry, so equal
      // times keep walk order: [9,7,4] plus 7 gives [9,7,7,4].
      return entry->CaptureTime() < clip.CaptureTime();
    });
    // Kept to the newest ones of the whole tree, not to the first ones walked.
    if (older == clips_.end() && clips_.size() >= kMaxClips) return;
    clips_.insert(older, &clip);
    if (clips_.size() > kMaxClips) clips_.pop_back();
  });
}

void TMultiClipboardMRUList::DeleteClip(size_t index) {
  TMultiClipboard* clip = clips_.at(index);
  // The entry leaves this view first; a clip without an owner list is removed only from here.
  clips_.erase(clips_.begin() + static_cast<std::ptrdiff_t>(index));
  if (TMultiClipboardList* list = clip->OwnerList()) list->DeleteItem(static_cast<size_t>(list->IndexOf(*clip)));
}

}  // namespace quillora
