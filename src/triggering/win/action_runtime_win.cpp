#include "triggering/win/action_runtime_win.h"

#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <vector>

#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "input/focus_state_win.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"

namespace quillora {
namespace {

// Room the system gets for a canonical URL.
constexpr DWORD kCanonicalUrlCapacity = 10240;
// As before the parameter prompt: a moment for the erasing keys, then until they are taken.
constexpr int kSelectorDelayMilliseconds = 30;
constexpr int kInputTakenMaxMilliseconds = 1000;
constexpr int kSelectorInputRounds = 200;

const wchar_t* OrNull(const WideString& text) { return text.empty() ? nullptr : AsWin(text); }

// The default value of a registry key as text, when the key and a text value are there.
std::optional<WideString> DefaultText(HKEY root, const wchar_t* path) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
  const TOwnedRegistryKey key(opened);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  std::vector<wchar_t> value(size / sizeof(wchar_t) + 1);
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  WideString text = FromWin(value.data());
  return type == REG_EXPAND_SZ ? ExpandEnvironmentWin(text) : text;
}

}  // namespace

TActionRuntimeWin::TActionRuntimeWin(TKeystrokeSender& sender, TRunOutput& output,
                                     std::function<void()> resetKeyProcessor)
    : output_(output), input_(sender), resetKeyProcessor_(std::move(resetKeyProcessor)) {}

WideString TActionRuntimeWin::ExpandEnvironment(const WideString& text) { return ExpandEnvironmentWin(text); }

void TActionRuntimeWin::OpenWithShell(const TShellExecuteRequest& request) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Returns once the launch is handed over; the program does not wait for what it started.
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = AsWin(request.File);
  info.lpParameters = OrNull(request.Parameters);
  info.lpDirectory = OrNull(request.Directory);
  info.nShow = request.ShowCommand;
  // A missing program or a document without association: the system tells the user.
  ShellExecuteExW(&info);
}

std::optional<WideString> TActionRuntimeWin::AppPath(const WideString& programName) {
  const WideString path = u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + programName;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    auto file = DefaultText(root, AsWin(path));
    if (!file) continue;
    // The value may be quoted.
    if (file->size() >= 2 && file->front() == u'"' && file->back() == u'"') *file = file->substr(1, file->size() - 2);
    if (!file->empty() && GetFileAttributesW(AsWin(*file)) != INVALID_FILE_ATTRIBUTES) return file;
  }
  return std::nullopt;
}

std::optional<WideString> TActionRuntimeWin::BrowserPath(TBrowserKind kind) {
  return AppPath(kind == TBrowserKind::InternetExplorer ? u"IEXPLORE.EXE" : u"firefox.exe");
}

WideString TActionRuntimeWin::CanonicalizeUrl(const WideString& url) {
  std::vector<wchar_t> buffer(kCanonicalUrlCapacity);
  DWORD length = kCanonicalUrlCapacity;
  // A URL the system can't canonicalise (or one too long) is used as it is.
  if (FAILED(UrlCanonicalizeW(AsWin(url), buffer.data(), &length, 0))) return url;
  return FromWin(buffer.data());
}

void TActionRuntimeWin::ResetKeyProcessor() {
  if (resetKeyProcessor_) resetKeyProcessor_();
}

void TActionRuntimeWin::InputText(const WideString& text, bool byClipboard, bool byKeystrokes,
                                  const TMixHotkeyCombination& pasteKeys) {
  input_.InputText(text, byClipboard, byKeystrokes, pasteKeys);
}

void TActionRuntimeWin::PasteSnapshot(const TSystemClipboard& snapshot, const TMixHotkeyCombination& pasteKeys,
                                      bool leaveOnClipboard) {
  if (leaveOnClipboard) {
    WriteToClipboard(snapshot, TClipboardWriteKind::UserContent);
    input_.PressPasteKeys(pasteKeys, 'V', TKeystrokeSender::kCtrl);
    return;
  }
  // Without a copy the user's clipboard would be lost for good: better not to paste.
  if (!input_.PasteOwnContent([&] { WriteToClipboard(snapshot, TClipboardWriteKind::ProgramOwn); }, pasteKeys, 'V',
                              TKeystrokeSender::kCtrl))
    throw EClipboardError(u"The clipboard could not be saved, so the stored content was not pasted.");
}

TMultiClipboard* TActionRuntimeWin::ChooseClip(TMultiClipboardFilter& store) {
  if (!clipChooser_) return IActionRuntime::ChooseClip(store);
  TMultiClipboard* clip = nullptr;
  // The erased command's keys reach the user's program before the selector takes the front.
  output_.Wait(kSelectorDelayMilliseconds);
  output_.WaitUntilInputTaken(kInputTakenMaxMilliseconds);
  // The count of keys sent may be unknown here: a generous number of rounds costs little
  // once the program's queue is empty (each round is answered at once then).
  TKeystrokeSender::WaitUntilForegroundTookInput(kSelectorInputRounds, kInputTakenMaxMilliseconds);
  {
    // The user's program gets its focus back before anything is pasted, also after an error.
    const TFocusRestorer focus;
    clip = clipChooser_(store);
  }
  if (!clip) return nullptr;
  // The user went on in a window of ours meanwhile: nothing to paste into.
  DWORD process = 0;
  GetWindowThreadProcessId(GetForegroundWindow(), &process);
  return process == GetCurrentProcessId() ? nullptr : clip;
}

}  // namespace quillora
