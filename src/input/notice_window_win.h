#pragma once
// The hidden window the hook library wakes when it has queued notices (and a second
// instance posts its activation to). Its messages go straight to the handler, never through
// TranslateMessage (a key message posted to it would make a character): the window adds a
// rule to the program's message loops that dispatches them untranslated.
#include <windows.h>

#include <functional>

#include "framework/win/window_win.h"

namespace quillora {

class TNoticeWindow : public TWindow {
 public:
  using THandler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam)>;

  explicit TNoticeWindow(THandler handler);
  ~TNoticeWindow() override;

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

  THandler handler_;
};

}  // namespace quillora
