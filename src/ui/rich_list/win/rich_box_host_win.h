#pragma once
// The box manager's host on Windows: the clock, work areas, the window under the cursor, the
// foreground program's input state saved while boxes are open and given back after, and the
// keys and mouse of the thread's loops handed to the manager before they are dispatched.
#include <windows.h>

#include <optional>

#include "framework/win/message_pump_win.h"

#include "input/focus_state_win.h"
#include "ui/rich_list/rich_box_manager.h"

namespace quillora {

class TRichBoxHostWin : public IRichBoxHost {
 public:
  TRichBoxHostWin();
  ~TRichBoxHostWin() override;
  TRichBoxHostWin(const TRichBoxHostWin&) = delete;
  TRichBoxHostWin& operator=(const TRichBoxHostWin&) = delete;

  // The manager the messages go to (made after the host, so set afterwards).
  void SetManager(TRichBoxManager* manager) { manager_ = manager; }

  TRichWindowId ParentWindow(TRichWindowId window) const override;
  uint64_t NowMs() override;
  TRichRect WorkAreaAt(TRichPoint screen) override;
  TRichPoint CursorPos() override;
  TRichWindowId OwnWindowAt(TRichPoint screen) override;
  TRichWindowId FocusedWindow() override;
  void RemoveKeyboardFocus() override;
  void SaveInputState() override;
  void RestoreInputState() override;
  void ForceForeground(TRichWindowId window) override;
  void SetEventHooks(bool installed) override;
  void SetRichHints(bool) override {}
  void YieldThread() override;

  // The saved foreground window (none while nothing is saved).
  HWND SavedForeground() const { return saved_.Foreground(); }

  // One message of the thread's loops: true when the manager took it.
  bool Filter(MSG& message);

 private:
  static void CALLBACK IdleTimer(HWND, UINT, UINT_PTR, DWORD);

  TRichBoxManager* manager_ = nullptr;
  TForegroundFocus saved_;
  HWND savedActive_ = nullptr;
  HWND savedCapture_ = nullptr;
  UINT_PTR timer_ = 0;
  // The thread's loops offer their messages to the manager while boxes are open.
  std::optional<TThreadMessageFilter> filter_;
};

}  // namespace quillora
