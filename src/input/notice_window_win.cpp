#include "input/notice_window_win.h"

#include <algorithm>
#include <vector>

#include "framework/win/message_pump_win.h"

namespace quillora {

namespace {

constexpr wchar_t kNoticeWindowClass[] = L"TVoduvAduderHookPumper";

// The notice windows alive now (created and destroyed on the main thread): message loops
// check each message against them without asking the system.
std::vector<HWND>& NoticeWindows() {
  static std::vector<HWND> windows;
  return windows;
}

bool IsNoticeMessage(const MSG& message) {
  const std::vector<HWND>& windows = NoticeWindows();
  return message.hwnd && std::find(windows.begin(), windows.end(), message.hwnd) != windows.end();
}

}  // namespace

TNoticeWindow::TNoticeWindow(THandler handler) : handler_(std::move(handler)) {
  AddUntranslatedDispatchRule(&IsNoticeMessage);
  // A hidden top-level window rather than a message-only one: a second instance finds it.
  Create({kNoticeWindowClass}, WS_EX_TOOLWINDOW, L"", WS_POPUP, 0, 0, 0, 0);
  NoticeWindows().push_back(Handle());
}

TNoticeWindow::~TNoticeWindow() { std::erase(NoticeWindows(), Handle()); }

LRESULT TNoticeWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (handler_ && handler_(message, wParam, lParam)) return 0;
  return DefaultHandling(message, wParam, lParam);
}

}  // namespace quillora
