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

void TDataCacheManager::Register(IDataCacheEntry& entry) {
  if (Find(entry)) return;
  TDataChacheItem item;
  item.Entry = &entry;
  item.RegisteredAt = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
  entries_.push_back(item);
  index_.emplace(&entry, std::prev(entries_.end()));
}

void TDataCacheManager::Unregister(IDataCacheEntry& entry) {
  const auto found = index_.find(&entry);
  if (found == index_.end()) return;
  TDataChacheItem* item = &*found->second;
  // An Unload may destroy other objects while a trim holds them as candidates.
  std::erase(candidates_, item);
  std::erase(pinned_, item);
  entries_.erase(found->second);
  index_.erase(found);
}

void TDataCacheManager::Pin(TDataChacheItem& item) {
  // Loading a pinned entry again renews its pin rather than taking a second place.
  std::erase(pinned_, &item);
  // Pinned data stays loaded, also against a trim that is running already.
  std::erase(candidates_, &item);
  item.Flags |= kPinnedFlag;
  pinned_.push_back(&item);
  if (pinned_.size() > static_cast<size_t>(pinCapacity_)) {
    pinned_.front()->Flags &= ~kPinnedFlag;
    pinned_.erase(pinned_.begin());
  }
}

void TDataCacheManager::NotifyLoaded(IDataCacheEntry& entry) {
  if (pinCapacity_ > 0) {
    if (TDataChacheItem* item = Find(entry)) Pin(*item);
  }
  Trim();
}

void TDataCacheManager::NotifyUnloaded(IDataCacheEntry& entry) {
  if (pinCapacity_ <= 0) return;
  if (TDataChacheItem* item = Find(entry)) {
    item->Flags &= ~kPinnedFlag;
    std::erase(pinned_, item);
  }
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

  uint64_t pinnedTotal = 0;
  if (pinCapacity_ >= 1) {
    for (TDataChacheItem* item : pinned_) {
      UpdateSize(*item);
      pinnedTotal += item->Size;
    }
  }

  for (TDataChacheItem& item : entries_) {
    if (item.Entry->IsLoaded() && (item.Flags & kPinnedFlag) == 0) candidates_.push_back(&item);
  }
  for (TDataChacheItem* item : candidates_) UpdateSize(*item);
  // Largest first: each position takes in turn every later candidate that is larger.
  for (size_t i = 0; i < candidates_.size(); ++i) {
    for (size_t j = i + 1; j < candidates_.size(); ++j) {
      if (Compare(*candidates_[j], *candidates_[i]) > 0) std::swap(candidates_[i], candidates_[j]);
    }
  }

  auto candidateTotal = [this] {
    uint64_t total = 0;
    for (const TDataChacheItem* item : candidates_) total += item->Size;
    return total;
  };
  // Ordered largest first, a zero at the front means nothing left is worth unloading.
  while (!candidates_.empty() && candidates_.front()->Size != 0 && limit_ < pinnedTotal + candidateTotal()) {
    // Taken off the list first: the Unload may unregister, and so free, its own record.
    IDataCacheEntry* entry = candidates_.front()->Entry;
    candidates_.erase(candidates_.begin());
    entry->Unload();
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
