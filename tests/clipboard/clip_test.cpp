// Clips: what a clip makes of a clipboard content (content type, caption), its header in
// the index, its data file, and the guard on file names read from an index.
#include "clipboard/clip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "clip_test_support.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

using namespace testing_clips;

// --- File names from an index

TEST(ClipFileName, OnlyBareClipFileNamesAreAccepted) {
  // Each case pairs a name as read from an index with whether the guard lets it through as a bare
  // data file name.
  struct TCase {
    WideString name;
    bool accepted;
  };
  // Accepted names are bare names ending in .clipdata in any letter case, and COM10 and CONSOLE
  // count as ordinary names. Rejected are an empty stem, a trailing dot or space, another
  // extension, a stream colon, any separator or drive prefix, wildcard, quote, pipe and tab
  // characters, and device names in any case or followed by a further dot, a space or a
  // superscript digit, as well as CONIN$. The last two cases fix the length: 246 letters plus the
  // nine-unit extension make 255 units and pass, while 247 letters make 256 and fail.
  const TCase cases[] = {
      {u"Text_20070314093005.clipdata", true},
      {u"Image_20240101000000_12.CLIPDATA", true},
      {u"Résumé 1.clipdata", true},
      {u"COM10.clipdata", true},
      {u"CONSOLE.clipdata", true},
      {u"", false},
      {u".clipdata", false},
      {u"..clipdata", false},
      {u"Text.clipdata.", false},
      {u"Text.clipdata ", false},
      {u"clipindex.dat", false},
      {u"Text_1.clipdata:stream", false},
      {u"../Text_1.clipdata", false},
      {u"..\\Text_1.clipdata", false},
      {u"sub/Text_1.clipdata", false},
      {u"sub\\Text_1.clipdata", false},
      {u"C:Text_1.clipdata", false},
      {u"C:\\Windows\\win.clipdata", false},
      {u"/etc/passwd.clipdata", false},
      {u"\\\\server\\share\\a.clipdata", false},
      {u"a?.clipdata", false},
      {u"a*.clipdata", false},
      {u"a|b.clipdata", false},
      {u"a\"b.clipdata", false},
      {u"tab\there.clipdata", false},
      {u"NUL.clipdata", false},
      {u"con.clipdata", false},
      {u"Aux.x.clipdata", false},
      {u"CON .clipdata", false},
      {u"com1.clipdata", false},
      {u"LPT9.clipdata", false},
      {u"COM\u00B9.clipdata", false},
      {u"CONIN$.clipdata", false},
      {u"\u540D\u524D.clipdata", false},  // not in the test machines' code page
      {WideString(246, u'a') + u".clipdata", true},
      {WideString(247, u'a') + u".clipdata", false},
  };
  // The name is streamed as UTF-8, so a failing case shows which name it was.
  for (const TCase& c : cases) EXPECT_EQ(IsBareClipFileName(c.name), c.accepted) << WideToUtf8(c.name);
}

// A rejected name throws and leaves the stored name as it was, here empty; a bare name is stored
// unchanged.
TEST(ClipFileName, SettingANameOutsideTheStoreFails) {
  TMultiClipboard clip;
  EXPECT_THROW(clip.SetDataFileName(u"..\\user.qdb"), Exception);
  EXPECT_TRUE(clip.StoredDataFileName().empty());
  clip.SetDataFileName(u"Text_1.clipdata");
  EXPECT_EQ(clip.StoredDataFileName(), u"Text_1.clipdata");
}

// --- Content type and caption

TEST(ClipContent, ContentTypeFollowsThePrecedenceOfFormats) {
  // Each case names a clipboard, fills a snapshot with it and gives the content type expected.
  struct TCase {
    const char* what;
    std::function<void(TSystemClipboard&)> fill;
    uint8_t expected;
  };
  // Read in order, the expectations give the precedence: rich text over HTML, HTML over text, text
  // over image, image over files. Unknown formats and an empty clipboard both fall to others. The
  // order of arguments to Fill doesn't matter, since rich text wins in the first case though it is
  // added last.
  const TCase cases[] = {
      {"rich text, HTML and text", [](auto& s) { Fill(s, AnsiText("a"), Html("<b>a</b>"), Rtf("{\\rtf1 a}")); },
       kContentRtf},
      {"HTML and text", [](auto& s) { Fill(s, UnicodeText(u"a"), Html("<b>a</b>")); }, kContentHtml},
      {"ANSI text", [](auto& s) { Fill(s, AnsiText("a")); }, kContentText},
      {"Unicode text", [](auto& s) { Fill(s, UnicodeText(u"a")); }, kContentText},
      {"text and image", [](auto& s) { Fill(s, Dib(40, 1), UnicodeText(u"a")); }, kContentText},
      {"image and files", [](auto& s) { Fill(s, Drop({u"C:\\a.txt"}), Dib(40, 1)); }, kContentImage},
      {"files", [](auto& s) { Fill(s, Drop({u"C:\\a.txt"})); }, kContentFiles},
      {"unknown format", [](auto& s) { Fill(s, Unknown(0xC321, "x")); }, kContentOthers},
      {"nothing", [](auto& s) { Fill(s); }, kContentOthers},
  };
  // A fresh clip for each case, so formats from one case never reach the next.
  for (const TCase& c : cases) {
    TMultiClipboard clip;
    c.fill(clip);
    EXPECT_EQ(clip.DetectContentType(), c.expected) << c.what;
  }
  // The live clipboard's ids map the same way; ids without a class of their own don't count.
  EXPECT_EQ(DetectContentTypeOfFormatIds({kFormatUnicodeText, HtmlFormatId(), RtfFormatId()}), kContentRtf);
  // The extra id beside the file drop leaves the answer at files.
  EXPECT_EQ(DetectContentTypeOfFormatIds({kFormatHDrop, 0xC321}), kContentFiles);
  // With no id that maps to a class, the answer is others, as for an empty snapshot.
  EXPECT_EQ(DetectContentTypeOfFormatIds({7, 16, 0xC321}), kContentOthers);
}

// A caption is a type prefix followed, for text, by the first non-blank line with its leading
// blanks trimmed and cut to 30 UTF-16 units.
TEST(ClipContent, CaptionIsMadeFromTheFormats) {
  struct TCase {
    const char* what;
    std::function<void(TSystemClipboard&)> fill;
    WideString expected;
  };
  // A page as the HTML format carries it: a header line before the markup, tags in mixed case and
  // an attribute on the title. The title bytes are UTF-8, and the caption expects them decoded.
  const std::string page = "Version:0.9\r\n<html><HEAD><Title lang=\"fr\">Caf\xC3\xA9 menu</TITLE></head><body>x</body>";
  // Worked cuts: the report text is cut after 30 units and so ends at "north". Twenty-nine letters
  // and an emoji make 31 units, and a cut at 30 would split the surrogate pair, so only the
  // letters stay. The ANSI string is built with an explicit length so that the zero byte and the
  // bytes after it reach the format, and the caption stops at the zero. A fragment's title is not
  // used; the text format gives the caption instead. HTML or rich text alone give the bare prefix.
  const TCase cases[] = {
      {"word processor copy", [](auto& s) { Fill(s, Rtf("{\\rtf1 x}"), Html("<p>x</p>"), UnicodeText(u"Quarterly report for the northern region")); },
       u"RTF: Quarterly report for the north"},
      {"blank lines first", [](auto& s) { Fill(s, UnicodeText(u"\r\n \t\r\n  First line\r\nSecond line")); },
       u"Text: First line"},
      {"line feeds only", [](auto& s) { Fill(s, UnicodeText(u"one\ntwo")); }, u"Text: one"},
      {"ANSI text with bytes after its end", [](auto& s) { Fill(s, AnsiText(std::string("na\xEFve\0junk", 10))); },
       u"Text: na\u00EFve"},
      {"Unicode wins over ANSI", [](auto& s) { Fill(s, AnsiText("ansi"), UnicodeText(u"wide")); }, u"Text: wide"},
      {"no surrogate half at the cut", [](auto& s) { Fill(s, UnicodeText(WideString(29, u'a') + u"\U0001F600")); },
       u"Text: " + WideString(29, u'a')},
      {"HTML page with a title", [&](auto& s) { Fill(s, Html(page), UnicodeText(u"x")); }, u"HTML: Caf\u00E9 menu"},
      {"HTML fragment without head", [](auto& s) { Fill(s, Html("<title>t</title><b>bold</b>"), UnicodeText(u"bold")); },
       u"HTML: bold"},
      {"HTML alone", [](auto& s) { Fill(s, Html("<b>bold</b>")); }, u"HTML"},
      {"rich text alone", [](auto& s) { Fill(s, Rtf("{\\rtf1 x}")); }, u"RTF"},
      {"one file", [](auto& s) { Fill(s, Drop({u"C:\\Docs\\plan.txt"})); }, u"File: C:\\Docs\\plan.txt"},
      {"two files", [](auto& s) { Fill(s, Drop({u"C:\\a.txt", u"C:\\b.txt"})); }, u"Files: 2 files"},
      {"bitmap and files", [](auto& s) { Fill(s, Drop({u"C:\\a.bmp"}), Dib(40, 1)); }, u"Image"},
      {"nothing known", [](auto& s) { Fill(s, Unknown(0xC321, "x")); }, u"Unknown"},
  };
  for (const TCase& c : cases) {
    TMultiClipboard clip;
    c.fill(clip);
    // Both sides are compared as UTF-8, so gtest prints readable strings on a mismatch.
    EXPECT_EQ(WideToUtf8(clip.MakeCaption()), WideToUtf8(c.expected)) << c.what;
  }
}

// The first GetCaption makes the caption from the formats and keeps it, so refilling the clip
// later changes nothing, while SetCaption replaces it. Summary gives the same text here.
TEST(ClipContent, CaptionIsBuiltOnceAndAUserCaptionStays) {
  TMultiClipboard clip;
  Fill(clip, UnicodeText(u"first"));
  EXPECT_EQ(clip.GetCaption(), u"Text: first");
  EXPECT_EQ(clip.Summary(), u"Text: first");
  Fill(clip, UnicodeText(u"second"));
  EXPECT_EQ(clip.GetCaption(), u"Text: first");
  clip.SetCaption(u"Mine");
  EXPECT_EQ(clip.GetCaption(), u"Mine");
}

// --- Capture

TEST(ClipCapture, CaptureFillsTheClipAndLeavesItStoredAndUnloaded) {
  // InsertNewClip reads the fake's clipboard through the store, stamps the clock's time and the
  // given owner and type, and writes the data file at once.
  TFakeClipStore store;
  Fill(store.clipboard, Rtf("{\\rtf1 Hi}"), UnicodeText(u"Hi there"));
  TMultiClipboard* clip = store.Root().InsertNewClip({kContentRtf, kEditor});
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->CaptureTime(), store.clock.now);
  EXPECT_EQ(clip->OwnerFile(), kEditor);
  EXPECT_EQ(clip->ContentType(), kContentRtf);
  EXPECT_EQ(clip->GetCaption(), u"RTF: Hi there");
  // The stored digest matches one computed from the clipboard the clip was read from.
  EXPECT_EQ(clip->Digest(), store.ComputeDigest(store.clipboard));
  // Written at once and dropped from memory; its file holds the formats.
  EXPECT_FALSE(clip->IsLoaded());
  EXPECT_FALSE(clip->IsModified());
  // While unloaded, the clip holds no formats in memory, and its recorded size is the file's byte
  // count.
  EXPECT_EQ(clip->Formats().Count(), 0u);
  const WideString path = clip->DataFilePath();
  ASSERT_TRUE(store.files.Exists(path));
  EXPECT_EQ(store.files.files[path][0], 'P');  // a zip: the "singlezip" tree
  EXPECT_EQ(clip->DataFileSize(), store.files.files[path].size());

  // Loading reads the file back. The recomputed digest equals the stored one, so the formats
  // survived the round trip, and the clip is now pinned in the store's cache.
  clip->EnsureDataLoaded();
  ASSERT_TRUE(clip->IsLoaded());
  ASSERT_EQ(clip->Formats().Count(), 2u);
  EXPECT_EQ(store.ComputeDigest(*clip), clip->Digest());
  EXPECT_TRUE(store.cache.IsPinned(*clip));
}

TEST(ClipCapture, TheOwnersFormatFilterDecidesWhichFormatsAreTaken) {
  // The filter records every question it is asked and refuses only Unicode text, so the caption
  // has to come from the ANSI text.
  TFakeClipStore store;
  std::vector<std::pair<std::string, int32_t>> asked;
  store.filter = [&](const std::string& name, int32_t predefinedId) {
    asked.emplace_back(name, predefinedId);
    return name != "Unicode Text";
  };
  Fill(store.clipboard, UnicodeText(u"wide"), AnsiText("ansi"), Unknown(RegisterFormatName("Custom Data"), "c"));
  TMultiClipboard* clip = store.Root().InsertNewClip({kContentText, kEditor});
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->GetCaption(), u"Text: ansi");
  // Predefined formats are named with their id, registered ones with 0.
  EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(std::string("Unicode Text"), kFormatUnicodeText)),
            asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), std::make_pair(std::string("ANSI Text"), kFormatText)), asked.end());
  clip->EnsureDataLoaded();
  // The refused format is absent, which leaves the ANSI text and the registered custom format.
  EXPECT_EQ(clip->Formats().IndexOf(kFormatUnicodeText), -1);
  EXPECT_EQ(clip->Formats().Count(), 2u);
}

// --- Data file names

TEST(ClipDataFile, NamesComeFromContentTypeAndLocalTimeAndNeverCollide) {
  // With local time 60 minutes ahead, 09:30:05 UTC becomes 10:30:05 in the name. Two clips
  // captured in the same second get the plain name and then a _1 suffix.
  TFakeClipStore store;
  store.clock.localOffsetMinutes = 60;
  TMultiClipboard& first = store.Store(store.Root(), u"one", FileTime(2007, 3, 14, 9, 30, 5));
  TMultiClipboard& second = store.Store(store.Root(), u"two", FileTime(2007, 3, 14, 9, 30, 5));
  EXPECT_EQ(first.StoredDataFileName(), u"Text_20070314103005.clipdata");
  EXPECT_EQ(second.StoredDataFileName(), u"Text_20070314103005_1.clipdata");

  // Names of clips whose files are not written yet (copies) are taken too.
  auto copyA = std::make_unique<TMultiClipboard>(store.cache);
  auto copyB = std::make_unique<TMultiClipboard>(store.cache);
  copyA->SetContentType(kContentImage);
  copyB->SetContentType(kContentImage);
  TMultiClipboard& a = store.Root().Add(std::move(copyA));
  TMultiClipboard& b = store.Root().Add(std::move(copyB));
  EXPECT_EQ(a.DataFileName(), u"Image_20070314103005.clipdata");
  EXPECT_EQ(b.DataFileName(), u"Image_20070314103005_1.clipdata");

  // Without a store there is no folder, so no name and no path.
  TMultiClipboard loose;
  // A clip with no list or store has no path, and saving it throws.
  EXPECT_TRUE(loose.DataFilePath().empty());
  EXPECT_THROW(loose.SaveData(), Exception);
  // The root category's own data file name is empty as well.
  EXPECT_TRUE(store.root->DataFileName().empty());
}

TEST(ClipDataFile, LoadingAMissingFileLeavesTheClipEmptyAndADamagedOneFails) {
  TFakeClipStore store;
  TMultiClipboard& clip = store.Store(store.Root(), u"text", store.clock.now);
  const WideString path = clip.DataFilePath();

  // Bytes that don't start with PK are opened as a binary tree, which fails to parse them; the
  // failed load leaves the clip unloaded.
  store.files.files[path] = {'B', 'N', 'V', 3, 1, 2};
  EXPECT_ANY_THROW(clip.LoadData());
  EXPECT_FALSE(clip.IsLoaded());

  // With the file gone, loading is not an error: the clip stays unloaded with no formats.
  store.files.files.erase(path);
  clip.LoadData();
  EXPECT_FALSE(clip.IsLoaded());
  EXPECT_EQ(clip.Formats().Count(), 0u);
}

TEST(ClipDataFile, SavingAnUnloadedClipKeepsItsFileContent) {
  TFakeClipStore store;
  TMultiClipboard& clip = store.Store(store.Root(), u"keep me", store.clock.now);
  // Saving a clip that is marked modified while unloaded must not replace its file with an empty
  // format list, so reloading still finds the one text format.
  clip.MarkModified();
  clip.SaveData();
  clip.UnloadData();
  clip.EnsureDataLoaded();
  ASSERT_EQ(clip.Formats().Count(), 1u);
  EXPECT_EQ(dynamic_cast<TClipboardFormatUnicodeText&>(clip.Formats().Item(0)).GetText(), u"keep me");
}

TEST(ClipDataFile, ChangedDataWithoutAStoreFolderIsNotDropped) {
  // A list without a store has no folder to write to.
  TDataCacheManagerBySize cache(1024, 2);
  TMultiClipboardList list;  // no store
  TFakeClipStore source;
  TMultiClipboard& original = source.Store(source.Root(), u"copied", source.clock.now);
  TBinaryNameValueTree tree;
  // The original's formats go into a tree and the copy loads them from it, so the copy has data
  // but no stored file name.
  original.SaveWithFormats(tree, tree.GetRoot());

  TMultiClipboard& copy = list.Add(std::make_unique<TMultiClipboard>(cache));
  copy.LoadWithFormats(tree, tree.GetRoot());
  EXPECT_TRUE(copy.IsLoaded());
  EXPECT_TRUE(copy.StoredDataFileName().empty());
  // Unloading is refused because the data exists nowhere else; the clip stays loaded and keeps its
  // caption.
  copy.UnloadData();
  EXPECT_TRUE(copy.IsLoaded());
  EXPECT_EQ(copy.GetCaption(), u"Text: copied");
}

TEST(ClipDataFile, TheCacheKeepsTheLatestLoadedClipsAndWritesChangedOnesFirst) {
  TFakeClipStore store;
  const TClipFileTime t = store.clock.now;
  // Each about 1.2 KB loaded, more than the cache's whole limit.
  TMultiClipboard& a = store.Store(store.Root(), WideString(600, u'a'), t);
  TMultiClipboard& b = store.Store(store.Root(), WideString(600, u'b'), t);
  TMultiClipboard& c = store.Store(store.Root(), WideString(600, u'c'), t);
  a.EnsureDataLoaded();
  b.EnsureDataLoaded();
  b.Formats().Add(AnsiText("added by the user"));
  b.MarkModified();
  c.EnsureDataLoaded();
  EXPECT_FALSE(a.IsLoaded());
  EXPECT_TRUE(b.IsLoaded());
  EXPECT_TRUE(c.IsLoaded());

  // Loading a again drops b, the older of the two loaded clips. Because b was modified, it is
  // written before it is dropped, and reloading it shows both its formats.
  a.EnsureDataLoaded();  // pushes b out of the pinned two
  EXPECT_FALSE(b.IsLoaded());
  EXPECT_FALSE(b.IsModified());
  b.EnsureDataLoaded();
  EXPECT_EQ(b.Formats().Count(), 2u);
}

// The real disk: the sizes and deletions the store relies on.
TEST(ClipDataFile, RealFilesAreWrittenMeasuredAndDeleted) {
  namespace fs = std::filesystem;
  // A random suffix keeps separate runs from sharing a folder.
  const fs::path folder = fs::temp_directory_path() / ("quillora_clips_" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  // Removes the folder when the test ends, also when an ASSERT returns early.
  struct TCleanup {
    fs::path path;
    ~TCleanup() { fs::remove_all(path); }
  } cleanup{folder};

  TFakeClipStore store;
  TClipFiles disk;
  // A store that uses the real disk and folder but the fake's clock, cache, clipboard and digest.
  struct TDiskStore : IClipStore {
    TFakeClipStore& fake;
    TClipFiles& disk;
    WideString folder;
    TDiskStore(TFakeClipStore& f, TClipFiles& d, WideString path) : fake(f), disk(d), folder(std::move(path)) {}
    WideString StoreFolder() const override { return folder; }
    IClipFiles& Files() override { return disk; }
    const IClipClock& Clock() const override { return fake.clock; }
    TDataCacheManager& DataCache() override { return fake.cache; }
    void ReadClipboard(TMultiClipboard& clip) override { fake.ReadClipboard(clip); }
    TClipDigest ComputeDigest(const TSystemClipboard& formats) const override { return fake.ComputeDigest(formats); }
  } diskStore(store, disk, Utf8ToWide(folder.string() + "/"));

  TMultiClipboardList list;
  list.SetStore(&diskStore);
  // CopyText fills the fake's clipboard, which the disk store's ReadClipboard reads.
  store.CopyText(u"on disk");
  TMultiClipboard* clip = list.InsertNewClip({kContentText, kEditor});
  ASSERT_NE(clip, nullptr);
  const fs::path file = folder / WideToUtf8(clip->StoredDataFileName());
  ASSERT_TRUE(fs::exists(file));
  // The size the clip records and the size TClipFiles reports must both equal the file's real
  // size.
  EXPECT_EQ(clip->DataFileSize(), fs::file_size(file));
  EXPECT_EQ(disk.Size(clip->DataFilePath()), fs::file_size(file));

  clip->EnsureDataLoaded();
  EXPECT_EQ(clip->GetCaption(), u"Text: on disk");
  EXPECT_EQ(clip->Formats().Count(), 1u);

  // Deleting the item deletes its file. A missing file then has no size, and deleting it again
  // doesn't throw.
  list.DeleteItem(0);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(disk.Size(Utf8ToWide(file.string())), std::nullopt);
  EXPECT_NO_THROW(disk.Delete(Utf8ToWide(file.string())));
}

// --- Header

TEST(ClipHeader, HeaderRoundTripsThroughTheIndex) {
  // Every header field saved from a stored clip, including a user caption with a non-ASCII
  // character and a leap-day time, is read back by LoadHeader, while the formats stay unloaded.
  TFakeClipStore store;
  TMultiClipboard& clip = store.Store(store.Root(), u"remember me", FileTime(2020, 2, 29, 23, 59, 59));
  clip.SetCaption(u"Renamed \u263A");
  TBinaryNameValueTree tree;
  clip.SaveHeader(tree, tree.GetRoot());

  // The loaded clip sits in a list that has the store, as a clip read from an index does.
  TMultiClipboardList list;
  list.SetStore(&store);
  TMultiClipboard& loaded = list.Add(std::make_unique<TMultiClipboard>(store.cache));
  loaded.LoadHeader(tree, tree.GetRoot());
  EXPECT_EQ(loaded.OwnerFile(), clip.OwnerFile());
  EXPECT_EQ(loaded.StoredDataFileName(), clip.StoredDataFileName());
  EXPECT_EQ(loaded.GetCaption(), u"Renamed \u263A");
  EXPECT_EQ(loaded.CaptureTime(), clip.CaptureTime());
  EXPECT_EQ(loaded.ContentType(), kContentText);
  EXPECT_EQ(loaded.Digest(), clip.Digest());
  EXPECT_FALSE(loaded.IsLoaded());
}

TEST(ClipHeader, LeftOutFormatsRoundTripAndHeadersWithoutThemLoadAsBefore) {
  TFakeClipStore store;
  TMultiClipboard& clip = store.Store(store.Root(), u"partly kept", FileTime(2021, 6, 1, 8));
  // A size of five billion exceeds 32 bits, so the note must keep it whole; the timeout entry has
  // size 0.
  const std::vector<TClipLeftOutFormat> leftOut = {{"PNG", TLeftOutReason::OverSizeLimit, 5000000000ULL},
                                                   {"Rich Text Format", TLeftOutReason::ReadTimeout, 0}};
  clip.SetLeftOutFormats(leftOut);
  clip.EnsureDataLoaded();
  const size_t formatCount = clip.Formats().Count();
  ASSERT_GT(formatCount, 0u);

  // The index.
  TBinaryNameValueTree index;
  clip.SaveHeader(index, index.GetRoot());
  // The clip is loaded with no store, so the header alone must carry the note and the caption.
  TMultiClipboard loaded;
  loaded.LoadHeader(index, index.GetRoot());
  EXPECT_EQ(loaded.LeftOutFormats(), leftOut);
  EXPECT_EQ(loaded.GetCaption(), u"Text: partly kept");

  // A copy shares its node with the format list: a reader that knows only formats (as
  // earlier builds read copies) finds exactly the clip's formats, and a copy keeps the note.
  TBinaryNameValueTree copyTree;
  // The same copy tree is read once as a plain format list and once as a full clip, and the full
  // clip keeps the note.
  clip.SaveWithFormats(copyTree, copyTree.GetRoot());
  TSystemClipboard formatsOnly;
  formatsOnly.LoadFromNode(copyTree, copyTree.GetRoot());
  EXPECT_EQ(formatsOnly.Formats().Count(), formatCount);
  TMultiClipboard copy(store.cache);
  copy.LoadWithFormats(copyTree, copyTree.GetRoot());
  EXPECT_EQ(copy.LeftOutFormats(), leftOut);
  EXPECT_EQ(copy.Formats().Count(), formatCount);

  // A clip that left nothing out is written as before, and a header without the note
  // (every earlier index) leaves a clip with nothing left out.
  TMultiClipboard& whole = store.Store(store.Root(), u"all kept", FileTime(2021, 6, 1, 9));
  TBinaryNameValueTree older;
  whole.SaveHeader(older, older.GetRoot());
  // Without a note, the header writes no child node at all.
  EXPECT_EQ(older.GetRoot()->NodeCount(), 0u);
  // Reusing loaded, which still holds the earlier note, shows that LoadHeader clears the note when
  // the header has none.
  loaded.LoadHeader(older, older.GetRoot());
  EXPECT_TRUE(loaded.LeftOutFormats().empty());
  EXPECT_EQ(loaded.GetCaption(), u"Text: all kept");
}

TEST(ClipHeader, DamagedHeaderPairsAreReadCarefully) {
  // A header with a path-like data file name and a 15-byte digest, and no time or content type.
  TBinaryNameValueTree tree;
  const INameValueNodePtr node = tree.GetRoot();
  PutString(tree, node, "ofn_", "C:\\Old\\app.exe");
  PutString(tree, node, "dfn_", "..\\..\\user.qdb.clipdata");
  const uint8_t shortDigest[15] = {1, 2, 3};
  PutData(tree, node, "md5_", shortDigest, sizeof shortDigest);

  TMultiClipboard clip;
  // LoadHeader keeps the owner, drops the name that leaves the store folder, leaves a digest of
  // the wrong length at its default, and leaves the absent time and type at 0, all without
  // throwing.
  clip.LoadHeader(tree, node);
  EXPECT_EQ(clip.OwnerFile(), u"C:\\Old\\app.exe");
  EXPECT_TRUE(clip.StoredDataFileName().empty());
  EXPECT_EQ(clip.Digest(), TClipDigest{});
  EXPECT_EQ(clip.CaptureTime(), 0);
  EXPECT_EQ(clip.ContentType(), 0);
}

}  // namespace
}  // namespace quillora
