#pragma once
// The program's capture worker: one thread that runs the captures' file work in the order it
// was posted, and hands each one's end back to the main thread, where a hidden window runs
// it whenever the thread serves its messages (in its own loop, ours, or a system dialog's).
#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "clipboard/capture_pipeline.h"
#include "framework/win/window_win.h"
#include "framework/worker_task.h"

namespace quillora {

class TCaptureWorkerThread final : public ICaptureWorker, private TWindow {
 public:
  // On the main thread.
  TCaptureWorkerThread();
  // Drains, then the thread ends.
  ~TCaptureWorkerThread() override;
  TCaptureWorkerThread(const TCaptureWorkerThread&) = delete;
  TCaptureWorkerThread& operator=(const TCaptureWorkerThread&) = delete;

  void Post(std::function<void()> work, std::function<void()> done) override;
  void Drain() override;

 private:
  struct TItem {
    std::function<void()> Work;
    std::function<void()> Done;
  };
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Body(TTaskContext& context);

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<TItem> items_;
  bool stopping_ = false;
  // Posted and not yet ended; main thread only.
  size_t outstanding_ = 0;
  TMainThreadQueue ends_;
  TSyncThread thread_;
};

}  // namespace quillora
