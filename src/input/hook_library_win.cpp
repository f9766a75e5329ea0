#include "input/hook_library_win.h"

#include <cstdint>

#include "framework/exception.h"
#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"

namespace quillora {

THookLibrary::THookLibrary(const WideString& folder) {
  const WideString path = (folder.empty() ? ProgramFolder() : folder) + u"qvh.dll";
  // By its full path only: a library of that name elsewhere on the search path is not ours.
  module_.Reset(LoadLibraryExW(AsWin(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (module_) {
    startHook_ = reinterpret_cast<TStartHook>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), "StartHook")));
    takeNotices_ =
        reinterpret_cast<TTakeNotices>(reinterpret_cast<void*>(GetProcAddress(module_.Get(), "TakeNotices")));
  }
  if (module_)
    releaseHeldKeys_ = reinterpret_cast<TReleaseHeldKeys>(
        reinterpret_cast<void*>(GetProcAddress(module_.Get(), "ReleaseHeldKeys")));
  if (!startHook_ || !takeNotices_ || !releaseHeldKeys_) throw Exception(u"Can't load.");
}

void THookLibrary::SetHooks(HWND noticeWindow, bool on) {
  // Window handles fit in 32 bits on both architectures; the export takes 32-bit arguments.
  const auto window = static_cast<DWORD>(reinterpret_cast<uintptr_t>(noticeWindow));
  const DWORD remove = on ? 0 : 0xFFFFFFFF;
  const bool keyboard = startHook_(window, 0, remove) == 1;
  const bool mouse = startHook_(window, 1, remove) == 1;
  // Removing is done as well as it can be: the hooks go with the library in any case.
  if (!on) return;
  if (!keyboard) throw EHookStartError(u"Installing the keyboard hook failed.");
  if (!mouse) throw EHookStartError(u"Installing the mouse hook failed.");
}

bool THookLibrary::TakeNotice(TNoticeRecord& notice) { return takeNotices_(&notice, 1) == 1; }

void THookLibrary::ReleaseHeldKeys(uint32_t handled) { releaseHeldKeys_(handled); }

}  // namespace quillora
