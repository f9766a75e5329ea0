#pragma once
// wintool's commands about files: what a program file says about itself.
#include "wintool_window_commands.h"

namespace wintool {

// file-version PATH: prints the file's version information, one "NAME=VALUE" a line:
// FileVersion (from the fixed part, "a.b.c.d"), then CompanyName, ProductName, FileVersion
// and ProductVersion texts (as "Text.NAME"). Fails when the file has none.
int PrintFileVersion(const Arguments& args);

}  // namespace wintool
