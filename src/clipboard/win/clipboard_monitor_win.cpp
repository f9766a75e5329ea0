/*
 * Keeps a hidden main-thread window in the clipboard viewer chain, passing each chain message on
 * to the next viewer, with a watchdog thread that posts a rejoin request when another window has
 * taken the head of the chain. The capture service feeds that window's change notices and one-shot
 * timer into the capture schedule, ignores changes the program made itself or marked, and routes
 * begin, end and failure reports from the manager and the pipeline to the main window's callbacks.
 * TSystemClipboardSource is the clipboard a capture reads: it refuses to open while another window
 * holds it, times each opening and hides OLE's bookkeeping formats.
 */
#include "clipboard/win/clipboard_monitor_win.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <optional>
#include <vector>

#include "clipboard/clip.h"
#include "clipboard/md5_digest_win.h"
#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr wchar_t kWindowClass[] = L"QvClipboardMonitor";
constexpr UINT_PTR kCaptureTimerId = 302;
// Posted by the watchdog: the monitor is no longer at the head of the chain.
constexpr UINT kRejoinMessage = WM_APP + 0x302;

// Reads the first four bytes of a format as a DWORD, with the clipboard open; nullopt for format
// 0, an absent format, no data or fewer than four bytes.
std::optional<uint32_t> ClipboardDword(UINT format) {
  if (!format || !IsClipboardFormatAvailable(format)) return std::nullopt;
  const HANDLE handle = GetClipboardData(format);
  if (!handle) return std::nullopt;
  const TGlobalLock lock(handle);
  if (!lock.Data() || lock.Size() < sizeof(uint32_t)) return std::nullopt;
  uint32_t value = 0;
  std::memcpy(&value, lock.Data(), sizeof value);
  return value;
}

void DebugText(const WideString& text) {
  const WideString line = u"Quillora clipboard: " + text + u"\n";
  OutputDebugStringW(AsWin(line));
}

}  // namespace

// ---- TMultiClipboardMonitor

TMultiClipboardMonitor::TMultiClipboardMonitor(TEvents events, TMilliseconds watchdogInterval)
    : events_(std::move(events)), watchdogInterval_(watchdogInterval) {}

TMultiClipboardMonitor::~TMultiClipboardMonitor() { Stop(); }

void TMultiClipboardMonitor::Start() {
  // Calling Start again while the window exists neither creates a second window nor joins the
  // chain twice.
  if (Handle()) return;
  // A hidden top-level window: message-only windows are not clipboard viewers everywhere.
  Create({kWindowClass}, WS_EX_TOOLWINDOW, L"Quillora clipboard monitor", WS_POPUP, 0, 0, 0, 0);
  Join();
  // After Create and Join, since the watchdog thread reads Handle() once when it starts.
  StartWatchdog();
}

void TMultiClipboardMonitor::Stop() {
  if (!Handle()) return;
  StopWatchdog();
  KillTimer(Handle(), kCaptureTimerId);
  Leave();
  Destroy();
}

void TMultiClipboardMonitor::TWindowTimer::Start(TMilliseconds delay) {
  // Clamped to at least 1 ms, so a delay of 0 or below still arms the timer. Starting again before
  // it fires replaces the pending timer, since the window and id are the same.
  if (monitor_.Window())
    SetTimer(monitor_.Window(), kCaptureTimerId, static_cast<UINT>(std::max<int64_t>(delay.count(), 1)), nullptr);
}

void TMultiClipboardMonitor::TWindowTimer::Stop() {
  if (monitor_.Window()) KillTimer(monitor_.Window(), kCaptureTimerId);
}

void TMultiClipboardMonitor::Join() {
  // SetClipboardViewer sends WM_DRAWCLIPBOARD to the new viewer before it returns; the flag makes
  // the handler ignore that message. The call returns NULL both when the chain was empty and on
  // failure.
  joining_ = true;
  SetLastError(0);
  nextViewer_ = SetClipboardViewer(Handle());
  joining_ = false;
}

void TMultiClipboardMonitor::Leave() {
  // Takes this window out of the chain and links the window before it to nextViewer_.
  if (Handle()) ChangeClipboardChain(Handle(), nextViewer_);
  nextViewer_ = nullptr;
}

void TMultiClipboardMonitor::Rejoin() {
  // Marked handled first, so the watchdog may ask again even when this call finds nothing to do.
  watchdog_.RejoinHandled();
  if (!Handle() || GetClipboardViewer() == Handle()) return;
  Leave();
  Join();
  // Counts only rejoins actually made; a request that finds the window already at the head does
  // not count.
  ++rejoins_;
}

void TMultiClipboardMonitor::StartWatchdog() {
  {
    std::lock_guard<std::mutex> lock(watchdogLock_);
    watchdogStop_ = false;
  }
  watchdogThread_ = std::thread([this] { WatchdogBody(); });
}

void TMultiClipboardMonitor::StopWatchdog() {
  // Joined before Leave and Destroy, so the thread's copy of the handle is not used once the
  // window is gone.
  if (!watchdogThread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(watchdogLock_);
    watchdogStop_ = true;
  }
  watchdogWake_.notify_all();
  watchdogThread_.join();
}

void TMultiClipboardMonitor::WatchdogBody() {
  const HWND window = Handle();
  std::unique_lock<std::mutex> lock(watchdogLock_);
  // With the predicate, wait_for returns false only on a timeout with the stop flag unset, so the
  // body runs once per interval (10 s by default) and the loop ends as soon as StopWatchdog sets
  // the flag and notifies. A post that fails is marked handled at once, as Rejoin would have done.
  while (!watchdogWake_.wait_for(lock, watchdogInterval_, [this] { return watchdogStop_; })) {
    // Only asks; the window belongs to the main thread, which rejoins.
    if (watchdog_.ShouldRequestRejoin(reinterpret_cast<uintptr_t>(GetClipboardViewer()),
                                      reinterpret_cast<uintptr_t>(window)))
      if (!PostMessageW(window, kRejoinMessage, 0, 0)) watchdog_.RejoinHandled();
  }
}

LRESULT TMultiClipboardMonitor::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DRAWCLIPBOARD:
      // Sent to a new viewer at once: no change.
      if (joining_) return 0;
      if (events_.Changed) {
        // Caught so a failing Changed handler still passes the message down the chain; only
        // Exception is caught.
        try {
          events_.Changed();
        } catch (const Exception& error) {
          DebugText(error.Message());
        }
      }
      if (nextViewer_) SendMessageW(nextViewer_, message, wParam, lParam);
      return 0;
    case WM_CHANGECBCHAIN:
      // When the removed window is this one's successor, its own successor takes its place;
      // otherwise the notice goes on down the chain.
      if (reinterpret_cast<HWND>(wParam) == nextViewer_)
        nextViewer_ = reinterpret_cast<HWND>(lParam);
      else if (nextViewer_)
        SendMessageW(nextViewer_, message, wParam, lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kCaptureTimerId) {
        // Killed first: a window timer repeats, and the capture timer is meant to fire once per
        // Start.
        KillTimer(Handle(), kCaptureTimerId);
        if (events_.TimerElapsed) events_.TimerElapsed();
        return 0;
      }
      break;
    case kRejoinMessage:
      Rejoin();
      return 0;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

// ---- Owner and privacy

bool OpenClipboardIsPrivate() {
  // Registered once; registering the same name again returns the same id.
  static const UINT canIncludeInHistory = RegisterClipboardFormatW(L"CanIncludeInClipboardHistory");
  static const UINT canUploadToCloud = RegisterClipboardFormatW(L"CanUploadToCloudClipboard");
  if (IsClipboardFormatAvailable(ExcludeFromMonitorsFormat())) return true;
  for (const UINT format : {canIncludeInHistory, canUploadToCloud})
    if (ClipboardDword(format) == 0u) return true;
  return false;
}

// ---- TSystemClipboardSource

uint32_t TSystemClipboardSource::SequenceNumber() { return GetClipboardSequenceNumber(); }

bool TSystemClipboardSource::Open() {
  if (open_) return true;
  // Another program has it open: OpenClipboard could block for seconds under some systems.
  if (GetOpenClipboardWindow()) return false;
  open_ = OpenClipboard(monitor_.Window()) != 0;
  if (open_) QueryPerformanceCounter(&openedAt_);
  return open_;
}

void TSystemClipboardSource::Close() {
  if (!open_) return;
  CloseClipboard();
  open_ = false;
  LARGE_INTEGER closedAt{}, frequency{};
  QueryPerformanceCounter(&closedAt);
  QueryPerformanceFrequency(&frequency);
  // Ticks scaled to milliseconds: 30,000 ticks at a frequency of 10,000,000 per second give 3 ms.
  lastHeldOpenMs_ = static_cast<double>(closedAt.QuadPart - openedAt_.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

bool TSystemClipboardSource::MarkedPrivate() { return OpenClipboardIsPrivate(); }

TClipboardOwner TSystemClipboardSource::Owner() {
  DWORD ownerProcess = 0;
  // An owner in another process gives that process's path; with no owner and no foreground window,
  // ownerProcess stays 0 and the path is empty.
  if (const HWND owner = GetClipboardOwner()) {
    GetWindowThreadProcessId(owner, &ownerProcess);
    // Our own write came after the change that scheduled this capture.
    if (ownerProcess == GetCurrentProcessId()) return {true, {}};
  } else if (const HWND foreground = GetForegroundWindow()) {
    // The owner is gone (a program that copied and ended): the copy is still another
    // program's, even while our own window is in front.
    GetWindowThreadProcessId(foreground, &ownerProcess);
  }
  return {false, ownerProcess ? ProcessImagePath(ownerProcess) : WideString()};
}

namespace {

// OLE's own bookkeeping (how to reach the data object that put the content there) means
// nothing once that program is gone, and pasted back it would send OLE looking for it.
bool IsOleBookkeeping(UINT format) {
  // Registered once on the first call; the three ids are compared against every format listed
  // afterwards.
  static const UINT oleFormats[] = {RegisterClipboardFormatW(L"Ole Private Data"),
                                    RegisterClipboardFormatW(L"DataObject"),
                                    RegisterClipboardFormatW(L"Wine Marshalled DataObject")};
  return std::find(std::begin(oleFormats), std::end(oleFormats), format) != std::end(oleFormats);
}

}  // namespace

std::vector<int32_t> TSystemClipboardSource::FormatIds() {
  std::vector<int32_t> formats;
  // EnumClipboardFormats returns 0 at the end of the list, and the clipboard must be open.
  for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format))
    if (!IsOleBookkeeping(format)) formats.push_back(static_cast<int32_t>(format));
  return formats;
}

std::vector<int32_t> TSystemClipboardSource::FormatIdsAtAGlance() {
  std::vector<UINT> all(64);
  UINT count = 0;
  // The buffer starts at 64 ids and grows while the call reports it too small, up to the 65536
  // cap. With 100 formats the first call fails with count 100, the buffer grows to max(128, 100) =
  // 128, and the second call succeeds.
  while (!GetUpdatedClipboardFormats(all.data(), static_cast<UINT>(all.size()), &count) &&
         GetLastError() == ERROR_INSUFFICIENT_BUFFER && all.size() < 65536)
    all.resize(std::max<size_t>(all.size() * 2, count));
  std::vector<int32_t> formats;
  // The bound on all.size() keeps count from reading past the buffer when the loop stopped at the
  // cap.
  for (UINT i = 0; i < count && i < all.size(); ++i)
    if (!IsOleBookkeeping(all[i])) formats.push_back(static_cast<int32_t>(all[i]));
  return formats;
}

std::optional<uint64_t> TSystemClipboardSource::FormatSize(int32_t formatId) {
  return OpenClipboardFormatSize(static_cast<UINT>(formatId));
}

std::optional<std::vector<uint8_t>> TSystemClipboardSource::ReadFormat(int32_t formatId) {
  return ReadOpenClipboardFormat(static_cast<UINT>(formatId));
}

// ---- TClipboardCaptureService

TClipboardCaptureService::TClipboardCaptureService(TMultiClipboardManager& manager, TClipboardCaptureFeedback feedback,
                                                   TMilliseconds watchdogInterval)
    : manager_(manager),
      feedback_(std::move(feedback)),
      monitor_({[this] { OnChange(); }, [this] { schedule_.TimerFired(); }}, watchdogInterval),
      schedule_(SteadyClock(), monitor_.CaptureTimer(),
                {[this] { return CaptureNow(); },
                 [this](const WideString& error) {
                   // A failed attempt goes to the debugger and to the main window; a capture the
                   // schedule gives up on goes to the debugger only.
                   DebugText(error);
                   if (feedback_.CaptureFailed) feedback_.CaptureFailed(error);
                 },
                 [](const WideString& error) { DebugText(u"capture given up: " + error); }}),
      capture_(manager_, source_, [](const TSystemClipboard& formats) { return quillora::ComputeDigest(formats); }),
      pipeline_(manager_, worker_, [](const TSystemClipboard& formats) { return quillora::ComputeDigest(formats); },
                {[this] {
                   if (feedback_.CaptureBegin) feedback_.CaptureBegin();
                 },
                 [this](const TMultiClipboard* clip) {
                   if (feedback_.CaptureEnd) feedback_.CaptureEnd(clip);
                 },
                 // A clip file that failed is told like a failed capture.
                 [this](const WideString& error) {
                   DebugText(error);
                   if (feedback_.CaptureFailed) feedback_.CaptureFailed(error);
                 }}) {
  // The capture reads the clipboard here and hands the formats to the pipeline, which finishes the
  // capture on the worker thread.
  capture_.SetPipeline(&pipeline_);
  schedule_.SetDelay(manager_.CaptureDelay());
  // These lambdas capture this, which is why the destructor clears them before anything else.
  manager_.OnCaptureBegin = [this] {
    if (feedback_.CaptureBegin) feedback_.CaptureBegin();
  };
  manager_.OnCaptureEnd = [this](const TMultiClipboard* clip) {
    if (feedback_.CaptureEnd) feedback_.CaptureEnd(clip);
  };
  manager_.OnStoresChanged = [this] { UpdateMonitor(); };
  manager_.OnCaptureDelayChanged = [this](int delay) { schedule_.SetDelay(delay); };
  // Starts the monitor at once when the manager already has a store.
  UpdateMonitor();
}

TClipboardCaptureService::~TClipboardCaptureService() {
  // Callbacks first, so the manager cannot call into a service being torn down; then no new
  // capture can start; the pipeline finishes last, while the manager's stores still exist.
  manager_.OnStoresChanged = nullptr;
  manager_.OnCaptureDelayChanged = nullptr;
  manager_.OnCaptureBegin = nullptr;
  manager_.OnCaptureEnd = nullptr;
  schedule_.Cancel();
  monitor_.Stop();
  // The stores are still there: what is in flight is listed now.
  pipeline_.Shutdown();
}

void TClipboardCaptureService::UpdateMonitor() {
  if (manager_.StoreCount() > 0) {
    monitor_.Start();
  } else {
    // A capture still waiting on the delay is dropped along with the monitor.
    schedule_.Cancel();
    monitor_.Stop();
  }
}

void TClipboardCaptureService::OnChange() {
  // Neither check opens the clipboard: the owner's process and the marker's presence can be read
  // while another program holds it.
  if (!manager_.Enabled()) return;
  DWORD ownerProcess = 0;
  if (const HWND owner = GetClipboardOwner()) GetWindowThreadProcessId(owner, &ownerProcess);
  if (ownerProcess == GetCurrentProcessId()) return;
  // The program's own writes carry the marker, whoever owns the clipboard afterwards.
  if (IsClipboardFormatAvailable(ExcludeFromMonitorsFormat())) return;
  if (feedback_.ChangeNoticed) feedback_.ChangeNoticed();
  // Starts or restarts the delay; the read itself happens when the capture timer fires.
  schedule_.ClipboardChanged();
}

// The markers, the owner and the content come from one opening of the clipboard, so a copy
// arriving meanwhile can't lend its content to another copy's markers and owner.
TCaptureAttempt TClipboardCaptureService::CaptureNow() { return capture_.CaptureNow(); }

}  // namespace quillora
