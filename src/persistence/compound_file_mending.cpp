/*
 * Checks a compound file's header, allocation table, small-stream table and directory from its raw
 * bytes, then rewrites single directory fields in place. MendCompoundFile drives it:
 * TCompoundFile::Read loads everything and refuses any out-of-range sector, looping chain or
 * malformed header. Only if that succeeds and the directory tree reaches each used entry once are
 * name lengths and freed-stream entries rewritten. Each entry keeps the file offset it came from,
 * so mends land on its own bytes; the copies in memory are not changed by those writes.
 */
#include "persistence/compound_file_mending.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace quillora {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderFatSectors = 109;
constexpr uint32_t kLastRegularSector = 0xFFFFFFF9;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr size_t kMiniSectorSize = 64;

constexpr size_t kEntrySize = 128;
constexpr size_t kNameCharacters = 32;
constexpr size_t kNameLengthOffset = 0x40;
constexpr size_t kTypeOffset = 0x42;
constexpr size_t kLeftOffset = 0x44;
constexpr size_t kRightOffset = 0x48;
constexpr size_t kChildOffset = 0x4C;
constexpr size_t kStartOffset = 0x74;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr size_t kSizeOffset = 0x78;
constexpr uint8_t kStorageType = 1;
constexpr uint8_t kStreamType = 2;
constexpr uint8_t kRootType = 5;

// Little-endian 16- and 32-bit reads, the byte order of every field read here.
uint16_t Word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }
uint32_t Long(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// One directory entry copied from the file, with its file offset so that mends are written back to
// the same place.
struct TEntry {
  uint64_t offset = 0;  // in the file
  std::array<uint8_t, kEntrySize> bytes{};

  uint8_t Type() const { return bytes[kTypeOffset]; }
  uint32_t Left() const { return Long(bytes.data() + kLeftOffset); }
  uint32_t Right() const { return Long(bytes.data() + kRightOffset); }
  uint32_t Child() const { return Long(bytes.data() + kChildOffset); }
  uint32_t Start() const { return Long(bytes.data() + kStartOffset); }
};

// The file's header, allocation tables and directory as read; every read is checked against
// the file's size, every chain against looping.
class TCompoundFile {
 public:
  explicit TCompoundFile(TStream& file) : file_(file) {}

  bool Read() {
    uint8_t header[kHeaderSize];
    if (file_.Size() < kHeaderSize || !ReadAt(0, header, sizeof header)) return false;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0 || Word(header + 0x1C) != 0xFFFE) return false;
    // The sector size is 1 << shift, so only 512 and 4096 bytes are accepted.
    const uint16_t shift = Word(header + 0x1E);
    if (shift != 9 && shift != 12) return false;
    sectorSize_ = size_t{1} << shift;
    wideSizes_ = shift == 12;  // 512-byte-sector files keep 32-bit stream sizes
    // The header takes the first sector-sized slot (see OffsetOf), so a 5120-byte file with
    // 512-byte sectors has 10 - 1 = 9 sectors, numbered 0 to 8; a trailing partial sector is not
    // counted.
    sectorCount_ = file_.Size() / sectorSize_ - 1;
    // Streams smaller than this live in 64-byte mini sectors; Backed chooses the table by it.
    miniCutoff_ = Long(header + 0x38);
    // The order is needed: the directory and the mini table are found through chains in the
    // allocation table, and ReadMiniFat reads the root entry's size from the directory.
    return ReadFat(header) && ReadDirectory(Long(header + 0x30)) && ReadMiniFat(Long(header + 0x3C));
  }

  // Whether every entry the root leads to is reached once, over links to used entries: a
  // crash in the middle of linking or unlinking an element can leave one linked twice, and the
  // next change of the tree around it then loses whole branches.
  bool TreeHoldsTogether() const {
    // Iterative walk from the root entry 0 over left, right and child links; refusing an index
    // reached a second time also catches cycles, so each entry is visited at most once and the
    // loop ends.
    std::vector<bool> reached(entries_.size());
    std::vector<uint32_t> pending = {0};
    while (!pending.empty()) {
      const uint32_t index = pending.back();
      pending.pop_back();
      // A link past the directory or to an unused entry (type 0) counts as damage just like a
      // double link.
      if (index >= entries_.size() || reached[index] || entries_[index].Type() == 0) return false;
      reached[index] = true;
      const TEntry& entry = entries_[index];
      for (uint32_t link : {entry.Left(), entry.Right(), entry.Child()})
        if (link != kNoEntry) pending.push_back(link);
    }
    return true;
  }

  size_t MendNames() {
    size_t mended = 0;
    for (TEntry& entry : entries_) {
      const std::optional<uint16_t> length = MendedNameLength(entry);
      if (!length) continue;
      // The new length is written little-endian into the two bytes at kNameLengthOffset.
      const uint8_t bytes[2] = {static_cast<uint8_t>(*length & 0xFF), static_cast<uint8_t>(*length >> 8)};
      WriteAt(entry.offset + kNameLengthOffset, bytes, sizeof bytes);
      ++mended;
    }
    return mended;
  }

  size_t EmptyStreamsOnFreedSectors() {
    size_t emptied = 0;
    for (TEntry& entry : entries_) {
      if (entry.Type() != kStreamType || Size(entry) == 0 || Backed(entry)) continue;
      uint8_t cleared[12] = {};
      // The start sector becomes end of chain and the rest stays zero, so the size reads 0;
      // kSizeOffset follows kStartOffset directly, so 8 bytes cover the start and a 4-byte size,
      // 12 bytes the 8-byte size of 4096-byte-sector files.
      for (int i = 0; i < 4; ++i) cleared[i] = static_cast<uint8_t>(kEndOfChain >> (8 * i));
      WriteAt(entry.offset + kStartOffset, cleared, wideSizes_ ? 12 : 8);
      ++emptied;
    }
    return emptied;
  }

 private:
  bool ReadAt(uint64_t offset, void* buffer, size_t count) {
    // Every read is bounded by the file's size, so a truncated file makes Read fail instead of
    // reading short.
    if (offset + count > file_.Size()) return false;
    file_.Seek(offset);
    return file_.Read(buffer, count) == count;
  }
  void WriteAt(uint64_t offset, const void* bytes, size_t count) {
    file_.Seek(offset);
    file_.Write(bytes, count);
  }
  // Sector n starts at (n + 1) * sectorSize_ because the header takes slot 0; sector 2 of a
  // 512-byte-sector file starts at 1536.
  uint64_t OffsetOf(uint32_t sector) const { return (uint64_t{sector} + 1) * sectorSize_; }
  bool ReadSector(uint32_t sector, uint8_t* buffer) {
    // Special values above kLastRegularSector and sectors past the file are refused before any
    // seek.
    return sector <= kLastRegularSector && sector < sectorCount_ && ReadAt(OffsetOf(sector), buffer, sectorSize_);
  }
  void AppendEntries(const uint8_t* sector, std::vector<uint32_t>& table) const {
    for (size_t i = 0; i < sectorSize_ / 4; ++i) table.push_back(Long(sector + 4 * i));
  }

  // The whole allocation table: its sectors are listed, the first 109 in the header, the rest
  // in a chain of list sectors.
  bool ReadFat(const uint8_t* header) {
    const uint32_t fatSectors = Long(header + 0x2C);
    // More table sectors than the file holds cannot all exist, so the count fails early.
    if (fatSectors > sectorCount_) return false;
    std::vector<uint32_t> listed;
    for (size_t i = 0; i < kHeaderFatSectors && listed.size() < fatSectors; ++i) listed.push_back(Long(header + 0x4C + 4 * i));
    std::vector<uint8_t> sector(sectorSize_);
    uint32_t next = Long(header + 0x44);
    for (uint64_t steps = 0; listed.size() < fatSectors; ++steps) {
      // There are at most sectorCount_ distinct sectors, so taking more steps than that means the
      // list chain loops.
      if (steps > sectorCount_ || !ReadSector(next, sector.data())) return false;
      // Each list sector holds sectorSize_ / 4 - 1 table sector numbers and, in its last word, the
      // next list sector: 127 numbers per 512-byte sector.
      const size_t perSector = sectorSize_ / 4 - 1;
      for (size_t i = 0; i < perSector && listed.size() < fatSectors; ++i) listed.push_back(Long(sector.data() + 4 * i));
      next = Long(sector.data() + 4 * perSector);
    }
    for (uint32_t fatSector : listed) {
      if (!ReadSector(fatSector, sector.data())) return false;
      // Each table sector adds sectorSize_ / 4 entries, 128 for 512-byte sectors, so fat_ is
      // indexed by sector number.
      AppendEntries(sector.data(), fat_);
    }
    return true;
  }

  // The sectors of a chain, or none when it runs off the table, into a sector that isn't
  // regular, or in a loop.
  std::optional<std::vector<uint32_t>> Chain(uint32_t first, const std::vector<uint32_t>& table, uint64_t count) const {
    std::vector<uint32_t> chain;
    for (uint32_t sector = first; sector != kEndOfChain;) {
      // A chain that already has count sectors can only go on by revisiting one, so this length
      // check ends loops without tracking visited sectors.
      if (sector > kLastRegularSector || sector >= count || sector >= table.size() || chain.size() >= count)
        return std::nullopt;
      chain.push_back(sector);
      sector = table[sector];
    }
    return chain;
  }

  bool ReadDirectory(uint32_t first) {
    const std::optional<std::vector<uint32_t>> chain = Chain(first, fat_, sectorCount_);
    // An empty directory chain leaves no root entry, so it fails here rather than in ReadMiniFat.
    if (!chain || chain->empty()) return false;
    std::vector<uint8_t> sector(sectorSize_);
    for (uint32_t at : *chain) {
      if (!ReadSector(at, sector.data())) return false;
      // Entries are 128 bytes: four per 512-byte sector, 32 per 4096-byte sector.
      for (size_t offset = 0; offset + kEntrySize <= sectorSize_; offset += kEntrySize) {
        TEntry entry;
        entry.offset = OffsetOf(at) + offset;
        std::memcpy(entry.bytes.data(), sector.data() + offset, kEntrySize);
        entries_.push_back(entry);
      }
    }
    // Entry 0 must be the root: TreeHoldsTogether starts from it and ReadMiniFat reads its size.
    return !entries_.empty() && entries_.front().Type() == kRootType;
  }

  // The small streams' table, and how many small sectors the root's mini stream holds.
  bool ReadMiniFat(uint32_t first) {
    const std::optional<std::vector<uint32_t>> chain = Chain(first, fat_, sectorCount_);
    // An empty mini table chain (first is end of chain) is accepted and leaves miniFat_ empty.
    if (!chain) return false;
    std::vector<uint8_t> sector(sectorSize_);
    for (uint32_t at : *chain) {
      if (!ReadSector(at, sector.data())) return false;
      AppendEntries(sector.data(), miniFat_);
    }
    // The root's size is the mini stream's length; only whole mini sectors count, so a 200-byte
    // mini stream gives 3.
    miniSectors_ = Size(entries_.front()) / kMiniSectorSize;
    return true;
  }

  uint64_t Size(const TEntry& entry) const {
    uint64_t size = 0;
    // Assembled from the highest byte down; 4 bytes with 512-byte sectors, 8 with 4096-byte ones.
    for (int i = wideSizes_ ? 7 : 3; i >= 0; --i) size = size << 8 | entry.bytes[kSizeOffset + i];
    return size;
  }

  // Whether the stream's sectors, as many as its size needs, are all in use by the table.
  bool Backed(const TEntry& entry) const {
    const bool small = Size(entry) < miniCutoff_;
    const std::vector<uint32_t>& table = small ? miniFat_ : fat_;
    const uint64_t count = small ? miniSectors_ : sectorCount_;
    const uint64_t unit = small ? kMiniSectorSize : sectorSize_;
    // With a cutoff of 4096, a 100-byte stream is small: unit 64, needed (100 + 63) / 64 = 2, so
    // its first two mini sectors must be in use and the first must link to a regular sector; the
    // last one's link need only be not free.
    const uint64_t needed = (Size(entry) + unit - 1) / unit;
    if (needed > count) return false;
    uint32_t sector = entry.Start();
    for (uint64_t i = 0; i < needed; ++i) {
      if (sector > kLastRegularSector || sector >= count || sector >= table.size()) return false;
      const uint32_t next = table[sector];
      if (next == kFreeSector) return false;
      if (i + 1 < needed && next > kLastRegularSector) return false;
      sector = next;
    }
    return true;
  }

  // The length an entry's name should record, when the recorded one runs past the name's end
  // over nothing but zero characters.
  static std::optional<uint16_t> MendedNameLength(const TEntry& entry) {
    const uint8_t type = entry.Type();
    if (type != kStorageType && type != kStreamType && type != kRootType) return std::nullopt;
    const uint8_t* name = entry.bytes.data();
    const uint16_t recorded = Word(name + kNameLengthOffset);
    // Odd lengths or lengths over 64 bytes are not an overrun of this kind and are left alone.
    if (recorded % 2 != 0 || recorded > 2 * kNameCharacters) return std::nullopt;
    const size_t characters = recorded / 2;
    size_t end = 0;
    while (end < characters && Word(name + 2 * end) != 0) ++end;
    // Recorded 26 bytes is 13 characters; a name "abc" gives end 3, and since 3 + 1 < 13 the
    // length becomes 8. Recorded 8 gives 4 characters, 3 + 1 >= 4, so it already fits and nothing
    // is mended.
    if (end == 0 || end + 1 >= characters) return std::nullopt;
    for (size_t i = end; i < characters; ++i)
      if (Word(name + 2 * i) != 0) return std::nullopt;
    // The name's characters plus its terminating zero, two bytes each.
    return static_cast<uint16_t>(2 * (end + 1));
  }

  TStream& file_;
  size_t sectorSize_ = 0;
  bool wideSizes_ = false;
  uint64_t sectorCount_ = 0;
  uint32_t miniCutoff_ = 0;
  uint64_t miniSectors_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<TEntry> entries_;
};

}  // namespace

TCompoundFileMends MendCompoundFile(TStream& file) {
  TCompoundFile compound(file);
  TCompoundFileMends mends;
  // Nothing is written unless every table and the directory were read.
  if (!compound.Read()) return mends;
  if (!compound.TreeHoldsTogether()) {
    // A damaged tree is only reported; Names and Streams stay 0 and the file is not touched.
    mends.TreeDamaged = true;
    return mends;
  }
  // The two mends touch different bytes of an entry (name length versus start and size), so
  // neither changes what the other checks.
  mends.Names = compound.MendNames();
  mends.Streams = compound.EmptyStreamsOnFreedSectors();
  return mends;
}

}  // namespace quillora
