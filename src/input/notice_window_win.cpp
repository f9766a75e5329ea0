#include "input/notice_window_win.h"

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

}  // namespace

TNoticeWindow::TNoticeWindow(THandler handler) : handler_(std::move(handler)) {
  RegisterNoticeClass(&TNoticeWindow::WindowProc);
  // A hidden top-level window rather than a message-only one: a second instance finds it.
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kNoticeWindowClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
  if (!window_) throw Exception(u"Can't create the notice window: " + SystemErrorText(GetLastError()) + u".");
}

TNoticeWindow::~TNoticeWindow() {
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
  if (!message.hwnd) return false;
  wchar_t className[64] = {};
  if (!GetClassNameW(message.hwnd, className, 64) || lstrcmpW(className, kNoticeWindowClass) != 0) return false;
  DispatchMessageW(&message);
  return true;
}

}  // namespace quillora
