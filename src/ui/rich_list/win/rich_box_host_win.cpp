#include "ui/rich_list/win/rich_box_host_win.h"

#include <optional>
#include <utility>

#include "framework/win/message_pump_win.h"
#include "input/keystrokes_win.h"

namespace quillora {
namespace {

// The idle work of the manager (focus changes, hovering opens sub-lists) runs on this tick
// while boxes are open, also under loops the program does not own.
constexpr UINT kIdleMilliseconds = 50;

// The host whose manager gets the thread's messages; one per process.
TRichBoxHostWin* activeHost = nullptr;

HWND ToWindow(TRichWindowId id) { return reinterpret_cast<HWND>(id); }
TRichWindowId ToId(HWND window) { return reinterpret_cast<TRichWindowId>(window); }

bool OfThisProcess(HWND window) {
  DWORD process = 0;
  return window && GetWindowThreadProcessId(window, &process) && process == GetCurrentProcessId();
}

TRichShift ShiftState() {
  TRichShift shift = TRichShift::None;
  if (GetKeyState(VK_SHIFT) < 0) shift = shift | TRichShift::Shift;
  if (GetKeyState(VK_CONTROL) < 0) shift = shift | TRichShift::Ctrl;
  if (GetKeyState(VK_MENU) < 0) shift = shift | TRichShift::Alt;
  return shift;
}

// Shares another thread's input queue while alive (its focus and capture can then be set).
class TInputAttachment {
 public:
  explicit TInputAttachment(DWORD target)
      : thread_(GetCurrentThreadId()),
        target_(target),
        attached_(target != 0 && target != thread_ && AttachThreadInput(thread_, target, TRUE)) {}
  ~TInputAttachment() {
    if (attached_) AttachThreadInput(thread_, target_, FALSE);
  }
  TInputAttachment(const TInputAttachment&) = delete;
  TInputAttachment& operator=(const TInputAttachment&) = delete;

 private:
  DWORD thread_;
  DWORD target_;
  bool attached_;
};

// An edit control of ours with the focus keeps the keys that edit its text (characters,
// Space, the caret keys); the boxes keep those that move between entries or close them.
bool EditKeepsKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return false;
  const HWND focus = GetFocus();
  wchar_t className[8] = {};
  if (!focus || !GetClassNameW(focus, className, 8) || lstrcmpiW(className, L"Edit") != 0) return false;
  switch (message.wParam) {
    case VK_UP:
    case VK_DOWN:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_F10:
    case VK_MENU:
      return false;
    default:
      return true;
  }
}

}  // namespace

TRichBoxHostWin::TRichBoxHostWin() = default;

TRichBoxHostWin::~TRichBoxHostWin() { SetEventHooks(false); }

TRichWindowId TRichBoxHostWin::ParentWindow(TRichWindowId window) const {
  return ToId(GetAncestor(ToWindow(window), GA_PARENT) == GetDesktopWindow() ? GetWindow(ToWindow(window), GW_OWNER)
                                                                             : GetAncestor(ToWindow(window), GA_PARENT));
}

uint64_t TRichBoxHostWin::NowMs() { return GetTickCount64(); }

TRichRect TRichBoxHostWin::WorkAreaAt(TRichPoint screen) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  const HMONITOR monitor = MonitorFromPoint(POINT{screen.x, screen.y}, MONITOR_DEFAULTTONEAREST);
  if (monitor && GetMonitorInfoW(monitor, &info))
    return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return {area.left, area.top, area.right, area.bottom};
}

TRichPoint TRichBoxHostWin::CursorPos() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

TRichWindowId TRichBoxHostWin::OwnWindowAt(TRichPoint screen) {
  const HWND window = WindowFromPoint(POINT{screen.x, screen.y});
  return OfThisProcess(window) ? ToId(window) : 0;
}

TRichWindowId TRichBoxHostWin::FocusedWindow() { return ToId(GetFocus()); }

void TRichBoxHostWin::RemoveKeyboardFocus() {
  // No control keeps the focus; the active box itself takes it, since Wine gives the keys of
  // a thread whose focus is none to nobody.
  const HWND active = GetForegroundWindow();
  SetFocus(active && GetWindowThreadProcessId(active, nullptr) == GetCurrentThreadId() ? active : nullptr);
}

void TRichBoxHostWin::SaveInputState() {
  saved_ = TForegroundFocus::Save();
  savedActive_ = savedCapture_ = nullptr;
  const HWND foreground = saved_.Foreground();
  if (!foreground) return;
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info)) {
    savedActive_ = info.hwndActive;
    savedCapture_ = info.hwndCapture;
  }
}

void TRichBoxHostWin::RestoreInputState() {
  const TForegroundFocus saved = std::exchange(saved_, TForegroundFocus());
  const HWND foreground = saved.Foreground();
  if (!foreground || !IsWindow(foreground)) return;
  const DWORD thread = GetWindowThreadProcessId(foreground, nullptr);
  // Another process's window comes back against the foreground lock: lifted for this
  // session only and put back however the steps end.
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  std::optional<TForegroundLockTimeoutOff> lockOff;
  if (process != GetCurrentProcessId()) lockOff.emplace();
  if (savedCapture_ && IsWindow(savedCapture_)) {
    const TInputAttachment attachment(thread);
    SetCapture(savedCapture_);
  }
  // The foreground window, then its focused control (TForegroundFocus waits for a busy
  // program to settle its activation before setting the focus).
  saved.Restore();
  if (savedActive_ && savedActive_ != foreground && IsWindow(savedActive_)) {
    const TInputAttachment attachment(thread);
    SetActiveWindow(savedActive_);
  }
  savedActive_ = savedCapture_ = nullptr;
}

void TRichBoxHostWin::ForceForeground(TRichWindowId window) {
  // Asked plainly first: forcing attaches to the foreground thread's input, and under Wine
  // separating again leaves the keyboard with that thread's input while the box looks like
  // the foreground window (keys then reach nobody). Forced only when the system refuses.
  if (!SetForegroundWindow(ToWindow(window)) || GetForegroundWindow() != ToWindow(window))
    TKeystrokeSender::ForceForegroundWindow(ToWindow(window));
  // The box takes the keys itself until an entry's control takes the focus.
  if (!GetFocus() || GetAncestor(GetFocus(), GA_ROOT) != ToWindow(window)) SetFocus(ToWindow(window));
}

void TRichBoxHostWin::SetEventHooks(bool installed) {
  if (installed == filter_.has_value()) return;
  if (installed) {
    activeHost = this;
    filter_.emplace([this](MSG& message) { return Filter(message); });
    timer_ = SetTimer(nullptr, 0, kIdleMilliseconds, &TRichBoxHostWin::IdleTimer);
  } else {
    filter_.reset();
    if (timer_) KillTimer(nullptr, timer_);
    timer_ = 0;
    if (activeHost == this) activeHost = nullptr;
  }
}

void TRichBoxHostWin::YieldThread() { Sleep(0); }

void CALLBACK TRichBoxHostWin::IdleTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (activeHost && activeHost->manager_) activeHost->manager_->Idle();
}

bool TRichBoxHostWin::Filter(MSG& message) {
  if (!manager_) return false;
  const TRichPoint at{message.pt.x, message.pt.y};
  if (EditKeepsKey(message)) return false;
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return manager_->KeyDown(static_cast<unsigned>(message.wParam), ShiftState(), message.message == WM_SYSKEYDOWN);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return manager_->KeyUp(static_cast<unsigned>(message.wParam), ShiftState(), message.message == WM_SYSKEYUP);
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
      return manager_->Mouse(TRichMouseEvent::NonClientDown, at);
    case WM_LBUTTONDOWN:
      return manager_->Mouse(TRichMouseEvent::LeftDown, at);
    case WM_LBUTTONUP:
      return manager_->Mouse(TRichMouseEvent::LeftUp, at);
    case WM_MOUSEMOVE:
      return manager_->Mouse(TRichMouseEvent::Move, at);
    case WM_ACTIVATEAPP:
      // Sent, not posted: the box windows pass it on (see TRichBoxWindowWin).
      return false;
    default:
      return false;
  }
}

}  // namespace quillora
