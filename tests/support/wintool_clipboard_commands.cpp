/*
 * Carries out wintool's clipboard commands: reading the Unicode text, writing text or raw bytes in
 * a registered format, and listing the formats present. Each command opens the clipboard through
 * OpenedClipboard, which retries while another program holds it and closes it when its scope ends.
 * Writers fill a movable global block before opening the clipboard, then empty it and hand the
 * block over. Readers copy what they need and close the clipboard before writing to standard
 * output.
 */
#include "wintool_clipboard_commands.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "wintool_console.h"

namespace wintool {
namespace {

constexpr DWORD kOpenRetryMs = 5000;
constexpr DWORD kOpenRetryIntervalMs = 20;

// Another program may hold the clipboard open for a moment: retry instead of failing at once.
bool OpenClipboardPatiently() {
  // The time-out counts from the first attempt, so up to 5000 ms of 20 ms sleeps pass before
  // giving up.
  const ULONGLONG start = GetTickCount64();
  while (!OpenClipboard(nullptr)) {
    if (GetTickCount64() - start >= kOpenRetryMs) {
      WriteError(L"wintool: the clipboard stayed busy");
      return false;
    }
    Sleep(kOpenRetryIntervalMs);
  }
  return true;
}

// Closes only what it opened, and copying is deleted, so each successful open gets exactly one
// close, even on an early return.
class OpenedClipboard {
 public:
  OpenedClipboard() : open_(OpenClipboardPatiently()) {}
  ~OpenedClipboard() {
    if (open_) CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_;
};

}  // namespace

// clipboard-get: the clipboard's Unicode text as UTF-8; fails when there is none.
int PrintClipboardText(const Arguments&) {
  std::wstring text;
  {
    OpenedClipboard clipboard;
    if (!clipboard) return 1;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data) {
      WriteError(L"wintool: the clipboard holds no text");
      return 1;
    }
    const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
    if (!chars) return 1;
    // Bounded by the allocation, in case the text is not terminated.
    const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    text.assign(chars, wcsnlen(chars, capacity));
    GlobalUnlock(data);
  }
  return WriteOut(ToUtf8(text)) ? 0 : 1;
}

// clipboard-set TEXT: replaces the clipboard's contents with TEXT.
int SetClipboardText(const Arguments& args) {
  const std::wstring& text = args.at(0);
  // Counts the terminating null so the block holds a whole C string: for "ab" that is 3 wide
  // characters.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!data) return 1;
  std::memcpy(GlobalLock(data), text.c_str(), bytes);
  GlobalUnlock(data);

  OpenedClipboard clipboard;
  // Once SetClipboardData succeeds the system owns the block, so the block is freed only on
  // failure.
  if (!clipboard || !EmptyClipboard() || !SetClipboardData(CF_UNICODETEXT, data)) {
    GlobalFree(data);
    WriteError(L"wintool: could not set the clipboard");
    return 1;
  }
  return 0;
}

int SetClipboardBytes(const Arguments& args) {
  const UINT format = RegisterClipboardFormatW(args.at(0).c_str());
  const std::wstring& hex = args.at(1);
  // A bad format name or malformed hex returns 2, the code wintool uses for usage errors.
  if (!format || hex.size() % 2 != 0 || hex.find_first_not_of(L"0123456789abcdefABCDEF") != std::wstring::npos) {
    WriteError(L"wintool: clipboard-set-bytes needs a format name and an even number of hex digits");
    return 2;
  }
  const size_t bytes = hex.size() / 2;
  // An empty HEX still asks for a one-byte block.
  HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes ? bytes : 1);
  if (!data) return 1;
  auto* out = static_cast<unsigned char*>(GlobalLock(data));
  // Each pair of digits makes one byte: "0aff" gives 0x0A and then 0xFF.
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  GlobalUnlock(data);

  OpenedClipboard clipboard;
  if (!clipboard || !EmptyClipboard() || !SetClipboardData(format, data)) {
    GlobalFree(data);
    WriteError(L"wintool: could not set the clipboard");
    return 1;
  }
  return 0;
}

// clipboard-formats: one line per format on the clipboard, "<id> <name>".
int PrintClipboardFormats(const Arguments&) {
  std::wstring lines;
  {
    OpenedClipboard clipboard;
    if (!clipboard) return 1;
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
      wchar_t name[256] = L"";
      // Predefined formats have no registered name, so their line is just the number and a space.
      if (GetClipboardFormatNameW(format, name, 256) <= 0) name[0] = 0;
      lines += std::to_wstring(format) + L" " + name + L"\n";
    }
  }
  return WriteOut(ToUtf8(lines)) ? 0 : 1;
}

}  // namespace wintool
