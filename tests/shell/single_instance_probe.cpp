// single_instance_probe.exe: takes whichever role the single-instance rule gives it.
//
//   single_instance_probe.exe GO MODE
//
// GO names an event to wait for before starting ("-" for none), so that a test can release
// several probes at the same moment. The first instance ends at once with 12 in MODE "solo";
// in MODE "wait" it publishes a window and ends with 10 when message 1264 reaches it (11 when
// none comes within 30 s). A later instance signals the first and ends with 20 (21 when it
// found no window to signal).
#include <windows.h>

#include <cstdio>
#include <exception>
#include <cwchar>

#include "shell/single_instance_win.h"

namespace {

constexpr int kFirstSolo = 12;
constexpr int kFirstSignalled = 10;
constexpr int kFirstNotSignalled = 11;
constexpr int kLaterSignalled = 20;
constexpr int kLaterFoundNoWindow = 21;
constexpr int kUsage = 2;
constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpMs = 30000;

bool signalled = false;

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == quillora::kActivateInstanceMessage) {
    signalled = true;
    PostQuitMessage(0);
    return 0;
  }
  if (message == WM_TIMER && wParam == kGiveUpTimer) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int RunFirst(quillora::TSingleInstance& instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ProbeWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QuilloraSingleInstanceProbe";
  if (!RegisterClassW(&windowClass)) return kUsage;
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
  if (!window) return kUsage;
  SetTimer(window, kGiveUpTimer, kGiveUpMs, nullptr);
  instance.PublishWindow(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  DestroyWindow(window);
  return signalled ? kFirstSignalled : kFirstNotSignalled;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return kUsage;
  if (std::wcscmp(argv[1], L"-") != 0) {
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, argv[1]);
    if (!go) return kUsage;
    WaitForSingleObject(go, 30000);
    CloseHandle(go);
  }
  try {
    quillora::TSingleInstance instance;
    if (!instance.IsFirst())
      return quillora::TSingleInstance::SignalFirstInstance() ? kLaterSignalled : kLaterFoundNoWindow;
    if (std::wcscmp(argv[2], L"solo") == 0) return kFirstSolo;
    return RunFirst(instance);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "single_instance_probe: %s\n", error.what());
    return kUsage;
  }
}
