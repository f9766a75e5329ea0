#pragma once
// The icons of actions as image-list entries: the program's own icons, the system's icons of
// files and programs, and a few kinds looked up once and kept.
#include <windows.h>
#include <commctrl.h>

#include "actions/action_types.h"

namespace quillora {

struct TIconEntry {
  HIMAGELIST List = nullptr;
  int Index = -1;
  bool operator==(const TIconEntry&) const = default;
};

struct TActionIcons {
  TIconEntry Small;
  TIconEntry Large;
};

// The program's own small and large icon lists; an action without an icon of its own shows
// their generic action icon.
void SetProgramImageLists(HIMAGELIST small, HIMAGELIST large);
// The small one (none before the program made them).
HIMAGELIST ProgramSmallImageList();
constexpr int kGenericActionIcon = 10;

// Makes the program's own lists from its icon resources (each icon at its index, the indices
// it has no icon for holding the generic one), sized for the system DPI, and hands them to
// SetProgramImageLists for its life; none are handed when a resource is missing.
class TProgramImageLists {
 public:
  TProgramImageLists();
  ~TProgramImageLists();
  TProgramImageLists(const TProgramImageLists&) = delete;
  TProgramImageLists& operator=(const TProgramImageLists&) = delete;

 private:
  HIMAGELIST small_ = nullptr;
  HIMAGELIST large_ = nullptr;
};

// The system's icons for a file: the path must exist unless useAttributes is set (then only
// its extension counts). None when the system has no icon for it.
TActionIcons ShellIcons(const WideString& path, bool useAttributes);

// The icons for one of the cached kinds (".html" document, ".eml" document, the two
// browsers), looked up on first use and kept for the life of the process. The runtime tells
// where the browsers are (none: their icons are not found).
TActionIcons CachedIcons(int32_t kind, IActionRuntime* runtime);

// What the action shows: its own choice resolved, else the generic action icon. The runtime
// expands the paths and finds the browsers (none: paths as stored, no browser icons).
TActionIcons ResolveActionIcons(TAction& action, IActionRuntime* runtime);

}  // namespace quillora
