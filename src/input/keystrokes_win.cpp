// Keystrokes go through SendInput, one call per key or per typed character, so the system
// takes them at its own pace and no other input lands between a key's down and up.
#include "input/keystrokes_win.h"

#include <array>
#include <string>

#include "framework/exception.h"
#include "framework/win/message_pump_win.h"
#include "hook/hook_protocol.h"

namespace quillora {
namespace {

bool IsExtendedKey(uint16_t virtualKey) {
  return (virtualKey >= 0x21 && virtualKey <= 0x28) || virtualKey == VK_INSERT || virtualKey == VK_DELETE;
}

INPUT KeyInput(uint16_t virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (IsExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
  input.ki.dwExtraInfo = kQuilloraInputTag;
  return input;
}

INPUT UnicodeInput(char16_t c, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = 0;
  input.ki.wScan = c;
  input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
  input.ki.dwExtraInfo = kQuilloraInputTag;
  return input;
}

// Modifier keys in pressing order; released in reverse.
constexpr std::array<std::pair<TModifierSet, uint16_t>, 3> kModifierKeys = {{
    {TKeystrokeSender::kCtrl, VK_CONTROL},
    {TKeystrokeSender::kAlt, VK_MENU},
    {TKeystrokeSender::kShift, VK_SHIFT},
}};

// VkKeyScan's shift-state bits.
constexpr int kScanShift = 1;

// Detaches the input queues again whatever happens in between.
class TThreadInputAttachment {
 public:
  TThreadInputAttachment(DWORD thread, DWORD target)
      : thread_(thread), target_(target), attached_(thread != target && target != 0 && AttachThreadInput(thread, target, TRUE)) {}
  ~TThreadInputAttachment() {
    if (attached_) AttachThreadInput(thread_, target_, FALSE);
  }
  TThreadInputAttachment(const TThreadInputAttachment&) = delete;
  TThreadInputAttachment& operator=(const TThreadInputAttachment&) = delete;

 private:
  DWORD thread_;
  DWORD target_;
  bool attached_;
};

}  // namespace

TForegroundLockTimeoutOff::TForegroundLockTimeoutOff()
    : saved_(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout_, 0) != FALSE) {
  // For this session only (no SPIF_UPDATEINIFILE or SPIF_SENDCHANGE): the user's profile
  // never keeps the 0.
  if (saved_) SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
}

TForegroundLockTimeoutOff::~TForegroundLockTimeoutOff() {
  if (saved_)
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout_)), 0);
}

void TKeystrokeSender::AppendKeyEvent(std::vector<INPUT>& inputs, uint16_t virtualKey, TModifierSet modifiers, bool up) {
  if (!up) {
    for (const auto& [bit, key] : kModifierKeys)
      if (modifiers & bit) inputs.push_back(KeyInput(key, false));
    if (virtualKey != 0) inputs.push_back(KeyInput(virtualKey, false));
  } else {
    if (virtualKey != 0) inputs.push_back(KeyInput(virtualKey, true));
    for (auto it = kModifierKeys.rbegin(); it != kModifierKeys.rend(); ++it)
      if (modifiers & it->first) inputs.push_back(KeyInput(it->second, true));
  }
}

void TKeystrokeSender::AppendCharacter(std::vector<INPUT>& inputs, char16_t c, bool up) {
  // VkKeyScan gives Ctrl+Enter for a line feed on Windows, which sends mail or breaks pages.
  if (c == u'\n' || c == u'\r') return AppendKeyEvent(inputs, VK_RETURN, 0, up);
  if (c == u'\t') return AppendKeyEvent(inputs, VK_TAB, 0, up);
  if (c < 128) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
    const int shiftState = (scan >> 8) & 0xFF;
    // Without a key, or only as a Ctrl/Alt chord (a shortcut in most programs), the
    // character goes as Unicode input.
    if (scan != -1 && (shiftState & ~kScanShift) == 0)
      return AppendKeyEvent(inputs, static_cast<uint16_t>(scan & 0xFF), (shiftState & kScanShift) ? kShift : 0, up);
  }
  inputs.push_back(UnicodeInput(c, up));
}

void TKeystrokeSender::Send(const std::vector<INPUT>& inputs) {
  if (inputs.empty()) return;
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
  if (sent != inputs.size()) throw Exception("The keystrokes could not be sent: input is blocked.");
}

void TKeystrokeSender::KeyEvent(uint16_t virtualKey, TModifierSet modifiers, bool up) {
  std::vector<INPUT> inputs;
  AppendKeyEvent(inputs, virtualKey, modifiers, up);
  Send(inputs);
}

void TKeystrokeSender::TypeCharacter(char16_t c, bool up) {
  std::vector<INPUT> inputs;
  AppendCharacter(inputs, c, up);
  Send(inputs);
}

void TKeystrokeSender::KeyPress(uint16_t virtualKey, TModifierSet modifiers) {
  std::vector<INPUT> inputs;
  AppendKeyEvent(inputs, virtualKey, modifiers, false);
  AppendKeyEvent(inputs, virtualKey, modifiers, true);
  Send(inputs);
}

void TKeystrokeSender::SendShortCut(uint16_t menuShortcut) {
  TModifierSet modifiers = 0;
  if (menuShortcut & 0x2000) modifiers |= kShift;
  if (menuShortcut & 0x4000) modifiers |= kCtrl;
  if (menuShortcut & 0x8000) modifiers |= kAlt;
  KeyPress(static_cast<uint16_t>(menuShortcut & 0xFF), modifiers);
}

void TKeystrokeSender::SendText(WideStringView text, bool skipCarriageReturns) {
  std::vector<INPUT> inputs;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (skipCarriageReturns && c == u'\r') continue;
    inputs.clear();
    AppendCharacter(inputs, c, false);
    AppendCharacter(inputs, c, true);
    // A surrogate pair goes in one batch so nothing splits the character.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      ++i;
      AppendCharacter(inputs, text[i], false);
      AppendCharacter(inputs, text[i], true);
    }
    Send(inputs);
  }
}

bool TKeystrokeSender::IsKeyDown(uint16_t virtualKey) { return GetAsyncKeyState(virtualKey) < 0; }

void TKeystrokeSender::WaitUntilForegroundTookInput(int messages, int maxMilliseconds) {
  const HWND foreground = GetForegroundWindow();
  const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  if (foregroundThread == 0 || foregroundThread == GetCurrentThreadId()) return;
  const ULONGLONG start = GetTickCount64();
  // A message sent to the window is answered only when its thread asks for its next message:
  // each answer means one more of its queued messages was handled (or the queue is empty,
  // and then the answers come at once).
  for (int answered = 0; answered < messages; ++answered) {
    const ULONGLONG elapsed = GetTickCount64() - start;
    if (elapsed >= static_cast<ULONGLONG>(maxMilliseconds)) return;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(foreground, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                             static_cast<UINT>(static_cast<ULONGLONG>(maxMilliseconds) - elapsed), &result))
      return;
  }
}

bool TKeystrokeSender::ForceForegroundWindow(HWND window) {
  {
    const HWND foreground = GetForegroundWindow();
    const DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const TThreadInputAttachment attachment(GetCurrentThreadId(), foregroundThread);
    const TForegroundLockTimeoutOff lockOff;
    SetForegroundWindow(window);
    SetActiveWindow(window);
  }
  // Detaching can leave no foreground window at all (seen under Wine): ask once more, plainly.
  if (GetForegroundWindow() != window) SetForegroundWindow(window);
  return GetForegroundWindow() == window;
}

}  // namespace quillora
