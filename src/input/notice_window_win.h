#pragma once
// The hidden window the hook library wakes when it has queued notices (and a second
// instance posts its activation to). Its messages go straight to the handler, never through
// TranslateMessage (a key message posted to it would make a character), so message loops
// dispatch them with DispatchNoticeDirectly first.
#include <windows.h>

#include <functional>

namespace quillora {

class TNoticeWindow {
 public:
  using THandler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit TNoticeWindow(THandler handler);
  ~TNoticeWindow();
  TNoticeWindow(const TNoticeWindow&) = delete;
  TNoticeWindow& operator=(const TNoticeWindow&) = delete;

  HWND Handle() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  THandler handler_;
  HWND window_ = nullptr;
};

// For every message loop of the program: dispatches a message meant for a notice window
// without translating it, and says so; other messages are the loop's to translate.
bool DispatchNoticeDirectly(const MSG& message);

}  // namespace quillora
