#include "framework/win/worker_thread_win.h"

#include <algorithm>
#include <atomic>

#include "framework/win/wide_view.h"
#include "input/notice_window_win.h"

namespace quillora {

void ServeMessagesFor(TMilliseconds duration) {
  const ULONGLONG start = GetTickCount64();
  const auto total = static_cast<ULONGLONG>(std::max<int64_t>(duration.count(), 0));
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Left for the loop that owns the thread; reading it again now would spin.
        PostQuitMessage(static_cast<int>(message.wParam));
        const ULONGLONG elapsed = GetTickCount64() - start;
        if (elapsed < total) Sleep(static_cast<DWORD>(total - elapsed));
        return;
      }
      if (!DispatchNoticeDirectly(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed >= total) return;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(total - elapsed), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

TWaitStep MessageServingWaitStep() { return [](TMilliseconds duration) { ServeMessagesFor(duration); }; }

bool RunModalLoop(HWND dialog, const std::function<bool()>& done) {
  while (!done()) {
    MSG message;
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) throw Exception(u"Can't read the window messages: " + SystemErrorText(GetLastError()) + u".");
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (DispatchNoticeDirectly(message)) continue;
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

namespace {

struct TDisableContext {
  HWND except;
  std::vector<HWND>* windows;
};

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM parameter) {
  auto* context = reinterpret_cast<TDisableContext*>(parameter);
  if (window != context->except && IsWindowVisible(window) && IsWindowEnabled(window))
    context->windows->push_back(window);
  return TRUE;
}

}  // namespace

TThreadWindowsDisabled::TThreadWindowsDisabled(HWND except) {
  TDisableContext context{except, &disabled_};
  EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&context));
  for (const HWND window : disabled_) EnableWindow(window, FALSE);
}

TThreadWindowsDisabled::~TThreadWindowsDisabled() {
  for (const HWND window : disabled_)
    if (IsWindow(window)) EnableWindow(window, TRUE);
}

namespace {

constexpr wchar_t kMainThreadCallsClass[] = L"QuilloraMainThreadCalls";
constexpr UINT kRunPendingMessage = WM_APP + 1;
std::atomic<TMainThreadCalls*> mainThreadCalls{nullptr};

}  // namespace

TMainThreadCalls::TMainThreadCalls() : threadId_(GetCurrentThreadId()) {
  static const ATOM atom = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &TMainThreadCalls::WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kMainThreadCallsClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!atom) throw Exception(u"Can't register the main thread's call window: " + SystemErrorText(GetLastError()) + u".");
  window_ = CreateWindowExW(0, kMainThreadCallsClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (!window_) throw Exception(u"Can't create the main thread's call window: " + SystemErrorText(GetLastError()) + u".");
  TMainThreadCalls* expected = nullptr;
  if (!mainThreadCalls.compare_exchange_strong(expected, this)) {
    DestroyWindow(window_);
    throw Exception(u"The main thread takes calls from workers already.");
  }
}

TMainThreadCalls::~TMainThreadCalls() {
  mainThreadCalls = nullptr;
  queue_.Close();
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void TMainThreadCalls::RunInMainThread(const std::function<void()>& call) {
  TMainThreadCalls* calls = mainThreadCalls.load();
  if (calls && calls->threadId_ == GetCurrentThreadId()) {
    call();
    return;
  }
  if (!calls) throw Exception(u"The main thread takes no calls from workers.");
  const HWND window = calls->window_;
  calls->queue_.Call(call, [window] { PostMessageW(window, kRunPendingMessage, 0, 0); });
}

LRESULT CALLBACK TMainThreadCalls::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TMainThreadCalls*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == kRunPendingMessage) {
    self->queue_.RunPending();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace quillora
