#pragma once
// The program's icon in the notification area: added once, changed as the program's state
// changes, removed when the object goes (so no dead icon stays behind after an exit).
#include <windows.h>
#include <shellapi.h>

#include "framework/wide_string.h"

namespace quillora {

class TTrayIcon {
 public:
  // The icon reports mouse messages to the window as callbackMessage, the mouse message in
  // the long parameter.
  TTrayIcon(HWND window, UINT identifier, UINT callbackMessage);
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  // Adds the icon, or changes it when it is shown already. The tip is cut to the 64
  // characters the shell shows.
  void Show(HICON icon, const WideString& tip);
  void Remove();
  bool IsShown() const { return shown_; }
  // A balloon pointing at the icon; false when the shell refused it.
  bool ShowBalloon(const WideString& title, const WideString& text, UINT timeoutMilliseconds);
  void HideBalloon();
  // After the shell restarted (the task bar was created anew) the icon must be added again.
  static UINT TaskbarCreatedMessage();

 private:
  NOTIFYICONDATAW Data(UINT flags) const;

  HWND window_;
  UINT identifier_;
  UINT callbackMessage_;
  bool shown_ = false;
};

}  // namespace quillora
