#pragma once
// wintool commands that read and write the Windows clipboard's Unicode text.
#include "wintool_window_commands.h"

namespace wintool {

int PrintClipboardText(const Arguments& args);
int SetClipboardText(const Arguments& args);
// clipboard-set-bytes FORMAT_NAME HEX: puts the bytes (hex digits) on the clipboard in the
// registered format of that name, as another program could.
int SetClipboardBytes(const Arguments& args);
int PrintClipboardFormats(const Arguments& args);

}  // namespace wintool
