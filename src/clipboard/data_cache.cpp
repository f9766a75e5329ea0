#include "clipboard/data_cache.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace quillora {

TDataCacheManager::TDataCacheManager(uint32_t limit, int pinCapacity) : limit_(limit), pinCapacity_(pinCapacity) {}

TDataCacheManager::~TDataCacheManager() = default;

TDataCacheManager::TDataChacheItem* TDataCacheManager::Find(const IDataCacheEntry& entry) const {
  const auto found = index_.find(&entry);
  return found == index_.end() ? nullptr : &*found->second;
}

bool TDataCacheManager::IsPinned(const IDataCacheEntry& entry) const {
  const TDataChacheItem* item = Find(entry);
  return item && (item->Flags & kPinnedFlag) != 0;
}

std::vector<IDataCacheEntry*> TDataCacheManager::PinnedEntries() const {
  std::vector<IDataCacheEntry*> result;
  result.reserve(pinned_.size());
  for (const TDataChacheItem* item : pinned_) result.push_back(item->Entry);
  return result;
}

TDataCacheManager::TDataChacheItem& TDataCacheManager::AddRecord(IDataCacheEntry& entry) {
  TDataChacheItem item;
  item.Entry = &entry;
  item.RegisteredAt = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  item.Sequence = nextSequence_++;
  entries_.push_back(item);
  index_.emplace(&entry, std::prev(entries_.end()));
  return entries_.back();
}

void TDataCacheManager::Register(IDataCacheEntry& entry) {
  if (Find(entry)) return;
  // It may hold data already: the next load asks everybody.
  Track(AddRecord(entry));
  unsized_ = true;
}

void TDataCacheManager::NotifyLoadedRegistering(IDataCacheEntry& entry) {
  if (!Find(entry)) AddRecord(entry);
  NotifyLoaded(entry);
}

void TDataCacheManager::Track(TDataChacheItem& item) {
  if (item.TrackedAt != kNotTracked) return;
  item.TrackedAt = tracked_.size();
  tracked_.push_back(&item);
  trackedTotal_ += item.Size;
}

void TDataCacheManager::Untrack(TDataChacheItem& item) {
  if (item.TrackedAt == kNotTracked) return;
  TDataChacheItem* last = tracked_.back();
  tracked_[item.TrackedAt] = last;
  last->TrackedAt = item.TrackedAt;
  tracked_.pop_back();
  item.TrackedAt = kNotTracked;
  trackedTotal_ -= item.Size;
}

void TDataCacheManager::Resize(TDataChacheItem& item) {
  const uint32_t before = item.Size;
  UpdateSize(item);
  if (item.TrackedAt != kNotTracked) trackedTotal_ = trackedTotal_ - before + item.Size;
}

void TDataCacheManager::DropCandidate(TDataChacheItem& item) {
  if (!trimming_) return;
  const auto found = std::find(candidates_.begin(), candidates_.end(), &item);
  if (found == candidates_.end()) return;
  *found = nullptr;
  trimTotal_ -= item.Size;
}

void TDataCacheManager::Unregister(IDataCacheEntry& entry) {
  const auto found = index_.find(&entry);
  if (found == index_.end()) return;
  TDataChacheItem* item = &*found->second;
  // An Unload may destroy other objects while a trim holds them as candidates.
  DropCandidate(*item);
  Untrack(*item);
  std::erase(pinned_, item);
  entries_.erase(found->second);
  index_.erase(found);
}

void TDataCacheManager::Pin(TDataChacheItem& item) {
  // Loading a pinned entry again renews its pin rather than taking a second place.
  std::erase(pinned_, &item);
  // Pinned data stays loaded, also against a trim that is running already.
  DropCandidate(item);
  item.Flags |= kPinnedFlag;
  pinned_.push_back(&item);
  if (pinned_.size() > static_cast<size_t>(pinCapacity_)) {
    pinned_.front()->Flags &= ~kPinnedFlag;
    pinned_.erase(pinned_.begin());
  }
}

void TDataCacheManager::NotifyLoaded(IDataCacheEntry& entry) {
  TDataChacheItem* item = Find(entry);
  if (!item) return Trim();
  Track(*item);
  Resize(*item);
  if (pinCapacity_ > 0) Pin(*item);
  if (unsized_ || trackedTotal_ > limit_) Trim();
}

void TDataCacheManager::NotifyUnloaded(IDataCacheEntry& entry) {
  TDataChacheItem* item = Find(entry);
  if (!item) return;
  Untrack(*item);
  if (pinCapacity_ <= 0) return;
  item->Flags &= ~kPinnedFlag;
  std::erase(pinned_, item);
}

void TDataCacheManager::SetLimit(uint32_t bytes) {
  limit_ = bytes;
  Trim();
}

int TDataCacheManager::Compare(const TDataChacheItem& a, const TDataChacheItem& b) const {
  if (a.Size > b.Size) return 1;
  return a.Size < b.Size ? -1 : 0;
}

void TDataCacheManager::Trim() {
  // Unload calls back into NotifyUnloaded, and may even load or destroy other objects.
  if (trimming_) return;
  trimming_ = true;
  struct TEndTrim {
    TDataCacheManager& cache;
    ~TEndTrim() {
      cache.candidates_.clear();
      cache.trimming_ = false;
    }
  } endTrim{*this};

  // Ask every entry that may hold data; those that hold none leave the tracked ones.
  for (size_t i = tracked_.size(); i-- > 0;) {
    TDataChacheItem& item = *tracked_[i];
    if (item.Entry->IsLoaded()) {
      Resize(item);
    } else {
      Untrack(item);
    }
  }
  unsized_ = false;

  uint64_t pinnedTotal = 0;
  if (pinCapacity_ >= 1) {
    for (TDataChacheItem* item : pinned_) {
      Resize(*item);
      pinnedTotal += item->Size;
    }
  }
  trimTotal_ = pinnedTotal;
  for (TDataChacheItem* item : tracked_) {
    if ((item->Flags & kPinnedFlag) == 0) {
      candidates_.push_back(item);
      trimTotal_ += item->Size;
    }
  }
  if (limit_ >= trimTotal_) return;
  // Registration order, then largest first: each position takes in turn every later
  // candidate that is larger. Only the positions that are unloaded get ordered.
  std::sort(candidates_.begin(), candidates_.end(),
            [](const TDataChacheItem* a, const TDataChacheItem* b) { return a->Sequence < b->Sequence; });
  for (size_t position = 0; position < candidates_.size() && limit_ < trimTotal_; ++position) {
    if (!candidates_[position]) continue;
    for (size_t j = position + 1; j < candidates_.size(); ++j) {
      if (candidates_[j] && Compare(*candidates_[j], *candidates_[position]) > 0)
        std::swap(candidates_[position], candidates_[j]);
    }
    // Ordered largest first, a zero here means nothing left is worth unloading.
    TDataChacheItem* largest = candidates_[position];
    if (largest->Size == 0) break;
    // Taken off the list first: the Unload may unregister, and so free, its own record.
    candidates_[position] = nullptr;
    trimTotal_ -= largest->Size;
    largest->Entry->Unload();
  }
}

void TDataCacheManagerBySize::UpdateSize(TDataChacheItem& item) {
  try {
    item.Size = item.Entry->BodySize();
  } catch (const std::exception&) {  // quillora::Exception included
    // Data that cannot tell its size is not worth unloading.
    item.Size = 0;
  }
}

namespace {

// Holds a value whose destructor never runs.
template <class T>
union TNeverDestroyed {
  TNeverDestroyed() : Value() {}
  ~TNeverDestroyed() {}
  T Value;
};

}  // namespace

TDataCacheManagerBySize& ActionBodyCache() {
  static TNeverDestroyed<TDataCacheManagerBySize> cache;
  return cache.Value;
}

TDataCacheManagerBySize& ClipDataCache() {
  static TDataCacheManagerBySize& cache = []() -> TDataCacheManagerBySize& {
    static TNeverDestroyed<TDataCacheManagerBySize> holder;
    holder.Value.SetLimit(1024);
    return holder.Value;
  }();
  return cache;
}

}  // namespace quillora
