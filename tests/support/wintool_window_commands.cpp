#include "wintool_window_commands.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "wintool_console.h"

namespace wintool {
namespace {

constexpr UINT kMessageTimeoutMs = 5000;
constexpr DWORD kPollIntervalMs = 50;
constexpr DWORD kDefaultWaitMs = 10000;

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

// The message itself: GetWindowTextW does not ask another program's controls for their text.
// A list box's rows, one a line.
bool ReadListBoxRows(HWND window, std::wstring& text) {
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(window, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &count)) return false;
  text.clear();
  for (WPARAM row = 0; row < count; ++row) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, LB_GETTEXTLEN, row, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length)) return false;
    std::wstring line(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, LB_GETTEXT, row, reinterpret_cast<LPARAM>(line.data()), SMTO_ABORTIFHUNG,
                             kMessageTimeoutMs, &copied))
      return false;
    line.resize(copied);
    if (row > 0) text += L'\n';
    text += line;
  }
  return true;
}

bool ReadText(HWND window, std::wstring& text) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, static_cast<int>(std::size(className)));
  if (_wcsicmp(className, L"ListBox") == 0) return ReadListBoxRows(window, text);
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kMessageTimeoutMs, &length))
    return false;
  std::wstring buffer(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                           SMTO_ABORTIFHUNG, kMessageTimeoutMs, &copied))
    return false;
  buffer.resize(copied);
  text = std::move(buffer);
  return true;
}

// The caption as the system stores it: no message to the window, so a hung program cannot stall the search.
std::wstring CaptionOf(HWND window) {
  wchar_t caption[512] = {};
  int length = InternalGetWindowText(window, caption, static_cast<int>(std::size(caption)));
  return std::wstring(caption, static_cast<size_t>(length > 0 ? length : 0));
}

struct WindowSearch {
  std::wstring_view name;
  bool visibleOnly;
  HWND byClass = nullptr;
  HWND byCaption = nullptr;
};

BOOL CALLBACK CollectMatch(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  if (search.visibleOnly && !IsWindowVisible(window)) return TRUE;
  std::wstring name(search.name);
  if (!search.byClass && lstrcmpiW(ClassOf(window).c_str(), name.c_str()) == 0) search.byClass = window;
  if (!search.byCaption && CaptionOf(window) == search.name) search.byCaption = window;
  return TRUE;
}

// A top-level window named by its class or, failing that, by its exact caption; visible windows first.
HWND FindTopLevel(std::wstring_view name, bool visibleOnly) {
  for (bool visible : {true, false}) {
    if (!visible && visibleOnly) break;
    WindowSearch search{name, visible};
    EnumWindows(CollectMatch, reinterpret_cast<LPARAM>(&search));
    if (search.byClass) return search.byClass;
    if (search.byCaption) return search.byCaption;
  }
  return nullptr;
}

struct ChildSearch {
  std::wstring className;
  HWND found = nullptr;
};

BOOL CALLBACK FindChildOfClass(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<ChildSearch*>(context);
  if (lstrcmpiW(ClassOf(window).c_str(), search.className.c_str()) != 0) return TRUE;
  search.found = window;
  return FALSE;
}

HWND FindDescendant(HWND parent, const std::wstring& className) {
  ChildSearch search{className};
  EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND RequireWindow(const std::wstring& name) {
  HWND window = FindTopLevel(name, false);
  if (!window) WriteError(L"wintool: no window with class or caption \"" + name + L"\"");
  return window;
}

DWORD ParseMilliseconds(const Arguments& args, size_t index, DWORD fallback) {
  return args.size() > index ? static_cast<DWORD>(std::wcstoul(args[index].c_str(), nullptr, 10)) : fallback;
}

std::wstring HexHandle(HWND window) {
  wchar_t text[32];
  swprintf(text, std::size(text), L"0x%llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
  return text;
}

BOOL CALLBACK DescribeWindow(HWND window, LPARAM context) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  auto& listing = *reinterpret_cast<std::wstring*>(context);
  listing += HexHandle(window) + L"\t" + (IsWindowVisible(window) ? L"visible" : L"hidden") + L"\tpid " +
             std::to_wstring(processId) + L"\t" + ClassOf(window) + L"\t" + CaptionOf(window) + L"\n";
  return TRUE;
}

LRESULT CALLBACK HolderWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// text WINDOW [CHILD_CLASS]
int PrintWindowText(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  if (args.size() > 1) {
    HWND child = FindDescendant(window, args[1]);
    if (!child) {
      WriteError(L"wintool: \"" + args[0] + L"\" has no child of class \"" + args[1] + L"\"");
      return 1;
    }
    window = child;
  }
  std::wstring text;
  if (!ReadText(window, text)) {
    WriteError(L"wintool: the window did not answer WM_GETTEXT");
    return 1;
  }
  return WriteOut(ToUtf8(text)) ? 0 : 1;
}

// enabled WINDOW CAPTION: prints 1 when the window's child with that caption (a button,
// say) is enabled, 0 when it is disabled.
// Every visible child's class and text ("CLASS<TAB>TEXT", line breaks as "\n"), in z-order.
int PrintChildren(const Arguments& args) {
  const HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  std::string out;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    wchar_t className[128] = {};
    GetClassNameW(child, className, 128);
    std::wstring text;
    ReadText(child, text);
    std::string line = ToUtf8(className) + "\t";
    for (const char c : ToUtf8(text)) {
      if (c == '\r') continue;
      line += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    out += line + "\n";
  }
  return WriteOut(out) ? 0 : 1;
}

int PrintChildEnabled(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  HWND child = FindWindowExW(window, nullptr, nullptr, args.at(1).c_str());
  if (!child) {
    WriteError(L"wintool: \"" + args[0] + L"\" has no child captioned \"" + args[1] + L"\"");
    return 1;
  }
  return WriteOut(IsWindowEnabled(child) ? "1" : "0") ? 0 : 1;
}

// is-foreground WINDOW: prints 1 when the window is the foreground window, else 0.
int PrintIsForeground(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  return WriteOut(GetForegroundWindow() == window ? "1" : "0") ? 0 : 1;
}

// wait-window WINDOW [TIMEOUT_MS]: waits until a visible window matches.
int WaitForWindow(const Arguments& args) {
  const DWORD timeout = ParseMilliseconds(args, 1, kDefaultWaitMs);
  const ULONGLONG start = GetTickCount64();
  while (!FindTopLevel(args.at(0), true)) {
    if (GetTickCount64() - start >= timeout) {
      WriteError(L"wintool: no visible window \"" + args[0] + L"\" after " + std::to_wstring(timeout) + L" ms");
      return 1;
    }
    Sleep(kPollIntervalMs);
  }
  return 0;
}

// foreground WINDOW: succeeds once the window really is the foreground window.
int BringToForeground(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  const ULONGLONG start = GetTickCount64();
  while (GetTickCount64() - start < kDefaultWaitMs) {
    SetForegroundWindow(window);
    if (GetForegroundWindow() == window) return 0;
    Sleep(kPollIntervalMs);
  }
  WriteError(L"wintool: \"" + args[0] + L"\" did not come to the foreground");
  return 1;
}

// close WINDOW: asks politely, as the close box would.
int AskWindowToClose(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}

// command WINDOW ID: a menu command, as choosing the menu entry would send it.
int PostMenuCommand(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  const unsigned long id = std::wcstoul(args.at(1).c_str(), nullptr, 10);
  return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, 0), 0) ? 0 : 1;
}

// post WINDOW MESSAGE WPARAM LPARAM: any message, as any program on the desktop may post it.
int PostWindowMessage(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  const auto number = [&](size_t i) { return std::wcstoull(args.at(i).c_str(), nullptr, 0); };
  return PostMessageW(window, static_cast<UINT>(number(1)), static_cast<WPARAM>(number(2)),
                      static_cast<LPARAM>(number(3)))
             ? 0
             : 1;
}

// tray-icon WINDOW ID: "x y" of the centre of the window's notification-area icon on the screen.
int PrintTrayIconCentre(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  NOTIFYICONIDENTIFIER icon{};
  icon.cbSize = sizeof(icon);
  icon.hWnd = window;
  icon.uID = static_cast<UINT>(std::wcstoul(args.at(1).c_str(), nullptr, 10));
  RECT rect{};
  if (FAILED(Shell_NotifyIconGetRect(&icon, &rect))) {
    // Wine draws the icons into its task bar's right end and can't tell their places: with
    // the program's the only icon in the test desktop, it is the rightmost one.
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    RECT bar{};
    if (!taskbar || !GetWindowRect(taskbar, &bar)) {
      WriteError(L"wintool: the icon's place is unknown and there is no task bar");
      return 1;
    }
    const int size = GetSystemMetrics(SM_CXSMICON) + 4;
    rect = RECT{bar.right - size, bar.top, bar.right, bar.bottom};
  }
  return WriteOut(std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2) +
                  "\n")
             ? 0
             : 1;
}

// window-centre WINDOW: "x y" of the window's centre on the screen, for a click into it.
int PrintWindowCentre(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  RECT rect;
  if (!window || !GetWindowRect(window, &rect)) return 1;
  return WriteOut(std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2) +
                  "\n")
             ? 0
             : 1;
}

// child-centre WINDOW CAPTION: "x y" of the centre of the window's child with that caption,
// for a click on a control.
int PrintChildCentre(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  if (!window) return 1;
  HWND child = FindWindowExW(window, nullptr, nullptr, args.at(1).c_str());
  RECT rect;
  if (!child || !GetWindowRect(child, &rect)) {
    WriteError(L"wintool: \"" + args[0] + L"\" has no child captioned \"" + args[1] + L"\"");
    return 1;
  }
  return WriteOut(std::to_string((rect.left + rect.right) / 2) + " " + std::to_string((rect.top + rect.bottom) / 2) +
                  "\n")
             ? 0
             : 1;
}

// window-rect WINDOW: prints the window's screen rectangle "left top right bottom".
int PrintWindowRect(const Arguments& args) {
  HWND window = RequireWindow(args.at(0));
  RECT rect;
  if (!window || !GetWindowRect(window, &rect)) return 1;
  return WriteOut(std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
                  std::to_string(rect.bottom) + "\n")
             ? 0
             : 1;
}

// focus: prints the class of the foreground window's focused control and, when it has a
// caret, the caret's screen position: "CLASS X Y" (or "CLASS" alone, or "none").
int PrintFocus(const Arguments&) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  const HWND foreground = GetForegroundWindow();
  if (!foreground || !GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info) || !info.hwndFocus)
    return WriteOut("none\n") ? 0 : 1;
  std::string line = ToUtf8(ClassOf(info.hwndFocus));
  POINT caret{info.rcCaret.left, info.rcCaret.top};
  if (info.hwndCaret && ClientToScreen(info.hwndCaret, &caret))
    line += " " + std::to_string(caret.x) + " " + std::to_string(caret.y);
  return WriteOut(line + "\n") ? 0 : 1;
}

// The input state of the thread that owns the window: "active CLASS focus CLASS ...".
std::wstring ThreadInputState(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!window || !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return L"(no thread state)";
  const auto name = [](HWND of) { return of ? ClassOf(of) : std::wstring(L"-"); };
  return L"flags " + std::to_wstring(info.flags) + L" active " + name(info.hwndActive) + L" focus " +
         name(info.hwndFocus) + L" capture " + name(info.hwndCapture) + L" menu " + name(info.hwndMenuOwner);
}

BOOL CALLBACK DescribeVisibleWindow(HWND window, LPARAM context) {
  if (!IsWindowVisible(window)) return TRUE;
  auto& listing = *reinterpret_cast<std::wstring*>(context);
  DescribeWindow(window, context);
  listing.insert(listing.size() - 1, L"\t[" + ThreadInputState(window) + L"]");
  return TRUE;
}

// watch MS: print each change of the foreground window, of its thread's input state and of
// the visible top-level windows for MS milliseconds, for diagnosing a scenario whose keys
// do not arrive.
int WatchWindows(const Arguments& args) {
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG end = start + std::stoul(args[0]);
  std::wstring lastForeground, lastListing;
  while (GetTickCount64() < end) {
    const HWND window = GetForegroundWindow();
    const std::wstring foreground = (window ? ClassOf(window) : L"(none)") + L" " + ThreadInputState(window);
    std::wstring listing;
    EnumWindows(DescribeVisibleWindow, reinterpret_cast<LPARAM>(&listing));
    const std::wstring stamp = std::to_wstring(GetTickCount64() - start) + L" ms: ";
    if (foreground != lastForeground) WriteOut(ToUtf8(stamp + L"foreground " + foreground + L"\n"));
    if (listing != lastListing) WriteOut(ToUtf8(stamp + L"visible windows:\n" + listing));
    lastForeground = foreground;
    lastListing = listing;
    Sleep(5);
  }
  return 0;
}

// windows: one line per top-level window, for diagnosing a failed scenario.
int ListWindows(const Arguments&) {
  std::wstring listing;
  EnumWindows(DescribeWindow, reinterpret_cast<LPARAM>(&listing));
  return WriteOut(ToUtf8(listing)) ? 0 : 1;
}

// hold-desktop: Wine closes a virtual desktop a moment after its last program ends, so a test
// session keeps this process alive in it; it ends when killed or sent WM_CLOSE.
int HoldDesktop(const Arguments&) {
  constexpr wchar_t kClassName[] = L"QuilloraDesktopHolder";
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HolderWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) return 1;
  if (!CreateWindowExW(0, kClassName, L"Quillora desktop holder", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                       windowClass.hInstance, nullptr))
    return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// deaf-window CAPTION: a visible window that does nothing with keys (paste keys included) and
// never reads the clipboard; it ends when killed or closed.
int DeafWindow(const Arguments& args) {
  constexpr wchar_t kClassName[] = L"QuilloraDeafWindow";
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = HolderWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassW(&windowClass)) return 1;
  const HWND window = CreateWindowExW(0, kClassName, args[0].c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300,
                                      200, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (!window) return 1;
  SetForegroundWindow(window);
  MSG message;
  // No TranslateMessage: the window takes no text.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

}  // namespace wintool
