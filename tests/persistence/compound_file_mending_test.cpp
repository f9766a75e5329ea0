// Mending a compound file's directory from its bytes, on small files built here byte by byte:
// 512-byte sectors, the allocation table in sector 0, the directory in sectors 1 and 2, the
// small-stream table in sector 3, the small streams' sectors in sector 4, and one large stream
// in sectors 5 to 13 (one sector more than its size needs, which is no damage).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "persistence/compound_file_mending.h"

namespace quillora {
namespace {

// 512-byte sectors, as the header's shift of 9 sets.
constexpr size_t kSector = 512;
// Compound-file markers for the end of a sector chain and a free table slot; kNoEntry marks a
// missing sibling or child.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFree = 0xFFFFFFFF;
// The 512-byte header comes first, so sector n starts at (n + 1) * 512: sector 0 at 512, sector 3
// at 2048.
constexpr size_t kFat = kSector;            // sector 0
constexpr size_t kMiniFat = 4 * kSector;    // sector 3
// Offsets inside a 128-byte directory entry: name length in bytes, left and right sibling, child,
// start sector, stream size.
constexpr size_t kNameLength = 0x40;
constexpr size_t kLeft = 0x44;
constexpr size_t kRight = 0x48;
constexpr size_t kChild = 0x4C;
constexpr size_t kStart = 0x74;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr size_t kSize = 0x78;

void PutWord(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
void PutLong(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
uint32_t LongAt(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(WordAt(bytes, at) | WordAt(bytes, at + 2) << 16);
}

// recordedLength is the byte count written into the entry, counting a terminating zero; for two
// entries it differs from what name needs.
struct TEntry {
  std::u16string name;  // as stored, zero characters included
  uint16_t recordedLength;
  uint8_t type;
  uint32_t start = kEndOfChain;
  uint32_t size = 0;
};

// A 16-character name used by entries 4 and 7.
const std::u16string kEntity(16, u'\x4001');
// Indices in kEntries of the two wrongly recorded names and the two streams.
enum : size_t { kBadIndexName = 1, kBadEntityName = 4, kLarge = 5, kSmall = 6 };

// A right length is (characters + 1) * 2: "Root Entry" has 10 and records 22; "sindexstream" needs
// 26 but records 28; kEntity needs 34 but records 36. Type 5 is the root, 1 a storage, 2 a stream.
const std::vector<TEntry> kEntries = {
    {u"Root Entry", 22, 5, 4, 512},                      // the small streams' sectors: sector 4
    {std::u16string(u"sindexstream") + u'\0', 28, 2},    // renamed from "sindexstream~"
    {u"entities", 18, 1},
    {std::u16string(u"ab\0c", 4), 10, 2},                // something after the end: not ours
    {kEntity + u'\0', 36, 2},                            // a body renamed from its replacement
    {u"large", 12, 2, 5, 4096},                          // sectors 5..13
    {u"small", 12, 2, 0, 100},                           // small sectors 0 and 1
    {kEntity, 34, 2},
};

// Directory sectors 1 and 2 start at offset 1024 and hold four entries each, so entry 7 is the
// last.
size_t EntryOffset(size_t index) { return 2 * kSector + 128 * index; }

std::vector<uint8_t> CompoundFile() {
  // Header plus sectors 0 to 13, zero-filled.
  std::vector<uint8_t> bytes(15 * kSector, 0);
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(std::begin(signature), std::end(signature), bytes.begin());
  // Minor and major version, byte order mark 0xFFFE, sector shift 9 (512 bytes), small sector
  // shift 6 (64 bytes).
  PutWord(bytes, 0x18, 0x3E);
  PutWord(bytes, 0x1A, 3);
  PutWord(bytes, 0x1C, 0xFFFE);
  PutWord(bytes, 0x1E, 9);
  PutWord(bytes, 0x20, 6);
  // One table sector, directory from sector 1, small-stream cutoff 4096, small-stream table at
  // sector 3 with one sector, no extra table sectors.
  PutLong(bytes, 0x2C, 1);
  PutLong(bytes, 0x30, 1);
  PutLong(bytes, 0x38, 4096);
  PutLong(bytes, 0x3C, 3);
  PutLong(bytes, 0x40, 1);
  PutLong(bytes, 0x44, kEndOfChain);
  // The header's list of table sectors names sector 0 and marks its other 108 slots free.
  for (size_t i = 0; i < 109; ++i) PutLong(bytes, 0x4C + 4 * i, i == 0 ? 0 : kFree);
  for (size_t i = 0; i < kSector / 4; ++i) {
    PutLong(bytes, kFat + 4 * i, kFree);
    PutLong(bytes, kMiniFat + 4 * i, kFree);
  }
  // Sector 0 is marked as a table sector, the directory runs 1 to 2, sectors 3 and 4 are
  // one-sector chains, and the 4096-byte stream, not below the cutoff, runs 5 to 13.
  const uint32_t fat[] = {0xFFFFFFFD, 2, kEndOfChain, kEndOfChain, kEndOfChain, 6, 7, 8, 9, 10, 11, 12, 13, kEndOfChain};
  for (size_t i = 0; i < std::size(fat); ++i) PutLong(bytes, kFat + 4 * i, fat[i]);
  // The small stream's 100 bytes need two 64-byte small sectors, 0 then 1.
  PutLong(bytes, kMiniFat, 1);
  PutLong(bytes, kMiniFat + 4, kEndOfChain);
  for (size_t e = 0; e < kEntries.size(); ++e) {
    const size_t at = EntryOffset(e);
    for (size_t i = 0; i < kEntries[e].name.size(); ++i) PutWord(bytes, at + 2 * i, kEntries[e].name[i]);
    PutWord(bytes, at + kNameLength, kEntries[e].recordedLength);
    bytes[at + 0x42] = kEntries[e].type;
    // The root's child is entry 1, and each entry's right sibling the next one.
    PutLong(bytes, at + kLeft, kNoEntry);
    // Right siblings chain entries 1 to 7, so each entry is reached exactly once.
    PutLong(bytes, at + kRight, e >= 1 && e + 1 < kEntries.size() ? static_cast<uint32_t>(e + 1) : kNoEntry);
    PutLong(bytes, at + kChild, e == 0 ? 1 : kNoEntry);
    PutLong(bytes, at + kStart, kEntries[e].start);
    PutLong(bytes, at + kSize, kEntries[e].size);
  }
  return bytes;
}

// The bytes that differ, by offset.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Compares only the common length.
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) offsets.push_back(i);
  return offsets;
}

TEST(CompoundFileMending, NamesLeftLongerThanTheyAreAreMendedAndNothingElseChanges) {
  const std::vector<uint8_t> before = CompoundFile();
  TMemoryStream file(before);
  const TCompoundFileMends mends = MendCompoundFile(file);
  // Entry 3's length counts past its zero and entry 7 has none of its own, relying on the zero
  // fill; both are left as they are.
  EXPECT_EQ(mends.Names, 2u);
  EXPECT_EQ(mends.Streams, 0u);
  const std::vector<uint8_t>& after = file.Bytes();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(WordAt(after, EntryOffset(kBadIndexName) + kNameLength), 26);
  EXPECT_EQ(WordAt(after, EntryOffset(kBadEntityName) + kNameLength), 34);
  EXPECT_EQ(Differences(before, after), (std::vector<size_t>{EntryOffset(kBadIndexName) + kNameLength,
                                                             EntryOffset(kBadEntityName) + kNameLength}));
  // Mended once, the file has nothing left to mend.
  const TCompoundFileMends again = MendCompoundFile(file);
  // A second pass finds nothing.
  EXPECT_EQ(again.Names + again.Streams, 0u);
}

// A deletion or shrinking cut off between freeing the sectors and updating the entry.
TEST(CompoundFileMending, StreamsWhoseSectorsTheTableFreedAreEmptied) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t emptied;  // the entry, or 0 for none
  } cases[] = {
      {"a large stream whose sectors were all freed", [](auto& b) { for (size_t s = 5; s <= 13; ++s) PutLong(b, kFat + 4 * s, kFree); }, kLarge},
      {"a large stream freed from its first sector on", [](auto& b) { for (size_t s = 5; s <= 8; ++s) PutLong(b, kFat + 4 * s, kFree); }, kLarge},
      {"a large stream whose chain now ends early", [](auto& b) { PutLong(b, kFat + 4 * 9, kEndOfChain); }, kLarge},
      {"a small stream whose sectors were freed", [](auto& b) { PutLong(b, kMiniFat, kFree); PutLong(b, kMiniFat + 4, kFree); }, kSmall},
      {"a small stream claiming sectors beyond the small streams'", [](auto& b) { PutLong(b, EntryOffset(kSmall) + kStart, 20); }, kSmall},
      {"nothing damaged", [](auto&) {}, 0},
  };
  // An early end at sector 9 leaves 5 sectors, 2560 of 4096 bytes; small sector 20 lies past the
  // root's 512 bytes, which hold small sectors 0 to 7.
  for (const auto& c : cases) {
    std::vector<uint8_t> before = CompoundFile();
    for (size_t e : {kBadIndexName, kBadEntityName})  // names right: only streams are mended here
      PutWord(before, EntryOffset(e) + kNameLength, static_cast<uint16_t>(kEntries[e].recordedLength - 2));
    // Names are first set right (28 to 26, 36 to 34), so only the stream damage is left.
    c.damage(before);
    TMemoryStream file(before);
    const TCompoundFileMends mends = MendCompoundFile(file);
    EXPECT_EQ(mends.Names, 0u) << c.what;
    EXPECT_EQ(mends.Streams, c.emptied ? 1u : 0u) << c.what;
    const std::vector<uint8_t>& after = file.Bytes();
    if (!c.emptied) {
      EXPECT_EQ(after, before) << c.what;
      continue;
    }
    // An emptied entry gets start end-of-chain and size 0.
    EXPECT_EQ(LongAt(after, EntryOffset(c.emptied) + kStart), kEndOfChain) << c.what;
    EXPECT_EQ(LongAt(after, EntryOffset(c.emptied) + kSize), 0u) << c.what;
    // Changes may fall only on the start and size fields, entry offsets 0x74 to 0x7B.
    for (size_t offset : Differences(before, after)) {
      EXPECT_GE(offset, EntryOffset(c.emptied) + kStart) << c.what;
      EXPECT_LT(offset, EntryOffset(c.emptied) + kSize + 4) << c.what;
    }
  }
}

TEST(CompoundFileMending, ATreeThatLinksAnEntryTwiceIsReportedAndNothingIsMended) {
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool damaged;
  } cases[] = {
      {"an entry linked from two others", [](auto& b) { PutLong(b, EntryOffset(3) + kLeft, 5); }, true},
      {"a loop", [](auto& b) { PutLong(b, EntryOffset(7) + kRight, 2); }, true},
      {"a link back to the root", [](auto& b) { PutLong(b, EntryOffset(2) + kChild, 0); }, true},
      {"a link to an unused entry", [](auto& b) { b[EntryOffset(7) + 0x42] = 0; }, true},
      {"a link past the directory", [](auto& b) { PutLong(b, EntryOffset(7) + kRight, 8); }, true},
      // What the tree doesn't reach the storage doesn't see: no damage to the tree.
      {"entries cut off", [](auto& b) { PutLong(b, EntryOffset(4) + kRight, kNoEntry); }, false},
  };
  // Entry 3's left reaches 5, also 4's right; 7's right goes back to 2; 2's child is the root; 7
  // is made unused while 6 links it; 7's right names 8 of 8 entries.
  for (const auto& c : cases) {
    std::vector<uint8_t> before = CompoundFile();
    c.damage(before);
    TMemoryStream file(before);
    const TCompoundFileMends mends = MendCompoundFile(file);
    EXPECT_EQ(mends.TreeDamaged, c.damaged) << c.what;
    // A damaged tree blocks all writes; cutting 5 to 7 off is no damage, and entries 1 and 4 are
    // still reached and mended.
    EXPECT_EQ(mends.Names, c.damaged ? 0u : 2u) << c.what;
    if (c.damaged) {
      EXPECT_EQ(file.Bytes(), before) << c.what;
    }
  }
}

TEST(CompoundFileMending, FilesThatDoNotHoldTogetherAreLeftAlone) {
  const std::vector<uint8_t> good = CompoundFile();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases = {{"an empty file", {}},
                             {"a text file", std::vector<uint8_t>(600, 'x')},
                             {"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 300)}};
  auto changed = [&](const char* what, auto change) {
    Case c{what, good};
    change(c.bytes);
    cases.push_back(std::move(c));
  };
  // 1024-byte sectors.
  changed("a sector shift of 10", [](auto& b) { PutWord(b, 0x1E, 10); });
  changed("no byte order mark", [](auto& b) { PutWord(b, 0x1C, 0x1234); });
  // 0x1C holds the byte order mark, 0x30 the first directory sector, 0x2C the table sector count,
  // 0x4C the first listed table sector.
  changed("a directory past the end", [](auto& b) { PutLong(b, 0x30, 50); });
  changed("more table sectors than the file has", [](auto& b) { PutLong(b, 0x2C, 0xFFFFFFFF); });
  changed("a table sector past the end", [](auto& b) { PutLong(b, 0x4C, 77); });
  // Sector 2 pointing back to 1 loops the directory chain; sector 3 freed breaks the small-stream
  // table's chain.
  changed("a directory chain that loops", [](auto& b) { PutLong(b, kFat + 4 * 2, 1); });
  changed("a directory without its root", [](auto& b) { b[EntryOffset(0) + 0x42] = 1; });
  changed("a small streams' table chain into a free sector", [](auto& b) { PutLong(b, kFat + 4 * 3, kFree); });
  // 1124 bytes end inside directory sector 1.
  changed("a file cut inside the directory", [](auto& b) { b.resize(2 * kSector + 100); });
  // Every case must come back with no mends, no tree report and its bytes untouched.
  for (const Case& c : cases) {
    TMemoryStream file(c.bytes);
    const TCompoundFileMends mends = MendCompoundFile(file);
    EXPECT_EQ(mends.Names + mends.Streams, 0u) << c.what;
    EXPECT_FALSE(mends.TreeDamaged) << c.what;
    EXPECT_EQ(file.Bytes(), c.bytes) << c.what;
  }
}

}  // namespace
}  // namespace quillora
