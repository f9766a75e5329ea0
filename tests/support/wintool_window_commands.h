/*
 * Declares the window commands as free functions in the wintool namespace; each takes its
 * arguments as a list of wide strings and returns an int, so a caller can dispatch to any of them
 * the same way, and nothing here declares state for them to share.
 */
#pragma once
// wintool commands that find, read and drive other programs' windows on the current desktop.
#include <string>
#include <vector>

namespace wintool {

using Arguments = std::vector<std::wstring>;

int PrintWindowText(const Arguments& args);
int PrintChildEnabled(const Arguments& args);
int PrintChildren(const Arguments& args);
int PrintIsForeground(const Arguments& args);
int WaitForWindow(const Arguments& args);
int BringToForeground(const Arguments& args);
int AskWindowToClose(const Arguments& args);
int PostMenuCommand(const Arguments& args);
int PostWindowMessage(const Arguments& args);
int PrintTrayIconCentre(const Arguments& args);
int PrintWindowCentre(const Arguments& args);
int PrintChildCentre(const Arguments& args);
int PrintWindowRect(const Arguments& args);
int ListWindows(const Arguments& args);
int WatchWindows(const Arguments& args);
int PrintFocus(const Arguments& args);
int HoldDesktop(const Arguments& args);
int DeafWindow(const Arguments& args);

}  // namespace wintool
