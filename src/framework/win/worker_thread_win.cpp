#include "framework/win/worker_thread_win.h"

#include <algorithm>
#include <atomic>

#include "framework/win/wide_view.h"

namespace quillora {

TWaitStep MessageServingWaitStep() { return [](TMilliseconds duration) { ServeMessagesFor(duration); }; }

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
  Create({kMainThreadCallsClass}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
  TMainThreadCalls* expected = nullptr;
  if (!mainThreadCalls.compare_exchange_strong(expected, this))
    throw Exception(u"The main thread takes calls from workers already.");
}

TMainThreadCalls::~TMainThreadCalls() {
  if (mainThreadCalls.load() == this) mainThreadCalls = nullptr;
  queue_.Close();
}

void TMainThreadCalls::RunInMainThread(const std::function<void()>& call) {
  TMainThreadCalls* calls = mainThreadCalls.load();
  if (calls && calls->threadId_ == GetCurrentThreadId()) {
    call();
    return;
  }
  if (!calls) throw Exception(u"The main thread takes no calls from workers.");
  const HWND window = calls->Handle();
  calls->queue_.Call(call, [window] { PostMessageW(window, kRunPendingMessage, 0, 0); });
}

LRESULT TMainThreadCalls::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunPendingMessage) {
    queue_.RunPending();
    return 0;
  }
  return DefaultHandling(message, wParam, lParam);
}

}  // namespace quillora
