/*
 * Packs one block of data into a single-entry zip archive held in memory, and reads back the first
 * entry of such an archive. Writing computes the CRC and chooses a deflate level, then emits the
 * local header, the compressed data, the central directory entry and the end record, with a fixed
 * date so equal input gives equal bytes. Reading finds the end record by scanning backwards,
 * follows its directory offset to the first central entry and from there to the local header. It
 * checks each offset and size against the buffer before inflating into a buffer of the recorded
 * size and comparing the CRC.
 */
#include "persistence/zip_archive.h"

#include <zlib.h>

#include <climits>
#include <cstring>
#include <string>

#include "framework/exception.h"

namespace quillora {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndOfDirectorySignature = 0x06054B50;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndOfDirectorySize = 22;
constexpr uint16_t kVersion = 20;  // 2.0: deflate
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kFlagEncrypted = 1;
// The most a deflate stream can expand to per compressed byte (zlib's figure).
constexpr uint64_t kMaxDeflateRatio = 1032;
// The entry's date: the zip epoch, 1980-01-01 00:00, so that equal trees give equal files.
constexpr uint16_t kDosTime = 0;
constexpr uint16_t kDosDate = (1 << 5) | 1;
// The fast choice looks at this many bytes, and compresses only when they shrink below
// this share of their size.
constexpr size_t kFastSample = 64 * 1024;
constexpr size_t kFastKeptPercent = 95;

// Every reading error goes through here, so the messages share one prefix and end with a full
// stop.
[[noreturn]] void Fail(const std::string& detail) { throw Exception("Bad zip archive: " + detail + "."); }

// Appends integers low byte first, as the zip format stores them: U32(0x04034B50) adds 50 4B 03
// 04.
class TLittleEndianWriter {
 public:
  explicit TLittleEndianWriter(std::vector<uint8_t>& out) : out_(out) {}
  void U16(uint16_t v) { out_.push_back(static_cast<uint8_t>(v)), out_.push_back(static_cast<uint8_t>(v >> 8)); }
  void U32(uint32_t v) { U16(static_cast<uint16_t>(v)), U16(static_cast<uint16_t>(v >> 16)); }
  void Bytes(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    out_.insert(out_.end(), first, first + size);
  }

 private:
  std::vector<uint8_t>& out_;
};

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Reads the same little-endian layout back; the caller must make sure the bytes are inside the
// buffer.
uint32_t U32At(const uint8_t* p) { return uint32_t{U16At(p)} | uint32_t{U16At(p + 2)} << 16; }

uint32_t Crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib's crc32 takes a uInt length, so longer data is fed in pieces of at most UINT_MAX bytes,
  // each continuing the running value.
  while (size > 0) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
    crc = crc32(crc, data, chunk);
    data += chunk, size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> RawDeflate(const uint8_t* data, size_t size, int level) {
  z_stream stream{};
  // Negative window bits give raw deflate without the zlib header and checksum, which is the form
  // a zip entry holds.
  if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw Exception(u"Can't start compressing.");
  // deflateBound sizes the output for the worst case, so a single Z_FINISH call can finish the
  // stream; the vector is then cut to total_out.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(size)));
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw Exception(u"Can't compress the data.");
  return out;
}

std::vector<uint8_t> RawInflate(const uint8_t* data, size_t size, size_t expectedSize) {
  // The output is sized at the size recorded in the directory, and inflate never writes past it.
  std::vector<uint8_t> out(expectedSize);
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw Exception(u"Can't start decompressing.");
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  int result = inflate(&stream, Z_FINISH);
  // The buffer is full but input remains. A one-byte probe lets inflate continue, and reaching the
  // stream's end or filling the probe byte is reported as an oversized entry.
  if (result == Z_BUF_ERROR && stream.avail_out == 0 && stream.avail_in > 0) {
    // The data inflates to more than the directory says: see whether it goes on.
    uint8_t probe = 0;
    stream.next_out = &probe;
    stream.avail_out = 1;
    result = inflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END || stream.avail_out == 0) {
      inflateEnd(&stream);
      Fail("the entry unpacks to more bytes than its recorded size");
    }
  }
  const uLong produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) Fail("the compressed data is damaged or truncated");
  // An entry that ends early, with fewer bytes than recorded, fails here.
  if (produced != expectedSize) Fail("the entry unpacks to another size than recorded");
  return out;
}

// The fast choice's level for the data: a sample from its middle (headers compress well
// even where the rest does not) deflated at the fastest level tells whether it shrinks.
int FastLevel(const uint8_t* data, size_t size) {
  // Data shorter than two samples (128 KiB) is packed at the fastest level without sampling.
  if (size < 2 * kFastSample) return Z_BEST_SPEED;
  const size_t sampleSize = RawDeflate(data + size / 2 - kFastSample / 2, kFastSample, Z_BEST_SPEED).size();
  // An incompressible sample chooses level 0, which still writes a deflate stream of stored
  // blocks: a 65536-byte sample that packs to 62260 bytes or more (95 %) gives Z_NO_COMPRESSION.
  return sampleSize * 100 >= kFastSample * kFastKeptPercent ? Z_NO_COMPRESSION : Z_BEST_SPEED;
}

}  // namespace

std::vector<uint8_t> WriteSingleEntryZip(std::string_view entryName, const uint8_t* data, size_t size,
                                         TZipCompression compression) {
  // The limit is checked before any CRC or compression work.
  if (size > kMaxZipEntryBytes) throw Exception(u"The data is too large for a zip entry.");
  const uint32_t crc = Crc32(data, size);
  const int level = compression == TZipCompression::Fast ? FastLevel(data, size) : Z_DEFAULT_COMPRESSION;
  const std::vector<uint8_t> packed = RawDeflate(data, size, level);
  const auto nameLength = static_cast<uint16_t>(entryName.size());

  std::vector<uint8_t> archive;
  // The name appears in both the local and the central header, hence twice its length.
  archive.reserve(packed.size() + 2 * entryName.size() + kLocalHeaderSize + kCentralHeaderSize + kEndOfDirectorySize);
  TLittleEndianWriter out(archive);
  // These fields are identical in the local and central headers: version needed, flags, method,
  // time, date, CRC, both sizes, name length and an extra-field length of zero.
  auto entryFields = [&] {
    out.U16(kVersion), out.U16(0), out.U16(kMethodDeflated), out.U16(kDosTime), out.U16(kDosDate);
    out.U32(crc), out.U32(static_cast<uint32_t>(packed.size())), out.U32(static_cast<uint32_t>(size));
    out.U16(nameLength), out.U16(0);
  };
  out.U32(kLocalHeaderSignature);
  entryFields();
  out.Bytes(entryName.data(), nameLength);
  out.Bytes(packed.data(), packed.size());

  // The directory starts right after the entry's data; its offset and size go into the end record.
  const auto directoryOffset = static_cast<uint32_t>(archive.size());
  out.U32(kCentralHeaderSignature);
  out.U16(kVersion);
  entryFields();
  out.U16(0), out.U16(0), out.U16(0), out.U32(0), out.U32(0);  // comment, disk, attributes, local header at 0
  out.Bytes(entryName.data(), nameLength);
  const auto directorySize = static_cast<uint32_t>(archive.size() - directoryOffset);

  out.U32(kEndOfDirectorySignature);
  // Writes disk numbers 0 and 0, then one entry on this disk and one entry in total; the trailing
  // zero is the comment length.
  out.U16(0), out.U16(0), out.U16(1), out.U16(1);
  out.U32(directorySize), out.U32(directoryOffset), out.U16(0);
  return archive;
}

std::vector<uint8_t> ReadFirstZipEntry(const uint8_t* archive, size_t size, uint64_t maxBytes) {
  if (size < kEndOfDirectorySize) Fail("the file is too short");
  // The end record sits at the very end, followed only by a comment of up to 65535 bytes.
  size_t end = size - kEndOfDirectorySize;
  // The scan goes no further back than a maximal comment allows. For a 100-byte file, lowest is 0
  // and the search starts at offset 78.
  const size_t lowest = size - kEndOfDirectorySize > 0xFFFF ? size - kEndOfDirectorySize - 0xFFFF : 0;
  // A candidate counts only when its comment length accounts exactly for the bytes after it, so a
  // signature inside compressed data or inside a comment is passed over.
  while (U32At(archive + end) != kEndOfDirectorySignature || end + kEndOfDirectorySize + U16At(archive + end + 20) != size) {
    if (end == lowest) Fail("the end of the central directory is missing");
    --end;
  }
  // The entry count on this disk must be nonzero; only the first central entry is used afterwards.
  if (U16At(archive + end + 10) == 0) Fail("it holds no entry");
  const uint32_t directoryOffset = U32At(archive + end + 16);
  // An offset of 0xFFFFFFFF marks the ZIP64 extension, whose records are not parsed here.
  if (directoryOffset == 0xFFFFFFFF) Fail("64-bit archives are not supported");
  // The first central header must fit wholly between the directory offset and the end record.
  if (directoryOffset > end || end - directoryOffset < kCentralHeaderSize) Fail("the central directory is out of place");

  const uint8_t* central = archive + directoryOffset;
  if (U32At(central) != kCentralHeaderSignature) Fail("the central directory is damaged");
  const uint16_t flags = U16At(central + 8);
  const uint16_t method = U16At(central + 10);
  const uint32_t crc = U32At(central + 16);
  const uint32_t packedSize = U32At(central + 20);
  const uint32_t unpackedSize = U32At(central + 24);
  const uint32_t localOffset = U32At(central + 42);
  if (flags & kFlagEncrypted) Fail("the entry is encrypted");
  if (method != kMethodDeflated && method != kMethodStored) Fail("the entry's compression method is not supported");
  // Checked against the caller's limit before any allocation.
  if (unpackedSize > maxBytes)
    Fail("the entry would unpack to " + std::to_string(unpackedSize) + " bytes, more than the limit of " +
         std::to_string(maxBytes));
  // The output is allocated at the recorded size before inflating: a few damaged bytes must
  // not cost hundreds of megabytes. Deflate packs at most 1032 bytes into one.
  if (method == kMethodDeflated && unpackedSize > uint64_t{packedSize} * kMaxDeflateRatio + 64)
    Fail("the entry's recorded size of " + std::to_string(unpackedSize) + " bytes is more than its " +
         std::to_string(packedSize) + " compressed bytes can hold");

  // The local header must lie before the directory, with room for its 30 fixed bytes.
  if (localOffset > directoryOffset || directoryOffset - localOffset < kLocalHeaderSize) Fail("an entry is out of place");
  const uint8_t* local = archive + localOffset;
  if (U32At(local) != kLocalHeaderSignature) Fail("an entry header is damaged");
  // The data follows the local header's own name and extra field, whose lengths can differ from
  // those in the central entry.
  const size_t dataOffset = size_t{localOffset} + kLocalHeaderSize + U16At(local + 26) + U16At(local + 28);
  // All packed bytes must lie before the central directory.
  if (dataOffset > directoryOffset || directoryOffset - dataOffset < packedSize) Fail("an entry is longer than the archive");

  std::vector<uint8_t> content;
  if (method == kMethodStored) {
    if (packedSize != unpackedSize) Fail("a stored entry's sizes disagree");
    content.assign(archive + dataOffset, archive + dataOffset + packedSize);
  } else {
    content = RawInflate(archive + dataOffset, packedSize, unpackedSize);
  }
  // The CRC from the central entry is checked for both methods on the final content.
  if (Crc32(content.data(), content.size()) != crc) Fail("the entry's CRC does not match its content");
  return content;
}

}  // namespace quillora
