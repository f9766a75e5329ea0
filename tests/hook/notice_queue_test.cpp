// The queue of notices between the hook thread and the program: order, bounds, and what the
// program gets when notices were lost.
#include <gtest/gtest.h>

#include <vector>

#include "hook/notice_queue.h"

namespace quillora {
namespace {

TNoticeRecord Character(uint32_t c) { return {kNoticeCharacter, c, 0}; }
const TNoticeRecord kReset{kNoticeReset, 0, 0};

template <size_t Capacity>
std::vector<TNoticeRecord> TakeAll(TNoticeQueue<Capacity>& queue, size_t room = 3) {
  std::vector<TNoticeRecord> all;
  std::vector<TNoticeRecord> buffer(room);
  while (const size_t taken = queue.Take(buffer.data(), room)) all.insert(all.end(), buffer.begin(), buffer.begin() + taken);
  return all;
}

TEST(NoticeQueue, NoticesComeOutInTheirOrderAcrossTheEndOfTheRing) {
  TNoticeQueue<4> queue;
  std::vector<TNoticeRecord> out;
  uint32_t next = 'a';
  // Three in, two out, many times: the ring's start goes round several times.
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 3 && queue.Count() < queue.MaxCount(); ++i) ASSERT_TRUE(queue.Push(Character(next++)));
    TNoticeRecord two[2];
    const size_t taken = queue.Take(two, 2);
    out.insert(out.end(), two, two + taken);
  }
  const std::vector<TNoticeRecord> rest = TakeAll(queue);
  out.insert(out.end(), rest.begin(), rest.end());
  ASSERT_EQ(out.size(), next - 'a');
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], Character('a' + static_cast<uint32_t>(i))) << i;
  EXPECT_EQ(queue.Count(), 0u);
}

TEST(NoticeQueue, AnEmptyQueueOrNoRoomGivesNothing) {
  TNoticeQueue<4> queue;
  TNoticeRecord record;
  EXPECT_EQ(queue.Take(&record, 1), 0u);
  ASSERT_TRUE(queue.Push(Character('x')));
  EXPECT_EQ(queue.Take(&record, 0), 0u);
  EXPECT_EQ(queue.Count(), 1u);
  EXPECT_EQ(queue.Take(&record, 1), 1u);
  EXPECT_EQ(record, Character('x'));
}

// Whatever was lost while the queue was full, the program sees a reset where the gap was.
TEST(NoticeQueue, LostNoticesLeaveAResetInTheirPlace) {
  struct TCase {
    const char* name;
    size_t takenBeforeMore;  // notices the program takes after the loss, before more arrive
    std::vector<TNoticeRecord> expected;
  };
  const std::vector<TCase> cases = {
      // Nothing taken: the queue is still full, the next notice is lost too; the reset comes last.
      {"still full", 0, {Character('a'), Character('b'), Character('c'), kReset}},
      // One taken: room for one only, not for the reset and the notice: lost as well.
      {"room for one", 1, {Character('a'), Character('b'), Character('c'), kReset}},
      // Two taken: the reset, then the next notice.
      {"room for both", 2, {Character('a'), Character('b'), Character('c'), kReset, Character('z')}},
  };
  for (const TCase& c : cases) {
    TNoticeQueue<3> queue;
    for (const uint32_t ch : {'a', 'b', 'c'}) ASSERT_TRUE(queue.Push(Character(ch))) << c.name;
    EXPECT_FALSE(queue.Push(Character('d'))) << c.name;
    std::vector<TNoticeRecord> out(c.takenBeforeMore);
    out.resize(queue.Take(out.data(), out.size()));
    EXPECT_EQ(queue.Push(Character('z')), c.takenBeforeMore == 2) << c.name;
    const std::vector<TNoticeRecord> rest = TakeAll(queue);
    out.insert(out.end(), rest.begin(), rest.end());
    EXPECT_EQ(out, c.expected) << c.name;
    // The gap is reported once.
    EXPECT_EQ(queue.Count(), 0u) << c.name;
    EXPECT_TRUE(TakeAll(queue).empty()) << c.name;
  }
}

TEST(NoticeQueue, AfterTheGapTheQueueFillsToItsCapacityAgain) {
  TNoticeQueue<3> queue;
  for (const uint32_t ch : {'a', 'b', 'c', 'd'}) queue.Push(Character(ch));
  EXPECT_EQ(TakeAll(queue), (std::vector<TNoticeRecord>{Character('a'), Character('b'), Character('c'), kReset}));
  for (const uint32_t ch : {'e', 'f', 'g'}) EXPECT_TRUE(queue.Push(Character(ch)));
  EXPECT_EQ(TakeAll(queue), (std::vector<TNoticeRecord>{Character('e'), Character('f'), Character('g')}));
}

}  // namespace
}  // namespace quillora
