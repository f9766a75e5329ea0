#include "framework/win/window_win.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

void WriteToDebugger(const std::exception& error) noexcept {
  try {
    const WideString line = u"Quillora: " + Utf8ToWide(error.what()) + u"\n";
    OutputDebugStringW(AsWin(line));
  } catch (...) {
    OutputDebugStringA(error.what());
  }
  std::fprintf(stderr, "quillora: %s\n", error.what());
}

std::mutex& SinkLock() {
  static std::mutex lock;
  return lock;
}

TWindowErrorSink& Sink() {
  static TWindowErrorSink sink;
  return sink;
}

}  // namespace

void SetWindowErrorSink(TWindowErrorSink sink) {
  const std::lock_guard<std::mutex> lock(SinkLock());
  Sink() = std::move(sink);
}

void ReportWindowError(const std::exception& error) noexcept {
  try {
    TWindowErrorSink sink;
    {
      const std::lock_guard<std::mutex> lock(SinkLock());
      sink = Sink();
    }
    if (sink) {
      sink(error);
      return;
    }
  } catch (const std::exception& sinkError) {
    WriteToDebugger(sinkError);
  } catch (...) {
  }
  WriteToDebugger(error);
}

// ---- TWindow

TWindow::~TWindow() {
  Unbind();
  window_.Reset();
}

TWindow* TWindow::FromHandle(HWND window) {
  if (!window || reinterpret_cast<WNDPROC>(GetClassLongPtrW(window, GCLP_WNDPROC)) != &TWindow::WindowProc)
    return nullptr;
  return reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWindow::RegisterClassOnce(const TWindowClass& windowClass) {
  // Classes are the process's; windows of one class may be made on several threads.
  static std::mutex lock;
  static std::set<std::wstring> registered;
  const std::lock_guard<std::mutex> guard(lock);
  if (registered.count(windowClass.name)) return;
  WNDCLASSEXW description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = &TWindow::WindowProc;
  description.hInstance = GetModuleHandleW(nullptr);
  description.hCursor = windowClass.cursor;
  description.hbrBackground = windowClass.background;
  description.hIcon = windowClass.icon;
  description.hIconSm = windowClass.smallIcon;
  description.lpszClassName = windowClass.name;
  if (!RegisterClassExW(&description) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw Exception(u"Can't register the window class \"" + FromWin(windowClass.name) + u"\": " +
                    SystemErrorText(GetLastError()) + u".");
  registered.insert(windowClass.name);
}

void TWindow::Create(const TWindowClass& windowClass, DWORD exStyle, const wchar_t* caption, DWORD style, int x, int y,
                     int width, int height, HWND parent) {
  if (window_) throw Exception(u"The window of class \"" + FromWin(windowClass.name) + u"\" exists already.");
  RegisterClassOnce(windowClass);
  std::exception_ptr error;
  creationError_ = &error;
  const HWND window = CreateWindowExW(exStyle, windowClass.name, caption, style, x, y, width, height, parent, nullptr,
                                      GetModuleHandleW(nullptr), this);
  const DWORD lastError = GetLastError();
  creationError_ = nullptr;
  if (error) {
    if (window && IsWindow(window)) {
      Unbind();
      DestroyWindow(window);
    }
    window_.Release();
    std::rethrow_exception(error);
  }
  if (!window) {
    window_.Release();
    throw Exception(u"Can't create the window of class \"" + FromWin(windowClass.name) + u"\": " +
                    SystemErrorText(lastError) + u".");
  }
}

void TWindow::Destroy() {
  if (!window_) return;
  DestroyWindow(window_.Get());
  // Normally WM_NCDESTROY has let go of it already.
  if (window_) {
    Unbind();
    window_.Reset();
  }
}

LRESULT TWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefaultHandling(message, wParam, lParam);
}

void TWindow::Unbind() {
  if (window_ && IsWindow(window_.Get()) &&
      GetWindowLongPtrW(window_.Get(), GWLP_USERDATA) == reinterpret_cast<LONG_PTR>(this))
    SetWindowLongPtrW(window_.Get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK TWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    auto* created = static_cast<TWindow*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (created) {
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
      created->window_.Release();
      created->window_ = TOwnedWindow(window);
    }
  }
  auto* self = reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (std::exception_ptr* creationError = self->creationError_) {
    // Still inside CreateWindowExW: the error fails the creation and Create raises it.
    try {
      result = self->HandleMessage(message, wParam, lParam);
    } catch (...) {
      if (!*creationError) *creationError = std::current_exception();
      result = message == WM_NCCREATE ? FALSE : message == WM_CREATE ? -1 : 0;
    }
  } else {
    result = GuardedHandling([&] { return self->HandleMessage(message, wParam, lParam); }, 0);
  }
  if (message == WM_NCDESTROY) {
    // The last message: the object no longer owns a window.
    if (auto* bound = reinterpret_cast<TWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        bound && bound->window_.Get() == window) {
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      bound->window_.Release();
    }
  }
  return result;
}

int SystemDpi() {
  static const int dpi = [] {
    const HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : 96;
  }();
  return dpi;
}

}  // namespace quillora
