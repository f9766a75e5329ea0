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

std::optional<std::string> WideToAnsiExact(WideStringView wide) {
  if (wide.empty()) return std::string();
  if (wide.size() > INT_MAX) throw Exception(u"Text too long to convert.");
  const auto* source = reinterpret_cast<const wchar_t*>(wide.data());
  const int units = static_cast<int>(wide.size());
  // A UTF-8 system code page holds every character but takes no default-character flag;
  // only broken surrogates make it fail.
  const bool utf8 = GetACP() == CP_UTF8;
  const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultOut = utf8 ? nullptr : &usedDefault;
  const int length = WideCharToMultiByte(CP_ACP, flags, source, units, nullptr, 0, nullptr, usedDefaultOut);
  if (length <= 0 || usedDefault) return std::nullopt;
  std::string out(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, source, units, out.data(), length, nullptr, usedDefaultOut) != length ||
      usedDefault) {
    return std::nullopt;
  }
  // Some code pages map a character without using the default one and still read back
  // differently; only an exact round trip counts.
  if (AnsiToWide(out) != wide) return std::nullopt;
  return out;
}

}  // namespace quillora
