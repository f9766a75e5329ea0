#include "input/hook_library_win.h"

#include <cstdint>
#include <vector>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {

WideString ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw Exception(u"The program's own path is unknown: " + SystemErrorText(GetLastError()));
    if (length < buffer.size()) {
      const WideString path = FromWin(buffer.data(), length);
      return path.substr(0, path.find_last_of(u"\\/") + 1);
    }
    buffer.resize(buffer.size() * 2);
  }
}

THookLibrary::THookLibrary(const WideString& folder) {
  const WideString path = (folder.empty() ? ProgramFolder() : folder) + u"qvh.dll";
  // By its full path only: a library of that name elsewhere on the search path is not ours.
  module_ = LoadLibraryExW(AsWin(path), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module_) {
    startHook_ = reinterpret_cast<TStartHook>(reinterpret_cast<void*>(GetProcAddress(module_, "StartHook")));
    takeNotices_ = reinterpret_cast<TTakeNotices>(reinterpret_cast<void*>(GetProcAddress(module_, "TakeNotices")));
  }
  if (!startHook_ || !takeNotices_) {
    if (module_) FreeLibrary(module_);
    throw Exception(u"Can't load.");
  }
}

THookLibrary::~THookLibrary() { FreeLibrary(module_); }

void THookLibrary::SetHooks(HWND noticeWindow, bool on) {
  // Window handles fit in 32 bits on both architectures; the export takes 32-bit arguments.
  const auto window = static_cast<DWORD>(reinterpret_cast<uintptr_t>(noticeWindow));
  const DWORD remove = on ? 0 : 0xFFFFFFFF;
  startHook_(window, 0, remove);
  startHook_(window, 1, remove);
}

bool THookLibrary::TakeNotice(TNoticeRecord& notice) { return takeNotices_(&notice, 1) == 1; }

}  // namespace quillora
