// The clip views' commands on a real store in a scratch folder: deleting into the trash can
// (a clip deleted from the recent list stays whole there), deleting for good inside it,
// moving, copies with data files of their own, and the dragged clips' block checked
// against its size with tokens that only this process can resolve.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../clipboard/clip_test_support.h"
#include "format_names_test_support.h"
#include "ui/clips/clip_commands.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace testing_clips;
using testing_formats::InstallFormatNames;

class TTextClipboard final : public IClipboardReader {
 public:
  WideString text;
  void ReadClipboard(TMultiClipboard& clip) override {
    clip.Formats().Clear();
    clip.Formats().Add(UnicodeText(text));
  }
  TClipDigest ComputeDigest(const TSystemClipboard& formats) const override {
    TFoldDigest digest;
    formats.UpdateDigest(digest);
    return digest.Finish();
  }
};

class ClipCommandsTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests never share a store. It is removed before
  // loading, so leftovers from an earlier run cannot seed the store.
  ClipCommandsTest() {
    InstallFormatNames();
    folder_ = fs::temp_directory_path() /
              ("qv_clipcmd_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    // The reader is set before the store is added and loaded, so every capture made through the
    // manager reads the fake's text.
    manager_.SetClipboardReader(&clipboard_);
    store_.SetStorePath(Utf8ToWide(folder_.string()) + u"/");
    manager_.AddStore(store_);
    store_.Load();
  }
  ~ClipCommandsTest() override {
    manager_.RemoveStore(store_);
    fs::remove_all(folder_);
  }
  // Sets the text, captures it through the manager with a text content type and a source program
  // path, and returns the first item of the root category. That is the position where these tests
  // expect the newest capture to land.
  TMultiClipboard& Copy(const char16_t* text) {
    clipboard_.text = text;
    EXPECT_TRUE(manager_.CaptureIntoStores({kContentText, u"C:\\Tools\\writer.exe"}));
    return store_.RootCategory().List().Item(0);
  }
  // Loads the clip's data and reads its first format. It returns an empty string when that format
  // is not Unicode text, so a wrong format fails the comparison instead of crashing.
  static WideString TextOf(TMultiClipboard& clip) {
    clip.EnsureDataLoaded();
    const auto* text = dynamic_cast<const TClipboardFormatUnicodeText*>(&clip.Formats().Item(0));
    return text ? text->GetText() : WideString();
  }
  bool FileExists(TMultiClipboard& clip) { return fs::exists(WideToUtf8(clip.DataFilePath())); }

  fs::path folder_;
  TTextClipboard clipboard_;
  TMultiClipboardManager manager_;
  TMultiClipboardFilter store_;
};

TEST_F(ClipCommandsTest, AClipDeletedFromTheRecentListWaitsWholeInTheTrashCan) {
  Copy(u"one");
  Copy(u"two");
  TMultiClipboardMRUList& recent = store_.RecentClips();
  ASSERT_EQ(recent.Count(), 2u);
  TMultiClipboard& newest = recent.Item(0);
  ASSERT_EQ(TextOf(newest), u"two");
  std::vector<const TMultiClipboard*> freed;
  // The returned count is the number of items deleted. The callback runs for each item object that
  // is about to be freed, and it records which ones those were.
  EXPECT_EQ(DeleteClipItems(store_, {&newest}, true, [&](const TMultiClipboard& item) { freed.push_back(&item); }), 1u);
  // Not freed: the same object now heads the trash can, its data file still there.
  EXPECT_TRUE(freed.empty());
  ASSERT_EQ(store_.TrashCan().List().Count(), 1u);
  EXPECT_EQ(&store_.TrashCan().List().Item(0), &newest);
  EXPECT_TRUE(FileExists(newest));
  EXPECT_EQ(TextOf(newest), u"two");
  EXPECT_EQ(store_.RecentClips().Count(), 1u);
  // Deleted again inside the trash can: for good, data file and all, told first.
  const fs::path file = WideToUtf8(newest.DataFilePath());
  // The clip now sits in the trash can, so deleting it again removes it completely. The callback
  // fires before the object goes away, and its data file is deleted too.
  DeleteClipItems(store_, {&newest}, true, [&](const TMultiClipboard& item) { freed.push_back(&item); });
  EXPECT_EQ(freed.size(), 1u);
  EXPECT_EQ(store_.TrashCan().List().Count(), 0u);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(ClipCommandsTest, CategoriesGoToTheTrashEndAndTheTopNodesStay) {
  TMultiClipboard& clip = Copy(u"one");
  TMultiClipboardList& root = store_.RootCategory().List();
  auto& category = static_cast<TMultiClipboardCategory&>(root.Insert(0, std::make_unique<TMultiClipboardCategory>()));
  Copy(u"two");
  // The trash can already holds one category, so the deleted category must be appended at index 1
  // and not put at the front.
  store_.TrashCan().List().Add(std::make_unique<TMultiClipboardCategory>());
  // The category and a clip of it listed too: the clip goes with its category.
  TMultiClipboard& inCategory = category.List().Add(std::move(CopyItems({&clip})[0]));
  // Four items are passed, but only one counts. The clip inside the category travels with it, and
  // the root and trash-can nodes are skipped rather than deleted.
  EXPECT_EQ(DeleteClipItems(store_, {&category, &inCategory, &store_.RootCategory(), &store_.TrashCan()}, false, {}), 1u);
  ASSERT_EQ(store_.TrashCan().List().Count(), 2u);
  EXPECT_EQ(&store_.TrashCan().List().Item(1), &category);
  EXPECT_EQ(TopCategoryOf(inCategory), &store_.TrashCan());
  // The original clip in the root is untouched, because only its copy lived in the deleted
  // category.
  EXPECT_EQ(TopCategoryOf(clip), &store_.RootCategory());
}

TEST_F(ClipCommandsTest, CopiesGetDataFilesOfTheirOwnAtOnce) {
  TMultiClipboard& original = Copy(u"payload");
  auto& category = static_cast<TMultiClipboardCategory&>(
      store_.RootCategory().List().Add(std::make_unique<TMultiClipboardCategory>()));
  // Two copies of one clip dropped together in the same second.
  const std::vector<TMultiClipboard*> copies = InsertCopies(category.List(), CopyItems({&original, &original}), -1);
  ASSERT_EQ(copies.size(), 2u);
  const WideString names[] = {copies[0]->StoredDataFileName(), copies[1]->StoredDataFileName(),
                              original.StoredDataFileName()};
  EXPECT_FALSE(names[0].empty());
  EXPECT_NE(names[0], names[1]);
  EXPECT_NE(names[0], names[2]);
  EXPECT_NE(names[1], names[2]);
  EXPECT_TRUE(FileExists(*copies[0]));
  EXPECT_TRUE(FileExists(*copies[1]));
  // Deleting the original for good leaves the copies' content.
  DeleteClipItems(store_, {&original}, true, {});
  // The first delete moves the original into the trash can and the second removes it for good.
  // Emptying the trash afterwards then checks that nothing shared with the copies was removed.
  DeleteClipItems(store_, {&original}, true, {});
  store_.EmptyTrash();
  EXPECT_EQ(TextOf(*copies[0]), u"payload");
  // Unloading first forces the text to be read back from the copy's own data file instead of from
  // memory.
  copies[1]->UnloadData();
  EXPECT_EQ(TextOf(*copies[1]), u"payload");
}

TEST_F(ClipCommandsTest, ItemsMoveUpAndDownWithinTheirList) {
  TMultiClipboardList list;
  for (int i = 0; i < 5; ++i) list.Add(std::make_unique<TMultiClipboard>()).SetCaption(Utf8ToWide(std::to_string(i)));
  auto captions = [&] {
    std::string text;
    for (size_t i = 0; i < list.Count(); ++i) text += WideToUtf8(list.Item(i).GetCaption());
    return text;
  };
  // Starting from "01234", each selected item swaps with the one before it: 2 passes 1 and 4
  // passes 3. The result returns the new indexes, 1 and 3.
  EXPECT_EQ(MoveItems(list, {2, 4}, true), (std::vector<int>{1, 3}));
  EXPECT_EQ(captions(), "02143");
  // Item 0 cannot rise above the top, and item 1 may not jump over the selected item 0, so nothing
  // moves and the indexes come back unchanged.
  EXPECT_EQ(MoveItems(list, {0, 1}, true), (std::vector<int>{0, 1}));
  EXPECT_EQ(captions(), "02143");
  EXPECT_EQ(MoveItems(list, {3, 4}, false), (std::vector<int>{3, 4}));
  // From "02143", the "0" at index 0 swaps down with the "2", and the "4" at index 3 swaps with
  // the last item "3". That gives "20134" and the new indexes 1 and 4.
  EXPECT_EQ(MoveItems(list, {0, 3}, false), (std::vector<int>{1, 4}));
  EXPECT_EQ(captions(), "20134");
}

TEST_F(ClipCommandsTest, ADragBlockCarriesCopiesAndTokensOnlyThisDragResolves) {
  TMultiClipboard& one = Copy(u"one");
  TMultiClipboard& two = Copy(u"two");
  TClipDragTokens tokens;
  const std::vector<uint8_t> block = EncodeClipDrag({&two, &one}, tokens);
  TDecodedClipDrag decoded = DecodeClipDrag(block.data(), block.size());
  ASSERT_EQ(decoded.Items.size(), 2u);
  EXPECT_EQ(TextOf(*decoded.Items[0]), u"two");
  // Decoded items are fresh copies with no data file of their own yet. Only the tokens lead back
  // to the dragged originals.
  EXPECT_TRUE(decoded.Items[0]->StoredDataFileName().empty());
  EXPECT_EQ(tokens.Resolve(decoded.Tokens[0]), &two);
  EXPECT_EQ(tokens.Resolve(decoded.Tokens[1]), &one);
  // Another registry (another drag, another process) resolves nothing; nor does a guess.
  TClipDragTokens other;
  other.Issue(one);
  // A registry that issued its own token does not map this drag's tokens onto both dragged clips.
  EXPECT_EQ(other.Resolve(decoded.Tokens[0]) == &two && other.Resolve(decoded.Tokens[1]) == &one, false);
  EXPECT_EQ(tokens.Resolve(0), nullptr);
  // A zero token and a token with one bit flipped both resolve to null, so a token near a real one
  // does not reach a clip.
  EXPECT_EQ(tokens.Resolve(decoded.Tokens[1] ^ 0x100), nullptr);
  tokens.Clear();
  EXPECT_EQ(tokens.Resolve(decoded.Tokens[0]), nullptr);
}

TEST_F(ClipCommandsTest, AHostileDragBlockGivesAnErrorNotACrash) {
  TMultiClipboard& one = Copy(u"one");
  TClipDragTokens tokens;
  const std::vector<uint8_t> good = EncodeClipDrag({&one}, tokens);
  struct TCase {
    const char* what;
    std::vector<uint8_t> block;
  };
  std::vector<uint8_t> hugeCount = good;
  // The block's first four bytes are set to 0xFF. The case table names this a count reaching past
  // the block.
  hugeCount[0] = hugeCount[1] = hugeCount[2] = hugeCount[3] = 0xFF;
  std::vector<uint8_t> moreNamed = good;
  moreNamed[0] = 2;
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  std::vector<uint8_t> garbage = good;
  // From byte 8 onward the bytes are overwritten with a fixed pattern (i × 37, truncated to a
  // byte), so the decoder meets a tree it cannot read.
  for (size_t i = 8; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37);
  const TCase cases[] = {{"empty", {}},
                         {"shorter than a count", {1, 0}},
                         {"a count past the block", hugeCount},
                         {"more clips named than held", moreNamed},
                         {"a cut tree", cut},
                         {"a damaged tree", garbage}};
  for (const TCase& c : cases) {
    try {
      DecodeClipDrag(c.block.data(), c.block.size());
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const Exception& error) {
      // Every refusal is an Exception whose message mentions the dragged clips. The caller can
      // show that message, and none of the cases crashes the process.
      EXPECT_NE(WideToUtf8(error.Message()).find("dragged clips"), std::string::npos) << c.what;
    }
  }
  // A null pointer with a nonzero size is refused with an exception, not read.
  EXPECT_THROW(DecodeClipDrag(nullptr, 12), Exception);
}

}  // namespace
}  // namespace quillora
