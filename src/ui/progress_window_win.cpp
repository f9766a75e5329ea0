/*
 * Runs a task on a TWindowedSyncThread and, if it outlasts an initial wait, shows a modal wait
 * window with the message, an optional overall progress bar, and Pause and Cancel buttons. Execute
 * first waits with the thread's windows disabled and a wait cursor. If the task is still running,
 * it builds the form and runs a modal loop until Cancel or the task's end. It then stops the
 * worker or waits for it, and a guard destroys the form. A 50 ms timer copies pending caption and
 * position updates from the worker's progress into the controls. The task's error is rethrown on
 * the calling thread once the window is gone.
 */
#include "ui/progress_window_win.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/worker_thread_win.h"

namespace quillora {

namespace {

constexpr int kMargin = 8;
constexpr int kMinMessageWidth = 350;
constexpr int kMinMessageHeight = 20;
constexpr int kProgressHeight = 18;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 4;
constexpr UINT_PTR kRefreshTimer = 1;
// Progress is polled, not posted, so an update shows at most about 50 ms late.
constexpr UINT kRefreshMilliseconds = 50;
// A pause the task does not reach in this time is dropped: the window must stay usable.
constexpr int kPauseTimeoutMilliseconds = 2000;
constexpr int kPauseId = 101;
constexpr int kCancelId = 102;

HFONT DialogFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The message's size in the dialog font, wrapped at the window's least width.
SIZE MeasureMessage(const WideString& text) {
  // With DT_CALCRECT, DrawTextW grows the bottom for each wrapped line, and widens the rectangle
  // when a single word is wider than 350 pixels.
  RECT bounds{0, 0, kMinMessageWidth, 0};
  if (const HDC dc = GetDC(nullptr)) {
    const HGDIOBJ previous = SelectObject(dc, DialogFont());
    DrawTextW(dc, AsWin(text), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
  }
  // If GetDC fails, the rectangle keeps its starting values and the message gets 350 by 20.
  return {std::max<LONG>(bounds.right, kMinMessageWidth), std::max<LONG>(bounds.bottom, kMinMessageHeight)};
}

}  // namespace

TFormSyncThreadWait::TFormSyncThreadWait(TSyncThreadWaitSettings settings) : settings_(std::move(settings)) {}

TFormSyncThreadWait::~TFormSyncThreadWait() {
  DestroyForm();
  // The worker's destructor asks the task to stop and waits for it, serving messages.
  worker_.reset();
}

TWaitResult TFormSyncThreadWait::Execute(TTaskBody task) {
  // A worker left from an earlier Execute is ended first. cancelled_ is reset because the modal
  // loop's condition reads it.
  worker_.reset();
  worker_ = std::make_unique<TWindowedSyncThread>(std::move(task));
  cancelled_ = false;
  TWorkerControl& control = worker_->Control();
  {
    // Both guards end at this brace, so windows are enabled again and the cursor restored before
    // any form appears.
    const TThreadWindowsDisabled disabled;
    const TWaitCursor cursor;
    worker_->Start();
    // With a zero or negative initial wait, the form appears at once unless the task has already
    // finished.
    if (settings_.initialWaitMilliseconds > 0) control.WaitForFinish(settings_.initialWaitMilliseconds);
  }
  if (!control.Finished()) {
    CreateForm();
    struct TFormGuard {
      TFormSyncThreadWait& form;
      ~TFormGuard() { form.DestroyForm(); }
    } formGuard{*this};
    const TThreadWindowsDisabled disabled(Handle());
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    // RunModalLoop returns false when a quit message arrived. Otherwise it stops on Cancel or on
    // the task's end.
    const bool quit = !RunModalLoop(Handle(), [this, &control] { return cancelled_ || control.Finished(); });
    // After a quit, a cancellable task is stopped and an uncancellable one is awaited. The buttons
    // are disabled so that no click acts on a stopping worker.
    if (cancelled_ || (quit && settings_.showCancel)) {
      if (btnPause_) EnableWindow(btnPause_, FALSE);
      if (btnCancel_) EnableWindow(btnCancel_, FALSE);
      control.Stop(kWaitForever);
    } else {
      control.WaitForFinish(kWaitForever);
    }
  }
  // Runs after the guard has destroyed the form, so a task error surfaces with no wait window
  // left.
  worker_->RethrowError();
  // Either flag, the form's Cancel or the worker's own, gives Cancelled.
  return cancelled_ || worker_->WasCancelled() ? TWaitResult::Cancelled : TWaitResult::Finished;
}

void TFormSyncThreadWait::CreateForm() {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const SIZE message = MeasureMessage(settings_.message);
  int y = kMargin;
  const int messageTop = y;
  y += message.cy + kMargin;
  const int progressTop = y;
  // Each optional row adds its height plus a margin. For example, a 20-pixel message with the bar
  // and buttons gives 8+20+8+18+8+23+8 = 93 client pixels.
  if (settings_.showTotalProgress) y += kProgressHeight + kMargin;
  const int buttonsTop = y;
  if (settings_.showPause || settings_.showCancel) y += kButtonHeight + kMargin;
  const int clientWidth = message.cx + 2 * kMargin;
  const int clientHeight = y;

  // Without a caption bar the window is a plain popup that is dragged by any point of it.
  const DWORD style = WS_POPUP | WS_CLIPCHILDREN | (settings_.showCaptionBar ? WS_CAPTION : WS_DLGFRAME);
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, clientWidth, clientHeight};
  // Grows the rectangle by the frame and caption so the client area gets exactly the computed
  // size.
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  // Centred on the primary screen as a whole, not on its work area.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  Create(DialogWindowClass(kClassName), exStyle, AsWin(settings_.caption), style, left, top, width, height);

  const auto child = [&](const wchar_t* className, const wchar_t* text, DWORD childStyle, int x, int yy, int w, int h,
                         int id) {
    const HWND control = CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | childStyle, x, yy, w, h, Handle(),
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) throw Exception(u"Can't create the wait window's controls: " + SystemErrorText(GetLastError()) + u".");
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return control;
  };
  labelMessage_ =
      child(L"STATIC", AsWin(settings_.message), SS_LEFT | SS_NOPREFIX, kMargin, messageTop, message.cx, message.cy, 0);
  if (settings_.showTotalProgress) {
    progressBarTotal_ = child(PROGRESS_CLASSW, L"", 0, kMargin, progressTop, message.cx, kProgressHeight, 0);
    // The task's positions are used as given, within TTaskProgress::kRange.
    SendMessageW(progressBarTotal_, PBM_SETRANGE32, 0, TTaskProgress::kRange);
  }
  // Right-aligned: Pause at the right edge, Cancel to its left.
  int buttonRight = clientWidth - kMargin;
  if (settings_.showPause) {
    btnPause_ = child(L"BUTTON", kPauseCaption, BS_PUSHBUTTON | WS_TABSTOP, buttonRight - kButtonWidth, buttonsTop,
                      kButtonWidth, kButtonHeight, kPauseId);
    buttonRight -= kButtonWidth + kButtonGap;
  }
  if (settings_.showCancel)
    btnCancel_ = child(L"BUTTON", kCancelCaption, BS_PUSHBUTTON | WS_TABSTOP, buttonRight - kButtonWidth, buttonsTop,
                       kButtonWidth, kButtonHeight, kCancelId);
  // The timer drives ApplyPending until DestroyForm kills it.
  SetTimer(Handle(), kRefreshTimer, kRefreshMilliseconds, nullptr);
}

void TFormSyncThreadWait::DestroyForm() {
  if (!Handle()) return;
  KillTimer(Handle(), kRefreshTimer);
  Destroy();
  // The handles are cleared so the null checks in ApplyPending, BtnPauseClick's caller and Execute
  // hold after destruction.
  labelMessage_ = progressBarTotal_ = btnPause_ = btnCancel_ = nullptr;
}

void TFormSyncThreadWait::ApplyPending() {
  if (!worker_) return;
  const auto update = worker_->Progress().TakePending();
  if (!update) return;
  if (update->caption) SetWindowTextW(Handle(), AsWin(*update->caption));
  if (update->position && progressBarTotal_) SendMessageW(progressBarTotal_, PBM_SETPOS, *update->position, 0);
}

void TFormSyncThreadWait::BtnPauseClick() {
  // pausing_ refuses a second click while a Pause call is still waiting.
  if (!worker_ || pausing_) return;
  TWorkerControl& control = worker_->Control();
  switch (control.State()) {
    case TWorkerState::Paused:
      control.Resume();
      SetWindowTextW(btnPause_, kPauseCaption);
      break;
    case TWorkerState::Running: {
      // The wait serves messages, so Cancel still answers meanwhile.
      pausing_ = true;
      EnableWindow(btnPause_, FALSE);
      // Pause may give up after 2000 ms. The state is read again because the task may have stopped
      // during the wait.
      const bool paused = control.Pause(kPauseTimeoutMilliseconds);
      pausing_ = false;
      EnableWindow(btnPause_, TRUE);
      if (paused && control.State() == TWorkerState::Paused) SetWindowTextW(btnPause_, kResumeCaption);
      break;
    }
    case TWorkerState::Stopped:
      break;
  }
}

void TFormSyncThreadWait::BtnCancelClick() { cancelled_ = true; }

LRESULT TFormSyncThreadWait::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPauseId:
          BtnPauseClick();
          return 0;
        case kCancelId:
          BtnCancelClick();
          return 0;
        case IDCANCEL:  // Esc
          // Esc cancels only when both settings allow it; otherwise the command is consumed and
          // ignored.
          if (settings_.showCancel && settings_.cancelOnEscape) BtnCancelClick();
          return 0;
      }
      break;
    case WM_TIMER:
      // Timers other than the refresh timer fall through to default handling.
      if (wParam == kRefreshTimer) {
        ApplyPending();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Only the task's end or Cancel closes the window.
      return 0;
    case WM_NCHITTEST:
      if (!settings_.showCaptionBar) {
        const LRESULT hit = DefaultHandling(message, wParam, lParam);
        // Reporting the client area as caption lets the user drag the captionless window from any
        // point; clicks on the child buttons are unaffected.
        return hit == HTCLIENT ? HTCAPTION : hit;
      }
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

}  // namespace quillora
