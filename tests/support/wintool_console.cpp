/*
 * Converts text between UTF-16 and UTF-8 with the Windows conversion calls, and writes whole byte
 * strings to the standard handles.
 */
#include "wintool_console.h"

#include <windows.h>

namespace wintool {

std::string ToUtf8(std::wstring_view text) {
  // An empty view returns at once, without calling the conversion.
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
  return result;
}

std::wstring FromUtf8(std::string_view text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
  return result;
}

namespace {

bool WriteAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile may write only part of the bytes, so the loop goes on from where it stopped, and a
    // zero-byte write ends it as a failure instead of spinning.
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0)
      return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool WriteOut(std::string_view bytes) { return WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes); }

void WriteError(std::wstring_view message) {
  // A failed write to standard error is ignored.
  WriteAll(GetStdHandle(STD_ERROR_HANDLE), ToUtf8(message) + "\n");
}

}  // namespace wintool
