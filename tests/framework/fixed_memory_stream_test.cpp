// A stream over a block it does not own: it never reads or writes past the block.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>

#include "framework/exception.h"
#include "framework/fixed_memory_stream.h"

namespace quillora {
namespace {

class FixedMemoryStreamTest : public ::testing::Test {
 protected:
  // Fills the block with 0..99, so every byte equals its index. A test can then tell from
  // block_[i] == i that a byte was not overwritten.
  FixedMemoryStreamTest() { std::iota(block_.begin(), block_.end(), uint8_t{0}); }
  std::array<uint8_t, 100> block_{};
  // The stream points into block_'s storage, which is why it is declared after block_: members are
  // initialized in declaration order.
  TFixedMemoryStream stream_{block_.data(), block_.size()};
};

TEST_F(FixedMemoryStreamTest, AWritePastTheEndFailsAndLeavesThePosition) {
  stream_.Seek(95);
  const std::array<uint8_t, 10> bytes{};
  try {
    // 95 + 10 passes the end at 100. The whole write is refused, not cut short, so no byte changes
    // and the position stays at 95.
    stream_.Write(bytes.data(), bytes.size());
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Out of range.");
  }
  EXPECT_EQ(stream_.Position(), 95u);
  EXPECT_EQ(block_[95], 95) << "nothing written";
}

TEST_F(FixedMemoryStreamTest, ReadsGiveWhatIsLeftBeforeTheEnd) {
  struct TCase {
    uint64_t position;
    size_t wanted, got;
  };
  // Reading 10 from 95 gives the last 5. At 100 and at 5000 it gives 0, and the position stays
  // where Seek put it, even past the end.
  for (const TCase& c : {TCase{95, 10, 5}, TCase{0, 10, 10}, TCase{100, 4, 0}, TCase{5000, 4, 0}}) {
    stream_.Seek(c.position);
    std::array<uint8_t, 10> buffer{};
    EXPECT_EQ(stream_.Read(buffer.data(), c.wanted), c.got) << c.position;
    if (c.got > 0) {
      EXPECT_EQ(buffer[0], block_[c.position]);
    }
    EXPECT_EQ(stream_.Position(), c.position + c.got);
  }
}

TEST_F(FixedMemoryStreamTest, WritesLandInTheBlockAndTheSizeOnlyShrinks) {
  stream_.Seek(98);
  const std::array<uint8_t, 2> bytes{0xAA, 0xBB};
  stream_.Write(bytes.data(), bytes.size());
  EXPECT_EQ(block_[98], 0xAA);
  EXPECT_EQ(block_[99], 0xBB);

  // After shrinking to 50, a 2-byte write at 49 would pass the new end and fails. Growing to 101,
  // beyond the block, is refused.
  stream_.SetSize(50);
  stream_.Seek(49);
  EXPECT_THROW(stream_.Write(bytes.data(), bytes.size()), Exception);
  EXPECT_THROW(stream_.SetSize(101), Exception);
  // A stream built from a const pointer does not allow writes, and a copy of it keeps that.
  const TFixedMemoryStream readOnly{static_cast<const void*>(block_.data()), block_.size()};
  TFixedMemoryStream copy = readOnly;
  EXPECT_THROW(copy.Write(bytes.data(), 1), Exception);
}

}  // namespace
}  // namespace quillora
