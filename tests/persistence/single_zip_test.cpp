// Single-zip archives: what the program writes, and what it accepts from other zip tools.
#include <gtest/gtest.h>
#include <zlib.h>

#include "framework/exception.h"
#include "persistence/single_zip_tree.h"
#include "persistence/tree_access.h"
#include "persistence/zip_archive.h"

namespace quillora {
namespace {

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | uint32_t{U16(b, at + 2)} << 16; }

std::vector<uint8_t> SavedArchive(TSingleZipNameValueTree& tree) {
  TMemoryStream stream;
  tree.SaveToStream(stream);
  return stream.Bytes();
}

// A stored (uncompressed) archive with one entry of the given name, as another tool might write it.
std::vector<uint8_t> StoredArchive(const std::string& name, const std::vector<uint8_t>& content, uint32_t crc) {
  std::vector<uint8_t> a;
  auto u16 = [&](uint16_t v) { a.push_back(static_cast<uint8_t>(v)), a.push_back(static_cast<uint8_t>(v >> 8)); };
  auto u32 = [&](uint32_t v) { u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16)); };
  auto fields = [&] {
    u16(10), u16(0), u16(0), u16(0), u16(0x21), u32(crc);
    u32(static_cast<uint32_t>(content.size())), u32(static_cast<uint32_t>(content.size()));
    u16(static_cast<uint16_t>(name.size())), u16(0);
  };
  u32(0x04034B50), fields();
  a.insert(a.end(), name.begin(), name.end());
  a.insert(a.end(), content.begin(), content.end());
  const auto directory = static_cast<uint32_t>(a.size());
  u32(0x02014B50), u16(10), fields(), u16(0), u16(0), u16(0), u32(0), u32(0);
  a.insert(a.end(), name.begin(), name.end());
  const auto directorySize = static_cast<uint32_t>(a.size() - directory);
  u32(0x06054B50), u16(0), u16(0), u16(1), u16(1), u32(directorySize), u32(directory), u16(0);
  return a;
}

std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

uint32_t Crc(const std::vector<uint8_t>& bytes) {
  return static_cast<uint32_t>(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(SingleZip, WritesOneDeflatedEntryNamedDataHoldingTheBinaryForm) {
  TSingleZipNameValueTree tree;
  PutString(tree, tree.GetRoot(), "Text", std::string(5000, 'a'));
  const auto archive = SavedArchive(tree);

  ASSERT_EQ(U32(archive, 0), 0x04034B50u);
  EXPECT_EQ(U16(archive, 8), 8);  // deflate
  ASSERT_EQ(U16(archive, 26), 4);
  EXPECT_EQ(std::string(archive.begin() + 30, archive.begin() + 34), "data");
  EXPECT_LT(archive.size(), 1000u);
  const size_t end = archive.size() - 22;
  EXPECT_EQ(U32(archive, end), 0x06054B50u);
  EXPECT_EQ(U16(archive, end + 10), 1);  // one entry, no folders

  const auto content = ReadFirstZipEntry(archive.data(), archive.size());
  ASSERT_GE(content.size(), 4u);
  EXPECT_EQ(std::string(content.begin(), content.begin() + 4), "BNV\x03");
  EXPECT_EQ(U32(archive, 14), Crc(content));
}

TEST(SingleZip, LoadsTheFirstEntryWhateverItsName) {
  TBinaryNameValueTree source;
  PutInt(source, source.GetRoot(), "n", 7);
  const auto document = source.SaveToBytes();
  TMemoryStream stream(StoredArchive("other.bin", document, Crc(document)));
  TSingleZipNameValueTree tree;
  tree.LoadFromStream(stream);
  EXPECT_EQ(ReadInt(tree.GetRoot()->FindPair("n"), 0), 7);
}

TEST(SingleZip, RefusesDamagedOrHostileArchives) {
  TBinaryNameValueTree source;
  const auto document = source.SaveToBytes();
  auto expectError = [](const std::vector<uint8_t>& archive, const std::string& message) {
    SCOPED_TRACE(message);
    TSingleZipNameValueTree tree;
    TMemoryStream stream(archive);
    try {
      tree.LoadFromStream(stream);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  };
  expectError(StoredArchive("data", document, Crc(document) ^ 1), "CRC");
  expectError(StoredArchive("data", {'n', 'o', 'p', 'e'}, Crc({'n', 'o', 'p', 'e'})), "Bad binary tree format.");
  expectError({'P', 'K', 3, 4, 0, 0}, "too short");
  expectError(std::vector<uint8_t>(100, 0), "end of the central directory is missing");

  // An entry claiming a gigabyte: refused before anything is allocated for it.
  auto huge = StoredArchive("data", document, Crc(document));
  const size_t directory = huge.size() - 22 - (46 + 4);
  for (size_t field : {directory + 24}) huge[field + 3] = 0x40;
  expectError(huge, "more than the limit");

  // Under the limit, but more than the compressed bytes can hold: refused from the directory
  // alone. Found by fuzzing: a clip's data file recording 128 MB for 141 compressed bytes,
  // which cost the reader 128 MB and a second before it failed.
  expectError(FromHex("504b030414000000080000002100f78c66b78d000000d8000000040000006461746173f20b636600021620ce4d2d4904"
                      "b11981981d88cb528b8a33f3f3586062506545f9f9250c50c004a54d80d8832195210708f31974181418ca8174119097"
                      "c2c0cbc0c5500c944b068ae401f90a40d14c202b15c92ae79cc4e2624f17012073c2e2b9a7342d9fe6b0e8626343f09c"
                      "673130ab40cef4c8c4a6434c29aefd82f13eb70d49e6f95a0fe63582540300504b0102140014000000080000002100f7"
                      "8c66b78d0000002900000804000000000000000000000000000000000064617461504b05060000000001000100320000"
                      "00af0000000000"),
              "compressed bytes can hold");
  const std::vector<uint8_t> content(1000, 'x');
  auto packed = WriteSingleEntryZip("data", content.data(), content.size());
  const size_t entry = packed.size() - 22 - (46 + 4);
  const uint32_t claimed = 200u << 20;  // 200 MB from a few compressed bytes
  for (int i = 0; i < 4; ++i) packed[entry + 24 + i] = static_cast<uint8_t>(claimed >> (8 * i));
  expectError(packed, "compressed bytes can hold");
}

// The entry deflated by zlib alone at a level, as the archive should hold it.
std::vector<uint8_t> DeflatedAt(const std::vector<uint8_t>& content, int level) {
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(content.size())));
  stream.next_in = const_cast<Bytef*>(content.data());
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Every choice writes a deflated entry that reads back; only the level differs: the normal
// one, the fastest one, or none for data that does not shrink (a noisy picture).
TEST(SingleZip, CompressionChoicesChangeOnlyTheLevel) {
  std::vector<uint8_t> text;
  for (int line = 0; text.size() < 300000; ++line) {
    const std::string row = "Line " + std::to_string(line) + ": the quick brown fox jumps over " +
                            std::to_string(line * 7 % 13) + " lazy dogs.\n";
    text.insert(text.end(), row.begin(), row.end());
  }
  std::vector<uint8_t> noise(300000);
  uint32_t seed = 12345;
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  const std::vector<uint8_t> small(100, 'x');  // below the sample: the fastest level

  struct TCase {
    const char* name;
    const std::vector<uint8_t>& content;
    TZipCompression compression;
    int level;
  } cases[] = {
      {"text, normal", text, TZipCompression::Normal, Z_DEFAULT_COMPRESSION},
      {"text, fast", text, TZipCompression::Fast, Z_BEST_SPEED},
      {"noise, normal", noise, TZipCompression::Normal, Z_DEFAULT_COMPRESSION},
      {"noise, fast", noise, TZipCompression::Fast, Z_NO_COMPRESSION},
      {"small, fast", small, TZipCompression::Fast, Z_BEST_SPEED},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto archive = WriteSingleEntryZip("data", c.content.data(), c.content.size(), c.compression);
    EXPECT_EQ(U16(archive, 8), 8) << "method: deflated";
    const std::vector<uint8_t> expected = DeflatedAt(c.content, c.level);
    ASSERT_EQ(U32(archive, 18), expected.size()) << "compressed size";
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), archive.begin() + 30 + 4));
    EXPECT_EQ(ReadFirstZipEntry(archive.data(), archive.size()), c.content);
  }
  // The levels tell apart on this text: the test would not see a choice ignored otherwise.
  EXPECT_NE(DeflatedAt(text, Z_BEST_SPEED).size(), DeflatedAt(text, Z_DEFAULT_COMPRESSION).size());

  // A tree saved the fast way loads as any other.
  TSingleZipNameValueTree tree;
  PutString(tree, tree.GetRoot(), "name", std::string(text.begin(), text.end()));
  tree.SetCompression(TZipCompression::Fast);
  const auto saved = SavedArchive(tree);
  TSingleZipNameValueTree loaded;
  TMemoryStream stream(saved);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(ReadString(loaded.GetRoot()->FindPair("name"), ""), std::string(text.begin(), text.end()));
}

TEST(SingleZip, EntriesThatUnpackToAnotherSizeAreRefused) {
  const std::vector<uint8_t> content(1000, 'x');
  auto archive = WriteSingleEntryZip("data", content.data(), content.size());
  const size_t directory = archive.size() - 22 - (46 + 4);
  archive[directory + 24] = 0xE7;  // recorded size 999 instead of 1000
  archive[directory + 25] = 0x03;
  EXPECT_THROW(ReadFirstZipEntry(archive.data(), archive.size()), Exception);
  archive[directory + 24] = 0xE9;  // 1001
  EXPECT_THROW(ReadFirstZipEntry(archive.data(), archive.size()), Exception);
}

}  // namespace
}  // namespace quillora
