#pragma once
// The hook library "qvh.dll" from the program's folder, and its one export.
#include <windows.h>

#include "framework/wide_string.h"

namespace quillora {

class THookLibrary {
 public:
  // Loads the library beside the program (or from folder, when given); "Can't load." when it
  // or its export is missing.
  explicit THookLibrary(const WideString& folder = WideString());
  ~THookLibrary();
  THookLibrary(const THookLibrary&) = delete;
  THookLibrary& operator=(const THookLibrary&) = delete;

  // Installs or removes both hooks, kind 0 then kind 1, reporting to the window.
  void SetHooks(HWND noticeWindow, bool on);

 private:
  using TStartHook = DWORD(WINAPI*)(DWORD window, DWORD kind, DWORD remove);
  HMODULE module_ = nullptr;
  TStartHook startHook_ = nullptr;
};

// The folder of the running program, with a trailing backslash.
WideString ProgramFolder();

}  // namespace quillora
