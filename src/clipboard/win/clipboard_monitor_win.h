#pragma once
// The clipboard monitor: a hidden window of the main thread in the clipboard viewer chain,
// the capture timer on that window, and the service that turns a change into clips of the
// stores (through the process-wide multiple clipboard manager). A clipboard that another
// program holds open is never waited for: the capture is tried again on the timer.
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "clipboard/capture_pipeline.h"
#include "clipboard/capture_schedule.h"
#include "clipboard/clipboard_capture.h"
#include "clipboard/clipboard_snapshot.h"
#include "clipboard/win/capture_worker_win.h"
#include "framework/wide_string.h"
#include "framework/win/window_win.h"
#include "framework/worker_task.h"

namespace quillora {

class TMultiClipboard;
class TMultiClipboardManager;

// The hidden window in the viewer chain and its watchdog. Start and Stop on the thread that
// is to own the window (the main thread).
class TMultiClipboardMonitor : private TWindow {
 public:
  struct TEvents {
    std::function<void()> Changed;       // the clipboard changed (never while joining)
    std::function<void()> TimerElapsed;  // the capture timer went off
  };
  static constexpr TMilliseconds kWatchdogInterval{10000};

  explicit TMultiClipboardMonitor(TEvents events, TMilliseconds watchdogInterval = kWatchdogInterval);
  ~TMultiClipboardMonitor() override;

  void Start();
  void Stop();
  bool Running() const { return Handle() != nullptr; }
  HWND Window() const { return Handle(); }
  // The window that follows this one in the chain.
  HWND NextViewer() const { return nextViewer_; }
  // Times the watchdog found another window at the head and the monitor joined again.
  int Rejoins() const { return rejoins_; }

  // The capture timer: a timer of the window, so it runs inside whatever loop serves the
  // thread (no wait of its own).
  ICaptureTimer& CaptureTimer() { return timer_; }

 private:
  class TWindowTimer final : public ICaptureTimer {
   public:
    explicit TWindowTimer(TMultiClipboardMonitor& monitor) : monitor_(monitor) {}
    void Start(TMilliseconds delay) override;
    void Stop() override;

   private:
    TMultiClipboardMonitor& monitor_;
  };

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Join();
  void Leave();
  void Rejoin();
  void StartWatchdog();
  void StopWatchdog();
  void WatchdogBody();

  TEvents events_;
  TMilliseconds watchdogInterval_;
  TWindowTimer timer_{*this};
  HWND nextViewer_ = nullptr;
  bool joining_ = false;
  int rejoins_ = 0;
  TChainWatchdog watchdog_;
  std::mutex watchdogLock_;
  std::condition_variable watchdogWake_;
  bool watchdogStop_ = false;
  std::thread watchdogThread_;
};

// What the program's main window learns of captures (the tray icon's feedback) and of a
// capture that stored a clip but could not save it.
struct TClipboardCaptureFeedback {
  // A change of another program's was noticed; its capture follows after the delay.
  std::function<void()> ChangeNoticed;
  std::function<void()> CaptureBegin;
  std::function<void(const TMultiClipboard* clip)> CaptureEnd;
  std::function<void(const WideString& message)> CaptureFailed;
};

// Whether the clipboard's content asks clipboard tools to leave it alone: the format
// "ExcludeClipboardContentFromMonitorProcessing" present, or "CanIncludeInClipboardHistory" or
// "CanUploadToCloudClipboard" holding the DWORD 0. The clipboard must be open.
bool OpenClipboardIsPrivate();

// The system clipboard as a capture's snapshot reads it, opened through the monitor's window.
// Opening never waits: a clipboard another program holds is busy.
class TSystemClipboardSource final : public IClipboardSource {
 public:
  explicit TSystemClipboardSource(const TMultiClipboardMonitor& monitor) : monitor_(monitor) {}
  ~TSystemClipboardSource() override { Close(); }
  TSystemClipboardSource(const TSystemClipboardSource&) = delete;
  TSystemClipboardSource& operator=(const TSystemClipboardSource&) = delete;

  uint32_t SequenceNumber() override;
  bool Open() override;
  void Close() override;
  bool MarkedPrivate() override;
  // The owner window's program; with the owner gone (a program that copied and ended), the
  // program of the window in front.
  TClipboardOwner Owner() override;
  // Every format but OLE's bookkeeping ones.
  std::vector<int32_t> FormatIds() override;
  std::optional<uint64_t> FormatSize(int32_t formatId) override;
  std::optional<std::vector<uint8_t>> ReadFormat(int32_t formatId) override;
  TClipboardOwner OwnerAtAGlance() override { return Owner(); }
  std::vector<int32_t> FormatIdsAtAGlance() override;

  // How long the last opening held the clipboard, in milliseconds: other programs (and, under
  // Wine, the copies made in X) wait for it.
  double LastHeldOpenMs() const { return lastHeldOpenMs_; }

 private:
  const TMultiClipboardMonitor& monitor_;
  bool open_ = false;
  LARGE_INTEGER openedAt_{};
  double lastHeldOpenMs_ = 0;
};

// Connects a manager's stores to the clipboard: the monitor and the capture schedule. The
// read happens here, on the main thread; the rest of each capture (digest, duplicates, the
// clip file) runs on the capture worker, and the clip joins its category back here once its
// file is complete. The program's one lives from its main window's start to its end (the
// application owns it); main thread only. Ending it completes the captures in flight.
class TClipboardCaptureService {
 public:
  TClipboardCaptureService(TMultiClipboardManager& manager, TClipboardCaptureFeedback feedback,
                           TMilliseconds watchdogInterval = TMultiClipboardMonitor::kWatchdogInterval);
  ~TClipboardCaptureService();
  TClipboardCaptureService(const TClipboardCaptureService&) = delete;
  TClipboardCaptureService& operator=(const TClipboardCaptureService&) = delete;

  // Starts the monitor when the manager has a store, stops it when not.
  void UpdateMonitor();
  TMultiClipboardMonitor& Monitor() { return monitor_; }
  const TSystemClipboardSource& Source() const { return source_; }
  TClipboardCaptureSchedule& Schedule() { return schedule_; }

  // One capture now (the timer's work); what the schedule does with its outcome.
  TCaptureAttempt CaptureNow();

 private:
  void OnChange();

  TMultiClipboardManager& manager_;
  TClipboardCaptureFeedback feedback_;
  TMultiClipboardMonitor monitor_;
  TClipboardCaptureSchedule schedule_;
  TSystemClipboardSource source_{monitor_};
  TClipboardCapture capture_;
  TCaptureWorkerThread worker_;
  TCapturePipeline pipeline_;
};

}  // namespace quillora
