// drag_source.exe NAME HEX X Y: another program that drags. It shows a small window at the
// screen point X, Y; a left-button press in it starts an OLE drag of the bytes HEX in the
// registered clipboard format NAME (copy and move allowed). It prints the drop's effect
// ("copy", "move" or "none") and ends.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "ui/ole_drag_win.h"

namespace {

struct TDrag {
  UINT format = 0;
  std::vector<uint8_t> bytes;
};
TDrag g_drag;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    const char* result = "none";
    try {
      switch (quillora::RunDrag({quillora::TDragBlock{g_drag.format, g_drag.bytes}},
                                {quillora::TDropEffect::Copy, quillora::TDropEffect::Move})) {
        case quillora::TDropEffect::Copy: result = "copy"; break;
        case quillora::TDropEffect::Move: result = "move"; break;
        case quillora::TDropEffect::None: break;
      }
    } catch (const std::exception& error) {
      std::fprintf(stderr, "drag_source: %s\n", error.what());
      result = "failed";
    }
    std::printf("%s\n", result);
    std::fflush(stdout);
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool ParseHex(const wchar_t* text, std::vector<uint8_t>& bytes) {
  const size_t length = std::wcslen(text);
  if (length % 2 != 0) return false;
  for (size_t i = 0; i < length; i += 2) {
    const std::wstring pair(text + i, 2);
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(pair.c_str(), &end, 16);
    if (end != pair.c_str() + 2) return false;
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5 || !ParseHex(argv[2], g_drag.bytes)) {
    std::fprintf(stderr, "usage: drag_source NAME HEX X Y\n");
    return 2;
  }
  g_drag.format = RegisterClipboardFormatW(argv[1]);
  const WNDCLASSW windowClass{0, WindowProc, 0, 0, GetModuleHandleW(nullptr), nullptr, LoadCursorW(nullptr, IDC_HAND),
                              reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1), nullptr, L"QuilloraDragSource"};
  RegisterClassW(&windowClass);
  const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"QuilloraDragSource", L"Drag source",
                                      WS_POPUP | WS_VISIBLE | WS_BORDER, _wtoi(argv[3]) - 40, _wtoi(argv[4]) - 20, 80,
                                      40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
