// The system code page (CP_ACP) <-> UTF-16.
#include <windows.h>

#include <climits>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {

WideString AnsiToWide(std::string_view ansi) {
  if (ansi.empty()) return {};
  if (ansi.size() > INT_MAX) throw Exception(u"Text too long to convert.");
  const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
  WideString out(static_cast<size_t>(length), u'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), AsWin(out), length);
  return out;
}

std::string WideToAnsi(WideStringView wide) {
  if (wide.empty()) return {};
  if (wide.size() > INT_MAX) throw Exception(u"Text too long to convert.");
  const auto* source = reinterpret_cast<const wchar_t*>(wide.data());
  const int units = static_cast<int>(wide.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, source, units, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, source, units, out.data(), length, nullptr, nullptr);
  return out;
}

}  // namespace quillora
