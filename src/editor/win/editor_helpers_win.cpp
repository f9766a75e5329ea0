/*
 * Wraps the Win32 and shell calls the action editor needs. Paths pass through
 * ExpandEnvironmentText before reaching the file system. This lets stored forms such as
 * %SystemRoot% work in the folder check, in folder creation and as the folder browser's start. The
 * file and folder dialogs give an empty optional when cancelled.
 */
#include "editor/win/editor_helpers_win.h"

#include <commdlg.h>
#include <psapi.h>
#include <shlobj.h>

#include "framework/exception.h"
#include "framework/win/com.h"
#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"

namespace quillora {

// Expands in two passes: the first call answers the size including the terminating null, and the
// second fills the buffer. Any failure returns the text unchanged. Example: %SystemRoot% expanding
// to C:\Windows needs 11 and writes 11, and the string is cut to 10.
WideString ExpandEnvironmentText(const WideString& text) {
  const DWORD needed = ExpandEnvironmentStringsW(AsWin(text), nullptr, 0);
  if (needed == 0) return text;
  WideString expanded(needed, u'\0');
  const DWORD written = ExpandEnvironmentStringsW(AsWin(text), AsWin(expanded), needed);
  if (written == 0 || written > needed) return text;
  expanded.resize(written - 1);
  return expanded;
}

bool EditorFolderExists(const WideString& path) {
  const DWORD attributes = GetFileAttributesW(AsWin(ExpandEnvironmentText(path)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateFolderWithParents(const WideString& path) {
  WideString folder = ExpandEnvironmentText(path);
  while (folder.size() > 3 && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
  // The result of SHCreateDirectoryExW is ignored and existence afterwards decides, so a folder
  // that was already there counts as success.
  SHCreateDirectoryExW(nullptr, AsWin(folder), nullptr);
  return EditorFolderExists(folder);
}

std::vector<WideString> RunningProgramPaths() {
  // There is room for 1024 process ids. EnumProcesses reports how many bytes it filled, and ids
  // beyond that room are not listed.
  std::vector<DWORD> ids(1024);
  DWORD bytes = 0;
  if (!EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes)) return {};
  ids.resize(bytes / sizeof(DWORD));
  std::vector<WideString> paths;
  for (const DWORD id : ids) {
    // Id 0 is the System Idle Process, which has no image path. Processes whose path cannot be
    // read give an empty path and are skipped.
    if (id == 0) continue;
    if (WideString path = ProcessImagePath(id); !path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

std::optional<WideString> ChooseFile(HWND owner, const WideString& start) {
  WideString buffer = start;
  // The start name is padded with nulls to 32768 characters, the size given to the dialog. The
  // result is then cut at the first null.
  buffer.resize(32768, u'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = AsWin(buffer);
  dialog.nMaxFile = static_cast<DWORD>(buffer.size());
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  buffer.resize(buffer.find(u'\0'));
  return buffer;
}

namespace {

// Once the browser is initialized, selects the start folder, which the callback data carries as a
// string pointer.
int CALLBACK StartAt(HWND window, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED && start) SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start);
  return 0;
}

}  // namespace

std::optional<WideString> ChooseFolder(HWND owner, const WideString& title, const WideString& start) {
  EnsureComInitialized();
  const WideString startFolder = ExpandEnvironmentText(start);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = AsWin(title);
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  info.lpfn = StartAt;
  // startFolder lives until SHBrowseForFolderW returns, so the pointer stays valid for every
  // callback.
  info.lParam = startFolder.empty() ? 0 : reinterpret_cast<LPARAM>(AsWin(startFolder));
  const PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
  if (!chosen) return std::nullopt;
  wchar_t path[MAX_PATH * 4] = {};
  const bool ok = SHGetPathFromIDListW(chosen, path) != FALSE;
  CoTaskMemFree(chosen);
  // A choice outside the file system has no path, so it throws instead of returning an empty
  // optional.
  if (!ok) throw Exception(u"The chosen folder has no path in the file system.");
  return FromWin(path);
}

}  // namespace quillora
