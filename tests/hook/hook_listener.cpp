// hook_listener.exe: holds the hook library as the program does and shows what it hears in its
// caption, for the hook_notices scenario to read with wintool:
//   chars=<characters>|keys=<key down count>|shortcuts=<code:kind ...>|resets=<count>
// Watched: Shift+Q as a key shortcut and a double press of Ctrl.
#include <windows.h>

#include <string>

#include "framework/win/wide_view.h"
#include "hook/notice_queue.h"
#include "hook/hook_protocol.h"
#include "input/shortcut_code.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {
namespace {

constexpr wchar_t kListenerClass[] = L"QvHookListener";

// Everything heard since start, rebuilt into the caption after each batch of notices.
struct TListenerState {
  WideString characters;
  int keys = 0;
  std::string shortcuts;
  int resets = 0;
};

// Global because the window procedure is its only reader and writer.
TListenerState state;

using TTakeNotices = DWORD(WINAPI*)(TNoticeRecord* records, DWORD capacity);
TTakeNotices takeNotices = nullptr;
using TReleaseHeldKeys = DWORD(WINAPI*)(DWORD handled);
TReleaseHeldKeys releaseHeldKeys = nullptr;
// Counts hold-marked notices taken; each one raises it and passes the new count to
// ReleaseHeldKeys, releasing through the latest hold.
uint32_t holdNoticesTaken = 0;

void ShowState(HWND window) {
  // Counts are written in decimal, and the characters as received.
  const WideString caption = u"chars=" + state.characters + u"|keys=" + Utf8ToWide(std::to_string(state.keys)) +
                             u"|shortcuts=" + Utf8ToWide(state.shortcuts) +
                             u"|resets=" + Utf8ToWide(std::to_string(state.resets));
  SetWindowTextW(window, AsWin(caption));
}

void Note(const TNoticeRecord& notice) {
  switch (notice.message) {
    case kNoticeKeyDown:
      ++state.keys;
      break;
    case kNoticeCharacter:
      // Only the low 16 bits are kept, as one UTF-16 unit.
      state.characters += static_cast<char16_t>(notice.wParam & 0xFFFF);
      break;
    case kNoticeShortcut:
      if (!state.shortcuts.empty()) state.shortcuts += ' ';
      // The hold bit is masked off so the kind prints as the plain number, and entries are joined
      // by single spaces.
      state.shortcuts += std::to_string(notice.wParam) + ":" +
                         std::to_string(static_cast<int32_t>(notice.lParam & ~kNoticeHoldsKeys));
      break;
    case kNoticeReset:
      ++state.resets;
      break;
  }
}

LRESULT CALLBACK ListenerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kNoticesWaiting: {
      // The library queued notices: take them, as the program does.
      TNoticeRecord notice;
      // One record per call until TakeNotices returns 0, so every queued notice is handled before
      // the caption is redrawn.
      while (takeNotices(&notice, 1) == 1) {
        Note(notice);
        // Handled at once: the keys held after it go out.
        if (notice.lParam & kNoticeHoldsKeys) releaseHeldKeys(++holdNoticesTaken);
      }
      ShowState(window);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int Run() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ListenerProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kListenerClass;
  if (!RegisterClassW(&windowClass)) return 1;
  const HWND window = CreateWindowExW(0, kListenerClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 80, nullptr, nullptr,
                                      windowClass.hInstance, nullptr);
  if (!window) return 1;

  // The block is filled before the library is loaded, so the hooks see the window, the reporting
  // switches and the shortcuts from their first event. It lives until after the hooks are removed.
  TSharedBlock block;
  block.SetNoticeWindow(window);
  block.SetKeyboardReporting(true);
  block.SetMouseReporting(true);
  TWatchedShortcuts shortcuts;
  shortcuts.Keys = {kShortcutShift | 'Q'};
  shortcuts.DoublePresses = {VK_CONTROL};
  block.WriteShortcuts(shortcuts);

  wchar_t path[MAX_PATH];
  std::wstring file(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
  // The same path rule as the test: the executable's folder plus qvh.dll.
  file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"qvh.dll";
  const HMODULE library = LoadLibraryW(file.c_str());
  if (!library) return 2;
  using TStartHook = DWORD(WINAPI*)(DWORD, DWORD, DWORD);
  const auto startHook = reinterpret_cast<TStartHook>(reinterpret_cast<void*>(GetProcAddress(library, "StartHook")));
  takeNotices = reinterpret_cast<TTakeNotices>(reinterpret_cast<void*>(GetProcAddress(library, "TakeNotices")));
  releaseHeldKeys =
      reinterpret_cast<TReleaseHeldKeys>(reinterpret_cast<void*>(GetProcAddress(library, "ReleaseHeldKeys")));
  if (!startHook || !takeNotices || !releaseHeldKeys) return 2;
  const DWORD handle = static_cast<DWORD>(reinterpret_cast<uintptr_t>(window));
  // Keyboard hook, then mouse hook; the results are not checked.
  startHook(handle, 0, 0);
  startHook(handle, 1, 0);
  ShowState(window);
  ShowWindow(window, SW_SHOWNOACTIVATE);

  MSG message;
  // No TranslateMessage: posted key notices must not turn into characters.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  // Runs only after the loop ends, which happens when the window is destroyed.
  startHook(handle, 0, ~0u);
  startHook(handle, 1, ~0u);
  FreeLibrary(library);
  return 0;
}

}  // namespace
}  // namespace quillora

// Exit codes: 1 if the window cannot be made, 2 if the library or an export is missing, 3 on any
// exception.
int main() {
  try {
    return quillora::Run();
  } catch (...) {
    return 3;
  }
}
