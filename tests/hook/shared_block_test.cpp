/*
 * Checks the named shared block through TSharedBlock against a separate read-only view of the same
 * mapping. A TSharedBlock made first creates the mapping and mutex, and a second one opens those
 * same objects. TRawBlock opens the mapping by name only once one exists, then reads fields at
 * literal byte offsets. The tests cover the initial contents, fields shared between two openers,
 * and shortcut lists at their offsets with a generation change. They also cover writes that throw
 * while another thread holds the mutex, and access lists that name only the current user.
 */
#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "framework/exception.h"
#include "hook/hook_protocol.h"
#include "hook/user_only_security.h"
#include "framework/win/owners.h"
#include "input/shortcut_code.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {
namespace {

// A second, independent view of the block, as the hook library has it. Its offsets are the
// agreed numbers written out, not the layout header's names, so a wrong name shows here.
class TRawBlock {
 public:
  // OpenFileMappingW fails when no TSharedBlock holds the mapping, which leaves both members empty
  // and Valid false. mapping_ is declared before view_, so it is set before view_'s initializer
  // reads it.
  TRawBlock()
      : mapping_(OpenFileMappingW(FILE_MAP_READ, FALSE, kSharedBlockName)),
        view_(mapping_ ? MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, kSharedBlockSize) : nullptr) {}
  bool Valid() const { return static_cast<bool>(view_); }
  // memcpy reads the four bytes whatever their alignment, since offsets such as 9 and 13 are not
  // multiples of four. The offset plus four must stay within kSharedBlockSize.
  uint32_t At(size_t offset) const {
    uint32_t value;
    std::memcpy(&value, view_.Bytes() + offset, sizeof(value));
    return value;
  }
  const unsigned char* Bytes() const { return view_.Bytes(); }

 private:
  TOwnedHandle mapping_;
  TMappedView view_;
};

// A fresh block holds the creator's process id and two flags set to 1; the next test shows that
// byte 13 is the mouse reporting flag.
TEST(SharedBlock, CreatesZeroedBlockWithCreatorAndReportingOn) {
  TSharedBlock block;
  ASSERT_TRUE(block.Created());
  TRawBlock raw;
  ASSERT_TRUE(raw.Valid());
  EXPECT_EQ(raw.At(4), GetCurrentProcessId());
  EXPECT_EQ(raw.At(9), 1u);
  EXPECT_EQ(raw.At(13), 1u);
  for (size_t offset = 0; offset < kSharedBlockSize; ++offset) {
    const bool field = (offset >= 4 && offset < 8) || offset == 9 || offset == 13;
    if (!field) { ASSERT_EQ(raw.Bytes()[offset], 0) << "offset " << offset; }
  }
}

TEST(SharedBlock, SecondOpenSharesTheBlockAndKeepsItsFields) {
  TSharedBlock first;
  // Each setter here is expected to return the flag as it stood before the call. Keyboard
  // reporting is true after creation, then false once the first block turned it off, and mouse
  // reporting is true until its own write.
  ASSERT_TRUE(first.SetKeyboardReporting(false));
  TSharedBlock second;
  EXPECT_FALSE(second.Created());
  EXPECT_FALSE(second.KeyboardReporting());
  // A made-up handle value: the block only stores it, and the raw read at offset 0 below expects
  // the same number.
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00012345));
  first.SetNoticeWindow(window);
  EXPECT_EQ(second.NoticeWindow(), window);
  EXPECT_FALSE(second.SetKeyboardReporting(true));
  EXPECT_TRUE(first.KeyboardReporting());
  EXPECT_TRUE(first.SetMouseReporting(false));
  EXPECT_FALSE(second.MouseReporting());
  TRawBlock raw;
  EXPECT_EQ(raw.At(0), 0x00012345u);
  EXPECT_EQ(raw.At(13), 0u);
}

TEST(SharedBlock, WritesTheListsAtTheirOffsetsAndBumpsTheGeneration) {
  TSharedBlock block;
  TRawBlock raw;
  // The generation is only compared for a change, so its starting value does not matter.
  const uint32_t generation = raw.At(kBlockListGeneration);
  TWatchedShortcuts shortcuts;
  shortcuts.Keys = {kShortcutCtrl | 0x41, kShortcutShift | kShortcutAlt | 0x70, 0x20};
  shortcuts.DoublePresses = {17, 145};
  shortcuts.MouseClicks = {kShortcutCtrl | kMouseLeftClick};
  block.WriteShortcuts(shortcuts);
  EXPECT_EQ(raw.At(537), 3u);
  EXPECT_EQ(raw.At(541), kShortcutCtrl | 0x41);
  EXPECT_EQ(raw.At(541 + 4), kShortcutShift | kShortcutAlt | 0x70);
  EXPECT_EQ(raw.At(541 + 8), 0x20u);
  EXPECT_EQ(raw.At(277), 2u);
  EXPECT_EQ(raw.At(281), 17u);
  EXPECT_EQ(raw.At(281 + 4), 145u);
  EXPECT_EQ(raw.At(17), 1u);
  EXPECT_EQ(raw.At(21), kShortcutCtrl | kMouseLeftClick);
  EXPECT_NE(raw.At(kBlockListGeneration), generation);

  // Rewritten whole: shorter lists leave no stale codes behind.
  const uint32_t second = raw.At(kBlockListGeneration);
  // A second write with fewer keys and no double presses: slots beyond the new counts must read
  // zero.
  shortcuts.Keys = {0x71};
  shortcuts.DoublePresses.clear();
  block.WriteShortcuts(shortcuts);
  EXPECT_EQ(raw.At(537), 1u);
  EXPECT_EQ(raw.At(541), 0x71u);
  EXPECT_EQ(raw.At(541 + 4), 0u);
  EXPECT_EQ(raw.At(277), 0u);
  EXPECT_EQ(raw.At(281), 0u);
  EXPECT_NE(raw.At(kBlockListGeneration), second);
}

TEST(SharedBlock, AHeldMutexMakesWritesFailInsteadOfHanging) {
  TSharedBlock block;
  TOwnedHandle taken(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  TOwnedHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  // The holder opens the same named mutex and keeps it until release is set or 30 seconds pass.
  // Both events are manual-reset, so a signal stays set. Meanwhile TSharedBlock's writes must
  // throw Exception rather than wait.
  std::thread holder([&] {
    TOwnedHandle mutex(OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, kSharedBlockMutexName));
    TMutexLock lock(mutex.Get(), INFINITE);
    SetEvent(taken.Get());
    WaitForSingleObject(release.Get(), 30000);
  });
  ASSERT_EQ(WaitForSingleObject(taken.Get(), 10000), WAIT_OBJECT_0);
  EXPECT_THROW(block.SetKeyboardReporting(false), Exception);
  TWatchedShortcuts shortcuts;
  shortcuts.Keys = {0x41};
  EXPECT_THROW(block.WriteShortcuts(shortcuts), Exception);
  SetEvent(release.Get());
  holder.join();
  // Nothing was written while it was held.
  EXPECT_TRUE(block.KeyboardReporting());
  TRawBlock raw;
  EXPECT_EQ(raw.At(537), 0u);
}

void ExpectOnlyCurrentUser(HANDLE object) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // GetSecurityInfo allocates the descriptor, which is freed with LocalFree. dacl points inside
  // it, so all checks must come before the free.
  ASSERT_EQ(GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_NE(dacl, nullptr);
  EXPECT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  TUserOnlySecurity security;
  ASSERT_NE(security.UserSid(), nullptr);
  // SidStart is the first DWORD of the SID stored inside the ACE, so its address is the SID
  // itself. EqualSid takes a non-const pointer, hence the const_cast.
  EXPECT_TRUE(EqualSid(const_cast<DWORD*>(&allowed->SidStart), security.UserSid()));
  LocalFree(descriptor);
}

TEST(SharedBlock, MappingAndMutexGrantAccessToTheCurrentUserOnly) {
  TSharedBlock block;
  ExpectOnlyCurrentUser(block.MappingHandle());
  ExpectOnlyCurrentUser(block.MutexHandle());
}

}  // namespace
}  // namespace quillora
