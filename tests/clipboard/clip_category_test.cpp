// Categories of the multiple clipboard: which category takes a clipboard change, duplicates,
// purging, the index (and what a damaged index may not do), recent clips, the trash can.
#include "clipboard/clip_category.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "clip_test_support.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

using namespace testing_clips;

TMultiClipboardCategory& AddCategory(TMultiClipboardList& list, const WideString& caption) {
  auto category = std::make_unique<TMultiClipboardCategory>(list.Store()->DataCache());
  category->SetCaption(caption);
  // Add returns the added item as its base type; the cast holds because that item is the category
  // just built, which shares the store's data cache.
  return static_cast<TMultiClipboardCategory&>(list.Add(std::move(category)));
}

// The captions of the clips (not categories) of a list.
std::vector<WideString> ClipCaptions(const TMultiClipboardList& list) {
  // Kept in list order, which the tests read as newest first.
  std::vector<WideString> captions;
  for (size_t i = 0; i < list.Count(); ++i)
    if (!list.Item(i).IsCategory()) captions.push_back(list.Item(i).GetCaption());
  return captions;
}

// --- Which category takes a change

TEST(ClipCapture, TheListsRulesDecideWhetherItTakesAChange) {
  const WideString editor = u"C:\\Programme\\\u00C9diteur\\\u00C9DITEUR.EXE";
  // Differs only in letter case, the non-ASCII É included, so program matching must fold case
  // beyond ASCII.
  const WideString editorOtherCase = u"c:\\programme\\\u00E9diteur\\\u00E9diteur.exe";
  struct TCase {
    const char* what;
    std::function<void(TMultiClipboardList&)> rules;
    TMultiClipboardInfo info;
    bool taken;
  };
  // Leaving kListAutoCapture out of the options turns capture off; an exclusion beats an inclusion
  // of the same program; types 9 and 0 are declined even under the default mask.
  const TCase cases[] = {
      {"defaults", [](auto&) {}, {kContentText, editor}, true},
      {"auto capture off", [](auto& l) { l.SetOptions(kListAllowDuplicates); }, {kContentText, editor}, false},
      {"included, other letter case", [&](auto& l) { l.IncludedPrograms().Add(editor); }, {kContentText, editorOtherCase}, true},
      {"not among the included", [](auto& l) { l.IncludedPrograms().Add(u"C:\\other.exe"); }, {kContentText, kEditor}, false},
      {"excluded, other letter case", [&](auto& l) { l.ExcludedPrograms().Add(editor); }, {kContentText, editorOtherCase}, false},
      {"not among the excluded", [](auto& l) { l.ExcludedPrograms().Add(u"C:\\other.exe"); }, {kContentText, kEditor}, true},
      {"included and excluded",
       [&](auto& l) {
         l.IncludedPrograms().Add(editor);
         l.ExcludedPrograms().Add(editorOtherCase);
       },
       {kContentText, editor}, false},
      {"content type not taken", [](auto& l) { l.SetContentTypes(1 << kContentImage); }, {kContentText, editor}, false},
      {"content type taken", [](auto& l) { l.SetContentTypes(1 << kContentText); }, {kContentText, editor}, true},
      {"content type out of range", [](auto&) {}, {9, editor}, false},
      {"content type 0", [](auto&) {}, {0, editor}, false},
  };
  for (const TCase& c : cases) {
    // Each case starts from a fresh store; the count confirms that the answer from CaptureInto
    // matches whether a clip was really stored.
    TFakeClipStore store;
    c.rules(store.Root());
    store.CopyText(u"hello");
    EXPECT_EQ(store.Root().CaptureInto(c.info), c.taken) << c.what;
    EXPECT_EQ(store.Root().Count(), c.taken ? 1u : 0u) << c.what;
  }
}

TEST(ClipCapture, SubCategoriesAreAskedFirstLatestAddedFirstDepthFirst) {
  TFakeClipStore store;
  TMultiClipboardCategory& a = AddCategory(store.Root(), u"A");
  TMultiClipboardCategory& a1 = AddCategory(a.List(), u"A1");
  TMultiClipboardCategory& b = AddCategory(store.Root(), u"B");

  // The latest-added sub-category is asked first, and a sub-category's own children before it: B,
  // then A1 inside A, then A, then the root. Each step closes the list that took the previous
  // offer.
  ASSERT_TRUE(store.Offer(u"one"));
  EXPECT_EQ(ClipCaptions(b.List()), std::vector<WideString>{u"Text: one"});

  b.List().SetOptions(0);
  ASSERT_TRUE(store.Offer(u"two"));
  EXPECT_EQ(ClipCaptions(a1.List()), std::vector<WideString>{u"Text: two"});

  a1.List().SetContentTypes(1 << kContentFiles);
  ASSERT_TRUE(store.Offer(u"three"));
  EXPECT_EQ(ClipCaptions(a.List()), std::vector<WideString>{u"Text: three"});

  a.List().ExcludedPrograms().Add(kEditor);
  ASSERT_TRUE(store.Offer(u"four"));
  EXPECT_EQ(ClipCaptions(store.Root()), std::vector<WideString>{u"Text: four"});

  store.Root().SetOptions(0);
  // With the root closed nobody takes the fifth offer, and captureEnds stays at four, one per
  // taken offer.
  EXPECT_FALSE(store.Offer(u"five"));
  EXPECT_EQ(store.captureEnds.size(), 4u);
}

TEST(ClipCapture, TheTrashCanNeverCaptures) {
  TFakeClipStore store;
  store.CopyText(u"x");
  // Even with text on the clipboard that the root would take, the trash can's list declines it.
  EXPECT_FALSE(store.trash->List().CaptureInto({kContentText, kEditor}));
  EXPECT_EQ(store.trash->List().Count(), 0u);
}

TEST(ClipCapture, DuplicatesAreLookedForInTheReceivingListOnly) {
  TFakeClipStore store;
  ASSERT_TRUE(store.Offer(u"same"));
  ASSERT_TRUE(store.Offer(u"same"));  // taken but dropped
  EXPECT_EQ(store.Root().Count(), 1u);
  // A repeat is still taken, so Offer returns true, but the capture ends with no clip.
  EXPECT_EQ(store.captureEnds.back(), nullptr);

  store.Root().SetOptions(kListAutoCapture | kListAllowDuplicates);
  ASSERT_TRUE(store.Offer(u"same"));
  EXPECT_EQ(store.Root().Count(), 2u);

  // The same text in another category is a clip of its own.
  TMultiClipboardCategory& other = AddCategory(store.Root(), u"Other");
  // Other, added last, is asked first and holds no copy yet, so it takes the text the root already
  // has; clipsAdded counts the three clips really stored.
  ASSERT_TRUE(store.Offer(u"same"));
  EXPECT_EQ(other.List().Count(), 1u);
  EXPECT_EQ(store.clipsAdded, 3);
}

TEST(ClipCapture, AnEmptyClipboardGivesNoClip) {
  TFakeClipStore store;
  // Filling with no formats empties the clipboard: the offer is taken, yet the capture ends
  // without a clip and no file is written.
  Fill(store.clipboard);
  EXPECT_TRUE(store.Root().CaptureInto({kContentOthers, kEditor}));
  EXPECT_EQ(store.Root().Count(), 0u);
  ASSERT_EQ(store.captureEnds.size(), 1u);
  EXPECT_EQ(store.captureEnds[0], nullptr);
  EXPECT_TRUE(store.files.files.empty());
}

TEST(ClipCapture, FailuresLeaveNothingBehindSoTheCaptureCanBeRetried) {
  TFakeClipStore store;
  store.clipboardBusy = true;
  // A busy clipboard throws Exception and a failing save throws EFileError; both end their capture
  // with nullptr and leave the list and the data cache untouched.
  EXPECT_THROW(store.Offer(u"busy"), Exception);
  store.clipboardBusy = false;
  store.files.failSaves = true;
  EXPECT_THROW(store.Offer(u"busy"), EFileError);
  EXPECT_EQ(store.Root().Count(), 0u);
  EXPECT_EQ(store.captureBegins, 2);
  EXPECT_EQ(store.captureEnds, (std::vector<const TMultiClipboard*>{nullptr, nullptr}));
  EXPECT_EQ(store.cache.EntryCount(), 2u);  // the root category and the trash can

  // Not dropped as a duplicate of a clip that never got its file.
  store.files.failSaves = false;
  ASSERT_TRUE(store.Offer(u"busy"));
  ASSERT_EQ(store.Root().Count(), 1u);
  EXPECT_TRUE(store.files.Exists(store.Root().Item(0).DataFilePath()));
}

// --- Purging

TEST(ClipPurge, ByCountKeepsTheNewestClipsAndIgnoresCategories) {
  TFakeClipStore store;
  TMultiClipboardList& list = store.Root();
  // With a maximum of 3 clips and a category present, ClipCount reports 3; the fourth offer
  // removes only the oldest clip, clip 0, and its file, while the category is neither counted nor
  // removed.
  list.SetPurgeType(TClipPurgeType::ByCount);
  list.SetMaxCount(3);
  // Closed so it does not take the offers, which it would as the latest-added sub-category.
  AddCategory(list, u"Sub").List().SetOptions(0);
  const TClipFileTime start = store.clock.now;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(store.Offer(u"clip " + Utf8ToWide(std::to_string(i))));
    // A minute apart, so the oldest clip is unambiguous.
    store.clock.now += Minutes(1);
  }
  const WideString oldestFile = list.Item(list.FindOldest()).DataFilePath();
  ASSERT_EQ(list.ClipCount(), 3u);

  store.Offer(u"clip 3");
  EXPECT_EQ(ClipCaptions(list), (std::vector<WideString>{u"Text: clip 3", u"Text: clip 2", u"Text: clip 1"}));
  EXPECT_EQ(list.ChildCategories().size(), 1u);
  EXPECT_EQ(store.files.deleted, std::vector<WideString>{oldestFile});
  EXPECT_FALSE(store.files.Exists(oldestFile));
  EXPECT_GT(list.Item(list.FindOldest()).CaptureTime(), start);
}

TEST(ClipPurge, OldestIsTheEarliestCaptureAndTheLastAmongEquals) {
  TFakeClipStore store;
  TMultiClipboardList& list = store.Root();
  const TClipFileTime t = store.clock.now;
  store.Store(list, u"b", t);
  store.Store(list, u"a", t - Minutes(5));
  // Store puts each clip at the front, giving c, a, b; a and c tie for earliest and FindOldest
  // picks a, the later of the two in list order.
  store.Store(list, u"c", t - Minutes(5));  // list: c, a, b
  AddCategory(list, u"Sub");
  EXPECT_EQ(list.Item(list.FindOldest()).GetCaption(), u"Text: a");

  TFakeClipStore empty;
  AddCategory(empty.Root(), u"Only a category");
  // A list holding only a category has no oldest clip, reported as -1.
  EXPECT_EQ(empty.Root().FindOldest(), -1);
}

TEST(ClipPurge, ByAgeRemovesClipsOlderThanTheMaximumToTheMinute) {
  struct TCase {
    TClipFileTime age;
    bool removed;
  };
  // The cases straddle the limit of the default settings: 12961 minutes is removed, 12960 is kept,
  // and so is 12960 minutes plus part of a minute, as only whole minutes are compared.
  const TCase cases[] = {
      {Minutes(12961), true},
      {Minutes(12960), false},
      {Minutes(12960) + 59 * 10000000LL, false},  // whole minutes count
      {Minutes(13000), true},
  };
  for (const TCase& c : cases) {
    TFakeClipStore store;
    const TClipFileTime now = store.clock.now;
    TMultiClipboard& old = store.Store(store.Root(), u"old", now - c.age);
    const WideString oldFile = old.DataFilePath();
    store.clock.now = now;
    // Offering a new clip runs the purge under the default settings, and a removed clip's file
    // goes with it.
    store.Offer(u"new");
    EXPECT_EQ(store.Root().Count(), c.removed ? 1u : 2u) << c.age;
    EXPECT_EQ(store.files.Exists(oldFile), !c.removed) << c.age;
  }
}

TEST(ClipPurge, ByDiskUsageRemovesOneClipPerCaptureCountingEarlierRunsClips) {
  TFakeClipStore earlier;
  TMultiClipboardList& list = earlier.Root();
  list.SetPurgeType(TClipPurgeType::None);
  // Each image built with a different value so all three are kept, captured a minute apart with
  // purging off, then saved to an index.
  for (uint32_t i = 0; i < 3; ++i) {
    Fill(earlier.clipboard, Dib(5 * 1024, i + 1));
    earlier.clock.now += Minutes(1);
    ASSERT_TRUE(list.CaptureInto({kContentImage, kEditor}));
  }
  TBinaryNameValueTree index;
  earlier.root->SaveHeaderTree(index, index.GetRoot(), true);

  // The next run: the clips' sizes come from their files when the index is loaded.
  TFakeClipStore store;
  // The next run sees the earlier run's files, from which the loaded clips take their sizes.
  store.files = earlier.files;
  store.root->LoadHeaderTree(index, index.GetRoot(), true);
  TMultiClipboardList& loaded = store.Root();
  ASSERT_EQ(loaded.Count(), 3u);
  uint64_t onDisk = 0;
  for (const auto& [path, bytes] : store.files.files) onDisk += bytes.size();
  EXPECT_EQ(loaded.TotalDiskUsage(), onDisk);
  ASSERT_GT(onDisk, 15u * 1024);

  // 8 KB: the new clip alone is under it, with the earlier ones it is over.
  loaded.SetPurgeType(TClipPurgeType::ByDiskUsage);
  loaded.SetMaxDiskUsageKb(8);
  const WideString oldestFile = loaded.Item(loaded.FindOldest()).DataFilePath();
  // A minute past the earlier clips, so the new clip is never the oldest.
  store.clock.now = earlier.clock.now + Minutes(1);
  Fill(store.clipboard, Dib(5 * 1024, 99));
  ASSERT_TRUE(loaded.CaptureInto({kContentImage, kEditor}));
  // One capture removes one clip only: three plus the new one minus the oldest leaves three, still
  // over 8 KB, and no further clip is removed to get under it.
  EXPECT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(store.files.deleted, std::vector<WideString>{oldestFile});

  // The next capture removes one more, two deletions in all.
  Fill(store.clipboard, Dib(5 * 1024, 100));
  ASSERT_TRUE(loaded.CaptureInto({kContentImage, kEditor}));
  EXPECT_EQ(loaded.Count(), 3u);
  EXPECT_EQ(store.files.deleted.size(), 2u);
}

TEST(ClipPurge, AClipWhoseFileCannotBeDeletedStaysListed) {
  TFakeClipStore store;
  TMultiClipboard& clip = store.Store(store.Root(), u"locked", store.clock.now);
  store.files.undeletable.insert(clip.DataFilePath());
  // When the file cannot be deleted, DeleteItem throws and keeps the clip listed with its file, so
  // list and disk still agree.
  EXPECT_THROW(store.Root().DeleteItem(0), EFileError);
  ASSERT_EQ(store.Root().Count(), 1u);
  EXPECT_TRUE(store.files.Exists(store.Root().Item(0).DataFilePath()));
}

// --- The index

TEST(ClipIndex, SavingTheIndexRemovesExpiredClipsFromListAndDisk) {
  TFakeClipStore store;
  const TClipFileTime now = store.clock.now;
  TMultiClipboardCategory& sub = AddCategory(store.Root(), u"Sub");
  // The expired clip sits 20000 minutes back inside a sub-category, so saving purges nested lists
  // too; a fresh store reloading the index sees only the fresh and top clips.
  const WideString expiredFile = store.Store(sub.List(), u"expired", now - Minutes(20000)).DataFilePath();
  store.Store(sub.List(), u"fresh", now - Minutes(10));
  store.Store(store.Root(), u"top", now - Minutes(1));
  store.clock.now = now;

  TBinaryNameValueTree index;
  store.root->SaveHeaderTree(index, index.GetRoot(), true);
  // In memory, on disk and in the index alike, the expired clip is gone.
  EXPECT_EQ(ClipCaptions(sub.List()), std::vector<WideString>{u"Text: fresh"});
  EXPECT_FALSE(store.files.Exists(expiredFile));

  TFakeClipStore next;
  next.files = store.files;
  next.root->LoadHeaderTree(index, index.GetRoot(), true);
  ASSERT_EQ(next.Root().ChildCategories().size(), 1u);
  EXPECT_EQ(ClipCaptions(next.Root().ChildCategories()[0]->List()), std::vector<WideString>{u"Text: fresh"});
  EXPECT_EQ(ClipCaptions(next.Root()), std::vector<WideString>{u"Text: top"});
}

TEST(ClipIndex, SettingsCategoriesAndProgramListsRoundTrip) {
  TFakeClipStore store;
  TMultiClipboardList& root = store.Root();
  root.SetPurgeType(TClipPurgeType::ByCount);
  root.SetMaxCount(7);
  root.SetMaxAgeMinutes(60);
  root.SetMaxDiskUsageKb(99);
  root.SetOptions(kListAllowDuplicates | kListAutoCapture);
  root.SetContentTypes((1 << kContentText) | (1 << kContentFiles));
  // A non-ASCII letter checks that program lists survive the index unchanged.
  root.IncludedPrograms().Add(u"C:\\A\\\u00C4.exe");
  root.ExcludedPrograms().Add(u"C:\\B\\b.exe");
  TMultiClipboardCategory& work = AddCategory(root, u"Work");
  work.List().SetOptions(0);
  AddCategory(work.List(), u"Deep");
  store.Store(work.List(), u"in work", store.clock.now);
  store.Store(root, u"at the top", store.clock.now);

  TBinaryNameValueTree index;
  store.root->SaveHeaderTree(index, index.GetRoot(), true);
  TFakeClipStore next;
  next.files = store.files;
  next.root->LoadHeaderTree(index, index.GetRoot(), true);

  TMultiClipboardList& loaded = next.Root();
  EXPECT_EQ(loaded.PurgeType(), TClipPurgeType::ByCount);
  EXPECT_EQ(loaded.MaxCount(), 7);
  EXPECT_EQ(loaded.MaxAgeMinutes(), 60);
  EXPECT_EQ(loaded.MaxDiskUsageKb(), 99);
  EXPECT_EQ(loaded.Options(), kListAllowDuplicates | kListAutoCapture);
  EXPECT_EQ(loaded.ContentTypes(), (1 << kContentText) | (1 << kContentFiles));
  EXPECT_EQ(loaded.IncludedPrograms().Items(), std::vector<WideString>{u"C:\\A\\\u00C4.exe"});
  EXPECT_EQ(loaded.ExcludedPrograms().Items(), std::vector<WideString>{u"C:\\B\\b.exe"});
  ASSERT_EQ(loaded.Count(), 2u);
  EXPECT_EQ(loaded.Item(0).GetCaption(), u"Text: at the top");
  ASSERT_EQ(loaded.ChildCategories().size(), 1u);
  TMultiClipboardList& loadedWork = loaded.ChildCategories()[0]->List();
  EXPECT_EQ(loaded.ChildCategories()[0]->GetCaption(), u"Work");
  EXPECT_FALSE(loadedWork.AutoCapture());
  // Captions includes categories; the clip stored after Deep was added is listed before it.
  EXPECT_EQ(Captions(loadedWork), (std::vector<WideString>{u"Text: in work", u"Deep"}));
  // Lists rebuilt from the index, nested ones too, belong to the store that loaded them.
  EXPECT_EQ(loadedWork.Store(), &next);
  EXPECT_EQ(loadedWork.ChildCategories()[0]->List().Store(), &next);

  // Clips loaded from the index read their data on demand.
  TMultiClipboard& clip = loaded.Item(0);
  // Reads the one text format from the clip's file in next's copy of the files.
  clip.EnsureDataLoaded();
  EXPECT_EQ(clip.Formats().Count(), 1u);
}

TEST(ClipIndex, AContentTypeMaskOfZeroKeepsAllTypes) {
  // Besides 0, the masks 1 and 0x80 also load as all content types.
  for (const int32_t mask : {0, 1, 0x80}) {
    TBinaryNameValueTree tree;
    PutInt(tree, tree.GetRoot(), "MCList_ContentTypes_", mask);
    TMultiClipboardList list;
    list.LoadSettings(tree, tree.GetRoot());
    EXPECT_EQ(list.ContentTypes(), kAllContentTypes) << mask;
  }
  TBinaryNameValueTree tree;
  TMultiClipboardList all;
  all.SaveSettings(tree, tree.GetRoot());
  // A default list saves 126, not 0.
  EXPECT_EQ(ReadInt(tree.GetRoot()->FindPair("MCList_ContentTypes_"), 0), 126);
}

// Index entries as a damaged or hostile file may hold them.
INameValueNodePtr AddItemsNode(INameValueTree& tree, const INameValueNodePtr& parent) {
  // Built by hand so the index can hold what a list itself would never save.
  const INameValueNodePtr items = tree.CreateNode();
  items->SetName("MC_Items");
  parent->AddNode(items);
  return items;
}

INameValueNodePtr AddEntry(INameValueTree& tree, const INameValueNodePtr& items, const TGuid& classId,
                           size_t classIdSize = 16) {
  const INameValueNodePtr item = tree.CreateNode();
  items->AddNode(item);
  // A classIdSize below 16 writes a cut-short class id.
  PutData(tree, item, "ClassID", classId.Bytes.data(), classIdSize);
  return item;
}

void AddClipEntries(INameValueTree& tree, const INameValueNodePtr& items, const std::vector<std::string>& fileNames) {
  for (const std::string& name : fileNames) {
    const INameValueNodePtr item = AddEntry(tree, items, TMultiClipboard::StaticClassId());
    // Each entry names its file in dfn_ and its caption in cap_; tm_ 1 makes it long expired, so
    // an age purge removes any of them.
    PutString(tree, item, "dfn_", name);
    PutWideString(tree, item, "cap_", Utf8ToWide(name));
    PutInt64(tree, item, "tm_", 1);  // long expired
  }
}

TEST(ClipIndex, FileNamesOutsideTheStoreAreNeverUsed) {
  // Names reaching outside the store folder, a subfolder path, a name without the .clipdata ending
  // and a device name; only the bare Text_1.clipdata may load.
  const std::vector<std::string> hostile = {"..\\user.qdb.clipdata", "C:\\Windows\\win.clipdata", "sub/a.clipdata",
                                            "clipindex.dat", "NUL.clipdata", "Text_1.clipdata"};
  TFakeClipStore store;
  // Every one of those exists, as far as the files can tell.
  for (const std::string& name : hostile) {
    // Each name exists both under the store folder and as given, so a file check alone would
    // accept any of them.
    store.files.files[store.folder + Utf8ToWide(name)] = {1};
    store.files.files[Utf8ToWide(name)] = {1};
  }
  TBinaryNameValueTree index;
  AddClipEntries(index, AddItemsNode(index, index.GetRoot()), hostile);
  store.Root().LoadIndex(index, index.GetRoot());
  ASSERT_EQ(store.Root().Count(), 1u);
  EXPECT_EQ(store.Root().Item(0).StoredDataFileName(), u"Text_1.clipdata");

  // Purging and emptying touch the one bare name only.
  store.Root().PurgeByAge();
  store.Root().DeleteAll();
  EXPECT_EQ(store.files.deleted, std::vector<WideString>{u"C:\\Store\\Text_1.clipdata"});
}

TEST(ClipIndex, ClipsWithoutTheirFileOrSharingOneAreDropped) {
  TFakeClipStore store;
  store.files.files[u"C:\\Store\\a.clipdata"] = std::vector<uint8_t>(300);
  store.files.files[u"C:\\Store\\b.clipdata"] = std::vector<uint8_t>(200);
  store.files.files[u"C:\\Store\\A.CLIPDATA"] = std::vector<uint8_t>(100);
  TBinaryNameValueTree index;
  const INameValueNodePtr items = AddItemsNode(index, index.GetRoot());
  // Only a.clipdata (300 bytes) and b.clipdata (200) survive: gone has no file, A.CLIPDATA names
  // a's file in other case, and the empty name and the second a are dropped, so usage totals 500.
  AddClipEntries(index, items, {"a.clipdata", "gone.clipdata", "A.CLIPDATA", "b.clipdata", "", "a.clipdata"});
  // A category holding another clip of a file listed before it.
  const INameValueNodePtr category = AddEntry(index, items, TMultiClipboardCategory::StaticClassId());
  // The category's sub-tree sits under ss; its clip repeats b.clipdata and is dropped, leaving the
  // category empty.
  const INameValueNodePtr ss = index.CreateNode();
  ss->SetName("ss");
  category->AddNode(ss);
  AddClipEntries(index, AddItemsNode(index, ss), {"b.clipdata"});
  // An entry whose class id is cut short.
  AddEntry(index, items, TMultiClipboardCategory::StaticClassId(), 15);

  // LoadIndex keeps the surviving clips though their tm_ is long expired; the cut-short entry
  // leaves no item.
  store.Root().LoadIndex(index, index.GetRoot());
  TMultiClipboardList& list = store.Root();
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Item(0).StoredDataFileName(), u"a.clipdata");
  EXPECT_EQ(list.Item(1).StoredDataFileName(), u"b.clipdata");
  ASSERT_TRUE(list.Item(2).IsCategory());
  EXPECT_EQ(static_cast<TMultiClipboardCategory&>(list.Item(2)).List().Count(), 0u);
  EXPECT_EQ(list.TotalDiskUsage(), 500u);
}

TEST(ClipIndex, OnlyChangedLoadedClipsAreWrittenBack) {
  TFakeClipStore store;
  // Loaded and modified, loaded only, and modified without loaded data.
  TMultiClipboard& changed = store.Store(store.Root(), u"changed", store.clock.now);
  TMultiClipboard& untouched = store.Store(store.Root(), u"untouched", store.clock.now);
  TMultiClipboard& unloaded = store.Store(store.Root(), u"unloaded", store.clock.now);
  changed.EnsureDataLoaded();
  untouched.EnsureDataLoaded();
  changed.MarkModified();
  unloaded.MarkModified();
  store.files.failSaves = true;  // any write would fail the test
  EXPECT_THROW(store.Root().SaveAllData(true), EFileError);
  store.files.failSaves = false;
  // With the three files removed, the second save shows which it writes: only the loaded and
  // modified clip.
  store.files.files.erase(changed.DataFilePath());
  store.files.files.erase(untouched.DataFilePath());
  store.files.files.erase(unloaded.DataFilePath());
  store.Root().SaveAllData(true);
  EXPECT_TRUE(store.files.Exists(changed.DataFilePath()));
  EXPECT_FALSE(store.files.Exists(untouched.DataFilePath()));
  EXPECT_FALSE(store.files.Exists(unloaded.DataFilePath()));
}

TEST(ClipIndex, ACopyThroughTheFullLayoutGetsFilesOfItsOwn) {
  TFakeClipStore store;
  TMultiClipboardCategory& source = AddCategory(store.Root(), u"Source");
  source.List().SetMaxCount(5);
  store.Store(source.List(), u"first", store.clock.now);
  store.Store(source.List(), u"second", store.clock.now);

  TBinaryNameValueTree copy;
  // The full layout carries the clips' data, so the target gets the source's caption, settings and
  // clips.
  source.SaveWithFormats(copy, copy.GetRoot());
  TMultiClipboardCategory& target = AddCategory(store.Root(), u"Target");
  target.LoadWithFormats(copy, copy.GetRoot());
  EXPECT_EQ(target.GetCaption(), u"Source");
  EXPECT_EQ(target.List().MaxCount(), 5);
  ASSERT_EQ(Captions(target.List()), Captions(source.List()));

  store.Root().SaveAllData(true);
  for (size_t i = 0; i < 2; ++i) {
    TMultiClipboard& original = source.List().Item(i);
    TMultiClipboard& duplicate = target.List().Item(i);
    // After saving each copy has a file name of its own, and reloading from that file gives the
    // original's digest.
    EXPECT_NE(duplicate.StoredDataFileName(), original.StoredDataFileName());
    EXPECT_TRUE(store.files.Exists(duplicate.DataFilePath()));
    duplicate.UnloadData();
    duplicate.EnsureDataLoaded();
    EXPECT_EQ(store.ComputeDigest(duplicate), original.Digest());
  }
}

// --- Recent clips and the trash can

TEST(ClipRecent, RecentClipsAreTheNewestOfTheWholeTree) {
  TFakeClipStore store;
  TMultiClipboardCategory& sub = AddCategory(store.Root(), u"Sub");
  const TClipFileTime start = store.clock.now;
  // 150 older clips at the top, then 100 newer ones in the sub-category.
  for (int i = 0; i < 150; ++i) store.Store(store.Root(), u"top " + Utf8ToWide(std::to_string(i)), start + Minutes(i));
  for (int i = 0; i < 100; ++i) store.Store(sub.List(), u"sub " + Utf8ToWide(std::to_string(i)), start + Minutes(1000 + i));

  TMultiClipboardMRUList recent;
  // Rebuild gathers clips from every category below store.top, newest first, keeping kMaxClips of
  // the 250: the newer sub clips, then the top ones from 149 down.
  recent.Rebuild(store.top);
  ASSERT_EQ(recent.Count(), TMultiClipboardMRUList::kMaxClips);
  EXPECT_EQ(recent.Item(0).GetCaption(), u"Text: sub 99");
  EXPECT_EQ(recent.Item(99).GetCaption(), u"Text: sub 0");
  EXPECT_EQ(recent.Item(100).GetCaption(), u"Text: top 149");
  EXPECT_EQ(recent.Item(199).GetCaption(), u"Text: top 50");
  for (size_t i = 1; i < recent.Count(); ++i) EXPECT_GE(recent.Item(i - 1).CaptureTime(), recent.Item(i).CaptureTime());

  const WideString file = recent.Item(0).DataFilePath();
  // Deleting through the recent list removes the clip from its own category and deletes its file;
  // the recent list closes up.
  recent.DeleteClip(0);
  EXPECT_EQ(sub.List().Count(), 99u);
  EXPECT_FALSE(store.files.Exists(file));
  EXPECT_EQ(recent.Item(0).GetCaption(), u"Text: sub 98");
}

TEST(ClipTrash, EmptyingTheTrashDeletesEveryFileInIt) {
  TFakeClipStore store;
  store.Store(store.Root(), u"a", store.clock.now);
  store.Store(store.Root(), u"b", store.clock.now);
  AddCategory(store.Root(), u"Old stuff");
  store.Store(store.Root().ChildCategories()[0]->List(), u"c", store.clock.now);
  // The user moves everything to the trash can.
  while (store.Root().Count() > 0) store.trash->List().Add(store.Root().Extract(0));
  ASSERT_EQ(store.files.files.size(), 3u);

  // Empties the trash list and deletes every file, the nested category's one included.
  store.trash->DeleteData();
  EXPECT_EQ(store.trash->List().Count(), 0u);
  EXPECT_TRUE(store.files.files.empty());
  EXPECT_EQ(store.files.deleted.size(), 3u);
}

}  // namespace
}  // namespace quillora
