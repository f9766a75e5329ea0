#pragma once
// What the action editor asks of the system: environment variables, folders, the running
// programs' paths, the open dialog and the folder browser, the clipboard's content.
#include <windows.h>

#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

WideString ExpandEnvironmentText(const WideString& text);
// Whether the folder exists, environment variables expanded first.
bool EditorFolderExists(const WideString& path);
// Creates the folder with its missing parents; whether it exists afterwards.
bool CreateFolderWithParents(const WideString& path);
// The executable paths of the running processes that could be read.
std::vector<WideString> RunningProgramPaths();
// The open dialog without a filter; none when cancelled.
std::optional<WideString> ChooseFile(HWND owner, const WideString& start);
// The folder browser with a title, starting at a folder; none when cancelled.
std::optional<WideString> ChooseFolder(HWND owner, const WideString& title, const WideString& start);

}  // namespace quillora
