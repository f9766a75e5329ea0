/*
 * Wraps one notification-area icon as a list of Shell_NotifyIconW calls. Data fills the fields
 * every call shares: window, identifier and callback message. Show adds the icon, or modifies it
 * when it is shown already; shown_ records whether an add succeeded, and Remove, the balloon calls
 * and the destructor all check it.
 */
#include "ui/tray_icon_win.h"

#include <shellapi.h>

#include <algorithm>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

template <size_t N>
void CopyCut(wchar_t (&target)[N], const WideString& text) {
  // Copies at most N - 1 characters and always ends the array with a terminator, so a longer text
  // is cut.
  const size_t length = std::min(text.size(), N - 1);
  std::copy_n(AsWin(text), length, target);
  target[length] = L'\0';
}

}  // namespace

TTrayIcon::TTrayIcon(HWND window, UINT identifier, UINT callbackMessage)
    : window_(window), identifier_(identifier), callbackMessage_(callbackMessage) {}

TTrayIcon::~TTrayIcon() { Remove(); }

NOTIFYICONDATAW TTrayIcon::Data(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = identifier_;
  data.uFlags = flags;
  data.uCallbackMessage = callbackMessage_;
  return data;
}

void TTrayIcon::Show(HICON icon, const WideString& tip) {
  NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.hIcon = icon;
  // The tip is cut to 64 characters first, then to the array's size by CopyCut.
  CopyCut(data.szTip, tip.substr(0, 64));
  // If the modify fails, the icon is added anew instead, so an icon that is gone from the shell
  // comes back.
  if (shown_ && Shell_NotifyIconW(NIM_MODIFY, &data)) return;
  if (!Shell_NotifyIconW(NIM_ADD, &data)) throw Exception(u"The icon could not be added to the notification area.");
  shown_ = true;
}

void TTrayIcon::Remove() {
  if (!shown_) return;
  NOTIFYICONDATAW data = Data(0);
  // Data(0) gives just the window and identifier the shell needs to find the icon.
  Shell_NotifyIconW(NIM_DELETE, &data);
  shown_ = false;
}

bool TTrayIcon::ShowBalloon(const WideString& title, const WideString& text, UINT timeoutMilliseconds) {
  if (!shown_) return false;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  CopyCut(data.szInfoTitle, title);
  CopyCut(data.szInfo, text);
  data.uTimeout = timeoutMilliseconds;
  data.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void TTrayIcon::HideBalloon() {
  if (!shown_) return;
  NOTIFYICONDATAW data = Data(NIF_INFO);
  // Sends NIF_INFO with empty title and text from the zeroed structure.
  Shell_NotifyIconW(NIM_MODIFY, &data);
}

UINT TTrayIcon::TaskbarCreatedMessage() {
  // Registered once, on the first call; every later call returns the same message number.
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

}  // namespace quillora
