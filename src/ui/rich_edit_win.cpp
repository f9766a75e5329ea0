/*
 * Loads the rich edit library once to get its window class, and feeds rich text bytes to a control
 * through EM_STREAMIN, whose callback copies them from a string in chunks of the size the control
 * asks for.
 */
#include "ui/rich_edit_win.h"

#include <richedit.h>

#include <algorithm>

namespace quillora {
namespace {

struct TRtfSource {
  const std::string* text;
  size_t at = 0;
};

// Each call continues where the last one stopped. For example, 5000 bytes with 4096 wanted per
// call give 4096, then 904, then 0, and the 0 ends the stream.
DWORD CALLBACK ReadRtf(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto& source = *reinterpret_cast<TRtfSource*>(cookie);
  const size_t count = std::min<size_t>(static_cast<size_t>(wanted), source.text->size() - source.at);
  std::copy_n(source.text->data() + source.at, count, buffer);
  source.at += count;
  *given = static_cast<LONG>(count);
  return 0;
}

}  // namespace

const wchar_t* RichEditClass() {
  // Loaded once for the process; the class stays registered while the library is loaded.
  static const bool loaded = LoadLibraryW(L"riched20.dll") != nullptr;
  (void)loaded;
  return RICHEDIT_CLASSW;
}

bool StreamInRtf(HWND control, const std::string& rtf) {
  TRtfSource source{&rtf};
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, &ReadRtf};
  const LRESULT read = SendMessageW(control, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  // An empty string reads nothing, so it returns false.
  return read > 0 && stream.dwError == 0;
}

}  // namespace quillora
