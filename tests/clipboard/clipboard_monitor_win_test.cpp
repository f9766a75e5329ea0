// The clipboard monitor against the real clipboard: another program (clip_source.exe) copies,
// and the clips appear (or don't) in a store in a temporary folder.
#include "clipboard/win/clipboard_monitor_win.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../persistence/tree_test_support.h"
#include "actions/action_types.h"
#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/text_case.h"
#include "framework/win/wide_view.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Serves this thread's messages (the monitor's window lives here) until the condition holds.
bool ServeUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  // The deadline is fixed once, and the condition is checked after each drain of the queue, so a
  // condition that already holds returns true at once and one last check runs even after the time
  // is up.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    if (condition()) return true;
    if (GetTickCount64() > deadline) return false;
    // With no handles this waits at most 10 ms, and less when input arrives, so the loop neither
    // spins nor lets new messages wait long.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

// clip_source.exe, started with the arguments; ends with the object at the latest.
class TClipSource {
 public:
  explicit TClipSource(const std::wstring& arguments) {
    std::wstring path = QUILLORA_CLIP_SOURCE;
    for (wchar_t& c : path)
      if (c == L'/') c = L'\\';
    // Slashes become backslashes, and the quotes keep a path with spaces as one argument ahead of
    // the arguments.
    std::wstring command = L"\"Z:" + path + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into its command buffer, which is why the writable data() of the
    // string is passed; ADD_FAILURE marks the failure without leaving the constructor.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_))
      ADD_FAILURE() << "clip_source did not start: " << GetLastError();
  }
  ~TClipSource() {
    if (!info_.hProcess) return;
    // Only a process still running is ended, with exit code 1; one that already ended is just
    // closed.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info_.hProcess, 1);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  // With no process handle the source counts as ended, so a wait on Ended() does not run to its
  // timeout.
  bool Ended() const { return !info_.hProcess || WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }
  // Only meaningful once Ended() holds; while the process runs, GetExitCodeProcess reports
  // STILL_ACTIVE.
  DWORD ExitCode() const {
    DWORD code = 0;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION info_{};
};

// Asks a window, from another thread, whether it answers, until stopped; counts the silences.
class TResponsivenessProbe {
 public:
  explicit TResponsivenessProbe(HWND window)
      : thread_([this, window] {
          while (!stop_) {
            DWORD_PTR result = 0;
            // SMTO_ABORTIFHUNG and the 1000 ms timeout make an unanswered WM_NULL return zero, and
            // each such return counts as one silence.
            if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 1000, &result)) ++silences_;
            ++probes_;
            // Probes are about 50 ms apart plus the time the window takes to answer.
            Sleep(50);
          }
        }) {}
  ~TResponsivenessProbe() { Finish(); }
  // Safe to call again: after the first join the thread is no longer joinable, so the destructor
  // after an explicit Finish does nothing more.
  void Finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int Silences() const { return silences_; }
  int Probes() const { return probes_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> silences_{0};
  std::atomic<int> probes_{0};
  // Declared last so the atomics above are built before the thread, started in the constructor's
  // initializer, reads them.
  std::thread thread_;
};

class ClipboardMonitorTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any test's monitor is built.
  static void SetUpTestSuite() {
    InstallSystemFormatNames();
    EnsureOleInitialized();
  }

  // The store path is set before Load, so the store reads from the scratch folder; the service is
  // built last, once the store is in the manager, and its feedback only counts notices, begins,
  // ends and failures.
  ClipboardMonitorTest() {
    store_.SetStorePath(FromWin(folder_.wstring().c_str()));
    manager_.SetFormatProfiles(&profiles_);
    manager_.AddStore(store_);
    store_.Load();
    service_ = std::make_unique<TClipboardCaptureService>(
        manager_, TClipboardCaptureFeedback{[this] { ++notices_; }, [this] { ++begins_; },
                                            [this](const TMultiClipboard*) { ++ends_; },
                                            [this](const WideString&) { ++failures_; }});
  }
  ~ClipboardMonitorTest() override {
    // The service goes first, while the store is still in the manager it captures into.
    service_.reset();
    manager_.RemoveStore(store_);
  }

  TMultiClipboardList& Clips() { return store_.RootCategory().List(); }
  // Runs clip_source to its end, serving messages meanwhile.
  void RunSource(const std::wstring& arguments, DWORD timeoutMs = 30000) {
    TClipSource source(arguments);
    ASSERT_TRUE(ServeUntil([&] { return source.Ended(); }, timeoutMs));
    // An ASSERT here returns only from RunSource, so a test calling it goes on after a failure;
    // the arguments are shown when the exit code is not 0.
    ASSERT_EQ(source.ExitCode(), 0u) << WideToUtf8(FromWin(arguments.c_str()));
  }
  // Other tests of the machine may copy meanwhile (the clipboard is shared): clips are
  // found by their captions.
  TMultiClipboard* FindClip(const WideString& caption) {
    // Linear scan returning the first clip with that caption; the pointer points into the list and
    // holds only while the list is unchanged.
    for (size_t i = 0; i < Clips().Count(); ++i)
      if (Clips().Item(i).GetCaption() == caption) return &Clips().Item(i);
    return nullptr;
  }
  bool WaitForClip(const WideString& caption) {
    // Waiting also for no pending capture lets the counters and attempts settle before the test
    // reads them.
    return ServeUntil([&] { return FindClip(caption) && !service_->Schedule().Pending(); }, 15000);
  }

  testing::ScratchFolder scratch_;
  // Initialized from scratch_, which is declared above it and so exists already.
  fs::path folder_ = scratch_.Path("store");  // the store makes it
  TAppClipboardFormatProfileManager profiles_;
  TMultiClipboardManager manager_;
  TMultiClipboardFilter store_;
  std::unique_ptr<TClipboardCaptureService> service_;
  int notices_ = 0;
  int begins_ = 0;
  int ends_ = 0;
  int failures_ = 0;
};

TEST_F(ClipboardMonitorTest, ACopyByAnotherProgramBecomesAClipOnDisk) {
  // The monitor runs as soon as the service is built; no Start call is needed here.
  ASSERT_TRUE(service_->Monitor().Running());
  // The source stays 5 s, so its process is still alive, and can be named as owner, when the copy
  // is captured.
  TClipSource source(
      L"--text \"Hello monitor\" --rtf \"{\\rtf1 Hello}\" --format \"Quillora Test Format=extra\" --stay-ms 5000");
  ASSERT_TRUE(WaitForClip(u"RTF: Hello monitor"));
  EXPECT_GE(begins_, 1);
  // Every begun capture has ended by the time the clip is found.
  EXPECT_EQ(ends_, begins_);
  store_.Save();

  // A second store loading the same path shows the clip came from disk and not from memory.
  TMultiClipboardFilter reloaded;
  reloaded.SetStorePath(store_.StorePath());
  reloaded.Load();
  TMultiClipboard* found = nullptr;
  // If captions repeat, the last match is kept.
  for (size_t i = 0; i < reloaded.RootCategory().List().Count(); ++i)
    if (reloaded.RootCategory().List().Item(i).GetCaption() == u"RTF: Hello monitor")
      found = &reloaded.RootCategory().List().Item(i);
  ASSERT_NE(found, nullptr);
  TMultiClipboard& clip = *found;
  EXPECT_EQ(clip.ContentType(), kContentRtf);
  EXPECT_EQ(ToLowerText(ProgramFileNamePart(clip.OwnerFile())), u"clip_source.exe") << WideToUtf8(clip.OwnerFile());
  EXPECT_TRUE(fs::exists(folder_ / AsWin(clip.StoredDataFileName())));

  // The clip's formats are read only after its data is loaded.
  clip.EnsureDataLoaded();
  const TClipboardFormatList& formats = clip.Formats();
  EXPECT_GE(formats.IndexOf(kFormatUnicodeText), 0);
  EXPECT_GE(formats.IndexOf(kFormatText), 0);
  EXPECT_GE(formats.IndexOf(RtfFormatId()), 0);
  bool custom = false;
  for (size_t i = 0; i < formats.Count(); ++i)
    if (auto* unknown = dynamic_cast<const TClipboardFormatUnknow*>(&formats.Item(i)))
      custom = custom || unknown->FmtName() == "Quillora Test Format";
  EXPECT_TRUE(custom);

  // The owner program's profile learned what it offered.
  EXPECT_GE(profiles_.ProfileFor(clip.OwnerFile()).FormatCount(), 4u);
}

TEST_F(ClipboardMonitorTest, AnOleCopyIsCapturedWithoutOlesBookkeeping) {
  TClipSource source(L"--ole --text \"through OLE\" --format \"Quillora Ole Format=ole data\" --stay-ms 5000");
  ASSERT_TRUE(WaitForClip(u"Text: through OLE"));
  TMultiClipboard& clip = *FindClip(u"Text: through OLE");
  EXPECT_EQ(ToLowerText(ProgramFileNamePart(clip.OwnerFile())), u"clip_source.exe") << WideToUtf8(clip.OwnerFile());
  clip.EnsureDataLoaded();
  std::vector<std::string> names;
  for (size_t i = 0; i < clip.Formats().Count(); ++i) names.push_back(clip.Formats().Item(i).GetFormatName());
  // Formats are compared by name, since the OLE bookkeeping formats are named rather than
  // numbered.
  const auto has = [&names](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  EXPECT_TRUE(has("Unicode Text"));
  EXPECT_TRUE(has("Quillora Ole Format"));
  for (const char* bookkeeping : {"Ole Private Data", "DataObject", "Wine Marshalled DataObject"})
    EXPECT_FALSE(has(bookkeeping)) << bookkeeping;
}

TEST_F(ClipboardMonitorTest, AFormatOverTheSizeLimitIsLeftOutOfTheClipAndNoted) {
  // A 1024-byte limit: the 3000-character format exceeds it at any encoding of at least one byte
  // per character, while the short text stays under it.
  manager_.SetCaptureLimits({1024, TCaptureLimits::kDefaultReadTimeout});
  const std::wstring big(3000, L'b');
  TClipSource source(L"--text \"beside a big one\" --format \"Quillora Big Format=" + big + L"\" --stay-ms 5000");
  ASSERT_TRUE(WaitForClip(u"Text: beside a big one"));
  TMultiClipboard& clip = *FindClip(u"Text: beside a big one");
  // Exactly one format is left out, and the note keeps its name, reason and size.
  ASSERT_EQ(clip.LeftOutFormats().size(), 1u);
  EXPECT_EQ(clip.LeftOutFormats()[0].FormatName, "Quillora Big Format");
  EXPECT_EQ(clip.LeftOutFormats()[0].Reason, TLeftOutReason::OverSizeLimit);
  EXPECT_GE(clip.LeftOutFormats()[0].Size, 3000u);
  clip.EnsureDataLoaded();
  EXPECT_GE(clip.Formats().IndexOf(kFormatUnicodeText), 0);
  for (size_t i = 0; i < clip.Formats().Count(); ++i)
    EXPECT_NE(clip.Formats().Item(i).GetFormatName(), "Quillora Big Format");
}

TEST_F(ClipboardMonitorTest, ContentMarkedPrivateIsNeverCaptured) {
  const wchar_t* marks[] = {L"--private", L"--no-history", L"--no-cloud"};
  for (const wchar_t* mark : marks) {
    // The mark is part of the text, so each secret copy has its own caption; RunSource lets each
    // run end before the next starts.
    RunSource(std::wstring(L"--text \"secret ") + mark + L"\" " + mark + L" --stay-ms 800");
  }
  // A plain copy afterwards is the one clip.
  TClipSource plain(L"--text \"after the secrets\" --stay-ms 5000");
  // The later plain copy being stored shows the monitor has seen the clipboard change after each
  // secret.
  ASSERT_TRUE(WaitForClip(u"Text: after the secrets"));
  for (const char16_t* secret : {u"Text: secret --private", u"Text: secret --no-history", u"Text: secret --no-cloud"})
    EXPECT_EQ(FindClip(secret), nullptr) << WideToUtf8(secret);
}

TEST_F(ClipboardMonitorTest, TheProgramsOwnWritesAreNotCaptured) {
  TSystemClipboard snapshot;
  auto text = std::make_unique<TClipboardFormatUnicodeText>();
  const WideString own = u"own text";
  // "own text" has 8 characters, so (8 + 1) * 2 = 18 bytes: the UTF-16 text with its terminator.
  text->LoadFromMemory(own.c_str(), (own.size() + 1) * 2);
  snapshot.Formats().Add(std::move(text));
  WriteToClipboard(snapshot, TClipboardWriteKind::ProgramOwn);
  // A second own write, through SetClipboardText, must be skipped as well.
  ASSERT_TRUE(SetClipboardText(u"own text again"));
  TClipSource plain(L"--text \"from elsewhere\" --stay-ms 5000");
  ASSERT_TRUE(WaitForClip(u"Text: from elsewhere"));
  EXPECT_EQ(FindClip(u"Text: own text"), nullptr);
  EXPECT_EQ(FindClip(u"Text: own text again"), nullptr);
}

TEST_F(ClipboardMonitorTest, ACopyWhoseProgramEndedIsCapturedWhileOurWindowIsInFront) {
  // With its owner gone the clipboard names no owner; the window in front is ours, yet the
  // copy is still another program's.
  HWND ours = CreateWindowExW(0, L"STATIC", L"Quillora test front window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                              100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(ours, nullptr);
  // The system may refuse to bring the window to the front, so the test waits until it is in
  // front.
  SetForegroundWindow(ours);
  ASSERT_TRUE(ServeUntil([&] { return GetForegroundWindow() == ours; }, 5000));
  // The 1 s delay, together with RunSource waiting for the source's end, means the capture happens
  // after the copying process is gone.
  manager_.SetCaptureDelay(1000);
  RunSource(L"--text \"copied and gone\" --stay-ms 0");
  const bool captured = WaitForClip(u"Text: copied and gone");
  // The result is kept so the window is destroyed whether the wait succeeded or not.
  DestroyWindow(ours);
  EXPECT_TRUE(captured);
}

TEST_F(ClipboardMonitorTest, AClipboardHeldOpenBrieflyIsCapturedAfterItsReleaseWithoutFreezing) {
  // Longer than clip_source needs to open the clipboard again after its copy.
  manager_.SetCaptureDelay(1000);
  // The probe asks the monitor's window from its own thread while this thread serves messages, so
  // any silence means the window did not answer within 1 s.
  TResponsivenessProbe probe(service_->Monitor().Window());
  // The source keeps the clipboard open 2 s after its copy, longer than the 1 s capture delay.
  RunSource(L"--text \"held for two seconds\" --hold-ms 2000 --stay-ms 2000");
  ASSERT_TRUE(WaitForClip(u"Text: held for two seconds"));
  probe.Finish();
  // (Whether it had to retry depends on when Wine delivers the change notice: at times only
  // after the release. The test without a release below shows the retries.)
  EXPECT_GE(service_->Schedule().Attempts(), 1);
  EXPECT_GT(probe.Probes(), 0);
  // At least one probe ran, and none of them went unanswered.
  EXPECT_EQ(probe.Silences(), 0);
}

TEST_F(ClipboardMonitorTest, AClipboardHeldOpenPastTheLimitIsNeverCapturedWhileHeldNorFreezesTheWindow) {
  manager_.SetCaptureDelay(1000);
  TResponsivenessProbe probe(service_->Monitor().Window());
  TClipSource source(L"--text \"held too long\" --hold-ms 12000");
  bool waited = false;
  bool gaveUp = false;
  bool capturedWhileHeld = false;
  bool seen = false;
  int attempts = 0;
  ASSERT_TRUE(ServeUntil(
      [&] {
        // This loop ends only when the source ends; the rest of the condition just records what it
        // sees.
        if (source.Ended()) return true;
        // Seen right after the capture that stored it: was the clipboard still held then?
        if (!seen && FindClip(u"Text: held too long")) {
          seen = true;
          // An open-clipboard window at the first sighting of the clip would mean the clip was
          // stored while the clipboard was still held.
          capturedWhileHeld = GetOpenClipboardWindow() != nullptr;
        }
        // Pending at any time marks that a retried capture started; attempts keeps the last count
        // seen while it was pending.
        if (service_->Schedule().Pending()) {
          waited = true;
          attempts = service_->Schedule().Attempts();
        } else if (waited) {
          // Pending ending while the source still holds the clipboard is counted as giving up.
          gaveUp = true;
        }
        return false;
      },
      30000));
  // Wine sometimes announces a change seconds late (once 5 s, on a busy machine), so the
  // limit may end after the release: then the capture follows the release. Either way
  // nothing is stored while the clipboard is held.
  ASSERT_TRUE(ServeUntil([&] { return !service_->Schedule().Pending(); }, 15000));
  // Joining the probe before the checks makes its counts final.
  probe.Finish();
  EXPECT_FALSE(capturedWhileHeld);
  EXPECT_TRUE(gaveUp || FindClip(u"Text: held too long")) << notices_ << " change notices";
  // More than 10 attempts shows the capture retried through the hold rather than waiting on the
  // open clipboard.
  EXPECT_GT(attempts, 10);
  EXPECT_EQ(failures_, 0);  // giving up is no failure to report
  EXPECT_EQ(probe.Silences(), 0);
  // Printed so the log shows which of the two accepted outcomes this run took.
  std::printf("held 12 s: %s\n", gaveUp ? "given up while held" : "captured after the release");
}

// Another program at the head of the viewer chain, passing the notices on.
class TOtherViewer {
 public:
  TOtherViewer() {
    // The window is made on its own thread so its messages are served there while the test thread
    // waits elsewhere.
    thread_ = std::thread([this] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"QvOtherViewer";
      RegisterClassW(&wc);
      window_ =
          CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
      // SetClipboardViewer returns the former head of the chain; the notices are passed on to it.
      next_ = SetClipboardViewer(window_);
      ready_ = true;
      MSG message;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      // Leaving the chain with the window's successor lets the system tell the next viewers who to
      // forward to.
      ChangeClipboardChain(window_, next_);
      DestroyWindow(window_);
    });
    while (!ready_) Sleep(5);
  }
  ~TOtherViewer() {
    // WM_QUIT posted to the window lands in its thread's queue, so GetMessageW returns 0 and the
    // thread leaves the chain and ends.
    PostMessageW(window_, WM_QUIT, 0, 0);
    thread_.join();
  }
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWCLIPBOARD) {
      if (next_) SendMessageW(next_, message, wParam, lParam);
      return 0;
    }
    if (message == WM_CHANGECBCHAIN) {
      // wParam is the window leaving the chain and lParam its successor; if the leaver is the next
      // hop, the successor takes its place, otherwise the notice is passed on.
      if (reinterpret_cast<HWND>(wParam) == next_)
        next_ = reinterpret_cast<HWND>(lParam);
      else if (next_)
        SendMessageW(next_, message, wParam, lParam);
      return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }
  // Proc is static, so the next hop is kept in a static shared by every instance.
  static inline HWND next_ = nullptr;
  std::atomic<bool> ready_{false};
  HWND window_ = nullptr;
  std::thread thread_;
};

TEST(ClipboardMonitorChainTest, OvertakenMonitorRejoinsAtTheHeadOfTheChain) {
  InstallSystemFormatNames();
  int changes = 0;
  TMultiClipboardMonitor monitor({[&] { ++changes; }, {}}, TMilliseconds(200));
  monitor.Start();
  // Once started, the monitor is the head of the viewer chain.
  ASSERT_EQ(GetClipboardViewer(), monitor.Window());
  TOtherViewer other;
  // The other viewer joins later and so takes the head.
  ASSERT_EQ(GetClipboardViewer(), other.Window());
  // The monitor comes back to the head on its own within 10 s.
  ASSERT_TRUE(ServeUntil([&] { return GetClipboardViewer() == monitor.Window(); }, 10000));
  EXPECT_GE(monitor.Rejoins(), 1);
  // Joining again is no change of the clipboard's content.
  EXPECT_EQ(changes, 0);
  // The notice still reaches the monitor through the chain.
  ASSERT_TRUE(SetClipboardText(u"after the rejoin"));
  // A real copy must still reach the change callback through the chain.
  EXPECT_TRUE(ServeUntil([&] { return changes > 0; }, 5000));
  monitor.Stop();
  // After Stop the monitor no longer heads the chain.
  EXPECT_NE(GetClipboardViewer(), monitor.Window());
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

// The program's own wiring: a multiple clipboard action's store in a manager, the capture
// started and stopped as the application does.
TEST(ClipboardCaptureWiringTest, AnActionsStoreCapturesWhileTheCaptureRuns) {
  InstallSystemFormatNames();
  EnsureOleInitialized();
  const testing::ScratchFolder scratch;
  const fs::path folder = scratch.Path("store");

  TActionMultipleClipboard action;
  TBinaryNameValueTree header;
  // The header tree holds an MC_Filter node with StorePath, so the action's store lives in the
  // scratch folder.
  INameValueNodePtr filter = header.CreateNode();
  filter->SetName("MC_Filter");
  header.GetRoot()->AddNode(filter);
  PutWideString(header, filter, "StorePath", FromWin(folder.wstring().c_str()));
  action.LoadHeader(header, header.GetRoot());
  // The database-loaded event comes after LoadHeader, as the application sends it.
  action.HandleEvent(TActionMultipleClipboard::kEventDatabaseLoaded, 0, 0);

  TMultiClipboardManager stores;
  stores.AddStore(action.Store());
  int begins = 0;
  int ends = 0;
  auto capture = std::make_unique<TClipboardCaptureService>(
      stores, TClipboardCaptureFeedback{{}, [&] { ++begins; }, [&](const TMultiClipboard*) { ++ends; }, {}});
  EXPECT_TRUE(capture->Monitor().Running());
  const auto find = [&](const char16_t* caption) {
    const TMultiClipboardList& clips = action.Store().RootCategory().List();
    for (size_t i = 0; i < clips.Count(); ++i)
      if (clips.Item(i).GetCaption() == caption) return true;
    return false;
  };
  {
    // The braces end the source, and its hold on the clipboard, before the next step.
    TClipSource source(L"--text \"through the wiring\" --stay-ms 5000");
    ASSERT_TRUE(ServeUntil([&] { return find(u"Text: through the wiring"); }, 15000));
  }
  EXPECT_GE(begins, 1);
  EXPECT_EQ(ends, begins);

  // Pasting a clip switches the capture off around the paste.
  stores.SetEnabled(false);
  {
    TClipSource source(L"--text \"while switched off\" --stay-ms 1500");
    // The wait's result is not checked; the source only needs time to copy while capture is off.
    ServeUntil([&] { return source.Ended(); }, 15000);
  }
  stores.SetEnabled(true);
  // Capture is enabled again before the check, yet the copy made while it was off is not stored.
  EXPECT_FALSE(find(u"Text: while switched off"));

  // The capture service ends before the shutdown event, which is followed by the store's index
  // file in the folder.
  capture.reset();
  action.HandleEvent(TActionMultipleClipboard::kEventShuttingDown, 0, 0);
  EXPECT_TRUE(fs::exists(folder / "clipindex.dat"));
}

}  // namespace
}  // namespace quillora
