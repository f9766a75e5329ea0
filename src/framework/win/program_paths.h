#pragma once
// Where programs live: this program's own file and folder, and another process's executable.
#include <windows.h>

#include "framework/wide_string.h"

namespace quillora {

// The full path of the running program's executable.
WideString ProgramPath();
// The folder of the running program, with a trailing backslash.
WideString ProgramFolder();
// The path of the executable of a process (64-bit and elevated ones too); empty when the
// process can't be asked.
WideString ProcessImagePath(DWORD processId);

}  // namespace quillora
