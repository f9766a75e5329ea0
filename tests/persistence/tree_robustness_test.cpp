// Damaged tree files of every format: each gives an error naming the file, never a crash,
// a hang or a huge allocation, and loading never changes the file.
#include <gtest/gtest.h>

#include <functional>

#include "framework/exception.h"
#include "persistence/tree_factory.h"
#include "tree_test_support.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;
using Bytes = std::vector<uint8_t>;

// Saves a freshly filled sample tree in the given format and returns the file's bytes; every
// damage case copies and alters these.
Bytes SampleFile(const std::string& format, const ScratchFolder& folder) {
  INameValueTreePtr tree = CreateNameValueTree(format);
  testing::FillSampleTree(*tree);
  tree->SaveToFile(folder.File("sample"));
  return ReadBytes(folder.Path("sample"));
}

// Writes the value little-endian over four bytes, so 0x7FFFFFF0 becomes F0 FF FF 7F. at() throws
// out_of_range when an offset lies past the end, so a short sample fails the test instead of
// writing out of bounds.
void SetInt32At(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Returns the offset of the first occurrence of text. A missing marker throws, so a damage case
// can never silently edit the wrong place.
size_t Find(const Bytes& bytes, const std::string& text) {
  const auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
  if (it == bytes.end()) throw std::runtime_error("sample lacks " + text);
  return static_cast<size_t>(it - bytes.begin());
}

// One named way to spoil a file. The description feeds SCOPED_TRACE, and apply edits a copy of the
// sample in place.
struct Damage {
  std::string description;
  std::function<void(Bytes&)> apply;
};

// Damage that every format must notice.
std::vector<Damage> DamageFor(const std::string& format) {
  // These four cuts apply to every format. The ternary keeps size() - 12 from wrapping around to a
  // huge size_t on a file shorter than 12 bytes.
  std::vector<Damage> damage = {
      {"empty file", [](Bytes& b) { b.clear(); }},
      {"three bytes", [](Bytes& b) { b.resize(3); }},
      {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"cut short by 12 bytes", [](Bytes& b) { b.resize(b.size() >= 12 ? b.size() - 12 : 0); }},
  };
  if (format == "binary") {
    damage.push_back({"magic bit flipped", [](Bytes& b) { b[3] ^= 0x01; }});
    damage.push_back({"name length huge", [](Bytes& b) { SetInt32At(b, 8, 0x7FFFFFF0); }});
    damage.push_back({"name length negative", [](Bytes& b) { SetInt32At(b, 8, 0x80000000); }});
    damage.push_back({"pair count huge", [](Bytes& b) { SetInt32At(b, Find(b, "root") + 8, 0x10000000); }});
    damage.push_back({"value size huge", [](Bytes& b) { SetInt32At(b, Find(b, "Count") + 5, 0x7FFFFFFF); }});
    damage.push_back({"child count bit flipped", [](Bytes& b) { b[b.size() - 4] ^= 0x40; }});
  } else if (format == "singlezip") {
    damage.push_back({"compressed byte flipped", [](Bytes& b) { b[40] ^= 0x10; }});
    // Offsets in the ZIP cases count back from the file's end, so they stay put however long the
    // compressed data turns out.
    damage.push_back({"CRC bit flipped", [](Bytes& b) { b[b.size() - 22 - 50 + 16] ^= 0x01; }});
    damage.push_back({"recorded size oversized", [](Bytes& b) { SetInt32At(b, b.size() - 22 - 50 + 24, 0x7FFFFFFF); }});
    damage.push_back({"directory offset out of range", [](Bytes& b) { SetInt32At(b, b.size() - 6, 0x00FFFFFF); }});
    // A ZIP end-of-central-directory record without a comment is 22 bytes long, so b.size() - 22
    // is the first byte of its signature.
    damage.push_back({"end record signature flipped", [](Bytes& b) { b[b.size() - 22] ^= 0x02; }});
  } else {
    // Replacing the '<' of <root with '!' leaves markup that no XML parser accepts.
    damage.push_back({"not well-formed", [](Bytes& b) { b[Find(b, "<root")] = '!'; }});
    // Renaming both the opening and closing tag keeps the document well-formed, so only the check
    // on the document element's name can refuse it.
    damage.push_back({"document element renamed", [](Bytes& b) {
                        b[Find(b, "<xnv") + 1] = 'y';
                        b[Find(b, "</xnv") + 2] = 'y';
                      }});
    damage.push_back({"binary junk", [](Bytes& b) { b.assign(4096, 0xFF); }});
  }
  return damage;
}

class TreeRobustness : public ::testing::TestWithParam<std::string> {
 protected:
  // Loads the damaged bytes from a file; returns the error text, or nothing when it loaded.
  std::optional<WideString> LoadDamaged(const Bytes& bytes) {
    // Every format and case reuses damaged.dat; WriteBytes truncates, so no bytes from a previous
    // case remain.
    WriteBytes(folder_.Path("damaged.dat"), bytes);
    std::optional<WideString> message;
    try {
      // Only Exception is caught; any other exception type escapes and fails the test.
      OpenNameValueTree(folder_.File("damaged.dat"));
    } catch (const Exception& error) {
      message = error.Message();
    }
    // Re-reading after the attempt checks that loading left the file exactly as written. EXPECT
    // rather than ASSERT lets the error text still be returned.
    EXPECT_EQ(ReadBytes(folder_.Path("damaged.dat")), bytes) << "loading changed the file";
    return message;
  }

  ScratchFolder folder_;
};

TEST_P(TreeRobustness, DamagedFilesGiveAnErrorNamingTheFile) {
  const Bytes sample = SampleFile(GetParam(), folder_);
  for (const Damage& damage : DamageFor(GetParam())) {
    SCOPED_TRACE(damage.description);
    Bytes bytes = sample;
    damage.apply(bytes);
    // This guards against a damage case that leaves the bytes unchanged, which would make the
    // check below meaningless.
    ASSERT_NE(bytes, sample);
    const auto message = LoadDamaged(bytes);
    ASSERT_TRUE(message.has_value()) << "damaged file loaded";
    // The message must contain the full path that folder_.File gives, not just the bare file name.
    EXPECT_NE(message->find(folder_.File("damaged.dat")), WideString::npos) << WideToUtf8(*message);
  }
}

TEST_P(TreeRobustness, EveryBitFlipLoadsOrFailsCleanly) {
  const Bytes sample = SampleFile(GetParam(), folder_);
  // XML loads are slow under the system's engine: one flip per byte there, two elsewhere.
  const std::vector<uint8_t> masks = GetParam() == "xml" ? std::vector<uint8_t>{0x04} : std::vector<uint8_t>{0x01, 0x80};
  size_t failures = 0;
  for (size_t at = 0; at < sample.size(); ++at) {
    for (uint8_t mask : masks) {
      Bytes bytes = sample;
      bytes[at] ^= mask;
      const auto message = LoadDamaged(bytes);
      // A flip inside a value's bytes can still give a loadable file, so loads are allowed. Only
      // failures are checked, and each must name the file.
      if (message) {
        ++failures;
        ASSERT_NE(message->find(folder_.File("damaged.dat")), WideString::npos) << WideToUtf8(*message);
      }
    }
  }
  // At least one flip must fail, so the loop cannot pass merely because everything loaded.
  EXPECT_GT(failures, 0u);
}

TEST_P(TreeRobustness, EveryTruncationFailsCleanly) {
  const Bytes sample = SampleFile(GetParam(), folder_);
  // XML may end in white space after the document element, which a cut can lose harmlessly.
  const size_t end = GetParam() == "xml" ? Find(sample, "</xnv>") : sample.size();
  for (size_t length = 0; length < end; ++length) {
    const auto message = LoadDamaged(Bytes(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(length)));
    ASSERT_TRUE(message.has_value()) << "a file cut to " << length << " bytes loaded";
  }
}

// Each TEST_P runs once per format this build offers.
INSTANTIATE_TEST_SUITE_P(AllFormats, TreeRobustness, ::testing::ValuesIn(testing::AvailableFormats()));

}  // namespace
}  // namespace quillora
