#include "hook/hook_thread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hook/user_only_security.h"

namespace quillora {
namespace {

constexpr UINT kMsgApply = WM_APP + 1;
constexpr UINT kMsgDropHooks = WM_APP + 2;
constexpr UINT kMsgSendHeldKey = WM_APP + 3;
constexpr DWORD kAnswerTimeoutMs = 5000;
// The watchdog looks every half second; the hooks count as dropped when the system saw input
// a second later than either hook did, on two looks in a row (a single look can fall between
// the input and its still queued hook call).
constexpr UINT kWatchdogPeriodMs = 500;
constexpr LONG kDeadAfterMs = 1000;
constexpr int kDeadLooks = 2;
// ToUnicodeEx flag: leave the keyboard state (pending dead keys) as it is.
constexpr UINT kToUnicodeKeepState = 0x4;

bool IsKeyDownMessage(WPARAM message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }

// Left and right variants count as the generic key for double presses.
DWORD GenericKey(DWORD vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}

bool IsModifierKey(DWORD vk) {
  const DWORD generic = GenericKey(vk);
  return generic == VK_SHIFT || generic == VK_CONTROL || generic == VK_MENU || vk == VK_LWIN || vk == VK_RWIN;
}

uint16_t MouseButtonCode(WPARAM message) {
  switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return kMouseLeftClick;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return kMouseRightClick;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return kMouseMiddleClick;
    default: return 0;
  }
}

uint16_t DoubleClickCode(uint16_t button) {
  switch (button) {
    case kMouseLeftClick: return kMouseLeftDoubleClick;
    case kMouseRightClick: return kMouseRightDoubleClick;
    default: return kMouseMiddleDoubleClick;
  }
}

}  // namespace

HINSTANCE THookThread::module_ = nullptr;

THookThread& THookThread::Instance() {
  static THookThread instance;
  return instance;
}

bool THookThread::Start(HWND noticeWindow, DWORD kind, bool remove) noexcept {
  if (kind > 1) return false;
  if (!remove) {
    // Notices only ever go to a window of the calling process, never to one named elsewhere.
    DWORD owner = 0;
    if (!noticeWindow || !IsWindow(noticeWindow) || !GetWindowThreadProcessId(noticeWindow, &owner) ||
        owner != GetCurrentProcessId())
      return false;
  }
  const TExclusiveLock control(control_);
  if (!remove) noticeWindow_.store(noticeWindow);
  (kind == 0 ? wantKeyboard_ : wantMouse_).store(!remove);
  const bool wanted = wantKeyboard_.load() || wantMouse_.load();
  bool ok = true;
  if (!applied_) applied_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (thread_ && WaitForSingleObject(thread_.Get(), 0) == WAIT_OBJECT_0) {
    // It ended on its own (it could not start its loop): start afresh.
    thread_.Reset();
    threadId_ = 0;
  }
  if (thread_ && !wanted) {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    ok = WaitForSingleObject(thread_.Get(), kAnswerTimeoutMs) == WAIT_OBJECT_0;
    thread_.Reset();
    threadId_ = 0;
  } else if (thread_) {
    ok = PostThreadMessageW(threadId_, kMsgApply, 0, 0) &&
         WaitForSingleObject(applied_.Get(), kAnswerTimeoutMs) == WAIT_OBJECT_0;
  } else if (wanted && applied_) {
    // The thread holds its own reference to the library, so a FreeLibrary without removing the
    // hooks first cannot unload the code it runs; it lets go as it ends.
    HMODULE reference = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&THookThread::ThreadMain),
                       &reference);
    TOwnedModule pinned(reference);
    thread_.Reset(CreateThread(nullptr, 0, &THookThread::ThreadMain, pinned.Get(), 0, &threadId_));
    if (thread_) pinned.Release();  // the thread gives it back as it ends
    ok = thread_ && WaitForSingleObject(applied_.Get(), kAnswerTimeoutMs) == WAIT_OBJECT_0;
  } else {
    ok = !wanted;
  }
  return ok;
}

void THookThread::DropHooksBehindWatchdog() noexcept {
  const TExclusiveLock control(control_);
  if (thread_ && PostThreadMessageW(threadId_, kMsgDropHooks, 0, 0))
    WaitForSingleObject(applied_.Get(), kAnswerTimeoutMs);
}

DWORD WINAPI THookThread::ThreadMain(void* pinnedModule) {
  try {
    Instance().Run();
  } catch (...) {
    // Nothing may escape a thread; the hooks are gone and the program gets no notices.
  }
  if (pinnedModule) FreeLibraryAndExitThread(static_cast<HMODULE>(pinnedModule), 0);
  return 0;
}

void THookThread::Run() {
  MSG message;
  // Creates this thread's message queue before StartHook posts to it.
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  OpenBlock();
  RefreshLists(kBlockHookThreadWaitMs);
  ApplyWanted();
  SetEvent(applied_.Get());
  const UINT_PTR timer = SetTimer(nullptr, 0, kWatchdogPeriodMs, nullptr);
  // No TranslateMessage here: nothing of this loop is typed text.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd) {
      DispatchMessageW(&message);
      continue;
    }
    switch (message.message) {
      case kMsgApply:
        ApplyWanted();
        SetEvent(applied_.Get());
        break;
      case kMsgDropHooks:
        keyboardHook_.Reset();
        mouseHook_.Reset();
        SetEvent(applied_.Get());
        break;
      case kMsgSendHeldKey:
        SendNextHeldKey();
        break;
      case WM_TIMER: {
        bool sendNow = false;
        {
          const TExclusiveLock lock(holdLock_);
          sendNow = holdBack_.Expire(GetTickCount());
        }
        if (sendNow) SendNextHeldKey();
      }
        if (!view_) OpenBlock();
        RefreshLists(kBlockHookThreadWaitMs);
        Watchdog();
        break;
    }
  }
  if (timer) KillTimer(nullptr, timer);
  keyboardHook_.Reset();
  SendAllHeldKeys();
  mouseHook_.Reset();
  view_.Reset();
  mapping_.Reset();
  mutex_.Reset();
  lists_.valid = false;
}

bool THookThread::OpenBlock() {
  if (view_) return true;
  TUserOnlySecurity security;
  if (!security.Valid()) return false;
  // Opens the program's block, or creates a zeroed one (reporting off) for it to fill.
  mutex_.Reset(CreateMutexW(security.Attributes(), FALSE, kSharedBlockMutexName));
  mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                                    static_cast<DWORD>(kSharedBlockSize), kSharedBlockName));
  if (!mutex_ || !mapping_) return false;
  view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kSharedBlockSize));
  return static_cast<bool>(view_);
}

void THookThread::ApplyWanted() noexcept {
  doubleClickTime_ = GetDoubleClickTime();
  doubleClickWidth_ = GetSystemMetrics(SM_CXDOUBLECLK);
  doubleClickHeight_ = GetSystemMetrics(SM_CYDOUBLECLK);
  if (wantKeyboard_.load()) {
    if (!keyboardHook_) InstallKeyboard();
  } else {
    keyboardHook_.Reset();
    SendAllHeldKeys();
  }
  if (wantMouse_.load()) {
    if (!mouseHook_) InstallMouse();
  } else {
    mouseHook_.Reset();
  }
}

void THookThread::InstallKeyboard() noexcept {
  // Key states we missed while unhooked: start from what the system has now.
  for (int vk = 0; vk < 256; ++vk) keyDown_[vk] = IsModifierKey(vk) && (GetAsyncKeyState(vk) & 0x8000);
  capsLockOn_ = GetKeyState(VK_CAPITAL) & 1;
  lastDoublePressKey_ = 0;
  lastForeground_ = GetForegroundWindow();
  keyboardHook_.Reset(SetWindowsHookExW(WH_KEYBOARD_LL, &THookThread::KeyboardProc, module_, 0));
  if (keyboardHook_) ++installCount_;
  lastCallbackTick_ = GetTickCount();
  watchdogSuspicion_ = 0;
}

void THookThread::InstallMouse() noexcept {
  mouseButtonsHeld_ = 0;
  lastMouseDown_ = 0;
  mouseHook_.Reset(SetWindowsHookExW(WH_MOUSE_LL, &THookThread::MouseProc, module_, 0));
  if (mouseHook_) ++installCount_;
  lastCallbackTick_ = GetTickCount();
  watchdogSuspicion_ = 0;
}

void THookThread::Watchdog() noexcept {
  // The system drops a hook that answered too slowly, and hooks can stop after sleep or a
  // locked session, without telling us. Input the system saw but no hook did shows it.
  const bool wanted = wantKeyboard_.load() || wantMouse_.load();
  LASTINPUTINFO lastInput{sizeof(LASTINPUTINFO), 0};
  if (!wanted || !GetLastInputInfo(&lastInput) ||
      static_cast<LONG>(lastInput.dwTime - lastCallbackTick_) <= kDeadAfterMs) {
    watchdogSuspicion_ = 0;
    return;
  }
  if (++watchdogSuspicion_ < kDeadLooks) return;
  keyboardHook_.Reset();
  mouseHook_.Reset();
  ApplyWanted();
}

uint32_t THookThread::ReadBlock(size_t offset) const noexcept {
  uint32_t value = 0;
  if (view_) std::memcpy(&value, view_.Bytes() + offset, sizeof(value));
  return value;
}

void THookThread::RefreshLists(DWORD timeoutMs) noexcept {
  if (!view_ || (lists_.valid && ReadBlock(kBlockListGeneration) == lists_.generation)) return;
  TMutexLock lock(mutex_.Get(), timeoutMs);
  if (!lock.Held()) return;  // kept as it was; the next call tries again
  const unsigned char* block = view_.Bytes();
  lists_.keyCount = std::min(ReadBlock(kBlockKeyCount), kBlockMaxKeyCodes);
  std::memcpy(lists_.keys, block + kBlockKeyCodes, lists_.keyCount * 4);
  lists_.doublePressCount = std::min(ReadBlock(kBlockDoublePressCount), kBlockMaxDoublePressKeys);
  std::memcpy(lists_.doublePresses, block + kBlockDoublePressKeys, lists_.doublePressCount * 4);
  lists_.mouseCount = std::min(ReadBlock(kBlockMouseCount), kBlockMaxMouseCodes);
  std::memcpy(lists_.mouseCodes, block + kBlockMouseCodes, lists_.mouseCount * 4);
  lists_.generation = ReadBlock(kBlockListGeneration);
  lists_.valid = true;
}

bool THookThread::Contains(const uint32_t* codes, uint32_t count, uint32_t code) noexcept {
  return std::find(codes, codes + count, code) != codes + count;
}

uint32_t THookThread::HeldModifiers() const noexcept {
  uint32_t modifiers = 0;
  if (keyDown_[VK_SHIFT] || keyDown_[VK_LSHIFT] || keyDown_[VK_RSHIFT]) modifiers |= kShortcutShift;
  if (keyDown_[VK_CONTROL] || keyDown_[VK_LCONTROL] || keyDown_[VK_RCONTROL]) modifiers |= kShortcutCtrl;
  if (keyDown_[VK_MENU] || keyDown_[VK_LMENU] || keyDown_[VK_RMENU]) modifiers |= kShortcutAlt;
  return modifiers;
}

bool THookThread::Notify(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // Only the window handed to StartHook; the handle in the shared block is not trusted.
  const HWND window = noticeWindow_.load();
  if (!window) return false;
  bool queued = false;
  {
    const TExclusiveLock lock(noticeLock_);
    queued = notices_.Push(TNoticeRecord{message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)});
  }
  // One wake per notice, as one posted message per notice was: a message loop nested in the
  // handling of one notice is woken for the next ones.
  if (queued) PostMessageW(window, kNoticesWaiting, 0, 0);
  return queued;
}

void THookThread::NotifyAndHold(UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  // Started before the notice can be handled, so the program's release always finds it.
  const TExclusiveLock lock(holdLock_);
  if (Notify(message, wParam, static_cast<LPARAM>(static_cast<uint32_t>(lParam) | kNoticeHoldsKeys)))
    holdBack_.StartHold(GetTickCount());
}

void THookThread::ReleaseHeldKeys(uint32_t handled) noexcept {
  {
    const TExclusiveLock lock(holdLock_);
    holdBack_.ReleaseUpTo(handled);
  }
  if (threadId_) PostThreadMessageW(threadId_, kMsgSendHeldKey, 0, 0);
}

bool THookThread::HoldBack(const KBDLLHOOKSTRUCT& key, bool down) noexcept {
  const TExclusiveLock lock(holdLock_);
  return holdBack_.Offer(THeldKey{key.vkCode, key.scanCode, key.flags, !down});
}

namespace {

INPUT HeldKeyInput(const THeldKey& key) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  if (key.virtualKey == VK_PACKET) {
    input.ki.wScan = static_cast<WORD>(key.scanCode);
    input.ki.dwFlags = KEYEVENTF_UNICODE;
  } else {
    input.ki.wVk = static_cast<WORD>(key.virtualKey);
    input.ki.wScan = static_cast<WORD>(key.scanCode);
    if (key.flags & LLKHF_EXTENDED) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
  }
  if (key.up) input.ki.dwFlags |= KEYEVENTF_KEYUP;
  input.ki.dwExtraInfo = kQuilloraResentTag;
  return input;
}

}  // namespace

void THookThread::SendNextHeldKey() noexcept {
  std::optional<THeldKey> key;
  {
    const TExclusiveLock lock(holdLock_);
    key = holdBack_.NextToSend(GetTickCount());
  }
  if (!key) return;
  INPUT input = HeldKeyInput(*key);
  if (!keyboardHook_ || SendInput(1, &input, sizeof input) != 1) {
    // It will not come back through the hook: go on with the next one.
    {
      const TExclusiveLock lock(holdLock_);
      holdBack_.Returned();
    }
    PostThreadMessageW(GetCurrentThreadId(), kMsgSendHeldKey, 0, 0);
  }
}

void THookThread::SendAllHeldKeys() noexcept {
  // Without the hook nothing comes back: the keys go out in one batch, none lost.
  INPUT inputs[256];
  UINT count = 0;
  {
    const TExclusiveLock lock(holdLock_);
    holdBack_.ReleaseAll();
    holdBack_.Returned();
    while (auto key = holdBack_.NextToSend(GetTickCount())) {
      holdBack_.Returned();
      if (count < 256) inputs[count++] = HeldKeyInput(*key);
    }
  }
  if (count) SendInput(count, inputs, sizeof(INPUT));
}

uint32_t THookThread::TakeNotices(TNoticeRecord* records, uint32_t capacity) noexcept {
  if (!records) return 0;
  const TExclusiveLock lock(noticeLock_);
  return static_cast<uint32_t>(notices_.Take(records, capacity));
}

void THookThread::CheckForeground() noexcept {
  const HWND foreground = GetForegroundWindow();
  if (foreground == lastForeground_) return;
  lastForeground_ = foreground;
  // What was typed so far belongs to the previous window.
  if (ReadBlock(kBlockKeyboardReporting)) Notify(kNoticeReset, 0, 0);
}

LRESULT CALLBACK THookThread::KeyboardProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
  THookThread& self = Instance();
  if (code == HC_ACTION) {
#ifdef QVH_TEST_EXPORTS
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
#endif
    self.lastCallbackTick_ = GetTickCount();
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool swallow = self.OnKey(key, IsKeyDownMessage(wParam));
#ifdef QVH_TEST_EXPORTS
    QueryPerformanceCounter(&end);
    // Measured for the benchmark: two counter reads are the cost of knowing our own cost.
    self.keyboardHookTicks_.fetch_add(static_cast<uint64_t>(end.QuadPart - start.QuadPart), std::memory_order_relaxed);
    self.keyboardHookCalls_.fetch_add(1, std::memory_order_relaxed);
#endif
    if (swallow) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

bool THookThread::OnKey(const KBDLLHOOKSTRUCT& key, bool down) noexcept {
  if (key.dwExtraInfo == kQuilloraResentTag) {
    // One of the held keys came back: the next one may go once this one is handled.
    {
      const TExclusiveLock lock(holdLock_);
      holdBack_.Returned();
    }
    PostThreadMessageW(GetCurrentThreadId(), kMsgSendHeldKey, 0, 0);
  } else if (key.dwExtraInfo != kQuilloraInputTag && HoldBack(key, down)) {
    return true;  // sent again, in its turn, once the program's own input is out
  }
  const DWORD vk = key.vkCode & 0xFF;
  const bool repeat = down && keyDown_[vk];
  // Our own input still moves the modifiers: they are really held.
  keyDown_[vk] = down;
  if (down && !repeat && vk == VK_CAPITAL) capsLockOn_ = !capsLockOn_;
  if (key.dwExtraInfo == kQuilloraInputTag || !down) return false;

  RefreshLists(kBlockHookProcWaitMs);
  CheckForeground();
  const bool reporting = ReadBlock(kBlockKeyboardReporting) != 0;

  // A double press: the same listed key pressed again within the double-click time with
  // nothing else between.
  const DWORD generic = GenericKey(vk);
  if (!repeat) {
    if (Contains(lists_.doublePresses, lists_.doublePressCount, generic)) {
      if (lastDoublePressKey_ == generic && key.time - lastDoublePressTime_ <= doubleClickTime_) {
        lastDoublePressKey_ = 0;
        Notify(kNoticeShortcut, generic, static_cast<LPARAM>(TShortcutKind::DoublePress));
      } else {
        lastDoublePressKey_ = generic;
        lastDoublePressTime_ = key.time;
      }
    } else {
      lastDoublePressKey_ = 0;
    }
  }

  if (!IsModifierKey(vk)) {
    const uint32_t shortcut = (vk & kShortcutCodeMask) | HeldModifiers();
    if (Contains(lists_.keys, lists_.keyCount, shortcut)) {
      // Swallowed: the target application never sees a watched shortcut. The keys after it
      // wait for what the program does about it.
      NotifyAndHold(kNoticeShortcut, shortcut, static_cast<LPARAM>(TShortcutKind::Key));
      return true;
    }
  }
  if (reporting) {
    Notify(kNoticeKeyDown, vk, static_cast<LPARAM>(kNoticeKeyDownFlags));
    PostCharacters(key);
  }
  return false;
}

void THookThread::PostCharacters(const KBDLLHOOKSTRUCT& key) noexcept {
  const LPARAM flags = static_cast<LPARAM>(1 | ((key.scanCode & 0xFF) << 16) | ((key.flags & LLKHF_EXTENDED) ? (1u << 24) : 0));
  if (key.vkCode == VK_PACKET) {
    // Unicode input carries its UTF-16 unit in the scan code.
    Notify(kNoticeCharacter, key.scanCode & 0xFFFF, flags);
    return;
  }
  BYTE state[256] = {};
  const auto set = [&](int vk, bool on) { state[vk] = on ? 0x80 : 0; };
  set(VK_LSHIFT, keyDown_[VK_LSHIFT]);
  set(VK_RSHIFT, keyDown_[VK_RSHIFT]);
  set(VK_SHIFT, keyDown_[VK_SHIFT] || keyDown_[VK_LSHIFT] || keyDown_[VK_RSHIFT]);
  set(VK_LCONTROL, keyDown_[VK_LCONTROL]);
  set(VK_RCONTROL, keyDown_[VK_RCONTROL]);
  set(VK_CONTROL, keyDown_[VK_CONTROL] || keyDown_[VK_LCONTROL] || keyDown_[VK_RCONTROL]);
  set(VK_LMENU, keyDown_[VK_LMENU]);
  set(VK_RMENU, keyDown_[VK_RMENU]);
  set(VK_MENU, keyDown_[VK_MENU] || keyDown_[VK_LMENU] || keyDown_[VK_RMENU]);
  state[VK_CAPITAL] = capsLockOn_ ? 1 : 0;
  // The layout of the window being typed into, not this thread's.
  const HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
  wchar_t units[8] = {};
  const int count = std::min(ToUnicodeEx(key.vkCode, key.scanCode, state, units, 8, kToUnicodeKeepState, layout), 8);
  for (int i = 0; i < count; ++i) {
    // Auto-correct may erase and retype the word this character ends: the user's next keys
    // must not land in the middle.
    if (i == count - 1 && EndsWord(static_cast<uint16_t>(units[i])) && ReadBlock(kBlockHoldAfterWordEnd))
      NotifyAndHold(kNoticeCharacter, static_cast<uint16_t>(units[i]), flags);
    else
      Notify(kNoticeCharacter, static_cast<uint16_t>(units[i]), flags);
  }
}

LRESULT CALLBACK THookThread::MouseProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
  THookThread& self = Instance();
  if (code == HC_ACTION) {
    self.lastCallbackTick_ = GetTickCount();
    self.OnMouse(*reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam), wParam);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void THookThread::OnMouse(const MSLLHOOKSTRUCT& mouse, WPARAM message) noexcept {
  const uint16_t button = MouseButtonCode(message);
  if (!button) return;
  const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
  const uint16_t othersHeld = mouseButtonsHeld_ & ~button;
  if (!down) {
    mouseButtonsHeld_ &= ~button;
    return;
  }
  mouseButtonsHeld_ |= button;
  if (mouse.dwExtraInfo == kQuilloraInputTag) return;

  // The most particular code first: two buttons, then a double click, then the single click.
  uint16_t particular = 0;
  if (othersHeld) {
    particular = static_cast<uint16_t>(button | othersHeld);
    lastMouseDown_ = 0;
  } else if (lastMouseDown_ == button && mouse.time - lastMouseDownTime_ <= doubleClickTime_ &&
             std::abs(mouse.pt.x - lastMouseDownPoint_.x) <= doubleClickWidth_ / 2 &&
             std::abs(mouse.pt.y - lastMouseDownPoint_.y) <= doubleClickHeight_ / 2) {
    particular = DoubleClickCode(button);
    lastMouseDown_ = 0;
  } else {
    lastMouseDown_ = button;
    lastMouseDownTime_ = mouse.time;
    lastMouseDownPoint_ = mouse.pt;
  }

  RefreshLists(kBlockHookProcWaitMs);
  CheckForeground();
  if (!ReadBlock(kBlockMouseReporting)) return;
  const uint32_t modifiers = HeldModifiers();
  const uint16_t reported = particular ? particular : button;
  if (particular && Contains(lists_.mouseCodes, lists_.mouseCount, particular | modifiers))
    Notify(kNoticeShortcut, particular | modifiers, static_cast<LPARAM>(TShortcutKind::Mouse));
  else if (Contains(lists_.mouseCodes, lists_.mouseCount, button | modifiers))
    Notify(kNoticeShortcut, button | modifiers, static_cast<LPARAM>(TShortcutKind::Mouse));
  const LPARAM point = static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(mouse.pt.x)) |
                                           (static_cast<uint32_t>(static_cast<uint16_t>(mouse.pt.y)) << 16));
  Notify(button == kMouseLeftClick ? kNoticeLeftButton : kNoticeOtherButton, reported, point);
}

}  // namespace quillora
