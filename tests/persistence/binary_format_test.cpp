// The binary layout, byte for byte, and how its reader treats odd but valid documents.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

// Joins byte pieces in order; every hand-made document below is built with it.
std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
// Writes a 32-bit value little-endian; negatives go through their two's-complement bits, so -1
// becomes four 0xFF bytes.
std::vector<uint8_t> Int(int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}
// A length-prefixed string with no terminator, so "meta" takes 8 bytes.
std::vector<uint8_t> Str(const std::string& s) { return Concat({Int(static_cast<int32_t>(s.size())), {s.begin(), s.end()}}); }

// Four identifying bytes followed by four reserved zeros.
const std::vector<uint8_t> kHeader = {0x42, 0x4E, 0x56, 0x03, 0, 0, 0, 0};
// The record every saved tree carries before the root. Each node record is name, value, pair
// count, pairs, child count, children; here "meta", an empty value, one pair "version" holding the
// 4-byte value 256, no children.
const std::vector<uint8_t> kMeta = Concat({Str("meta"), Int(0), Int(1), Str("version"), Int(4), Int(256), Int(0)});

std::vector<uint8_t> Saved(TBinaryNameValueTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return stream.Bytes();
}

// 67 bytes = 8 of header + 39 of meta record + 20 for an empty root: its name takes 8, then value
// length, pair count and child count take 4 each.
TEST(BinaryFormat, EmptyTreeIsTheDocumented67Bytes) {
  const std::vector<uint8_t> expected = {
      0x42, 0x4E, 0x56, 0x03, 0x00, 0x00, 0x00, 0x00,                                         // magic, reserved
      0x04, 0x00, 0x00, 0x00, 'm',  'e',  't',  'a',  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // meta
      0x07, 0x00, 0x00, 0x00, 'v',  'e',  'r',  's',  'i',  'o',  'n',                         // "version"
      0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                 // 256, no children
      0x04, 0x00, 0x00, 0x00, 'r',  'o',  'o',  't',  0x00, 0x00, 0x00, 0x00,                 // root
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  TBinaryNameValueTree tree;
  const auto bytes = Saved(tree);
  ASSERT_EQ(bytes.size(), 67u);
  EXPECT_EQ(bytes, expected);

  TBinaryNameValueTree loaded;
  TMemoryStream stream(expected);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.GetVersion(), 256);
  EXPECT_EQ(loaded.GetRoot()->PairCount() + loaded.GetRoot()->NodeCount(), 0u);
}

TEST(BinaryFormat, RecordsFollowPairThenChildOrder) {
  TBinaryNameValueTree tree;
  // An empty name is just its zero length prefix.
  PutInt(tree, tree.GetRoot(), "", 5);  // names may be empty
  auto child = tree.CreateNode();
  child->SetString("v");
  tree.GetRoot()->AddNode(child);
  // The root's one pair (empty name, 4-byte value 5) comes before its one child, whose name is
  // empty and whose value is "v".
  const auto expected = Concat({kHeader, kMeta, Str("root"), Int(0), Int(1), Str(""), Int(4), Int(5), Int(1), Str(""),
                                Str("v"), Int(0), Int(0)});
  EXPECT_EQ(Saved(tree), expected);
}

TEST(BinaryFormat, ReaderKeepsTheFirstOfDuplicateNamesAndIgnoresTrailingBytes) {
  // Two pairs named "a", one pair "empty" whose value has length 0, no children, then two stray
  // bytes after the document.
  const auto document = Concat({kHeader, kMeta, Str("root"), Int(0), Int(3), Str("a"), Str("first"), Str("a"),
                                Str("second"), Str("empty"), Int(0), Int(0), {0xDE, 0xAD}});
  TBinaryNameValueTree tree;
  TMemoryStream stream(document);
  tree.LoadFromStream(stream);
  const auto root = tree.GetRoot();
  ASSERT_EQ(root->PairCount(), 2u);
  EXPECT_EQ(ReadString(root->FindPair("a"), ""), "first");
  // An empty value does not read as an int, so the default 9 comes back.
  EXPECT_EQ(ReadInt(root->FindPair("empty"), 9), 9);
  // Reading stops at the document's end, two bytes short of the stream's.
  EXPECT_EQ(stream.Position(), document.size() - 2);
}

TEST(BinaryFormat, ManyDuplicateNamesInOneNodeStillKeepTheFirst) {
  std::vector<uint8_t> pairs;
  const int count = 5000;
  // 5000 pairs over 100 names, each name used 50 times with value i; keeping the first means k42
  // holds 42, not 142 or 4942.
  for (int i = 0; i < count; ++i) {
    const auto record = Concat({Str("k" + std::to_string(i % 100)), Int(4), Int(i)});
    pairs.insert(pairs.end(), record.begin(), record.end());
  }
  const auto document = Concat({kHeader, kMeta, Str("root"), Int(0), Int(count), pairs, Int(0)});
  TBinaryNameValueTree tree;
  TMemoryStream stream(document);
  tree.LoadFromStream(stream);
  ASSERT_EQ(tree.GetRoot()->PairCount(), 100u);
  EXPECT_EQ(ReadInt(tree.GetRoot()->FindPair("k42"), -1), 42);
}

// The document sits between 4 foreign bytes and 4 more; loading from offset 4 must consume exactly
// it and end where saving ended.
TEST(BinaryFormat, StreamsStartAndEndAtTheDocument) {
  TBinaryNameValueTree tree;
  PutString(tree, tree.GetRoot(), "name", "value");
  TMemoryStream stream;
  stream.Write("HDR!", 4);
  tree.SaveToStream(stream);
  const uint64_t end = stream.Position();
  stream.Write("tail", 4);

  stream.Seek(4);
  TBinaryNameValueTree loaded;
  loaded.LoadFromStream(stream);
  EXPECT_EQ(stream.Position(), end);
  EXPECT_EQ(ReadString(loaded.GetRoot()->FindPair("name"), ""), "value");
}

TEST(BinaryFormat, FailedLoadsKeepTheTreeAndItsNodeObjects) {
  TBinaryNameValueTree tree;
  PutString(tree, tree.GetRoot(), "keep", "me");
  const INameValueNodePtr root = tree.GetRoot();
  // A different fourth header byte, a header cut short, a negative value length, a negative pair
  // count, a count the bytes left can't hold, a value longer than the rest, and two bytes where a
  // child record should be.
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> bad = {
      {{0x42, 0x4E, 0x56, 0x02, 0, 0, 0, 0}, "Bad binary tree format."},
      {{0x42, 0x4E}, "Bad binary tree format."},
      {Concat({kHeader, kMeta, Str("root"), Int(-1)}), "negative size"},
      {Concat({kHeader, kMeta, Str("root"), Int(0), Int(-3)}), "count is negative"},
      {Concat({kHeader, kMeta, Str("root"), Int(0), Int(0x7FFFFFFF)}), "count is larger than the data left"},
      {Concat({kHeader, kMeta, Str("root"), Int(1000), Int(0)}), "longer than the data left"},
      {Concat({kHeader, kMeta, Str("root"), Int(0), Int(0), {0x00, 0x00}}), "ends inside a record"},
  };
  for (const auto& [bytes, message] : bad) {
    SCOPED_TRACE(message);
    TMemoryStream stream(bytes);
    try {
      tree.LoadFromStream(stream);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
    // After each failure the stream is back at 0, where the load began, and the tree keeps its
    // root object and its "keep" pair.
    EXPECT_EQ(stream.Position(), 0u);
    EXPECT_EQ(tree.GetRoot(), root);
    EXPECT_EQ(ReadString(root->FindPair("keep"), ""), "me");
  }
}

TEST(BinaryFormat, DeepNestingIsRefusedNotFollowed) {
  // Builds depth + 1 nested nodes under a single child of the root, each holding one child, the
  // innermost none.
  auto nested = [](int depth) {
    std::vector<uint8_t> record = Concat({Str("n"), Int(0), Int(0), Int(0)});
    for (int i = 0; i < depth; ++i) record = Concat({Str("n"), Int(0), Int(0), Int(1), record});
    return Concat({kHeader, kMeta, Str("root"), Int(0), Int(0), Int(1), record});
  };
  TBinaryNameValueTree tree;
  TMemoryStream fine(nested(kMaxBinaryNodeDepth - 2));
  // Just under the limit loads; a few levels over throws instead of being followed.
  EXPECT_NO_THROW(tree.LoadFromStream(fine));
  TMemoryStream tooDeep(nested(kMaxBinaryNodeDepth + 5));
  EXPECT_THROW(tree.LoadFromStream(tooDeep), Exception);
}

TEST(BinaryFormat, LoadedPairsOutliveTheirTreeAndTheLoadedBytes) {
  const std::string longText(100, 'x');
  INameValuePairPtr kept, changed;
  {
    TBinaryNameValueTree source;
    // 40 values of 101 or 102 characters each.
    for (int i = 0; i < 40; ++i) PutString(source, source.GetRoot(), "p" + std::to_string(i), longText + std::to_string(i));
    TBinaryNameValueTree tree;
    TMemoryStream stream(source.SaveToBytes());
    tree.LoadFromStream(stream);
    kept = tree.GetRoot()->FindPair("p7");
    changed = tree.GetRoot()->FindPair("p8");
    tree.GetRoot()->DeletePair("p7");
    changed->SetString("short");
  }
  // After deletion and the end of tree, stream and bytes, both pairs still hold their values.
  EXPECT_EQ(kept->GetString(""), longText + "7");
  EXPECT_EQ(changed->GetString(""), "short");
  // 101 bytes are the 100 x's and the "7" of kept's value.
  changed->SetData(kept->GetString("").data(), 101);
  EXPECT_EQ(changed->GetString(""), longText + "7");
}

TEST(BinaryFormat, NodesAndPairsReadAndWriteTheirOwnRecords) {
  TBinaryNameValueTree tree;
  auto node = tree.CreateNode();
  node->SetName("n");
  PutInt(tree, node, "p", 3);
  TMemoryStream stream;
  node->WriteToStream(stream);
  // A node's own record has the document layout: name "n", empty value, one pair "p" = 3, no
  // children.
  EXPECT_EQ(stream.Bytes(), Concat({Str("n"), Int(0), Int(1), Str("p"), Int(4), Int(3), Int(0)}));
  stream.Seek(0);
  auto copy = tree.CreateNode();
  copy->ReadFromStream(stream);
  EXPECT_EQ(copy->GetName(), "n");
  EXPECT_EQ(ReadInt(copy->FindPair("p"), 0), 3);
}

}  // namespace
}  // namespace quillora
