/*
 * Reads a file's version resource and prints the fixed file version, followed by the string values
 * of the first translation the file lists.
 */
#include "wintool_file_commands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "wintool_console.h"

namespace wintool {

int PrintFileVersion(const Arguments& args) {
  const std::wstring path = args[0];
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<BYTE> block(size);
  // A size of 0 means the file has no version resource or could not be read.
  if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
    WriteError(L"wintool: no version information in " + path);
    return 1;
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) {
    WriteError(L"wintool: no fixed version information in " + path);
    return 1;
  }
  std::string out = "FileVersion=" + std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                    std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                    std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                    std::to_string(LOWORD(fixed->dwFileVersionLS)) + "\n";
  // The texts of the first translation the file lists.
  struct Translation {
    WORD language;
    WORD codePage;
  }* translations = nullptr;
  // Without a translation table, only the fixed line is printed.
  if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations), &length) &&
      length >= sizeof(Translation)) {
    wchar_t prefix[64];
    // Language 0x0409 with code page 0x04b0 gives the prefix \StringFileInfo\040904b0\.
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translations[0].language, translations[0].codePage);
    for (const wchar_t* name : {L"CompanyName", L"ProductName", L"FileVersion", L"ProductVersion"}) {
      wchar_t* value = nullptr;
      // Names the file does not carry are skipped.
      if (VerQueryValueW(block.data(), (std::wstring(prefix) + name).c_str(), reinterpret_cast<void**>(&value),
                         &length) &&
          value)
        out += "Text." + ToUtf8(name) + "=" + ToUtf8(value) + "\n";
    }
  }
  return WriteOut(out) ? 0 : 1;
}

}  // namespace wintool
