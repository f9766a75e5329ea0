#include "clipboard/win/capture_worker_win.h"

#include <exception>
#include <utility>

namespace quillora {
namespace {

constexpr wchar_t kWindowClass[] = L"QvCaptureWorker";
constexpr UINT kRunEndsMessage = WM_APP + 0x303;

}  // namespace

TCaptureWorkerThread::TCaptureWorkerThread() : thread_([this](TTaskContext& context) { Body(context); }) {
  Create({kWindowClass}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
  thread_.Start();
}

TCaptureWorkerThread::~TCaptureWorkerThread() {
  Drain();
  {
    const std::lock_guard guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  ends_.Close();
}

void TCaptureWorkerThread::Post(std::function<void()> work, std::function<void()> done) {
  ++outstanding_;
  {
    const std::lock_guard guard(lock_);
    items_.push_back({std::move(work), [this, done = std::move(done)] {
                        --outstanding_;
                        done();
                      }});
  }
  wake_.notify_one();
}

void TCaptureWorkerThread::Drain() {
  // The worker waits for each end to have run here, so the ends are run by this loop too.
  while (outstanding_ > 0)
    if (ends_.RunPending() == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLPOSTMESSAGE);
}

void TCaptureWorkerThread::Body(TTaskContext& /*context*/) {
  const HWND window = Handle();
  for (;;) {
    TItem item;
    {
      std::unique_lock lock(lock_);
      wake_.wait(lock, [this] { return stopping_ || !items_.empty(); });
      if (items_.empty()) return;
      item = std::move(items_.front());
      items_.pop_front();
    }
    // The work keeps its errors for its end; nothing else is raised here.
    item.Work();
    try {
      ends_.Call(item.Done, [window] { PostMessageW(window, kRunEndsMessage, 0, 0); });
    } catch (const std::exception&) {
      // The end reports its own errors; this is the main thread gone at shutdown, which
      // leaves the capture unlisted (its owner removes its file).
    }
  }
}

LRESULT TCaptureWorkerThread::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunEndsMessage) {
    ends_.RunPending();
    return 0;
  }
  return DefaultHandling(message, wParam, lParam);
}

}  // namespace quillora
