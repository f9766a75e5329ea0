// clip_source.exe: another program copying to the clipboard, for the clipboard monitor's tests
// and scenarios. Its own hidden window owns what it copies.
//
//   clip_source [--text T] [--text-size N] [--rtf T] [--html T] [--format NAME=T] [--dib W H] [--files A;B]
//               [--private] [--no-history] [--no-cloud] [--ole] [--hold-ms N] [--stay-ms N]
//   clip_source --race N --text T --then-private S
//   clip_source --text-size N --burst NAME COUNT EVERY_MS
//
// Copies the given formats in one go (--private adds the marker clipboard tools respect;
// --no-history and --no-cloud put the DWORD 0 under those formats), then keeps the clipboard
// open for --hold-ms without changing it, then keeps its window (the clipboard's owner) alive
// for --stay-ms. Prints "copied", "held" and "released" as it goes. --ole copies through an OLE
// data object instead (OleSetClipboard), as programs built on OLE do.
//
// --race: N rounds of a copy racing a clipboard tool's read. Round k copies "T k" (text and a
// few formats of its own, the first of them rendered only when asked for); the moment a
// tool asks for it, the copy is replaced by "S k" in the same formats, marked private with
// every marker, as soon as the clipboard can be opened. Prints "round k: read" or "round k:
// unread" (nobody read the copy within 5 s).
//
// --burst: COUNT copies EVERY_MS apart, each text headed by the line "NAME copy k"; a copy
// waits for the clipboard while another program holds it open. Prints "copied k".
#include <windows.h>

#include <ole2.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "clipboard/win/data_object_win.h"

namespace {

struct TBlock {
  UINT format;
  std::vector<unsigned char> bytes;
};

std::string Narrow(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
  return result;  // with its terminating zero
}

TBlock Bytes(UINT format, const void* data, size_t size) {
  const auto* begin = static_cast<const unsigned char*>(data);
  return {format, std::vector<unsigned char>(begin, begin + size)};
}

TBlock UnicodeText(const std::wstring& text) {
  return Bytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

TBlock AnsiBlock(UINT format, const std::wstring& text) {
  const std::string ansi = Narrow(text);
  return Bytes(format, ansi.data(), ansi.size());
}

TBlock Dib(int width, int height) {
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  header.biSizeImage = static_cast<DWORD>(pixels);
  std::vector<unsigned char> bytes(sizeof header + pixels);
  std::memcpy(bytes.data(), &header, sizeof header);
  for (size_t i = 0; i < pixels; ++i) bytes[sizeof header + i] = static_cast<unsigned char>(i * 7);
  return {CF_DIB, std::move(bytes)};
}

TBlock Files(const std::wstring& list) {
  std::vector<unsigned char> bytes(sizeof(DROPFILES));
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(bytes.data(), &header, sizeof header);
  std::wstring names = list;
  for (wchar_t& c : names)
    if (c == L';') c = L'\0';
  names.push_back(L'\0');
  names.push_back(L'\0');
  const auto* raw = reinterpret_cast<const unsigned char*>(names.data());
  bytes.insert(bytes.end(), raw, raw + names.size() * sizeof(wchar_t));
  return {CF_HDROP, std::move(bytes)};
}

bool Put(const TBlock& block) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.bytes.size() ? block.bytes.size() : 1);
  if (!memory) return false;
  if (void* target = GlobalLock(memory)) {
    if (!block.bytes.empty()) std::memcpy(target, block.bytes.data(), block.bytes.size());
    GlobalUnlock(memory);
  }
  if (SetClipboardData(block.format, memory)) return true;
  GlobalFree(memory);
  return false;
}

bool OpenWithRetry(HWND window, DWORD pauseMs = 10) {
  const ULONGLONG end = GetTickCount64() + 2000;
  do {
    if (OpenClipboard(window)) return true;
    Sleep(pauseMs);
  } while (GetTickCount64() < end);
  return false;
}

void Serve(DWORD milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (;;) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
  }
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// ---- The race of an ordinary copy and a marked one

constexpr int kRaceFormats = 8;

UINT RaceFormat(int index) {
  return RegisterClipboardFormatW((L"Quillora Race " + std::to_wstring(index)).c_str());
}

// The copy of a round: text, and the race formats holding the same text.
std::vector<TBlock> RaceCopy(const std::wstring& text) {
  std::vector<TBlock> blocks;
  for (int i = 1; i < kRaceFormats; ++i) blocks.push_back(AnsiBlock(RaceFormat(i), text));
  blocks.push_back(UnicodeText(text));
  blocks.push_back(AnsiBlock(CF_TEXT, text));
  return blocks;
}

struct TRace {
  std::vector<TBlock> delayed;  // rendered on request
  bool asked = false;
};
TRace race;

LRESULT CALLBACK RaceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_RENDERFORMAT) {
    for (const TBlock& block : race.delayed)
      if (block.format == static_cast<UINT>(wParam)) Put(block);
    race.asked = true;
    return 0;
  }
  if (message == WM_RENDERALLFORMATS) return 0;  // the marked copy replaces it anyway
  return DefWindowProcW(window, message, wParam, lParam);
}

int Race(HWND window, int rounds, const std::wstring& text, const std::wstring& secret) {
  const DWORD zero = 0;
  for (int round = 1; round <= rounds; ++round) {
    const std::wstring suffix = L" " + std::to_wstring(round);
    // The first race format only on request: the request tells that a tool reads the copy now.
    race.delayed = {AnsiBlock(RaceFormat(0), text + suffix)};
    race.asked = false;
    if (!OpenWithRetry(window)) return 4;
    EmptyClipboard();
    SetClipboardData(race.delayed[0].format, nullptr);
    for (const TBlock& block : RaceCopy(text + suffix)) Put(block);
    CloseClipboard();
    const ULONGLONG deadline = GetTickCount64() + 5000;
    while (!race.asked && GetTickCount64() < deadline) Serve(1);

    // At once: the tool may still be reading, one opening or several.
    std::vector<TBlock> marked = RaceCopy(secret + suffix);
    marked.insert(marked.begin(), AnsiBlock(RaceFormat(0), secret + suffix));
    marked.push_back(Bytes(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), &zero, sizeof zero));
    marked.push_back(Bytes(RegisterClipboardFormatW(L"CanIncludeInClipboardHistory"), &zero, sizeof zero));
    marked.push_back(Bytes(RegisterClipboardFormatW(L"CanUploadToCloudClipboard"), &zero, sizeof zero));
    if (!OpenWithRetry(window, 0)) return 6;
    EmptyClipboard();
    bool ok = true;
    for (const TBlock& block : marked) ok = Put(block) && ok;
    CloseClipboard();
    if (!ok) return 5;
    std::printf("round %d: %s\n", round, race.asked ? "read" : "unread");
    std::fflush(stdout);
    // Longer than a capture delay: the next round is a change of its own.
    Serve(800);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<TBlock> blocks;
  DWORD holdMs = 0;
  DWORD stayMs = 0;
  bool ole = false;
  int raceRounds = 0;
  std::wstring raceText;
  std::wstring raceSecret;
  std::wstring burstName;
  int burstCount = 0;
  DWORD burstEveryMs = 0;
  const auto next = [&](int& i) -> std::wstring { return i + 1 < argc ? argv[++i] : L""; };
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--text") {
      const std::wstring text = next(i);
      raceText = text;
      blocks.push_back(UnicodeText(text));
      blocks.push_back(AnsiBlock(CF_TEXT, text));
    } else if (option == L"--text-size") {
      // A long text of that many characters, in lines of 80.
      const size_t size = static_cast<size_t>(_wtoi(next(i).c_str()));
      std::wstring text;
      text.reserve(size);
      for (size_t c = 0; c < size; ++c) text.push_back(c % 81 == 80 ? L'\n' : static_cast<wchar_t>(L'a' + c % 26));
      blocks.push_back(UnicodeText(text));
      blocks.push_back(AnsiBlock(CF_TEXT, text));
    } else if (option == L"--rtf") {
      blocks.push_back(AnsiBlock(RegisterClipboardFormatW(L"Rich Text Format"), next(i)));
    } else if (option == L"--html") {
      blocks.push_back(AnsiBlock(RegisterClipboardFormatW(L"HTML Format"), next(i)));
    } else if (option == L"--format") {
      const std::wstring pair = next(i);
      const size_t equals = pair.find(L'=');
      const std::wstring name = pair.substr(0, equals);
      blocks.push_back(AnsiBlock(RegisterClipboardFormatW(name.c_str()),
                                 equals == std::wstring::npos ? L"" : pair.substr(equals + 1)));
    } else if (option == L"--dib") {
      const int width = _wtoi(next(i).c_str());
      const int height = _wtoi(next(i).c_str());
      blocks.push_back(Dib(width, height));
    } else if (option == L"--files") {
      blocks.push_back(Files(next(i)));
    } else if (option == L"--private") {
      const DWORD zero = 0;
      blocks.push_back(
          Bytes(RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing"), &zero, sizeof zero));
    } else if (option == L"--no-history" || option == L"--no-cloud") {
      const DWORD zero = 0;
      const wchar_t* name = option == L"--no-history" ? L"CanIncludeInClipboardHistory" : L"CanUploadToCloudClipboard";
      blocks.push_back(Bytes(RegisterClipboardFormatW(name), &zero, sizeof zero));
    } else if (option == L"--ole") {
      ole = true;
    } else if (option == L"--race") {
      raceRounds = _wtoi(next(i).c_str());
    } else if (option == L"--then-private") {
      raceSecret = next(i);
    } else if (option == L"--burst") {
      burstName = next(i);
      burstCount = _wtoi(next(i).c_str());
      burstEveryMs = static_cast<DWORD>(_wtoi(next(i).c_str()));
    } else if (option == L"--hold-ms") {
      holdMs = static_cast<DWORD>(_wtoi(next(i).c_str()));
    } else if (option == L"--stay-ms") {
      stayMs = static_cast<DWORD>(_wtoi(next(i).c_str()));
    } else {
      std::fwprintf(stderr, L"clip_source: unknown option %ls\n", option.c_str());
      return 2;
    }
  }

  WNDCLASSW wc{};
  wc.lpfnWndProc = raceRounds > 0 ? RaceWindowProc : DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"QvClipSource";
  RegisterClassW(&wc);
  const HWND window = CreateWindowExW(0, wc.lpszClassName, L"clip_source", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                      wc.hInstance, nullptr);
  if (!window) return 3;
  if (raceRounds > 0) {
    if (raceText.empty() || raceSecret.empty()) {
      std::fwprintf(stderr, L"clip_source: --race needs --text and --then-private\n");
      return 2;
    }
    const int result = Race(window, raceRounds, raceText, raceSecret);
    Serve(stayMs);
    DestroyWindow(window);
    return result;
  }

  if (ole) {
    if (FAILED(OleInitialize(nullptr))) return 7;
    {
      quillora::TComPtr<IDataObject> data = quillora::CreateCommonDataObject();
      for (const TBlock& block : blocks)
        quillora::AddGlobalData(*data, static_cast<CLIPFORMAT>(block.format), block.bytes.data(), block.bytes.size());
      if (FAILED(OleSetClipboard(data.Get()))) return 5;
    }
    Say("copied");
    Serve(stayMs);
    // Whatever is still asked for stays on the clipboard after the end.
    OleFlushClipboard();
    DestroyWindow(window);
    OleUninitialize();
    return 0;
  }
  for (int k = 1; k <= burstCount; ++k) {
    if (k > 1) Sleep(burstEveryMs);
    const std::wstring head = burstName + L" copy " + std::to_wstring(k) + L"\n";
    if (!OpenWithRetry(window)) return 4;
    EmptyClipboard();
    bool ok = true;
    for (const TBlock& block : blocks) {
      if (block.format != CF_UNICODETEXT && block.format != CF_TEXT) {
        ok = Put(block) && ok;
        continue;
      }
      // The head goes before the text (its terminating zero stays at the end).
      TBlock headed = block.format == CF_UNICODETEXT ? UnicodeText(head) : AnsiBlock(CF_TEXT, head);
      headed.bytes.resize(headed.bytes.size() - (block.format == CF_UNICODETEXT ? sizeof(wchar_t) : 1));
      headed.bytes.insert(headed.bytes.end(), block.bytes.begin(), block.bytes.end());
      ok = Put(headed) && ok;
    }
    CloseClipboard();
    if (!ok) return 5;
    std::printf("copied %d\n", k);
    std::fflush(stdout);
  }
  if (!blocks.empty() && burstCount == 0) {
    if (!OpenWithRetry(window)) return 4;
    EmptyClipboard();
    bool ok = true;
    for (const TBlock& block : blocks) ok = Put(block) && ok;
    CloseClipboard();
    if (!ok) return 5;
    Say("copied");
  }
  if (holdMs) {
    // At once, before clipboard tools come to read the copy.
    const ULONGLONG closed = GetTickCount64();
    if (!OpenWithRetry(window, 0)) return 6;
    std::printf("held (reopened after %llu ms)\n", GetTickCount64() - closed);
    std::fflush(stdout);
    Sleep(holdMs);  // holding the clipboard is the point: no messages served meanwhile
    CloseClipboard();
    Say("released");
  }
  Serve(stayMs);
  DestroyWindow(window);
  return 0;
}
