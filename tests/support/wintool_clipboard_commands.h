#pragma once
// wintool commands that read and write the Windows clipboard's Unicode text.
#include "wintool_window_commands.h"

namespace wintool {

int PrintClipboardText(const Arguments& args);
int SetClipboardText(const Arguments& args);
int PrintClipboardFormats(const Arguments& args);

}  // namespace wintool
