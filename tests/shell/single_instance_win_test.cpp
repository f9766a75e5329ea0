// The single-instance rule between real processes: of two started at the same moment exactly
// one runs, and the other reaches it with message 1264.
#include "shell/single_instance_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/win/wide_view.h"

namespace quillora {
namespace {

// These must equal the exit codes that single_instance_probe.exe returns for the same outcomes.
constexpr DWORD kFirstSolo = 12;
constexpr DWORD kFirstSignalled = 10;
constexpr DWORD kLaterSignalled = 20;
// Longer than either 30 s limit inside the probe: the wait for its go event and its give-up timer.
constexpr DWORD kProbeTimeoutMs = 60000;

// The probe is expected next to this test's executable. With no backslash, find_last_of gives
// npos, and npos + 1 wraps to 0, so only the bare name is used.
std::wstring ProbePath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path, length);
  return self.substr(0, self.find_last_of(L'\\') + 1) + L"single_instance_probe.exe";
}

// Owns one probe process handle. The destructor kills a probe still running with code 99, so a
// failed assertion does not leave it holding the first-instance role for later tests.
class Probe {
 public:
  Probe(const std::wstring& go, const wchar_t* mode) {
    // The path is quoted in case it contains spaces. CreateProcessW needs a writable buffer, hence
    // data() on a non-const string.
    std::wstring commandLine = L"\"" + ProbePath() + L"\" " + go + L" " + mode;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
      throw std::runtime_error("the probe did not start");
    CloseHandle(info.hThread);
    process_ = info.hProcess;
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }
  HANDLE Handle() const { return process_; }
  // Call only after the process has ended; while it runs, the code reads STILL_ACTIVE.
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

 private:
  HANDLE process_ = nullptr;
};

TEST(SingleInstanceRace, OfTwoStartedTogetherExactlyOneIsFirstAndTheOtherSignalsIt) {
  // The race is repeated 20 times. The event name includes the process id and the round, so events
  // from other runs or earlier rounds never release these probes.
  for (int round = 0; round < 20; ++round) {
    const std::wstring go = L"QuilloraProbeGo." + std::to_wstring(GetCurrentProcessId()) + L"." + std::to_wstring(round);
    // A manual-reset event, so one SetEvent releases both waiting probes.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, go.c_str());
    ASSERT_TRUE(event);
    {
      Probe a(go, L"wait");
      Probe b(go, L"wait");
      // Both wait on the event, then race for the mutex.
      Sleep(100);
      SetEvent(event);
      const HANDLE both[] = {a.Handle(), b.Handle()};
      ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, kProbeTimeoutMs), WAIT_OBJECT_0) << "round " << round;
      std::vector<DWORD> codes = {a.ExitCode(), b.ExitCode()};
      // Which probe wins is not fixed, so the codes are sorted before comparing them with {10,
      // 20}.
      std::sort(codes.begin(), codes.end());
      EXPECT_EQ(codes, (std::vector<DWORD>{kFirstSignalled, kLaterSignalled})) << "round " << round;
    }
    CloseHandle(event);
  }
}

TEST(SingleInstanceAtom, AnAtomLeftByACrashedRunDoesNotStopTheNextStart) {
  // Leaves the atom in place as a crashed run would. The loop at the end clears any references
  // left behind, whatever the outcome.
  const ATOM stale = GlobalAddAtomW(kSingleInstanceAtom);
  ASSERT_NE(stale, 0);
  Probe probe(L"-", L"solo");
  ASSERT_EQ(WaitForSingleObject(probe.Handle(), kProbeTimeoutMs), WAIT_OBJECT_0);
  EXPECT_EQ(probe.ExitCode(), kFirstSolo);
  // Deleted as stale, added again while running, deleted at the end.
  EXPECT_EQ(GlobalFindAtomW(kSingleInstanceAtom), 0);
  while (ATOM left = GlobalFindAtomW(kSingleInstanceAtom)) GlobalDeleteAtom(left);
}

TEST(SingleInstanceAtom, TheFirstInstanceKeepsTheAtomWhileItRuns) {
  {
    TSingleInstance instance;
    ASSERT_TRUE(instance.IsFirst());
    EXPECT_NE(GlobalFindAtomW(kSingleInstanceAtom), 0);
  }
  EXPECT_EQ(GlobalFindAtomW(kSingleInstanceAtom), 0);
}

TEST(SingleInstanceInProcess, ALaterInstanceReachesThePublishedWindowAndTheRoleIsFreedAtTheEnd) {
  {
    TSingleInstance first;
    ASSERT_TRUE(first.IsFirst());
    // A second object in the same process is still not first.
    TSingleInstance second;
    EXPECT_FALSE(second.IsFirst());

    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    first.PublishWindow(window);
    Probe probe(L"-", L"solo");
    ASSERT_EQ(WaitForSingleObject(probe.Handle(), kProbeTimeoutMs), WAIT_OBJECT_0);
    EXPECT_EQ(probe.ExitCode(), kLaterSignalled);
    MSG message;
    // The window belongs to this thread, so the probe's posted message waits in this thread's
    // queue until removed here.
    EXPECT_TRUE(PeekMessageW(&message, window, kActivateInstanceMessage, kActivateInstanceMessage, PM_REMOVE));
    DestroyWindow(window);
  }
  // Once both objects are destroyed, the role can be taken again.
  TSingleInstance again;
  EXPECT_TRUE(again.IsFirst());
}

TEST(SingleInstanceSignal, ALaterInstanceWithNoPublishedWindowGivesUp) {
  TSingleInstance first;
  ASSERT_TRUE(first.IsFirst());
  // The first instance exists but published no window, so signalling fails within the given limit.
  EXPECT_FALSE(TSingleInstance::SignalFirstInstance(300));
}

}  // namespace
}  // namespace quillora
