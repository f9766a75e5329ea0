#include "input/notice_window_win.h"

#include <algorithm>
#include <vector>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {

namespace {

constexpr wchar_t kNoticeWindowClass[] = L"TVoduvAduderHookPumper";

ATOM RegisterNoticeClass(WNDPROC procedure) {
  static const ATOM atom = [procedure] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kNoticeWindowClass;
    return RegisterClassExW(&windowClass);
  }();
  if (!atom) throw Exception(u"Can't register the notice window class: " + SystemErrorText(GetLastError()) + u".");
  return atom;
}

// The notice windows alive now (created and destroyed on the main thread): message loops
// check each message against them without asking the system.
std::vector<HWND>& NoticeWindows() {
  static std::vector<HWND> windows;
  return windows;
}

}  // namespace

TNoticeWindow::TNoticeWindow(THandler handler) : handler_(std::move(handler)) {
  RegisterNoticeClass(&TNoticeWindow::WindowProc);
  // A hidden top-level window rather than a message-only one: a second instance finds it.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kNoticeWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (!window_) throw Exception(u"Can't create the notice window: " + SystemErrorText(GetLastError()) + u".");
  NoticeWindows().push_back(window_);
}

TNoticeWindow::~TNoticeWindow() {
  std::erase(NoticeWindows(), window_);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

LRESULT CALLBACK TNoticeWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<TNoticeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && self->handler_ && self->handler_(message, wParam, lParam)) return 0;
  return DefWindowProcW(window, message, wParam, lParam);
}

bool DispatchNoticeDirectly(const MSG& message) {
  const std::vector<HWND>& windows = NoticeWindows();
  if (!message.hwnd || std::find(windows.begin(), windows.end(), message.hwnd) == windows.end()) return false;
  DispatchMessageW(&message);
  return true;
}

}  // namespace quillora
