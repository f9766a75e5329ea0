// When the user's clipboard comes back after a paste: once the target read it, at the latest
// the bound after the paste keys; a second paste keeps the user's backup.
#include <gtest/gtest.h>

#include <optional>

#include "clipboard/restore_schedule.h"

namespace quillora {
namespace {

using TBackup = TClipboardRestoreSchedule::TBackup;
constexpr uint32_t kBound = TClipboardRestoreSchedule::kMaxWaitMilliseconds;

TEST(ClipboardRestoreSchedule, TheRestoreIsDueWhenTheTargetReadsOrAtTheBound) {
  // Times: keys out at 1000; the read (if any) at readAt; asked at askAt.
  const struct {
    const char* name;
    std::optional<uint64_t> readAt;
    uint64_t askAt;
    std::optional<uint32_t> dueIn;
  } cases[] = {
      {"read while the keys were handled", 990, 1000, 0},
      {"read after the keys", 1040, 1040, 0},
      {"no read yet", std::nullopt, 1100, kBound - 100},
      {"never read: the bound", std::nullopt, 1000 + kBound, 0},
      {"read long after the bound", 1000 + kBound + 50, 1000 + kBound + 50, 0},
  };
  for (const auto& c : cases) {
    TClipboardRestoreSchedule schedule;
    EXPECT_EQ(schedule.BeginPaste(true), TBackup::Take) << c.name;
    if (c.readAt && *c.readAt < 1000) schedule.ContentRead(*c.readAt);
    EXPECT_FALSE(schedule.DueIn(990)) << c.name << ": nothing is due before the keys are out";
    schedule.PasteKeysSent(1000);
    if (c.readAt && *c.readAt >= 1000) schedule.ContentRead(*c.readAt);
    EXPECT_EQ(schedule.DueIn(c.askAt), c.dueIn) << c.name;
    EXPECT_TRUE(schedule.Pending()) << c.name;
  }
}

TEST(ClipboardRestoreSchedule, ASecondPasteKeepsTheUsersBackupWhileTheClipboardIsStillOurs) {
  TClipboardRestoreSchedule schedule;
  EXPECT_EQ(schedule.BeginPaste(true), TBackup::Take);
  schedule.PasteKeysSent(0);
  // The first paste's restore is pending: the clipboard holds our text, not the user's.
  EXPECT_EQ(schedule.BeginPaste(true), TBackup::Keep);
  // The second paste's keys are not out: the first paste's bound does not restore under it.
  EXPECT_FALSE(schedule.DueIn(kBound + 10));
  schedule.PasteKeysSent(100);
  EXPECT_EQ(schedule.DueIn(100), kBound);
  schedule.Done();
  EXPECT_FALSE(schedule.Pending());
  EXPECT_EQ(schedule.BeginPaste(true), TBackup::Take);
}

TEST(ClipboardRestoreSchedule, AUserCopyBetweenTwoPastesIsTheBackupOfTheSecond) {
  TClipboardRestoreSchedule schedule;
  schedule.BeginPaste(true);
  schedule.PasteKeysSent(0);
  EXPECT_EQ(schedule.BeginPaste(false), TBackup::Take);
}

TEST(ClipboardRestoreSchedule, AReadOfAnEarlierPasteDoesNotHurryTheNextOne) {
  TClipboardRestoreSchedule schedule;
  schedule.BeginPaste(true);
  schedule.ContentRead(5);
  schedule.PasteKeysSent(10);
  ASSERT_EQ(schedule.DueIn(10), 0u);
  schedule.BeginPaste(true);
  schedule.PasteKeysSent(20);
  EXPECT_EQ(schedule.DueIn(20), kBound);
}

TEST(ClipboardRestoreSchedule, AnAbandonedPasteIsRestoredAtOnce) {
  TClipboardRestoreSchedule schedule;
  schedule.BeginPaste(true);
  schedule.PasteAbandoned(70);
  EXPECT_EQ(schedule.DueIn(70), 0u);
  TClipboardRestoreSchedule idle;
  idle.PasteAbandoned(70);
  EXPECT_FALSE(idle.Pending());
}

}  // namespace
}  // namespace quillora
