#pragma once
// The program's windows: a window owned by an object, its class registered once, and a
// window procedure no exception leaves. A handler's error goes to one error sink and the
// window goes on serving; the shell shows such errors to the user.
#include <windows.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <utility>

namespace quillora {

// An error a window handler raised, for the user or the developer; it must not throw.
using TWindowErrorSink = std::function<void(const std::exception& error)>;
// Replaces the sink; an empty one restores the default (the debugger's output and stderr).
void SetWindowErrorSink(TWindowErrorSink sink);
// Tells the sink (the default one when the installed sink fails itself).
void ReportWindowError(const std::exception& error) noexcept;

// Runs a handler for the system: its error is reported and the fallback answered instead.
template <typename THandler>
LRESULT GuardedHandling(THandler&& handler, LRESULT fallback) noexcept {
  try {
    return std::forward<THandler>(handler)();
  } catch (const std::exception& error) {
    ReportWindowError(error);
  } catch (...) {
    ReportWindowError(std::runtime_error("An unknown error occurred in a window."));
  }
  return fallback;
}

// A window handle that destroys its window.
class TOwnedWindow {
 public:
  TOwnedWindow() = default;
  explicit TOwnedWindow(HWND window) : window_(window) {}
  ~TOwnedWindow() { Reset(); }
  TOwnedWindow(TOwnedWindow&& other) noexcept : window_(other.Release()) {}
  TOwnedWindow& operator=(TOwnedWindow&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  TOwnedWindow(const TOwnedWindow&) = delete;
  TOwnedWindow& operator=(const TOwnedWindow&) = delete;

  HWND Get() const { return window_; }
  explicit operator bool() const { return window_ != nullptr; }
  HWND Release() { return std::exchange(window_, nullptr); }
  void Reset(HWND window = nullptr) {
    const HWND old = std::exchange(window_, window);
    if (old && IsWindow(old)) DestroyWindow(old);
  }

 private:
  HWND window_ = nullptr;
};

// What a window class of ours looks like; registered on its first window, once per name.
struct TWindowClass {
  const wchar_t* name;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
};
// The class of a dialog-like window: the arrow cursor on the button face.
inline TWindowClass DialogWindowClass(const wchar_t* name) {
  return {name, LoadCursorW(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1))};
}

// The base of the program's windows. The object is bound to its window from WM_NCCREATE
// until WM_NCDESTROY and gets its messages in HandleMessage; destroying the object destroys
// the window without running handlers (the derived part is gone by then).
class TWindow {
 public:
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  HWND Handle() const { return window_.Get(); }
  // The object bound to a window of the kit, else null.
  static TWindow* FromHandle(HWND window);

 protected:
  TWindow() = default;
  virtual ~TWindow();

  // Creates the window (none may exist already). An error a handler raises while the window
  // is being created fails the creation and is raised here, with no window left.
  void Create(const TWindowClass& windowClass, DWORD exStyle, const wchar_t* caption, DWORD style, int x, int y,
              int width, int height, HWND parent = nullptr);
  // Destroys the window, its handlers seeing WM_DESTROY; nothing when there is none.
  void Destroy();

  // Handles one message; the default is the system's.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_.Get(), message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  static void RegisterClassOnce(const TWindowClass& windowClass);
  // The window no longer reaches this object.
  void Unbind();

  TOwnedWindow window_;
  // While Create runs: the first error of a handler, raised by Create.
  std::exception_ptr* creationError_ = nullptr;
};

// The system's DPI (LOGPIXELSY of the screen), which layouts at 96 DPI are scaled by; it only
// changes with a new sign-in, so it is asked once.
int SystemDpi();

}  // namespace quillora
