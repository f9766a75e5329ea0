#include "input/application_profiles_win.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "framework/win/wide_view.h"

namespace quillora {

namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using TUniqueHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// Paths beyond MAX_PATH exist (long-path prefixes); the system's limit is 32767 units.
constexpr DWORD kMaxPathUnits = 32768;

}  // namespace

WideString ProcessPathOfWindow(HWND window) {
  DWORD processId = 0;
  if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return {};
  // The limited right suffices for the image name and is granted for elevated processes too.
  TUniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  for (DWORD capacity = MAX_PATH;; capacity = std::min(capacity * 2, kMaxPathUnits)) {
    WideString path(capacity, u'\0');
    DWORD length = capacity;
    if (QueryFullProcessImageNameW(process.get(), 0, AsWin(path), &length)) {
      path.resize(length);
      return path;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || capacity == kMaxPathUnits) return {};
  }
}

WideString ExpandEnvironmentWin(const WideString& text) {
  if (text.empty()) return text;
  // The first call tells the size (terminator included); the environment may change
  // between the calls, so grow until the result fits.
  DWORD needed = ExpandEnvironmentStringsW(AsWin(text), nullptr, 0);
  while (needed != 0) {
    WideString result(needed, u'\0');
    const DWORD written = ExpandEnvironmentStringsW(AsWin(text), AsWin(result), needed);
    if (written == 0) break;
    if (written <= needed) {
      result.resize(written - 1);
      return result;
    }
    needed = written;
  }
  return text;
}

void UseSystemEnvironmentExpander(TApplicationProfileManager& manager) {
  manager.SetEnvironmentExpander(ExpandEnvironmentWin);
}

int FindProfileIndex(const TApplicationProfileManager& manager, HWND window) {
  if (!window) window = GetForegroundWindow();
  const WideString path = ProcessPathOfWindow(window);
  if (path.empty()) return -1;
  return manager.FindProfileIndexForPath(path);
}

TApplicationProfile* FindProfile(const TApplicationProfileManager& manager, HWND window) {
  const int index = FindProfileIndex(manager, window);
  return index < 0 ? nullptr : manager.Profiles()[static_cast<size_t>(index)].get();
}

}  // namespace quillora
