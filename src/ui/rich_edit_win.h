#pragma once
// The rich edit control: its window class, with the library loaded once for the process, and
// rich text handed to it as a stream.
#include <windows.h>

#include <string>

namespace quillora {

const wchar_t* RichEditClass();

// Replaces the control's content with the rich text; true when the control read it whole.
bool StreamInRtf(HWND control, const std::string& rtf);

}  // namespace quillora
