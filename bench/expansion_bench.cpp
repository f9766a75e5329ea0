// How long a typed command takes to become its text in another program, and how much private
// memory the resident program holds. The bench seeds a database of text actions, starts
// notepad and quillora.exe, types each command's keys as a user would (untagged SendInput),
// presses the default main trigger and times from the trigger's SendInput until notepad's edit
// holds exactly the expansion, with the moments in between that can be seen from outside (the
// first key erased, the clipboard changed, the command gone, the user's clipboard back, keyboard
// reporting on again as the block shared with the hook library shows it, and the clipboard back
// counted from the moment notepad held the paste, by when it had read the clipboard).
// Baselines from the same run: the text inserted by notepad itself (EM_REPLACESEL), the bench's
// own paste (clipboard, then one SendInput of Shift+Insert) and, for the short text, the text
// typed by one SendInput call. Memory: the program's private bytes at idle beside notepad's and
// an empty Win32 program's (expansion_bench_empty.exe: this file built with
// QUILLORA_EMPTY_WINDOW_PROGRAM, a window and a message loop) at the same moment.
//   expansion_bench [--quick] [--actions COUNT] [--program PATH]
// --quick: two runs each and 1,000 actions, to check that it runs; --actions: another count;
// --program: another quillora.exe (default: the build folder's).
// The program keeps its data in the user's data folder, which no environment variable moves:
// the bench sets the folder found there aside for the run and puts it back afterwards.
#include <windows.h>

constexpr wchar_t kEmptyWindowClass[] = L"QvBenchEmptyWindow";

#ifdef QUILLORA_EMPTY_WINDOW_PROGRAM

namespace {

LRESULT CALLBACK EmptyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = EmptyWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kEmptyWindowClass;
  if (!RegisterClassExW(&windowClass)) return 1;
  if (!CreateWindowExW(0, kEmptyWindowClass, L"empty", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100,
                       nullptr, nullptr, windowClass.hInstance, nullptr))
    return 1;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

#else

#include <psapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "hook/hook_protocol.h"
#include "input/keystrokes_win.h"
#include "input/shortcut_code.h"
#include "actions/win/action_database_win.h"
#include "shell/global_context_win.h"
#include "shell/preferences.h"
#include "sample_text.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr wchar_t kMainWindowClass[] = L"TFormMain";
constexpr char16_t kDatabaseFileName[] = u"user.qdb";
constexpr char16_t kSetAsideSuffix[] = u".expansion-bench-saved";
constexpr wchar_t kRunMarkerFileName[] = L"expansion-bench-run";
constexpr auto kExpansionTimeout = std::chrono::seconds(10);
constexpr auto kStartTimeout = std::chrono::seconds(60);

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fails loudly: a benchmark whose premise is broken must not print figures.
void Require(bool condition, const std::string& what) {
  if (!condition) throw Exception("benchmark check failed: " + what);
}

// ---- texts and actions ----

const WideString kShortText = u"Thanks for your note";
// Three letters, like the commands users type ("sig"): each typed letter costs one erasing
// key, which the target handles at its own pace.
constexpr char kShortCommand[] = "thx";
constexpr char kLongCommand[] = "lng";
constexpr char kProbeCommand[] = "xbprobe";
const WideString kProbeText = u"probe answered";

// What qdbtool's add-text does, for many actions at once (one process start per action would
// take the whole time budget), except that the description is only the text's beginning: it is
// held in memory with the index, and users describe actions in a few words.
void AddTextAction(TActionList& list, const std::string& command, const WideString& text) {
  auto action = std::make_unique<TActionSubstituteText>();
  action->NewIdentity();
  action->SetCommand(command);
  action->SetText(text);
  action->SetDescription(text.substr(0, 60));
  action->MarkModified();
  list.Add(std::move(action));
}

// The store actions read their bodies from, for this scope.
class TBodyStoreInUse {
 public:
  explicit TBodyStoreInUse(TActionDatabase& store) { SetActionBodyStore(&store); }
  ~TBodyStoreInUse() { SetActionBodyStore(nullptr); }
  TBodyStoreInUse(const TBodyStoreInUse&) = delete;
  TBodyStoreInUse& operator=(const TBodyStoreInUse&) = delete;
};

void SeedDatabase(const WideString& path, size_t actionCount, const WideString& longText) {
  TActionDatabaseFile storage(path);
  storage.Open(true);
  TActionList root(nullptr, true);
  storage.LoadIndex(root);
  const TBodyStoreInUse bodies(storage);
  AddTextAction(root, kShortCommand, kShortText);
  AddTextAction(root, kLongCommand, longText);
  AddTextAction(root, kProbeCommand, kProbeText);
  for (size_t i = root.Count(); i < actionCount; ++i) {
    const WideString number = Utf8ToWide(std::to_string(i));
    AddTextAction(root, "f" + std::to_string(i),
                  u"Dear customer,\r\nthank you for your message number " + number +
                      u". We will answer it shortly.\r\nBest regards");
  }
  Require(storage.Save(root), "the seeded database was saved");
}

// ---- the data folder ----

WideString LocalApplicationData() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path);
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, &CoTaskMemFree);
  if (FAILED(result)) throw Exception(u"The system has no local application-data folder.");
  return FromWin(path);
}

// Sets the program's data folder aside and gives the run an empty one; at the end the run's
// folder goes and the user's comes back. The run's folder carries a marker file, so that the
// next run can tell it from the user's data when a run was killed before putting things back.
class TDataFolderForRun {
 public:
  TDataFolderForRun()
      : folder_(fs::path(AsWin(LocalApplicationData())) / AsWin(WideString(kDataFolderMaker)) /
                AsWin(WideString(kDataFolderProgram))),
        aside_(folder_.wstring() + AsWin(WideString(kSetAsideSuffix))) {
    if (fs::exists(folder_ / kRunMarkerFileName)) fs::remove_all(folder_);
    if (fs::exists(aside_)) {
      if (fs::exists(folder_))
        throw Exception(u"A data folder set aside by an earlier run is still at " + FromWin(aside_.c_str()) +
                        u", and another one is in its place: sort them out by hand first.");
      fs::rename(aside_, folder_);
    }
    if (fs::exists(folder_)) {
      fs::rename(folder_, aside_);
      setAside_ = true;
    }
    try {
      fs::create_directories(folder_);
      TFileStream::CreateNew(FromWin((folder_ / kRunMarkerFileName).c_str()));
    } catch (...) {
      PutBack();
      throw;
    }
  }
  ~TDataFolderForRun() {
    try {
      PutBack();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "expansion_bench: the data folder was not put back: %s\n", error.what());
    }
  }
  TDataFolderForRun(const TDataFolderForRun&) = delete;
  TDataFolderForRun& operator=(const TDataFolderForRun&) = delete;

  WideString DatabasePath() const { return FromWin((folder_ / AsWin(WideString(kDatabaseFileName))).c_str()); }

 private:
  void PutBack() {
    fs::remove_all(folder_);
    if (setAside_) fs::rename(aside_, folder_);
    setAside_ = false;
  }

  fs::path folder_;
  fs::path aside_;
  bool setAside_ = false;
};

// ---- processes ----

WideString OwnPath() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return FromWin(path.data(), length);
    path.resize(path.size() * 2);
  }
}

// The top-level window of the class that belongs to the process, if it has one yet.
HWND FindProcessWindow(const wchar_t* windowClass, DWORD processId) {
  for (HWND window = FindWindowExW(nullptr, nullptr, windowClass, nullptr); window;
       window = FindWindowExW(nullptr, window, windowClass, nullptr)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == processId) return window;
  }
  return nullptr;
}

struct TPrivateMemory {
  size_t Bytes = 0;
  const char* Source = "";
};

// The command of the menu item with the caption (without its "&"), searched depth first.
std::optional<UINT> MenuCommand(HMENU menu, const WideString& caption) {
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (const std::optional<UINT> found = MenuCommand(sub, caption)) return found;
      continue;
    }
    wchar_t text[128] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    WideString plain;
    for (const wchar_t* c = text; *c && *c != L'\t'; ++c)
      if (*c != L'&') plain += static_cast<char16_t>(*c);
    if (plain == caption) return GetMenuItemID(menu, i);
  }
  return std::nullopt;
}

// A started program: waits for its window at the start, asks it to close at the end and ends
// it when it does not.
class TProgram {
 public:
  TProgram(const char* name, const WideString& path, const WideString& arguments, const wchar_t* windowClass)
      : name_(name) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    WideString commandLine = u"\"" + path + u"\"" + (arguments.empty() ? u"" : u" " + arguments);
    std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back(L'\0');
    if (!CreateProcessW(AsWin(path), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
      throw Exception(std::string(name) + " did not start: " + WideToUtf8(FromWin(AsWin(path))));
    const auto start = Clock::now();
    while (!(window_ = FindProcessWindow(windowClass, process_.dwProcessId))) {
      DWORD exitCode = 0;
      if (GetExitCodeProcess(process_.hProcess, &exitCode) && exitCode != STILL_ACTIVE) {
        Release();
        throw Exception(std::string(name) + " ended at its start with status " + std::to_string(exitCode) +
                        (exitCode == 0 ? " (another instance runs?)" : ""));
      }
      if (Clock::now() - start > kStartTimeout) {
        Stop();
        throw Exception(std::string(name) + "'s window did not appear");
      }
      Sleep(20);
    }
  }
  ~TProgram() { Stop(); }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  HWND Window() const { return window_; }
  HANDLE Process() const { return process_.hProcess; }

  // Private bytes now: PROCESS_MEMORY_COUNTERS_EX.PrivateUsage. Wine fills only the older
  // structure (cb stays at its size, PrivateUsage 0); there the commit charge, PagefileUsage,
  // stands in: on Windows it is the same private memory.
  TPrivateMemory PrivateMemory() const {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(process_.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
      throw Exception(std::string("no memory figures for ") + name_);
    if (counters.cb >= sizeof counters && counters.PrivateUsage != 0) return {counters.PrivateUsage, "PrivateUsage"};
    return {counters.PagefileUsage, "PagefileUsage (no PrivateUsage here)"};
  }

  // Ends the program the way the user does, through the menu item captioned "Exit" (closing the
  // window may only hide it); says how it ended.
  std::string Exit(DWORD milliseconds) {
    std::string how;
    if (const std::optional<UINT> command = MenuCommand(GetMenu(window_), u"Exit")) {
      PostMessageW(window_, WM_COMMAND, *command, 0);
      how = "through its Exit menu item";
    } else {
      // Another process's menu can't be read under Wine: end it as the session's end does,
      // and the system after it.
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(window_, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, milliseconds, &answer);
      SendMessageTimeoutW(window_, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, milliseconds, &answer);
      TerminateProcess(process_.hProcess, 0);
      how = "as at the session's end (its menu could not be read from here)";
    }
    if (WaitForSingleObject(process_.hProcess, milliseconds) != WAIT_OBJECT_0) how += ", but did not end in time";
    Stop();
    return how;
  }

 private:
  void Stop() {
    if (!process_.hProcess) return;
    if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
      PostMessageW(window_, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    }
    Release();
  }
  void Release() {
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
    process_ = {};
  }

  const char* name_;
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

class TNotepad {
 public:
  TNotepad() : program_("notepad", SystemNotepad(), {}, L"Notepad") {
    for (int i = 0; i < 500 && !edit_; ++i) {
      edit_ = FindWindowExW(program_.Window(), nullptr, L"Edit", nullptr);
      if (!edit_) Sleep(20);
    }
    Require(edit_ != nullptr, "notepad has an edit control");
  }
  ~TNotepad() { SendMessageW(edit_, EM_SETMODIFY, FALSE, 0); }

  TProgram& Program() { return program_; }
  HWND Edit() const { return edit_; }

  void Clear() {
    SetWindowTextW(edit_, L"");
    SendMessageW(edit_, EM_SETMODIFY, FALSE, 0);
  }
  void Focus() {
    TKeystrokeSender::ForceForegroundWindow(program_.Window());
    SetFocus(edit_);
  }
  size_t Length() const { return static_cast<size_t>(SendMessageW(edit_, WM_GETTEXTLENGTH, 0, 0)); }
  WideString Text() const {
    std::vector<wchar_t> buffer(Length() + 2);
    const LRESULT length = SendMessageW(edit_, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    return FromWin(buffer.data(), static_cast<size_t>(length));
  }
  bool Holds(const WideString& text) const { return Length() == text.size() && Text() == text; }

  // Polls about every millisecond until the edit holds exactly the text; the time since start,
  // or nothing on time-out.
  std::optional<double> WaitUntilHolds(const WideString& text, Clock::time_point start) const {
    while (Clock::now() - start < kExpansionTimeout) {
      if (Holds(text)) return MillisecondsSince(start);
      Sleep(1);
    }
    return std::nullopt;
  }

 private:
  static WideString SystemNotepad() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    Require(length > 0 && length < MAX_PATH, "the system folder is known");
    return FromWin(folder, length) + u"\\notepad.exe";
  }

  TProgram program_;
  HWND edit_ = nullptr;
};

// ---- input ----

INPUT KeyInput(uint16_t virtualKey, bool up, ULONG_PTR tag) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  const bool extended = (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT ||
                        virtualKey == VK_DELETE;
  input.ki.dwFlags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
  input.ki.dwExtraInfo = tag;
  return input;
}

void SendInputs(const std::vector<INPUT>& inputs) {
  const UINT sent = SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
  Require(sent == inputs.size(), "SendInput took every event");
}

// A key chord as a user presses it: modifiers down, key down and up, modifiers up.
std::vector<INPUT> ChordInputs(uint16_t virtualKey, ShortcutModifiers modifiers, ULONG_PTR tag) {
  std::vector<uint16_t> held;
  if (modifiers & kModifierCtrl) held.push_back(VK_CONTROL);
  if (modifiers & kModifierAlt) held.push_back(VK_MENU);
  if (modifiers & kModifierShift) held.push_back(VK_SHIFT);
  std::vector<INPUT> inputs;
  for (uint16_t key : held) inputs.push_back(KeyInput(key, false, tag));
  inputs.push_back(KeyInput(virtualKey, false, tag));
  inputs.push_back(KeyInput(virtualKey, true, tag));
  for (auto key = held.rbegin(); key != held.rend(); ++key) inputs.push_back(KeyInput(*key, true, tag));
  return inputs;
}

// Types the command key by key, untagged, waiting each time until notepad shows the character
// (so the program's hook has seen it too, as with a user's typing).
void TypeLikeUser(TNotepad& notepad, const std::string& command) {
  WideString shown;
  for (char c : command) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
    Require(scan != -1 && (scan & 0xFF00) == 0, "the command's characters are plain keys");
    SendInputs(ChordInputs(static_cast<uint16_t>(scan & 0xFF), kModifierNone, 0));
    shown += static_cast<char16_t>(c);
    Require(notepad.WaitUntilHolds(shown, Clock::now()).has_value(), "notepad shows the typed command");
  }
}

// The same text as one SendInput call of key presses, tagged as the program's own so that
// its hook lets it pass unread.
void TypeInOneCall(const WideString& text) {
  std::vector<INPUT> inputs;
  for (char16_t c : text) {
    if (c == u'\r') continue;
    TKeystrokeSender::AppendCharacter(inputs, c, false);
    TKeystrokeSender::AppendCharacter(inputs, c, true);
  }
  SendInputs(inputs);
}

// ---- the clipboard ----

// The clipboard open for this scope; retried, since the program may hold it a moment.
class TOpenClipboard {
 public:
  TOpenClipboard() {
    for (int attempt = 0; attempt < 200 && !open_; ++attempt) {
      open_ = OpenClipboard(nullptr);
      if (!open_) Sleep(5);
    }
    Require(open_, "the clipboard could be opened");
  }
  ~TOpenClipboard() { CloseClipboard(); }
  TOpenClipboard(const TOpenClipboard&) = delete;
  TOpenClipboard& operator=(const TOpenClipboard&) = delete;

 private:
  bool open_ = false;
};

// A global memory block locked for this scope.
class TGlobalLock {
 public:
  explicit TGlobalLock(HANDLE block) : block_(block), data_(block ? GlobalLock(block) : nullptr) {}
  ~TGlobalLock() {
    if (data_) GlobalUnlock(block_);
  }
  TGlobalLock(const TGlobalLock&) = delete;
  TGlobalLock& operator=(const TGlobalLock&) = delete;

  void* Data() const { return data_; }

 private:
  HANDLE block_;
  void* data_;
};

// Plain Unicode text, as another program copies it.
void PutClipboardText(const WideString& text) {
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  std::unique_ptr<void, decltype(&GlobalFree)> block(GlobalAlloc(GMEM_MOVEABLE, bytes), &GlobalFree);
  Require(block != nullptr, "clipboard memory");
  {
    const TGlobalLock lock(block.get());
    Require(lock.Data() != nullptr, "clipboard memory locked");
    std::memcpy(lock.Data(), AsWin(text), bytes);
  }
  const TOpenClipboard open;
  EmptyClipboard();
  Require(SetClipboardData(CF_UNICODETEXT, block.get()) != nullptr, "the clipboard took the text");
  block.release();  // the clipboard's now
}

std::optional<WideString> ClipboardText() {
  const TOpenClipboard open;
  const TGlobalLock lock(GetClipboardData(CF_UNICODETEXT));
  if (!lock.Data()) return std::nullopt;
  return FromWin(static_cast<const wchar_t*>(lock.Data()));
}

// ---- figures ----

struct TFigures {
  std::vector<double> Samples;
  int Failures = 0;

  double Percentile(double fraction) const {
    if (Samples.empty()) return -1;
    std::vector<double> sorted = Samples;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank.
    const size_t rank = static_cast<size_t>(std::max(1.0, std::ceil(fraction * sorted.size())));
    return sorted[std::min(rank, sorted.size()) - 1];
  }
  double Median() const { return Percentile(0.5); }
  double P95() const { return Percentile(0.95); }
};

void PrintFigures(const char* what, const TFigures& figures) {
  std::printf("  %-40s median %8.2f ms   p95 %8.2f ms   (%zu runs", what, figures.Median(), figures.P95(),
              figures.Samples.size());
  if (figures.Failures) std::printf(", %d timed out", figures.Failures);
  std::printf(")\n");
}

double Ratio(const TFigures& measured, const TFigures& baseline) {
  return measured.Median() / std::max(baseline.Median(), 0.001);
}

double Megabytes(size_t bytes) { return bytes / (1024.0 * 1024.0); }

// ---- the program under test ----

struct TTrigger {
  uint16_t VirtualKey = 0;
  ShortcutModifiers Modifiers = 0;
  WideString Name;
};

// The main trigger a fresh data folder gets: the preferences' default.
TTrigger DefaultTrigger() {
  const TPreferences defaults;
  const uint32_t code = defaults.MainHotkey;
  Require(code != 0 && ShortcutKindOf(code) == TShortcutKind::Key, "the default trigger is a key chord");
  return {static_cast<uint16_t>(code & kShortcutCodeMask), ShortcutModifiersOf(code), ShortcutText(code)};
}

struct TExpansionTiming {
  double Complete = -1;      // notepad holds exactly the expansion
  double FirstErased = -1;   // notepad lost the first typed character (the program reacted)
  double ClipboardSet = -1;  // the clipboard changed first (the program put the text there)
  double Erased = -1;        // notepad was first empty (the whole command erased)
  double ClipboardBack = -1;  // the user's clipboard was back: the program is done
  double ReportingOn = -1;    // keyboard reporting back on after the run switched it off
};

struct TExpansionFigures {
  TFigures Complete;
  TFigures FirstErased;
  TFigures ClipboardSet;
  TFigures Erased;
  TFigures ClipboardBack;
  TFigures ReportingOn;
  // The user's clipboard back after notepad held the paste (it had read the clipboard then).
  TFigures ClipboardBackAfterRead;
};

// Keyboard reporting as the program switches it in the block it shares with the hook library.
class TReportingSwitch {
 public:
  bool Open() {
    if (view_) return true;
    mapping_.Reset(OpenFileMappingW(FILE_MAP_READ, FALSE, kSharedBlockName));
    if (mapping_) view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, kSharedBlockSize));
    return static_cast<bool>(view_);
  }
  // Unknown (nothing) until the block is there.
  std::optional<bool> On() const {
    if (!view_) return std::nullopt;
    uint32_t value = 0;
    std::memcpy(&value, view_.Bytes() + kBlockKeyboardReporting, sizeof value);
    return value != 0;
  }

 private:
  TOwnedHandle mapping_;
  TMappedView view_;
};

class TExpansionRunner {
 public:
  TExpansionRunner(TNotepad& notepad, TProgram& program, TTrigger trigger)
      : notepad_(notepad), program_(program), trigger_(std::move(trigger)) {}

  // One typed command with the trigger, timed from the trigger's SendInput; Complete stays
  // negative when notepad did not hold the expansion within the time-out. Waits until the
  // program has given the clipboard back before returning.
  TExpansionTiming Expand(const std::string& command, const WideString& expansion,
                          Clock::duration timeout = kExpansionTimeout) {
    const WideString marker = u"clipboard of the user, run " + Utf8ToWide(std::to_string(++runs_));
    PutClipboardText(marker);
    notepad_.Clear();
    notepad_.Focus();
    TypeLikeUser(notepad_, command);
    const DWORD sequenceBefore = GetClipboardSequenceNumber();
    const std::vector<INPUT> trigger = ChordInputs(trigger_.VirtualKey, trigger_.Modifiers, 0);
    TExpansionTiming timing;
    const auto start = Clock::now();
    reporting_.Open();
    bool reportingWasOff = false;
    // Off from the erasing to the end of the run's output; polled with the rest.
    const auto pollReporting = [&] {
      const std::optional<bool> on = reporting_.On();
      if (!on) return;
      if (!*on) reportingWasOff = true;
      if (*on && reportingWasOff && timing.ReportingOn < 0) timing.ReportingOn = MillisecondsSince(start);
    };
    SendInputs(trigger);
    while (Clock::now() - start < timeout) {
      pollReporting();
      if (timing.ClipboardSet < 0 && GetClipboardSequenceNumber() != sequenceBefore)
        timing.ClipboardSet = MillisecondsSince(start);
      const size_t length = notepad_.Length();
      if (timing.FirstErased < 0 && length < command.size()) timing.FirstErased = MillisecondsSince(start);
      if (timing.Erased < 0 && length == 0) timing.Erased = MillisecondsSince(start);
      if (length == expansion.size() && notepad_.Text() == expansion) {
        timing.Complete = MillisecondsSince(start);
        break;
      }
      Sleep(1);
    }
    if (timing.Complete >= 0) (timing.ClipboardSet >= 0 ? pasted_ : typed_)++;
    while (timing.Complete >= 0 && reportingWasOff && timing.ReportingOn < 0 && Clock::now() - start < timeout) {
      Sleep(1);
      pollReporting();
    }
    timing.ClipboardBack = WaitUntilClipboardIs(marker, start);
    return timing;
  }

  TExpansionFigures Measure(const std::string& command, const WideString& expansion, int runs) {
    pasted_ = typed_ = 0;
    TExpansionFigures figures;
    for (int i = 0; i < runs; ++i) {
      const TExpansionTiming timing = Expand(command, expansion);
      if (timing.Complete < 0) {
        ++figures.Complete.Failures;
        continue;
      }
      figures.Complete.Samples.push_back(timing.Complete);
      if (timing.FirstErased >= 0) figures.FirstErased.Samples.push_back(timing.FirstErased);
      if (timing.ClipboardSet >= 0) figures.ClipboardSet.Samples.push_back(timing.ClipboardSet);
      if (timing.Erased >= 0) figures.Erased.Samples.push_back(timing.Erased);
      if (timing.ClipboardSet >= 0) figures.ClipboardBack.Samples.push_back(timing.ClipboardBack);
      if (timing.ClipboardSet >= 0)
        figures.ClipboardBackAfterRead.Samples.push_back(std::max(timing.ClipboardBack - timing.Complete, 0.0));
      if (timing.ReportingOn >= 0) figures.ReportingOn.Samples.push_back(timing.ReportingOn);
    }
    return figures;
  }

  // How the program inserted the last measured expansions: through the clipboard or by keystrokes.
  const char* Mode() const {
    if (pasted_ && typed_) return "pasted and typed (mixed)";
    return pasted_ ? "pasted (the clipboard changed)" : typed_ ? "typed (the clipboard stayed)" : "none";
  }

  const TTrigger& Trigger() const { return trigger_; }

 private:
  // The program puts the user's clipboard back after pasting; the next run must not start
  // before, or its marker would be overwritten. Gives the time since start when it is back;
  // the clipboard is read only when it changed.
  double WaitUntilClipboardIs(const WideString& marker, Clock::time_point start) {
    DWORD sequence = 0;
    for (;;) {
      const DWORD now = GetClipboardSequenceNumber();
      if (now != sequence) {
        sequence = now;
        if (ClipboardText() == marker) break;
      }
      Require(Clock::now() - start < 2 * kExpansionTimeout, "the program gave the user's clipboard back");
      Sleep(2);
    }
    const double back = MillisecondsSince(start);
    // Keyboard reporting comes back on just after the clipboard.
    Sleep(150);
    Require(WaitForSingleObject(program_.Process(), 0) == WAIT_TIMEOUT, "the program still runs");
    return back;
  }

  TNotepad& notepad_;
  TProgram& program_;
  TTrigger trigger_;
  TReportingSwitch reporting_;
  int runs_ = 0;
  int pasted_ = 0;
  int typed_ = 0;
};

// Waits until the program answers a typed command: its hooks are up and the database is
// loaded. The main window shows once both are done (unless started hidden): probing earlier
// would only send the trigger into notepad. Gives the number of probes.
int WaitUntilAnswering(TExpansionRunner& runner, HWND mainWindow) {
  const auto start = Clock::now();
  while (!IsWindowVisible(mainWindow) && Clock::now() - start < std::chrono::seconds(10)) Sleep(10);
  for (int probes = 1;; ++probes) {
    if (runner.Expand(kProbeCommand, kProbeText, std::chrono::seconds(3)).Complete >= 0) return probes;
    Require(Clock::now() - start < kStartTimeout, "the program answered the probe command");
  }
}

// ---- baselines ----

TFigures BaselineReplaceSelection(TNotepad& notepad, const WideString& text, int runs) {
  TFigures figures;
  for (int i = 0; i < runs; ++i) {
    notepad.Clear();
    const auto start = Clock::now();
    SendMessageW(notepad.Edit(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWin(text)));
    figures.Samples.push_back(MillisecondsSince(start));
    Require(notepad.Holds(text), "notepad holds the inserted text");
  }
  return figures;
}

template <class Send>
TFigures BaselineBySending(TNotepad& notepad, const WideString& text, int runs, Send send) {
  TFigures figures;
  for (int i = 0; i < runs; ++i) {
    notepad.Clear();
    notepad.Focus();
    const auto start = Clock::now();
    send();
    if (const std::optional<double> elapsed = notepad.WaitUntilHolds(text, start))
      figures.Samples.push_back(*elapsed);
    else
      ++figures.Failures;
  }
  return figures;
}

TFigures BaselinePaste(TNotepad& notepad, const WideString& text, int runs) {
  PutClipboardText(text);
  const std::vector<INPUT> paste = ChordInputs(VK_INSERT, kModifierShift, kQuilloraInputTag);
  return BaselineBySending(notepad, text, runs, [&] { SendInputs(paste); });
}

// ---- the run ----

struct TOptions {
  bool Quick = false;
  size_t Actions = 0;  // 0: the default for the mode
  WideString Program;
};

WideString DefaultProgramPath() {
  // The build folder's layout: bench\expansion_bench.exe beside src\shell\quillora.exe.
  const fs::path own(AsWin(OwnPath()));
  return FromWin((own.parent_path().parent_path() / L"src" / L"shell" / L"quillora.exe").c_str());
}

void PrintMemory(const char* what, const TPrivateMemory& memory, const TPrivateMemory* program) {
  std::printf("  %-36s %8.1f MB", what, Megabytes(memory.Bytes));
  if (program && memory.Bytes > 0)
    std::printf("   (program %.1fx, %+.1f MB)", static_cast<double>(program->Bytes) / memory.Bytes,
                Megabytes(program->Bytes) - Megabytes(memory.Bytes));
  std::printf("\n");
}

// Built beside this bench.
WideString EmptyProgramPath() {
  return FromWin((fs::path(AsWin(OwnPath())).parent_path() / L"expansion_bench_empty.exe").c_str());
}

int Run(const TOptions& options) {
  const int runs = options.Quick ? 2 : 20;
  const size_t actionCount = options.Actions ? std::max<size_t>(options.Actions, 3) : options.Quick ? 1000 : 10000;
  const WideString longText = SampleText(2000);
  const WideString program = options.Program.empty() ? DefaultProgramPath() : options.Program;
  Require(fs::exists(fs::path(AsWin(program))), "the program exists: " + WideToUtf8(program));
  Require(FindWindowW(kMainWindowClass, nullptr) == nullptr, "no instance of the program runs already");

  TDataFolderForRun dataFolder;
  const auto seedStart = Clock::now();
  SeedDatabase(dataFolder.DatabasePath(), actionCount, longText);
  std::printf("seeded %zu text actions in %.0f ms (a fresh data folder: default preferences)\n", actionCount,
              MillisecondsSince(seedStart));

  TNotepad notepad;
  TProgram empty("the empty window program", EmptyProgramPath(), {}, kEmptyWindowClass);
  const auto programStart = Clock::now();
  TProgram quillora("quillora", program, {}, kMainWindowClass);
  const double windowMilliseconds = MillisecondsSince(programStart);
  TExpansionRunner runner(notepad, quillora, DefaultTrigger());
  const int probes = WaitUntilAnswering(runner, quillora.Window());
  std::printf("program: main window after %.0f ms, first typed command answered after %.0f ms (probe %d)\n",
              windowMilliseconds, MillisecondsSince(programStart), probes);

  // Memory at idle, a few seconds after the start, all three at the same moment.
  Sleep(options.Quick ? 1000 : 3000);
  const TPrivateMemory idle = quillora.PrivateMemory();
  const TPrivateMemory notepadIdle = notepad.Program().PrivateMemory();
  const TPrivateMemory emptyIdle = empty.PrivateMemory();

  std::printf("trigger: %s (the default main trigger); the command typed untagged, one SendInput per key; time from\n"
              "the trigger's SendInput until notepad holds exactly the expansion, polled about every 1 ms\n",
              WideToUtf8(runner.Trigger().Name).c_str());
  struct TCase {
    const char* Name;
    const char* Command;
    const WideString* Text;
  };
  const TCase cases[] = {{"20 characters", kShortCommand, &kShortText}, {"2,000 characters", kLongCommand, &longText}};
  bool complete = true;
  for (const TCase& item : cases) {
    const TExpansionFigures figures = runner.Measure(item.Command, *item.Text, runs);
    const TFigures& expansion = figures.Complete;
    const TFigures replace = BaselineReplaceSelection(notepad, *item.Text, runs);
    const TFigures paste = BaselinePaste(notepad, *item.Text, runs);
    std::printf("%s (command \"%s\"), inserted %s:\n", item.Name, item.Command, runner.Mode());
    PrintFigures("typed command + trigger", expansion);
    // Where the time goes, each from the trigger's SendInput.
    const std::pair<const char*, const TFigures*> phases[] = {
        {"  until the first typed key was erased", &figures.FirstErased},
        {"  until the clipboard changed", &figures.ClipboardSet},
        {"  until the whole command was erased", &figures.Erased},
        {"  until the user's clipboard was back", &figures.ClipboardBack},
        {"  until keyboard reporting was on again", &figures.ReportingOn},
        {"  clipboard back after notepad held the paste", &figures.ClipboardBackAfterRead}};
    for (const auto& [what, phase] : phases)
      if (!phase->Samples.empty()) PrintFigures(what, *phase);
    PrintFigures("baseline: notepad's EM_REPLACESEL", replace);
    PrintFigures("baseline: the bench's own paste", paste);
    // Typing 2,000 characters takes notepad about 20 s under Wine: only the short text.
    std::optional<TFigures> typed;
    if (item.Text->size() <= 200) {
      typed = BaselineBySending(notepad, *item.Text, runs, [&] { TypeInOneCall(*item.Text); });
      PrintFigures("baseline: typed in one SendInput", *typed);
    }
    std::printf("  ratios of the medians: %.1fx the bench's own paste, %.1fx EM_REPLACESEL", Ratio(expansion, paste),
                Ratio(expansion, replace));
    if (typed) std::printf(", %.1fx typed in one call", Ratio(expansion, *typed));
    std::printf("\n");
    if (item.Text == &kShortText) {
      std::printf("  aim, median under 50 ms: %s\n", expansion.Failures == 0 && expansion.Median() < 50 ? "met" : "NOT met");
      if (!figures.ReportingOn.Samples.empty())
        std::printf("  aim, reporting on again within 50 ms (median): %s\n",
                    figures.ReportingOn.Median() < 50 ? "met" : "NOT met");
      if (!figures.ClipboardBackAfterRead.Samples.empty())
        std::printf("  aim, clipboard back within 100 ms of the read (median): %s\n",
                    figures.ClipboardBackAfterRead.Median() < 100 ? "met" : "NOT met");
    }
    complete = complete && expansion.Failures == 0;
  }
  notepad.Clear();

  const TPrivateMemory after = quillora.PrivateMemory();
  std::printf("private memory (%s), %zu actions, %d s after the program answered:\n", idle.Source, actionCount,
              options.Quick ? 1 : 3);
  PrintMemory("program at idle", idle, nullptr);
  PrintMemory("baseline: notepad, same moment", notepadIdle, &idle);
  PrintMemory("baseline: empty Win32 window program", emptyIdle, &idle);
  PrintMemory("program after the expansions", after, nullptr);
  std::printf("  aim, under 20 MB at idle: %s\n", idle.Bytes < 20u * 1024 * 1024 ? "met" : "NOT met");
  // Under Wine a program's image, debug information included, sits in private pages: the file
  // sizes tell how much of the figures that can be.
  std::printf("  program files: quillora.exe %.1f MB, the empty window program %.1f MB\n",
              Megabytes(fs::file_size(fs::path(AsWin(program)))),
              Megabytes(fs::file_size(fs::path(AsWin(EmptyProgramPath())))));

  std::printf("program ended %s\n", quillora.Exit(15000).c_str());
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  quillora::TOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0) {
      options.Quick = true;
    } else if (std::strcmp(argv[i], "--actions") == 0 && i + 1 < argc) {
      options.Actions = std::strtoul(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
      options.Program = quillora::AnsiToWide(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: expansion_bench [--quick] [--actions COUNT] [--program PATH]\n");
      return 2;
    }
  }
  try {
    quillora::RegisterActionTypes();
    return quillora::Run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "expansion_bench: %s\n", error.what());
    return 1;
  }
}

#endif  // QUILLORA_EMPTY_WINDOW_PROGRAM
