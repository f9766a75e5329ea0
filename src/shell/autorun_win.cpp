/*
 * Keeps the program's start-at-logon entry, a value under the current user's Run key, in step with
 * a setting. ApplyAutoRun writes or deletes the value, StoredAutoRunCommand reads it back, and
 * AutoRunStartsProgram compares the stored command with the one AutoRunCommand builds, so writing
 * and checking share one format. Each call opens the key again through OpenRunKey with only the
 * access it needs.
 */
#include "shell/autorun_win.h"

#include <windows.h>

#include <vector>

#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr wchar_t kRunKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueName[] = L"Quillora";

TOwnedRegistryKey OpenRunKey(REGSAM access) {
  HKEY key = nullptr;
  // Creating rather than opening means a profile that has no Run key yet still succeeds. The error
  // code comes back as the result, not through GetLastError.
  const LONG result = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, access, nullptr, &key, nullptr);
  if (result != ERROR_SUCCESS)
    throw Exception(u"Opening the registry key for starting with Windows failed: " + SystemErrorText(result));
  return TOwnedRegistryKey(key);
}

}  // namespace

WideString AutoRunCommand(const WideString& programPath) { return u"\"" + programPath + u"\" -autorun"; }

void ApplyAutoRun(bool on, const WideString& programPath) {
  const TOwnedRegistryKey key = OpenRunKey(KEY_SET_VALUE);
  if (on) {
    const WideString command = AutoRunCommand(programPath);
    // The size is in bytes and counts the terminating null: a 10-character command is stored as 22
    // bytes.
    const LONG result = RegSetValueExW(key.Get(), kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(AsWin(command)),
                                       static_cast<DWORD>((command.size() + 1) * sizeof(char16_t)));
    if (result != ERROR_SUCCESS)
      throw Exception(u"Setting the program to start with Windows failed: " + SystemErrorText(result));
    return;
  }
  const LONG result = RegDeleteValueW(key.Get(), kValueName);
  // A missing value already means off, so turning it off twice is no error.
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
    throw Exception(u"Stopping the program from starting with Windows failed: " + SystemErrorText(result));
}

WideString StoredAutoRunCommand() {
  const TOwnedRegistryKey key = OpenRunKey(KEY_QUERY_VALUE);
  DWORD type = 0;
  DWORD size = 0;
  // The first query passes no buffer and only learns the size in bytes. A value of any type but
  // REG_SZ counts as no value.
  if (RegQueryValueExW(key.Get(), kValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return {};
  // One element more than the stored size, zeroed by the vector, ends the text in a null even when
  // the value was stored without one. For example, 22 bytes give 11 + 1 = 12 elements.
  std::vector<wchar_t> value(size / sizeof(wchar_t) + 1);
  if (RegQueryValueExW(key.Get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  return FromWin(value.data());
}

bool AutoRunStartsProgram(const WideString& programPath) {
  const WideString stored = StoredAutoRunCommand();
  const WideString expected = AutoRunCommand(programPath);
  // The lengths are passed explicitly, and TRUE makes the ordinal comparison ignore case.
  return !stored.empty() && CompareStringOrdinal(AsWin(stored), static_cast<int>(stored.size()), AsWin(expected),
                                                 static_cast<int>(expected.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace quillora
