/*
 * Turns a Win32 error code into the system's message, or "System error N" when there is none, with
 * trailing line breaks, spaces and periods cut off, so "Access is denied.\r\n" becomes "Access is
 * denied".
 */
#include <windows.h>

#include "framework/win/wide_view.h"

namespace quillora {

WideString SystemErrorText(unsigned long code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  WideString text = length ? FromWin(buffer, length) : u"System error " + Utf8ToWide(std::to_string(code));
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ' || text.back() == u'.'))
    text.pop_back();
  return text;
}

}  // namespace quillora
