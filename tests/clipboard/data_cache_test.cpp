// The size-bounded caches of clip data and action bodies.
#include "clipboard/data_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/exception.h"

namespace quillora {
namespace {

// An object with on-demand data, behaving as clips and actions do: registered for its whole
// life (clips) or from its first load on (actions), telling the cache when it loads and when
// it unloads.
class TFakeEntry final : public IDataCacheEntry {
 public:
  // An entry registers at construction unless registersOnLoad is set. Such an entry registers on
  // its first Load instead.
  TFakeEntry(TDataCacheManager& cache, std::string name, uint32_t bodySize, std::vector<std::string>& unloads,
             bool registersOnLoad = false)
      : size(bodySize), cache_(cache), name_(std::move(name)), unloads_(unloads), registersOnLoad_(registersOnLoad) {
    if (!registersOnLoad_) cache_.Register(*this);
  }
  // Unregisters even an entry that never registered, which the cache must treat as unknown and
  // ignore.
  ~TFakeEntry() { cache_.Unregister(*this); }
  TFakeEntry(const TFakeEntry&) = delete;
  TFakeEntry& operator=(const TFakeEntry&) = delete;

  // The flag is set before notifying, because the notification may trim. A trim asks IsLoaded and
  // BodySize and may unload this very entry, as happens when the pin capacity is zero or less.
  void Load() {
    loaded_ = true;
    if (registersOnLoad_)
      cache_.NotifyLoadedRegistering(*this);
    else
      cache_.NotifyLoaded(*this);
  }
  // Loaded without a notification: stands for data whose pin ended while it stayed loaded.
  void MarkLoaded() { loaded_ = true; }

  // onUnload runs first, so if it throws, the entry stays loaded and is not recorded in unloads.
  void Unload() override {
    if (onUnload) onUnload();
    unloads_.push_back(name_);
    loaded_ = false;
    cache_.NotifyUnloaded(*this);
  }
  bool IsLoaded() const override { return loaded_; }
  // Every question is counted, so a test can bound how often the cache asks. sizeError may throw
  // before the size is returned.
  uint32_t BodySize() const override {
    ++sizeQuestions;
    if (sizeError) sizeError();
    return size;
  }

  const std::string& Name() const { return name_; }

  // Public so a test can change the size between trims.
  uint32_t size;
  std::function<void()> onUnload;   // runs before the data is dropped; may throw
  std::function<void()> sizeError;  // throws from BodySize when set
  // mutable because BodySize is const and still counts.
  mutable int sizeQuestions = 0;

 private:
  TDataCacheManager& cache_;
  std::string name_;
  std::vector<std::string>& unloads_;
  bool registersOnLoad_;
  bool loaded_ = false;
};

// Named entries of one cache and the order in which they were asked to unload.
class TScene {
 public:
  explicit TScene(TDataCacheManager& cache) : cache_(cache) {}

  // Entries are held by unique_ptr, so references handed out stay valid while the vector grows.
  TFakeEntry& Add(const std::string& name, uint32_t size, bool registersOnLoad = false) {
    return *entries_.emplace_back(std::make_unique<TFakeEntry>(cache_, name, size, unloads, registersOnLoad));
  }
  // Throws logic_error for a name that was never added or has been destroyed.
  TFakeEntry& operator[](const std::string& name) { return *Slot(name); }
  // Resets the slot to null. The destructor unregisters the entry without unloading it. Loaded and
  // Pinned skip null slots.
  void Destroy(const std::string& name) { Slot(name).reset(); }

  // Names come in the order the entries were added.
  std::vector<std::string> Loaded() const {
    std::vector<std::string> names;
    for (const auto& entry : entries_) {
      if (entry && entry->IsLoaded()) names.push_back(entry->Name());
    }
    return names;
  }
  // Names come in the cache's pin order, oldest first. An entry of another scene is shown by a
  // placeholder.
  std::vector<std::string> Pinned() const {
    std::vector<std::string> names;
    for (const IDataCacheEntry* pinned : cache_.PinnedEntries()) {
      std::string name = "(not of this scene)";
      for (const auto& entry : entries_) {
        if (entry.get() == pinned) name = entry->Name();
      }
      names.push_back(name);
    }
    return names;
  }

  // Each entry appends its name here when its Unload runs, so the trim order can be compared.
  std::vector<std::string> unloads;

 private:
  std::unique_ptr<TFakeEntry>& Slot(const std::string& name) {
    for (auto& entry : entries_) {
      if (entry && entry->Name() == name) return entry;
    }
    throw std::logic_error("no entry " + name);
  }

  TDataCacheManager& cache_;
  std::vector<std::unique_ptr<TFakeEntry>> entries_;
};

using Names = std::vector<std::string>;

// ---- registration ----

TEST(DataCacheRegistration, RegisteringTwiceKeepsOneRecordAndItsPin) {
  TDataCacheManagerBySize cache;
  TScene scene(cache);
  TFakeEntry& a = scene.Add("a", 10);
  // Load notifies the cache, which pins the already registered entry.
  a.Load();
  // A second Register must neither add a record nor drop the pin.
  cache.Register(a);
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_TRUE(cache.IsPinned(a));
  EXPECT_EQ(scene.Pinned(), Names{"a"});

  // Unregistering removes the pin together with the record.
  cache.Unregister(a);
  EXPECT_FALSE(cache.IsRegistered(a));
  EXPECT_FALSE(cache.IsPinned(a));
  EXPECT_EQ(cache.EntryCount(), 0u);
  EXPECT_TRUE(cache.PinnedEntries().empty());
}

TEST(DataCacheRegistration, UnknownEntriesChangeNothingButLoadingOneStillTrims) {
  TDataCacheManagerBySize cache(100);
  TDataCacheManagerBySize otherCache;
  TScene scene(cache);
  TScene strangers(otherCache);
  TFakeEntry& stranger = strangers.Add("stranger", 10);
  // Limit 100. "pinned" is loaded with a notification and pinned. "big" is loaded silently, so it
  // is neither pinned nor trimmed yet.
  scene.Add("pinned", 20).Load();
  scene.Add("big", 500).MarkLoaded();

  // An entry of another cache must change nothing here, whether it is unregistered or reported
  // unloaded.
  cache.Unregister(stranger);
  cache.NotifyUnloaded(stranger);
  EXPECT_EQ(cache.EntryCount(), 2u);
  EXPECT_EQ(scene.Pinned(), Names{"pinned"});
  EXPECT_TRUE(scene.unloads.empty());

  stranger.MarkLoaded();
  // The unknown entry is not pinned, but the notification still starts a trim. The unpinned 500
  // bytes of "big" are over 100, so "big" is unloaded.
  cache.NotifyLoaded(stranger);
  EXPECT_FALSE(cache.IsPinned(stranger));
  EXPECT_EQ(scene.Pinned(), Names{"pinned"});
  EXPECT_EQ(scene.unloads, Names{"big"});
}

// ---- pinning ----

TEST(DataCachePinning, AThirdLoadUnpinsTheOldestAndAnUnloadEndsAPin) {
  TDataCacheManagerBySize cache;
  TScene scene(cache);
  for (const char* name : {"a", "b", "c", "d"}) scene.Add(name, 100);

  scene["a"].Load();
  scene["b"].Load();
  EXPECT_EQ(scene.Pinned(), (Names{"a", "b"}));
  // The pin capacity is two: loading c drops the oldest pin. a stays loaded, because the default
  // limit is not exceeded.
  scene["c"].Load();
  EXPECT_EQ(scene.Pinned(), (Names{"b", "c"}));
  EXPECT_FALSE(cache.IsPinned(scene["a"]));
  EXPECT_EQ(scene.Loaded(), (Names{"a", "b", "c"}));

  // An unload ends b's pin, so loading d needs no eviction: the pins are c and d.
  scene["b"].Unload();
  EXPECT_EQ(scene.Pinned(), Names{"c"});
  EXPECT_FALSE(cache.IsPinned(scene["b"]));
  scene["d"].Load();
  EXPECT_EQ(scene.Pinned(), (Names{"c", "d"}));
  EXPECT_EQ(scene.unloads, Names{"b"});
}

TEST(DataCachePinning, LoadingAPinnedEntryAgainMakesItTheNewestPin) {
  TDataCacheManagerBySize cache;
  TScene scene(cache);
  for (const char* name : {"a", "b", "c"}) scene.Add(name, 100);

  scene["a"].Load();
  scene["b"].Load();
  // Loading a pinned entry again moves it to the newest pin. Loading c therefore drops b, not a.
  scene["a"].Load();
  EXPECT_EQ(scene.Pinned(), (Names{"b", "a"}));
  EXPECT_TRUE(cache.IsPinned(scene["a"]));
  scene["c"].Load();
  EXPECT_EQ(scene.Pinned(), (Names{"a", "c"}));
  EXPECT_FALSE(cache.IsPinned(scene["b"]));
}

TEST(DataCachePinning, WithoutPinCapacityTheNewLoadItselfIsTrimmed) {
  // A pin capacity of zero and one below zero must both mean no pins at all.
  for (int capacity : {0, -1}) {
    SCOPED_TRACE(capacity);
    TDataCacheManagerBySize cache(10, capacity);
    TScene scene(cache);
    scene.Add("small", 10).Load();
    // 10 + 20 = 30 bytes is over the limit of 10. With nothing pinned, the largest entry is the
    // one just loaded, so "large" is unloaded.
    scene.Add("large", 20).Load();
    EXPECT_TRUE(cache.PinnedEntries().empty());
    EXPECT_EQ(scene.unloads, Names{"large"});
    EXPECT_EQ(scene.Loaded(), Names{"small"});
  }
}

// ---- trimming ----

struct TrimEntry {
  // One entry of a trim case: its name, body size and whether it starts loaded.
  std::string name;
  uint32_t size;
  bool loaded;
};

// A trim case: its label, its entries, the limit set, and the names expected to unload in order.
struct TrimCase {
  const char* what;
  std::vector<TrimEntry> entries;  // in registration order
  uint32_t limit;
  Names unloads;                   // in the order the trim asks
};

TEST(DataCacheTrim, UnloadsTheLargestLoadedEntriesUntilTheTotalFits) {
  // Worked example for "largest first": the total is 600 and the limit 250. Unloading b (300)
  // leaves 300, still over. Unloading c (200) leaves 100, which fits.
  const std::vector<TrimCase> cases = {
      {"total equal to the limit", {{"a", 100, true}, {"b", 300, true}, {"c", 200, true}}, 600, {}},
      {"one byte over", {{"a", 100, true}, {"b", 300, true}, {"c", 200, true}}, 599, {"b"}},
      {"largest first", {{"a", 100, true}, {"b", 300, true}, {"c", 200, true}}, 250, {"b", "c"}},
      {"limit 0", {{"a", 100, true}, {"b", 300, true}, {"c", 200, true}}, 0, {"b", "c", "a"}},
      {"zero-sized data stays", {{"a", 0, true}, {"b", 50, true}, {"c", 0, true}}, 0, {"b"}},
      {"unloaded data neither counts nor unloads", {{"a", 1000, false}, {"b", 30, true}, {"c", 20, true}}, 25, {"b"}},
      // Exchange ordering: c is swapped into the front, and a behind b.
      {"equal sizes", {{"a", 5, true}, {"b", 5, true}, {"c", 7, true}}, 5, {"c", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The default limit keeps Add from trimming, and a pin capacity of zero keeps nothing pinned.
    // The trim then comes only from SetLimit.
    TDataCacheManagerBySize cache(TDataCacheManager::kDefaultLimit, 0);
    TScene scene(cache);
    for (const auto& e : c.entries) {
      TFakeEntry& entry = scene.Add(e.name, e.size);
      if (e.loaded) entry.MarkLoaded();
    }
    cache.SetLimit(c.limit);
    EXPECT_EQ(cache.Limit(), c.limit);
    EXPECT_EQ(scene.unloads, c.unloads);
    // The trim must have ended before SetLimit returned.
    EXPECT_FALSE(cache.IsTrimming());
  }
}

TEST(DataCacheTrim, SizesAreAskedAgainAtEveryTrim) {
  TDataCacheManagerBySize cache(50);
  TScene scene(cache);
  TFakeEntry& growing = scene.Add("growing", 10);
  growing.MarkLoaded();
  // Setting the same limit again still trims. After the size grows to 60, the new size is asked
  // and the entry goes.
  cache.SetLimit(50);
  EXPECT_TRUE(scene.unloads.empty());
  growing.size = 60;
  cache.SetLimit(50);
  EXPECT_EQ(scene.unloads, Names{"growing"});
}

TEST(DataCacheTrim, PinnedDataStaysEvenAboveTheLimit) {
  TDataCacheManagerBySize cache(100);
  TScene scene(cache);
  // Pins a and b. 1000 bytes over the limit of 100 unload nothing, because pinned data is never a
  // candidate.
  scene.Add("a", 500).Load();
  scene.Add("b", 500).Load();
  EXPECT_TRUE(scene.unloads.empty());
  scene.Add("unpinned", 1).MarkLoaded();
  // Only the unpinned entry can go, even at limit 0.
  cache.SetLimit(0);
  EXPECT_EQ(scene.unloads, Names{"unpinned"});
  EXPECT_EQ(scene.Loaded(), (Names{"a", "b"}));
}

TEST(DataCacheTrim, ATrimRequestedFromInsideAnUnloadDoesNotNest) {
  TDataCacheManagerBySize cache(TDataCacheManager::kDefaultLimit, 0);
  TScene scene(cache);
  scene.Add("a", 300).MarkLoaded();
  scene.Add("b", 200).MarkLoaded();
  scene.Add("c", 100).MarkLoaded();
  bool trimmingSeen = false;
  // The unload of a asks for another trim and a load notification. Neither may start a nested
  // trim: each entry is still unloaded exactly once.
  scene["a"].onUnload = [&] {
    trimmingSeen = cache.IsTrimming();
    cache.SetLimit(0);
    cache.NotifyLoaded(scene["c"]);
  };
  cache.SetLimit(0);
  EXPECT_TRUE(trimmingSeen);
  EXPECT_EQ(scene.unloads, (Names{"a", "b", "c"}));
  EXPECT_FALSE(cache.IsTrimming());
}

// The default pin capacity applies here.
TEST(DataCacheTrim, AnEntryPinnedDuringATrimIsNotUnloadedByIt) {
  TDataCacheManagerBySize cache;
  TScene scene(cache);
  scene.Add("a", 300).MarkLoaded();
  scene.Add("b", 200).MarkLoaded();
  scene.Add("c", 100).MarkLoaded();
  // c is loaded, and so pinned, during a's unload. The running trim must skip c even though it was
  // a candidate when the trim began.
  scene["a"].onUnload = [&] { scene["c"].Load(); };
  cache.SetLimit(0);
  EXPECT_EQ(scene.unloads, (Names{"a", "b"}));
  EXPECT_EQ(scene.Pinned(), Names{"c"});
  EXPECT_EQ(scene.Loaded(), Names{"c"});
}

struct UnregisterCase {
  // One case of an entry leaving during a trim: its label, the action run during a's unload, the
  // limit set, and the expected unloads, loaded names, pins and record count.
  const char* what;
  std::function<void(TScene&, TDataCacheManager&)> duringUnloadOfA;
  uint32_t limit;
  Names unloads;
  Names loaded;
  Names pinned;
  size_t entryCount;
};

TEST(DataCacheTrim, EntriesUnregisteredDuringATrimLeaveIt) {
  // Candidates a 300, b 200, c 100; p 50 is pinned.
  const std::vector<UnregisterCase> cases = {
      {"a later candidate destroyed", [](TScene& s, TDataCacheManager&) { s.Destroy("b"); }, 0, {"a", "c"}, {"p"}, {"p"}, 3},
      {"its size leaves the total", [](TScene& s, TDataCacheManager&) { s.Destroy("b"); }, 150, {"a"}, {"c", "p"}, {"p"}, 3},
      {"the unloading entry unregisters itself", [](TScene& s, TDataCacheManager& cache) { cache.Unregister(s["a"]); },
       0, {"a", "b", "c"}, {"p"}, {"p"}, 3},
      {"a pinned entry destroyed", [](TScene& s, TDataCacheManager&) { s.Destroy("p"); }, 0, {"a", "b", "c"}, {}, {}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TDataCacheManagerBySize cache;
    TScene scene(cache);
    scene.Add("a", 300).MarkLoaded();
    scene.Add("b", 200).MarkLoaded();
    scene.Add("c", 100).MarkLoaded();
    scene.Add("p", 50).Load();
    // Each case runs its action from inside a's unload, while the trim is in progress.
    scene["a"].onUnload = [&] { c.duringUnloadOfA(scene, cache); };
    cache.SetLimit(c.limit);
    EXPECT_EQ(scene.unloads, c.unloads);
    EXPECT_EQ(scene.Loaded(), c.loaded);
    EXPECT_EQ(scene.Pinned(), c.pinned);
    EXPECT_EQ(cache.EntryCount(), c.entryCount);
  }
}

TEST(DataCacheTrim, AFailingUnloadEndsTheTrimAndReachesTheCaller) {
  const std::vector<std::pair<const char*, std::function<void(TScene&, TDataCacheManager&)>>> triggers = {
      {"NotifyLoaded", [](TScene& s, TDataCacheManager&) { s["new"].Load(); }},
      {"SetLimit", [](TScene&, TDataCacheManager& cache) { cache.SetLimit(0); }},
  };
  for (const auto& [what, trigger] : triggers) {
    SCOPED_TRACE(what);
    // Limit 0. "new" is loaded through the first trigger, and the pin spares it.
    TDataCacheManagerBySize cache(0);
    TScene scene(cache);
    scene.Add("a", 300).MarkLoaded();
    scene.Add("b", 200).MarkLoaded();
    scene.Add("new", 10);
    // The exception comes before Unload records anything or tells the cache.
    scene["a"].onUnload = [] { throw Exception("The clip file cannot be written"); };
    try {
      trigger(scene, cache);
      ADD_FAILURE() << "the failure did not reach the caller";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), u"The clip file cannot be written");
    }
    // After the exception the trim flag is cleared and b is still loaded: the first failure ends
    // the trim.
    EXPECT_FALSE(cache.IsTrimming());
    EXPECT_TRUE(scene.unloads.empty());
    EXPECT_TRUE(scene["b"].IsLoaded());

    // Once the failure is gone, the same cache can trim again and unload both entries.
    scene["a"].onUnload = nullptr;
    cache.SetLimit(0);
    EXPECT_EQ(scene.unloads, (Names{"a", "b"}));
  }
}

TEST(DataCacheTrim, ASizeThatCannotBeReadCountsAsZero) {
  const std::vector<std::pair<const char*, std::function<void()>>> errors = {
      {"quillora::Exception", [] { throw Exception("The clip file is missing"); }},
      {"std::exception", [] { throw std::runtime_error("size unknown"); }},
  };
  for (const auto& [what, error] : errors) {
    SCOPED_TRACE(what);
    TDataCacheManagerBySize cache;
    TScene scene(cache);
    // Pinned: adds nothing to the pinned total.
    TFakeEntry& pinned = scene.Add("pinned", 1000);
    pinned.sizeError = error;
    pinned.Load();
    // A candidate: ordered last and never unloaded.
    TFakeEntry& candidate = scene.Add("candidate", 1000);
    candidate.sizeError = error;
    candidate.MarkLoaded();
    scene.Add("c", 100).MarkLoaded();

    // The failing sizes count as 0, so the total is c's 100. That fits a limit of 100, and no
    // exception gets out.
    EXPECT_NO_THROW(cache.SetLimit(100));
    EXPECT_TRUE(scene.unloads.empty());
    EXPECT_NO_THROW(cache.SetLimit(0));
    EXPECT_EQ(scene.unloads, Names{"c"});
    EXPECT_EQ(scene.Loaded(), (Names{"pinned", "candidate"}));
  }
}

// A cache that unloads the smallest data first.
class TSmallestFirstCache : public TDataCacheManagerBySize {
 public:
  using TDataCacheManagerBySize::TDataCacheManagerBySize;

 protected:
  // Swapping the arguments reverses the base order, so the smallest data is unloaded first.
  int Compare(const TDataChacheItem& a, const TDataChacheItem& b) const override {
    return TDataCacheManagerBySize::Compare(b, a);
  }
};

TEST(DataCacheTrim, TheOrderComesFromCompare) {
  TSmallestFirstCache cache(TDataCacheManager::kDefaultLimit, 0);
  TScene scene(cache);
  scene.Add("a", 100).MarkLoaded();
  scene.Add("b", 300).MarkLoaded();
  scene.Add("c", 200).MarkLoaded();
  // The total is 600 and the limit 450. Unloading a (100) leaves 500, and c (200) leaves 300,
  // which fits.
  cache.SetLimit(450);
  EXPECT_EQ(scene.unloads, (Names{"a", "c"}));
}

TEST(DataCacheTrim, LoadingEntriesOneByOneAsksOnlyTheLoadedOneWhileEverythingFits) {
  // A database's bodies read one after another: asking every loaded entry at every load
  // would cost n^2 questions.
  constexpr int kEntries = 2000;
  // 2000 entries of 10 bytes fill the limit of 20000 exactly, so no load trims.
  TDataCacheManagerBySize cache(kEntries * 10);
  TScene scene(cache);
  std::vector<TFakeEntry*> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back(&scene.Add("e" + std::to_string(i), 10));
  for (TFakeEntry* entry : entries) entry->Load();
  EXPECT_TRUE(scene.unloads.empty());
  int questions = 0;
  for (const TFakeEntry* entry : entries) questions += entry->sizeQuestions;
  // The bound allows a few questions per entry, well under the n^2 of asking every loaded entry at
  // each load.
  EXPECT_LT(questions, 4 * kEntries);

  // One more byte: the trim asks everybody again and unloads one unpinned entry.
  scene.Add("extra", 1).Load();
  ASSERT_EQ(scene.unloads.size(), 1u);
  EXPECT_EQ(scene.unloads.front(), "e0") << "equal sizes go in registration order";
}

TEST(DataCacheTrim, EntriesThatRegisterOnLoadCostNothingBeforeAndAreTrimmedAsUsual) {
  constexpr int kEntries = 2000;
  TDataCacheManagerBySize cache(kEntries * 10);
  TScene scene(cache);
  std::vector<TFakeEntry*> entries;
  for (int i = 0; i < kEntries; ++i) entries.push_back(&scene.Add("e" + std::to_string(i), 10, true));
  // These entries do not register before their first load.
  EXPECT_EQ(cache.EntryCount(), 0u);
  // Loaded in reverse: the cache's order is the order of the first loads.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) (*entry)->Load();
  EXPECT_EQ(cache.EntryCount(), static_cast<size_t>(kEntries));
  // e0 and e1 were loaded last, so they hold the two pins.
  EXPECT_EQ(scene.Pinned(), (Names{"e1", "e0"}));
  int questions = 0;
  for (const TFakeEntry* entry : entries) questions += entry->sizeQuestions;
  EXPECT_LT(questions, 4 * kEntries);

  scene.Add("extra", 1, true).Load();
  ASSERT_EQ(scene.unloads.size(), 1u);
  // The records follow the order of the first loads, so e1999, loaded first, is the first unpinned
  // entry to go.
  EXPECT_EQ(scene.unloads.front(), "e" + std::to_string(kEntries - 1));
  // Loaded again, it keeps its record; destroyed, it leaves.
  scene["e1999"].Load();
  // e1999 is already registered, so loading it again keeps a single record: 2000 entries plus
  // "extra".
  EXPECT_EQ(cache.EntryCount(), static_cast<size_t>(kEntries + 1));
  scene.Destroy("e1999");
  EXPECT_EQ(cache.EntryCount(), static_cast<size_t>(kEntries));
}

// ---- the process-wide caches ----

TEST(ProcessDataCaches, LimitsAndPinCapacities) {
  // 10485760 bytes is 10 MiB for action bodies. Clip data gets 1024 bytes. Both caches pin two
  // entries.
  EXPECT_EQ(ActionBodyCache().Limit(), 10485760u);
  EXPECT_EQ(ActionBodyCache().PinCapacity(), 2);
  EXPECT_EQ(ClipDataCache().Limit(), 1024u);
  EXPECT_EQ(ClipDataCache().PinCapacity(), 2);
  // Each accessor returns the same object on every call, and the two caches are distinct.
  EXPECT_EQ(&ClipDataCache(), &ClipDataCache());
  EXPECT_EQ(&ActionBodyCache(), &ActionBodyCache());
  EXPECT_NE(&ClipDataCache(), &ActionBodyCache());
}

TEST(ProcessDataCaches, TheClipCacheKeepsOnlyTheTwoLatestClips) {
  // Uses the process-wide cache. The scene's entries unregister from it when the test ends.
  TScene scene(ClipDataCache());
  scene.Add("small", 10).Load();
  scene.Add("first", 5000).Load();
  EXPECT_TRUE(scene.unloads.empty());
  // Loading "second" unpins "small". The pinned 10000 bytes leave "small" as the only entry that
  // can go.
  scene.Add("second", 5000).Load();
  EXPECT_EQ(scene.unloads, Names{"small"});
  EXPECT_EQ(scene.Loaded(), (Names{"first", "second"}));
  EXPECT_EQ(scene.Pinned(), (Names{"first", "second"}));
}

}  // namespace
}  // namespace quillora
