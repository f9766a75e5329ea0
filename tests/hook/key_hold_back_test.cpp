// The user's keys held back while the program types: nothing lost, nothing inside the
// program's own text, a command typed ahead still triggers.
#include <gtest/gtest.h>

#include <string>

#include "hook/key_hold_back.h"

namespace quillora {
namespace {

constexpr uint32_t kTrigger = 0x7B;  // F12, a watched shortcut

THeldKey Down(uint32_t vk) { return THeldKey{vk, 0, 0, false}; }

// The hook and the target in one: user keys are offered to the hold-back, a trigger starts a
// hold and is swallowed, other keys reach the target. The program's own text goes straight
// to the target, as tagged input does.
struct TDesk {
  TKeyHoldBack<8> hold;
  std::string target;
  uint32_t holdNotices = 0;  // hold-starting notices the program has taken
  uint32_t now = 0;

  void Hook(uint32_t vk, bool sentAgain) {
    if (sentAgain) hold.Returned();
    if (!sentAgain && hold.Offer(Down(vk))) return;
    if (vk == kTrigger) {
      hold.StartHold(now);
      ++holdNotices;
      return;
    }
    target.push_back(static_cast<char>(vk));
  }
  void UserTypes(const std::string& keys) {
    for (char c : keys) Hook(c == '!' ? kTrigger : static_cast<uint32_t>(c), false);
  }
  void ProgramTypes(const std::string& text) { target += text; }
  // The hook thread sends the held keys out again, each once the previous one came back.
  void SendHeldKeys() {
    while (auto key = hold.NextToSend(now)) Hook(key->virtualKey, true);
  }
};

TEST(KeyHoldBack, KeysTypedWhileTheProgramTypesComeAfterItsTextInOrder) {
  TDesk desk;
  desk.UserTypes("sig!");
  ASSERT_TRUE(desk.hold.Holding());
  desk.UserTypes("abc");
  desk.ProgramTypes("<SIG>");
  EXPECT_EQ(desk.target, "sig<SIG>");
  desk.hold.ReleaseUpTo(desk.holdNotices);
  desk.SendHeldKeys();
  EXPECT_EQ(desk.target, "sig<SIG>abc");
  EXPECT_FALSE(desk.hold.Holding());
  // Once the queue is empty keys pass at once again.
  EXPECT_FALSE(desk.hold.Offer(Down('d')));
}

TEST(KeyHoldBack, ACommandTypedAheadTriggersAfterTheFirstOutputAndItsKeysWait) {
  TDesk desk;
  desk.UserTypes("sig!thx!addr");
  desk.ProgramTypes("<SIG>");
  desk.hold.ReleaseUpTo(1);
  desk.SendHeldKeys();
  // "thx" went out, the second trigger holds "addr" until its own output is out.
  EXPECT_EQ(desk.target, "sig<SIG>thx");
  EXPECT_TRUE(desk.hold.Holding());
  EXPECT_EQ(desk.hold.Waiting(), 4u);
  // A late release of the first hold does not release the second.
  desk.hold.ReleaseUpTo(1);
  EXPECT_TRUE(desk.hold.Holding());
  desk.ProgramTypes("<THX>");
  desk.hold.ReleaseUpTo(desk.holdNotices);
  desk.SendHeldKeys();
  EXPECT_EQ(desk.target, "sig<SIG>thx<THX>addr");
}

TEST(KeyHoldBack, KeysTypedWhileHeldKeysGoOutJoinTheQueueBehindThem) {
  TDesk desk;
  desk.UserTypes("x!ab");
  desk.hold.ReleaseUpTo(1);
  // One key is out but has not come back yet when the user types on.
  auto first = desk.hold.NextToSend(desk.now);
  ASSERT_TRUE(first);
  desk.UserTypes("cd");
  EXPECT_EQ(desk.target, "x");
  desk.Hook(first->virtualKey, true);
  desk.SendHeldKeys();
  EXPECT_EQ(desk.target, "xabcd");
}

TEST(KeyHoldBack, AHoldOrAKeySentAgainThatTakesTooLongIsGivenUp) {
  TDesk desk;
  desk.now = 1000;
  desk.UserTypes("!ab");
  desk.now += TKeyHoldBack<8>::kMaxHoldMilliseconds - 1;
  EXPECT_FALSE(desk.hold.Expire(desk.now));
  EXPECT_TRUE(desk.hold.Holding());
  desk.now += 1;
  EXPECT_TRUE(desk.hold.Expire(desk.now));
  EXPECT_FALSE(desk.hold.Holding());
  // 'a' goes out and never comes back (the hooks were dropped): 'b' follows after a while.
  ASSERT_TRUE(desk.hold.NextToSend(desk.now));
  EXPECT_FALSE(desk.hold.NextToSend(desk.now));
  desk.now += TKeyHoldBack<8>::kMaxReplayMilliseconds;
  EXPECT_TRUE(desk.hold.Expire(desk.now));
  auto second = desk.hold.NextToSend(desk.now);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->virtualKey, static_cast<uint32_t>('b'));
}

TEST(KeyHoldBack, AReleaseNeverRunsAheadOfTheHoldsStarted) {
  TKeyHoldBack<8> hold;
  hold.StartHold(0);
  hold.ReleaseUpTo(5);  // more than were started: all released, none in credit
  EXPECT_FALSE(hold.Holding());
  hold.StartHold(0);
  EXPECT_TRUE(hold.Holding());
}

TEST(KeyHoldBack, AFullQueueLetsKeysPassRatherThanLoseThem) {
  TKeyHoldBack<2> hold;
  hold.StartHold(0);
  EXPECT_TRUE(hold.Offer(Down('a')));
  EXPECT_TRUE(hold.Offer(Down('b')));
  EXPECT_FALSE(hold.Offer(Down('c')));
  EXPECT_EQ(hold.Waiting(), 2u);
}

TEST(KeyHoldBack, KeyUpsAreHeldWithTheirDowns) {
  TKeyHoldBack<8> hold;
  hold.StartHold(0);
  const THeldKey up{'a', 30, 0, true};
  ASSERT_TRUE(hold.Offer(Down('a')));
  ASSERT_TRUE(hold.Offer(up));
  hold.ReleaseAll();
  EXPECT_EQ(hold.NextToSend(0), Down('a'));
  hold.Returned();
  EXPECT_EQ(hold.NextToSend(0), up);
}

TEST(KeyHoldBack, WordEndsAsTheCharacterProcessorSeesThem) {
  const struct {
    uint32_t c;
    bool ends;
  } cases[] = {{' ', true}, {'.', true},  {',', true},  {'\r', true},  {'\t', true}, {'a', false}, {'Z', false},
               {'7', false}, {'_', false}, {8, false},   {27, false},   {0xE9, false}};
  for (const auto& c : cases) EXPECT_EQ(EndsWord(c.c), c.ends) << c.c;
}

}  // namespace
}  // namespace quillora
