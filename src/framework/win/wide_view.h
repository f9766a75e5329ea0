#pragma once
// The Win32 boundary: our UTF-16 strings seen as wchar_t, and back.
#include <string>

#include "framework/wide_string.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows code only: wchar_t must be UTF-16");

namespace quillora {

inline const wchar_t* AsWin(const WideString& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
inline wchar_t* AsWin(WideString& text) { return reinterpret_cast<wchar_t*>(text.data()); }
inline WideString FromWin(const wchar_t* text) {
  return text ? WideString(reinterpret_cast<const char16_t*>(text)) : WideString();
}
inline WideString FromWin(const wchar_t* text, size_t length) {
  return WideString(reinterpret_cast<const char16_t*>(text), length);
}

// The text of a Win32 error code, without the trailing line break.
WideString SystemErrorText(unsigned long code);

}  // namespace quillora
