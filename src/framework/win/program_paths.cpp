#include "framework/win/program_paths.h"

#include <algorithm>
#include <vector>

#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

// Paths beyond MAX_PATH exist (long-path prefixes); the system's limit is 32767 units.
constexpr DWORD kMaxPathUnits = 32768;

}  // namespace

WideString ProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) throw Exception(u"The program's own path is unknown: " + SystemErrorText(GetLastError()));
    if (length < buffer.size()) return FromWin(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

WideString ProgramFolder() {
  const WideString path = ProgramPath();
  return path.substr(0, path.find_last_of(u"\\/") + 1);
}

WideString ProcessImagePath(DWORD processId) {
  if (processId == 0) return {};
  // The limited right suffices for the image name and is granted for elevated processes too.
  const TOwnedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return {};
  for (DWORD capacity = MAX_PATH;; capacity = std::min(capacity * 2, kMaxPathUnits)) {
    std::vector<wchar_t> buffer(capacity);
    DWORD length = capacity;
    if (QueryFullProcessImageNameW(process.Get(), 0, buffer.data(), &length)) return FromWin(buffer.data(), length);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || capacity == kMaxPathUnits) return {};
  }
}

}  // namespace quillora
