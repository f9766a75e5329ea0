#include "input/application_profiles_win.h"

#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"

namespace quillora {

WideString ProcessPathOfWindow(HWND window) {
  DWORD processId = 0;
  if (!window || !GetWindowThreadProcessId(window, &processId) || processId == 0) return {};
  return ProcessImagePath(processId);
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
