// The tree model's contract, on the binary format's in-memory objects.
#include <gtest/gtest.h>

#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

// A stored value and the result each typed read should give for it, with defaults true, 7, 7,
// "dflt" and u"dflt".
struct SizeCase {
  std::vector<uint8_t> bytes;
  bool boolValue;
  int32_t intValue;
  int64_t int64Value;
  std::string stringValue;
  WideString wideValue;
};

// Int reads sizes 4 and 8, Int64 only 8, and wide strings only even sizes; other sizes give the
// default. A string reads any non-empty value. For bool, every non-empty value here reads false
// when its first byte is zero and true otherwise.
TEST(TreeModel, TypedReadsCheckOnlyTheSize) {
  const std::vector<SizeCase> cases = {
      {{}, true, 7, 7, "dflt", u"dflt"},
      {{0x00, 0x01}, false, 7, 7, std::string("\0\1", 2), u"\u0100"},
      {{0x00, 0x01, 0x00, 0x00}, false, 256, 7, std::string("\0\1\0\0", 4), WideString(u"\u0100\0", 2)},
      {{0x41, 0x42, 0x43}, true, 7, 7, "ABC", u"dflt"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true, -1, -1, std::string(8, '\xFF'), u"\uFFFF\uFFFF\uFFFF\uFFFF"},
  };
  for (const auto& c : cases) {
    TBinaryNameValuePair pair;
    pair.SetData(c.bytes.data(), c.bytes.size());
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(pair.GetSize(), c.bytes.size());
    EXPECT_EQ(pair.GetBool(true), c.boolValue);
    EXPECT_EQ(pair.GetInt(7), c.intValue);
    EXPECT_EQ(pair.GetInt64(7), c.int64Value);
    EXPECT_EQ(pair.GetString("dflt"), c.stringValue);
    EXPECT_EQ(pair.GetWideString(u"dflt"), c.wideValue);
  }
}

// Little-endian byte order; a wide string is stored as UTF-16, so the emoji becomes a surrogate
// pair of 4 bytes.
TEST(TreeModel, TypedWritesStoreLittleEndianBytes) {
  TBinaryNameValuePair pair;
  auto bytes = [&] {
    std::vector<uint8_t> out(pair.GetSize());
    pair.GetData(out.data());
    return out;
  };
  pair.SetInt(0x01020304);
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{4, 3, 2, 1}));
  pair.SetInt64(-2);
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  pair.SetBool(true);
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{1}));
  pair.SetWideString(u"\u20AC\U0001F600");
  EXPECT_EQ(bytes(), (std::vector<uint8_t>{0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
  // An empty string stores zero bytes, so reading it falls back to the default, just like a
  // missing pair.
  pair.SetString("");
  EXPECT_EQ(pair.GetSize(), 0u);
  EXPECT_EQ(pair.GetString("none"), "none");
}

// The version reads 256 even after the meta version pair is deleted, so a missing version falls
// back to 256.
TEST(TreeModel, NewTreeHasVersionedMetaAndEmptyRoot) {
  TBinaryNameValueTree tree;
  EXPECT_EQ(tree.GetRoot()->GetName(), "root");
  EXPECT_EQ(tree.GetMeta()->GetName(), "meta");
  EXPECT_EQ(tree.GetVersion(), 256);
  EXPECT_EQ(tree.GetRoot()->PairCount(), 0u);
  EXPECT_EQ(tree.GetRoot()->NodeCount(), 0u);
  tree.GetMeta()->DeletePair("version");
  EXPECT_EQ(tree.GetVersion(), 256);
}

// PutInt leaves an existing pair with the same name untouched, so the first value stays.
TEST(TreeModel, PairNamesAreUniqueAndTheFirstValueWins) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  PutInt(tree, root, "x", 1);
  PutInt(tree, root, "x", 2);
  PutInt(tree, root, "X", 3);  // names are case-sensitive
  EXPECT_EQ(root->PairCount(), 2u);
  EXPECT_EQ(ReadInt(root->FindPair("x"), 0), 1);
  EXPECT_EQ(ReadInt(root->FindPair("X"), 0), 3);

  auto duplicate = tree.CreatePair(root);
  duplicate->SetName("X");
  // Adding a duplicate name returns 1, where the existing X pair already sits.
  EXPECT_EQ(root->AddPair(duplicate), 1u);
}

// Unlike pairs, child names may repeat; lookups and deletes by name act on the first match, and an
// out-of-range index gives nullptr.
TEST(TreeModel, ChildNamesMayRepeatAndFindReturnsTheFirst) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  for (int i = 0; i < 2; ++i) {
    auto child = tree.CreateNode();
    child->SetName("item");
    child->SetInt(i);
    root->AddNode(child);
  }
  EXPECT_EQ(root->NodeCount(), 2u);
  EXPECT_EQ(root->FindNode("item")->GetInt(-1), 0);
  EXPECT_EQ(root->GetNode(2), nullptr);
  EXPECT_EQ(root->GetPair(0), nullptr);
  root->DeleteNode("item");
  ASSERT_EQ(root->NodeCount(), 1u);
  EXPECT_EQ(root->GetNode(0)->GetInt(-1), 1);
  // Deleting an absent name or an out-of-range index changes nothing and does not throw.
  root->DeleteNode("absent");
  root->DeleteNodeAt(5);
  EXPECT_EQ(root->NodeCount(), 1u);
}

// Helpers accept a null pair and return the default. Odd-sized data cannot be UTF-16, so the wide
// read gives empty text, while the ANSI read returns the raw bytes.
TEST(TreeModel, ReadHelpersFallBackOnMissingPairs) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  EXPECT_EQ(ReadInt(nullptr, 5), 5);
  EXPECT_EQ(ReadString(nullptr, "d"), "d");
  EXPECT_EQ(ReadSize(nullptr), 0u);
  EXPECT_EQ(ReadWideText("none", tree, root), u"");
  const uint8_t odd[] = {1, 2, 3};
  PutData(tree, root, "odd", odd, 3);
  EXPECT_EQ(ReadWideText("odd", tree, root), u"");
  EXPECT_EQ(ReadAnsiText("odd", tree, root), "\x01\x02\x03");
  WriteWideText(u"\U0001F600 ok", "TextW", tree, root);
  EXPECT_EQ(ReadWideText("TextW", tree, root), u"\U0001F600 ok");
}

// The W-suffixed wide pair wins when it is not empty; otherwise the ANSI pair is used, and its
// byte 0xE9 comes back as U+00E9.
TEST(TreeModel, WideOrAnsiPrefersTheNonEmptyWideForm) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  PutString(tree, root, "URL", "http://a/\xE9");
  EXPECT_EQ(ReadWideOrAnsi(root, "URL"), u"http://a/\u00e9");
  PutWideString(tree, root, "URLW", u"");
  EXPECT_EQ(ReadWideOrAnsi(root, "URL"), u"http://a/\u00e9");
  // Deleted first because PutWideString would keep the existing empty value.
  root->DeletePair("URLW");
  PutWideString(tree, root, "URLW", u"http://\u4e2d");
  EXPECT_EQ(ReadWideOrAnsi(root, "URL"), u"http://\u4e2d");
}

// Each string becomes an unnamed child node, empty strings included. Loading appends to what the
// vector already holds.
TEST(TreeModel, WideStringListsAppendInOrder) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  SaveWideStrings({u"one", u"", u"\U0001F600"}, tree, root);
  EXPECT_EQ(root->GetNode(0)->GetName(), "");
  std::vector<WideString> loaded = {u"kept"};
  LoadWideStrings(loaded, tree, root);
  EXPECT_EQ(loaded, (std::vector<WideString>{u"kept", u"one", u"", u"\U0001F600"}));
}

// Appends an underscore and the smallest unused number from 1, so with _obj__1 and _obj__3 taken
// the gap 2 is chosen.
TEST(TreeModel, UniqueChildNameTakesTheSmallestFreeNumber) {
  TBinaryNameValueTree tree;
  const auto root = tree.GetRoot();
  EXPECT_EQ(UniqueChildName(root, "_obj_"), "_obj__1");
  for (const char* name : {"_obj__1", "_obj__3"}) {
    auto child = tree.CreateNode();
    child->SetName(name);
    root->AddNode(child);
  }
  EXPECT_EQ(UniqueChildName(root, "_obj_"), "_obj__2");
}

}  // namespace
}  // namespace quillora
