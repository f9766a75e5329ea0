#pragma once
// The Windows side of application profiles: which program a window belongs to, and the
// system's expansion of environment variables.
#include <windows.h>

#include "framework/wide_string.h"
#include "input/application_profiles.h"

namespace quillora {

// The full path of the program file of the process that owns the window; empty when the
// window has no process or its path can't be read (another user's process, say).
WideString ProcessPathOfWindow(HWND window);

// ExpandEnvironmentStringsW; the text unchanged when expansion fails.
WideString ExpandEnvironmentWin(const WideString& text);

// Makes the manager (and its profiles) expand names the way the system does.
void UseSystemEnvironmentExpander(TApplicationProfileManager& manager);

// The index of the profile for the window's program (the foreground window when none is
// given); -1 when there is no window, no readable program path or no matching profile.
int FindProfileIndex(const TApplicationProfileManager& manager, HWND window = nullptr);
TApplicationProfile* FindProfile(const TApplicationProfileManager& manager, HWND window = nullptr);

}  // namespace quillora
