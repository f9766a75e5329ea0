#pragma once
// Clips and action bodies keep their bulky data on disk and load it on demand. A cache
// keeps a record of every such object, pins the most recently loaded ones and, when the
// loaded total exceeds its limit, asks the largest unpinned objects to unload themselves.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <list>
#include <unordered_map>
#include <vector>

namespace quillora {

// An object whose bulky data a cache may ask to give up. Not reference-counted: the object
// registers itself for its whole life and unregisters in its destructor.
class IDataCacheEntry {
 public:
  // Writes the data back if it changed and drops it; calls the cache's NotifyUnloaded.
  virtual void Unload() = 0;
  virtual bool IsLoaded() const = 0;
  // Bytes of the loaded data. The cache takes an exception thrown here as 0.
  virtual uint32_t BodySize() const = 0;

 protected:
  ~IDataCacheEntry() = default;
};

// Main thread only. Trims run inside NotifyLoaded and SetLimit; an Unload that throws ends
// the trim and the error reaches their caller.
//
// Thousands of entries register and load one after another, so a load must not cost a walk
// over all of them. The cache keeps the entries that may hold data (registered, or loaded
// since they were last seen unloaded) with the size each last reported, and their total. A
// load asks only the loaded entry for its size and trims only when that total exceeds the
// limit or some entry's size was never asked; a trim asks every such entry again. An entry
// must therefore report its loads through NotifyLoaded, as the interface says.
class TDataCacheManager {
 public:
  static constexpr uint32_t kDefaultLimit = 10485760;

  explicit TDataCacheManager(uint32_t limit = kDefaultLimit, int pinCapacity = 2);
  virtual ~TDataCacheManager();
  TDataCacheManager(const TDataCacheManager&) = delete;
  TDataCacheManager& operator=(const TDataCacheManager&) = delete;

  // Registering an entry that is registered already keeps its record as it is.
  void Register(IDataCacheEntry& entry);
  // Does nothing for an entry that is not registered. Safe while a trim runs.
  void Unregister(IDataCacheEntry& entry);
  // After the entry's data was loaded (or captured): pins it, pushing out the oldest pin
  // beyond the capacity, then trims. A pinned entry loaded again becomes the newest pin.
  void NotifyLoaded(IDataCacheEntry& entry);
  // The same for an entry that registers only once it holds data (thousands of actions, most
  // never loaded in a run, cost the cache nothing): registers it first when needed. Its size
  // is asked at once, so this load alone never makes the cache ask everybody.
  void NotifyLoadedRegistering(IDataCacheEntry& entry);
  // After the entry dropped its data: unpins it. No trim.
  void NotifyUnloaded(IDataCacheEntry& entry);
  // Stores the limit, then trims.
  void SetLimit(uint32_t bytes);

  uint32_t Limit() const { return limit_; }
  int PinCapacity() const { return pinCapacity_; }
  size_t EntryCount() const { return entries_.size(); }
  bool IsRegistered(const IDataCacheEntry& entry) const { return Find(entry) != nullptr; }
  bool IsPinned(const IDataCacheEntry& entry) const;
  // Oldest pin first.
  std::vector<IDataCacheEntry*> PinnedEntries() const;
  bool IsTrimming() const { return trimming_; }

 protected:
  static constexpr uint32_t kPinnedFlag = 1;

  struct TDataChacheItem {
    IDataCacheEntry* Entry = nullptr;
    uint32_t Size = 0;          // refreshed by UpdateSize before every decision
    uint64_t RegisteredAt = 0;  // steady-clock milliseconds; informational only
    uint32_t Flags = 0;
    uint64_t Sequence = 0;            // registration order
    size_t TrackedAt = kNotTracked;   // place in tracked_
  };
  static constexpr size_t kNotTracked = static_cast<size_t>(-1);

  // -1, 0 or 1; candidates that compare greater are unloaded first. By size here.
  virtual int Compare(const TDataChacheItem& a, const TDataChacheItem& b) const;
  virtual void UpdateSize(TDataChacheItem& item) = 0;

 private:
  TDataChacheItem* Find(const IDataCacheEntry& entry) const;
  TDataChacheItem& AddRecord(IDataCacheEntry& entry);
  void Pin(TDataChacheItem& item);
  void Trim();
  void Track(TDataChacheItem& item);
  void Untrack(TDataChacheItem& item);
  // Asks the entry for its size and keeps the tracked total in step.
  void Resize(TDataChacheItem& item);
  // Takes the item out of a running trim's candidates.
  void DropCandidate(TDataChacheItem& item);

  std::list<TDataChacheItem> entries_;  // registration order
  // Thousands of actions register: finding an entry must not walk the list.
  std::unordered_map<const IDataCacheEntry*, std::list<TDataChacheItem>::iterator> index_;
  std::vector<TDataChacheItem*> pinned_;                   // oldest pin first
  std::vector<TDataChacheItem*> candidates_;               // filled only while trimming
  std::vector<TDataChacheItem*> tracked_;                  // entries that may hold data, any order
  uint64_t trackedTotal_ = 0;                              // their sizes as last asked
  bool unsized_ = false;                                   // some tracked size was never asked
  uint64_t trimTotal_ = 0;                                 // pinned and candidates, while trimming
  uint64_t nextSequence_ = 0;
  uint32_t limit_;
  int pinCapacity_;
  bool trimming_ = false;
};

// Measures each entry by the size its object reports.
class TDataCacheManagerBySize : public TDataCacheManager {
 public:
  using TDataCacheManager::TDataCacheManager;

 protected:
  void UpdateSize(TDataChacheItem& item) override;
};

// The process-wide caches, created on first use and never destroyed, so that objects
// released late during exit can still unregister.
// Action bodies: 10 MiB, 2 pinned.
TDataCacheManagerBySize& ActionBodyCache();
// Clip data: 1024 bytes, 2 pinned; in practice only the two latest loaded clips stay loaded.
TDataCacheManagerBySize& ClipDataCache();

}  // namespace quillora
