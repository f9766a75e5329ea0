/*
 * Runs the hook library's exported API against real injected input. qvh.dll is loaded once per
 * suite from the test executable's folder, and its exports are resolved again in each SetUp. Each
 * test gets a fresh shared block with keyboard and mouse reporting on and no shortcuts, and a
 * witness hook installed before both library hooks. Tests send input with SendInput and tap the
 * sentinel key to wait until the library has handled everything. Notices collected for the test
 * window are then counted by message and wParam. TearDown removes both library hooks before the
 * witness and the block go away.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "hook/hook_protocol.h"
#include "hook_test_support.h"
#include "input/shortcut_code.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {
namespace {

using test::kSentinelKey;
using test::SendKey;
using test::SendMouse;
using test::TapKey;

using StartHookFunction = DWORD(WINAPI*)(DWORD, DWORD, DWORD);
using TestFunction = DWORD(WINAPI*)();

// StartHook takes the window as a DWORD, so only the handle's low 32 bits are passed.
DWORD HandleBits(HWND window) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)); }

class HookLibrary : public ::testing::Test {
 protected:
  // Runs once for the suite; a failed load leaves library_ null, and every SetUp then fails its
  // first assertion instead of crashing on a null module.
  static void SetUpTestSuite() {
    // As the program does: qvh.dll from the executable's own folder.
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, length);
    // Keeps the folder up to and including the last separator; with no separator find_last_of
    // gives npos, npos + 1 wraps to 0, and the path becomes a bare "qvh.dll".
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"qvh.dll";
    library_ = LoadLibraryW(file.c_str());
  }
  static void TearDownTestSuite() {
    if (library_) FreeLibrary(library_);
    library_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(library_, nullptr) << "qvh.dll beside the test program";
    // The cast through void* turns the FARPROC into the export's real signature; QvhTestDropHooks
    // and QvhTestInstallCount are only used by the watchdog test.
    startHook_ = reinterpret_cast<StartHookFunction>(reinterpret_cast<void*>(GetProcAddress(library_, "StartHook")));
    dropHooks_ = reinterpret_cast<TestFunction>(reinterpret_cast<void*>(GetProcAddress(library_, "QvhTestDropHooks")));
    installCount_ =
        reinterpret_cast<TestFunction>(reinterpret_cast<void*>(GetProcAddress(library_, "QvhTestInstallCount")));
    const auto take = reinterpret_cast<test::TNoticeCollector::TTakeNotices>(
        reinterpret_cast<void*>(GetProcAddress(library_, "TakeNotices")));
    releaseHeldKeys_ = reinterpret_cast<test::TNoticeCollector::TReleaseHeldKeys>(
        reinterpret_cast<void*>(GetProcAddress(library_, "ReleaseHeldKeys")));
    ASSERT_TRUE(startHook_ && dropHooks_ && installCount_ && take && releaseHeldKeys_);
    notices_.SetTake(take);
    notices_.SetRelease(releaseHeldKeys_);
    ASSERT_NE(window_.Get(), nullptr);
    // A new block per test; WriteShortcuts({}) empties any shortcut list a previous test left in
    // it.
    block_ = std::make_unique<TSharedBlock>();
    block_->SetKeyboardReporting(true);
    block_->SetMouseReporting(true);
    block_->WriteShortcuts({});
    block_->SetNoticeWindow(window_.Get());
    // The witness must be hooked before the StartHook calls below so that it runs after the
    // library's hook and sees only what was let through.
    witness_ = std::make_unique<test::TKeyWitness>();
    // Second argument 0 starts the keyboard hook, 1 the mouse hook; a third argument of 0
    // installs, and each call must report 1.
    ASSERT_EQ(startHook_(HandleBits(window_.Get()), 0, 0), 1u);
    ASSERT_EQ(startHook_(HandleBits(window_.Get()), 1, 0), 1u);
    // Notices caused by the setup itself are dropped so each test counts from zero.
    ASSERT_TRUE(Sync());
    notices_.Clear();
  }

  // A third argument of ~0u removes each library hook, done while the block and witness still
  // exist.
  void TearDown() override {
    if (startHook_) {
      startHook_(HandleBits(window_.Get()), 0, ~0u);
      startHook_(HandleBits(window_.Get()), 1, ~0u);
    }
    witness_.reset();
    block_.reset();
  }

  // False if the sentinel is not seen within WaitFor's default ten seconds.
  bool Sync() { return test::SyncWithSentinel(notices_, *witness_); }
  size_t Count(UINT message, WPARAM wParam) const { return notices_.Count(window_.Get(), message, wParam); }
  size_t Count(UINT message) const { return notices_.Count(window_.Get(), message); }

  static HMODULE library_;
  StartHookFunction startHook_ = nullptr;
  TestFunction dropHooks_ = nullptr;
  TestFunction installCount_ = nullptr;
  test::TNoticeCollector::TReleaseHeldKeys releaseHeldKeys_ = nullptr;
  test::TTestWindow window_;
  std::unique_ptr<TSharedBlock> block_;
  std::unique_ptr<test::TKeyWitness> witness_;
  test::TNoticeCollector notices_;
};

HMODULE HookLibrary::library_ = nullptr;

TEST_F(HookLibrary, KeyDownsAndTheirCharactersThroughTheLayout) {
  TapKey('A');
  SendKey(VK_LSHIFT, false);
  TapKey('A');
  SendKey(VK_LSHIFT, true);
  ASSERT_TRUE(Sync());
  // Both presses carry the virtual key 'A'; the layout turns the unshifted one into 'a' and the
  // shifted one into 'A'.
  EXPECT_EQ(Count(kNoticeKeyDown, 'A'), 2u);
  EXPECT_EQ(Count(kNoticeCharacter, L'a'), 1u);
  EXPECT_EQ(Count(kNoticeCharacter, L'A'), 1u);
  for (const auto& notice : notices_.Notices()) {
    // Every key down carries exactly kNoticeKeyDownFlags, and no character has its top bit set.
    if (notice.message == kNoticeKeyDown) { EXPECT_EQ(static_cast<uint32_t>(notice.lParam), kNoticeKeyDownFlags); }
    if (notice.message == kNoticeCharacter) { EXPECT_EQ(static_cast<uint32_t>(notice.lParam) & 0x80000000u, 0u); }
  }
  // The key down comes before its character.
  const auto& all = notices_.Notices();
  // The first key down in the list is the unshifted 'A', sent before Shift, so its character must
  // be 'a'.
  const auto keyDown = std::find_if(all.begin(), all.end(), [](const auto& n) { return n.message == kNoticeKeyDown; });
  ASSERT_NE(keyDown, all.end());
  ASSERT_NE(keyDown + 1, all.end());
  EXPECT_EQ((keyDown + 1)->message, kNoticeCharacter);
  EXPECT_EQ((keyDown + 1)->wParam, static_cast<WPARAM>(L'a'));
  // Queued in the process, never posted: a posted notice could come from any program.
  EXPECT_EQ(notices_.PostedNoticeMessages(), 0u);
}

TEST_F(HookLibrary, UnicodeInputGivesItsCharacters) {
  // Unicode input has no virtual key; the character comes from the scan field, here 0xE9 and then
  // 0x20AC.
  test::TypeUnit(L'\u00E9');
  test::TypeUnit(L'\u20AC');
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeCharacter, 0xE9), 1u);
  EXPECT_EQ(Count(kNoticeCharacter, 0x20AC), 1u);
}

TEST_F(HookLibrary, InputTaggedAsTheProgramsOwnIsIgnored) {
  // kQuilloraInputTag in dwExtraInfo marks the input as the program's own: it gives no notices but
  // still reaches the later hooks, as the witness shows.
  TapKey('B', kQuilloraInputTag);
  TapKey('C');
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeKeyDown, 'B'), 0u);
  EXPECT_EQ(Count(kNoticeCharacter, L'b'), 0u);
  EXPECT_EQ(Count(kNoticeKeyDown, 'C'), 1u);
  EXPECT_EQ(Count(kNoticeCharacter, L'c'), 1u);
  EXPECT_TRUE(witness_->SawDown('B'));
}

TEST_F(HookLibrary, AListedShortcutIsNoticedAndSwallowed) {
  TWatchedShortcuts shortcuts;
  // The modifier flag is ORed into the key code, and the shortcut notice's wParam carries the same
  // combined code.
  shortcuts.Keys = {kShortcutCtrl | VK_F7};
  block_->WriteShortcuts(shortcuts);
  SendKey(VK_LCONTROL, false);
  TapKey(VK_F7);
  TapKey(VK_F8);
  SendKey(VK_LCONTROL, true);
  TapKey(VK_F7);  // without Ctrl: not listed
  ASSERT_TRUE(Sync());
  // F8 pressed with Ctrl held is not listed, so only one shortcut notice appears.
  EXPECT_EQ(Count(kNoticeShortcut), 1u);
  ASSERT_EQ(Count(kNoticeShortcut, kShortcutCtrl | VK_F7), 1u);
  for (const auto& notice : notices_.Notices())
    if (notice.message == kNoticeShortcut) {
      // The hold bit is masked out of lParam, leaving only the shortcut kind.
      EXPECT_EQ(notice.lParam & ~static_cast<LPARAM>(kNoticeHoldsKeys), static_cast<LPARAM>(TShortcutKind::Key));
    }
  // The swallowed press reached neither the key notices nor the hooks after the library's.
  EXPECT_EQ(witness_->DownCount(VK_F7), 1u);
  // The single F7 key down, both in the notices and for the witness, is the tap without Ctrl.
  EXPECT_EQ(Count(kNoticeKeyDown, VK_F7), 1u);
  EXPECT_EQ(Count(kNoticeKeyDown, VK_F8), 1u);
  EXPECT_TRUE(witness_->SawDown(VK_F8));
  EXPECT_EQ(notices_.PostedNoticeMessages(), 0u);
}

TEST_F(HookLibrary, KeysAfterAListedShortcutWaitUntilTheProgramReleasesThemAndKeepTheirOrder) {
  TWatchedShortcuts shortcuts;
  shortcuts.Keys = {VK_F7};
  block_->WriteShortcuts(shortcuts);
  // With auto-release off, held keys stay held until the test calls releaseHeldKeys_ itself.
  notices_.SetAutoRelease(false);
  witness_->Clear();
  TapKey(VK_F7);
  TapKey(VK_F8);
  TapKey(VK_F9);
  // Waits on the notice rather than syncing: the sentinel would be held back too, and Sync would
  // time out.
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeShortcut, VK_F7) == 1; }));
  const auto shortcut = std::find_if(notices_.Notices().begin(), notices_.Notices().end(),
                                     [](const auto& n) { return n.message == kNoticeShortcut; });
  EXPECT_NE(shortcut->lParam & static_cast<LPARAM>(kNoticeHoldsKeys), 0);
  // The program's own input passes while the user's keys wait.
  TapKey(VK_F6, kQuilloraInputTag);
  ASSERT_TRUE(notices_.WaitFor([&] { return witness_->SawDown(VK_F6); }));
  // Takes anything queued meanwhile, so the zero counts below are not just unread notices.
  notices_.Pump();
  EXPECT_FALSE(witness_->SawDown(VK_F8));
  EXPECT_FALSE(witness_->SawDown(VK_F9));
  EXPECT_EQ(Count(kNoticeKeyDown, VK_F8), 0u);

  // Passes the number of hold-marked notices taken, 1 here, releasing every hold up to it.
  releaseHeldKeys_(notices_.HoldNoticesTaken());
  ASSERT_TRUE(Sync());
  // Both went out after the program's input, in the order typed, and count as typed keys.
  EXPECT_EQ(witness_->Downs(), (std::vector<DWORD>{VK_F6, VK_F8, VK_F9, test::kSentinelKey}));
  EXPECT_EQ(Count(kNoticeKeyDown, VK_F8), 1u);
  EXPECT_EQ(Count(kNoticeKeyDown, VK_F9), 1u);
}

TEST_F(HookLibrary, WhileAutoCorrectIsOnKeysAfterAWordEndWaitForTheProgram) {
  // With this switch a word end such as the space starts a hold, so 'B' waits while the space
  // itself passes.
  block_->SetHoldAfterWordEnd(true);
  notices_.SetAutoRelease(false);
  witness_->Clear();
  TapKey('A');
  TapKey(VK_SPACE);
  TapKey('B');
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeCharacter, L' ') == 1; }));
  TapKey(VK_F6, kQuilloraInputTag);
  ASSERT_TRUE(notices_.WaitFor([&] { return witness_->SawDown(VK_F6); }));
  EXPECT_FALSE(witness_->SawDown('B'));
  releaseHeldKeys_(notices_.HoldNoticesTaken());
  ASSERT_TRUE(Sync());
  // 'A' and the space went out before the hold, the tagged F6 during it, and 'B' only after the
  // release.
  EXPECT_EQ(witness_->Downs(), (std::vector<DWORD>{'A', VK_SPACE, VK_F6, 'B', test::kSentinelKey}));
  // Without auto-correct a word end holds nothing.
  block_->SetHoldAfterWordEnd(false);
  witness_->Clear();
  TapKey(VK_SPACE);
  TapKey('C');
  ASSERT_TRUE(Sync());
  EXPECT_EQ(witness_->Downs(), (std::vector<DWORD>{VK_SPACE, 'C', test::kSentinelKey}));
}

TEST_F(HookLibrary, ADoublePressOfAListedKeyIsNoticed) {
  TWatchedShortcuts shortcuts;
  // The list names VK_CONTROL while the taps send VK_LCONTROL; the notice reports VK_CONTROL.
  shortcuts.DoublePresses = {VK_CONTROL};
  block_->WriteShortcuts(shortcuts);
  // Interrupted by another key: no double press.
  TapKey(VK_LCONTROL);
  TapKey('X');
  TapKey(VK_LCONTROL);
  // Shift is also not listed, so a double Shift gives nothing, and a Shift between Ctrl taps
  // interrupts them.
  TapKey(VK_LSHIFT);
  TapKey(VK_LSHIFT);
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeShortcut), 0u);
  TapKey(VK_LCONTROL);
  TapKey(VK_LCONTROL);
  ASSERT_TRUE(Sync());
  ASSERT_EQ(Count(kNoticeShortcut), 1u);
  EXPECT_EQ(Count(kNoticeShortcut, VK_CONTROL), 1u);
  for (const auto& notice : notices_.Notices())
    if (notice.message == kNoticeShortcut) { EXPECT_EQ(notice.lParam, static_cast<LPARAM>(TShortcutKind::DoublePress)); }
}

TEST_F(HookLibrary, AListedMouseClickWithModifiersIsNoticed) {
  TWatchedShortcuts shortcuts;
  shortcuts.MouseClicks = {kShortcutCtrl | kMouseMiddleClick};
  block_->WriteShortcuts(shortcuts);
  SendKey(VK_LCONTROL, false);
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  SendKey(VK_LCONTROL, true);
  // Mouse input never reaches the keyboard witness, so the wait is on a button notice instead of
  // the sentinel.
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeOtherButton) >= 1; }));
  EXPECT_EQ(Count(kNoticeShortcut, kShortcutCtrl | kMouseMiddleClick), 1u);
  // The listed click gives a shortcut notice and still its ordinary button notice.
  EXPECT_EQ(Count(kNoticeOtherButton, kMouseMiddleClick), 1u);
  // Without Ctrl the click is only a button notice (a middle double click by now).
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeOtherButton) >= 2; }));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeShortcut), 1u);
  for (const auto& notice : notices_.Notices())
    if (notice.message == kNoticeShortcut) { EXPECT_EQ(notice.lParam, static_cast<LPARAM>(TShortcutKind::Mouse)); }
  // Our own clicks are ignored.
  notices_.Clear();
  SendMouse(MOUSEEVENTF_LEFTDOWN, kQuilloraInputTag);
  SendMouse(MOUSEEVENTF_LEFTUP, kQuilloraInputTag);
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeOtherButton) >= 1; }));
  // The wait is on the untagged middle click sent after the tagged left clicks; by then no
  // left-button notice has come.
  EXPECT_EQ(Count(kNoticeLeftButton), 0u);
}

TEST_F(HookLibrary, ReportingSwitchedOffPostsNoKeyOrMouseNotices) {
  TWatchedShortcuts shortcuts;
  shortcuts.Keys = {kShortcutCtrl | VK_F7};
  block_->WriteShortcuts(shortcuts);
  // SetKeyboardReporting and SetMouseReporting return the previous setting: true here, and false
  // at the later switch back on.
  EXPECT_TRUE(block_->SetKeyboardReporting(false));
  EXPECT_TRUE(block_->SetMouseReporting(false));
  TapKey('E');
  // Listed shortcuts stay live while the program only stops listening to typing.
  SendKey(VK_LCONTROL, false);
  TapKey(VK_F7);
  SendKey(VK_LCONTROL, true);
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(witness_->SawDown('E'));
  EXPECT_EQ(Count(kNoticeKeyDown), 0u);
  EXPECT_EQ(Count(kNoticeCharacter), 0u);
  EXPECT_EQ(Count(kNoticeLeftButton) + Count(kNoticeOtherButton), 0u);
  EXPECT_EQ(Count(kNoticeReset), 0u);
  // Shortcut matching goes on with reporting off.
  EXPECT_EQ(Count(kNoticeShortcut, kShortcutCtrl | VK_F7), 1u);

  EXPECT_FALSE(block_->SetKeyboardReporting(true));
  EXPECT_FALSE(block_->SetMouseReporting(true));
  TapKey('F');
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  // Mouse input is not seen by the witness, so the test first waits for the button notice, then
  // syncs for the keys.
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeOtherButton) >= 1; }));
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeKeyDown, 'F'), 1u);
  EXPECT_EQ(Count(kNoticeCharacter, L'f'), 1u);
}

TEST_F(HookLibrary, NoticesGoOnlyToTheWindowGivenToStartHook) {
  test::TTestWindow other;
  ASSERT_NE(other.Get(), nullptr);
  // The handle in the shared block is not trusted.
  block_->SetNoticeWindow(other.Get());
  // A window of another process is refused, and the notices keep their window.
  const HWND desktop = GetDesktopWindow();
  DWORD desktopProcess = 0;
  GetWindowThreadProcessId(desktop, &desktopProcess);
  ASSERT_NE(desktopProcess, GetCurrentProcessId());
  // A window owned by another process is refused with 0, and so is a second handle value; the
  // earlier registration stays in force.
  EXPECT_EQ(startHook_(HandleBits(desktop), 0, 0), 0u);
  EXPECT_EQ(startHook_(HandleBits(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFFF0))), 1, 0), 0u);
  TapKey('G');
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeKeyDown, 'G'), 1u);
  EXPECT_EQ(notices_.Count(other.Get(), kNoticeKeyDown), 0u);
  EXPECT_EQ(notices_.Count(other.Get(), kNoticeCharacter), 0u);
  // Every notice went to the window from SetUp's StartHook, not to the one written into the block.
  for (const auto& notice : notices_.Notices()) EXPECT_EQ(notice.window, window_.Get());
}

TEST_F(HookLibrary, AHookDroppedBehindItsBackIsInstalledAgain) {
  TapKey('K');
  ASSERT_TRUE(Sync());
  ASSERT_EQ(Count(kNoticeKeyDown, 'K'), 1u);
  const DWORD installs = installCount_();
  dropHooks_();
  notices_.Clear();
  TapKey('H');
  ASSERT_TRUE(Sync());
  // Confirms the hooks are really gone before waiting for the watchdog.
  EXPECT_EQ(Count(kNoticeKeyDown, 'H'), 0u) << "the hooks were not dropped";
  // Typing on, as a user would, until the watchdog noticed and notices flow again.
  const auto deadline = GetTickCount() + 20000;
  bool flowing = false;
  // The signed difference survives GetTickCount wrapping: deadline 0x100 with now 0xFFFFFF00 gives
  // 0x200, still positive. Each round taps 'J' and waits 250 ms.
  while (!flowing && static_cast<LONG>(deadline - GetTickCount()) > 0) {
    TapKey('J');
    flowing = notices_.WaitFor([&] { return Count(kNoticeKeyDown, 'J') > 0; }, std::chrono::milliseconds(250));
  }
  EXPECT_TRUE(flowing);
  EXPECT_GT(installCount_(), installs);
}

TEST_F(HookLibrary, RemovingTheKeyboardHookStopsItsNoticesUntilItIsBack) {
  // Removes only the keyboard hook; the mouse hook keeps reporting, so the wait is on a mouse
  // notice while 'M' still passes to the witness.
  ASSERT_EQ(startHook_(HandleBits(window_.Get()), 0, ~0u), 1u);
  TapKey('M');
  SendMouse(MOUSEEVENTF_MIDDLEDOWN);
  SendMouse(MOUSEEVENTF_MIDDLEUP);
  ASSERT_TRUE(notices_.WaitFor([&] { return Count(kNoticeOtherButton) >= 1; }));
  ASSERT_TRUE(Sync());
  EXPECT_TRUE(witness_->SawDown('M'));
  EXPECT_EQ(Count(kNoticeKeyDown), 0u);
  EXPECT_EQ(Count(kNoticeCharacter), 0u);

  // Installing again returns 1, and key and character notices resume.
  ASSERT_EQ(startHook_(HandleBits(window_.Get()), 0, 0), 1u);
  TapKey('N');
  ASSERT_TRUE(Sync());
  EXPECT_EQ(Count(kNoticeKeyDown, 'N'), 1u);
  EXPECT_EQ(Count(kNoticeCharacter, L'n'), 1u);
}

TEST_F(HookLibrary, AForegroundChangeGivesAReset) {
  test::TTestWindow front;
  ShowWindow(front.Get(), SW_SHOW);
  SetForegroundWindow(front.Get());
  ASSERT_TRUE(notices_.WaitFor([&] { return GetForegroundWindow() == front.Get(); }));
  TapKey('R');
  ASSERT_TRUE(Sync());
  const auto& all = notices_.Notices();
  // Exactly one reset comes, right before the key down of the first key typed in the new
  // foreground window.
  const auto reset = std::find_if(all.begin(), all.end(), [](const auto& n) { return n.message == kNoticeReset; });
  ASSERT_NE(reset, all.end());
  ASSERT_NE(reset + 1, all.end());
  EXPECT_EQ((reset + 1)->message, kNoticeKeyDown);
  EXPECT_EQ((reset + 1)->wParam, static_cast<WPARAM>('R'));
  EXPECT_EQ(Count(kNoticeReset), 1u);
}

}  // namespace
}  // namespace quillora
