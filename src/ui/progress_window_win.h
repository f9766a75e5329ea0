#pragma once
// Runs a long task on a worker thread behind a small wait window. The window appears only
// when the task takes longer than the initial wait; it shows the task's caption and
// progress and offers Pause and Cancel for tasks that check for them.
#include <windows.h>

#include <memory>

#include "framework/wide_string.h"
#include "framework/win/window_win.h"
#include "framework/worker_task.h"

namespace quillora {

class TWindowedSyncThread;

struct TSyncThreadWaitSettings {
  WideString caption = u"Quillora";
  WideString message;
  bool showCaptionBar = true;
  bool showTotalProgress = false;
  // Only for tasks that call CheckPause regularly: pausing and cancelling act there.
  bool showPause = false;
  bool showCancel = false;
  bool cancelOnEscape = false;
  // How long the task may run before the window appears.
  int initialWaitMilliseconds = 500;
};

enum class TWaitResult { Finished = 1, Cancelled = 2 };

class TFormSyncThreadWait : public TWindow {
 public:
  static constexpr wchar_t kClassName[] = L"QuilloraSyncThreadWait";
  static constexpr wchar_t kPauseCaption[] = L"&Pause";
  static constexpr wchar_t kResumeCaption[] = L"&Resume";
  static constexpr wchar_t kCancelCaption[] = L"Cancel";

  explicit TFormSyncThreadWait(TSyncThreadWaitSettings settings);
  ~TFormSyncThreadWait() override;

  // On the main thread: runs the task on a worker while serving the thread's messages and
  // returns once it has ended. Cancelled means the user cancelled (the task has stopped at a
  // check point by then). The task's error is raised here again, with its message.
  TWaitResult Execute(TTaskBody task);

  // Handle(): the window while it is shown, else null.

 private:
  void CreateForm();
  void DestroyForm();
  void ApplyPending();
  void BtnPauseClick();
  void BtnCancelClick();
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  TSyncThreadWaitSettings settings_;
  std::unique_ptr<TWindowedSyncThread> worker_;
  HWND labelMessage_ = nullptr;
  HWND progressBarTotal_ = nullptr;
  HWND btnPause_ = nullptr;
  HWND btnCancel_ = nullptr;
  bool cancelled_ = false;
  bool pausing_ = false;
};

}  // namespace quillora
