/*
 * Sets up the program's global context. The constructor fixes the data folder with a trailing
 * backslash, names the programs to look up, and builds the "%NAME%" forms of the system folders.
 * EnsureEnvironmentForm sets a variable in this process only when its present expansion is not an
 * existing folder. LoadSettings and SaveSettings then read and write the preferences, application
 * profiles and clipboard format profiles files. InstalledProgramPath looks each named program up
 * once and caches the answer.
 */
#include "shell/global_context_win.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "triggering/win/action_runtime_win.h"
#include "clipboard/multi_clipboard_store.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"
#include "shell/autorun_win.h"

namespace quillora {

namespace {

// A known folder's path, or empty when the system has none.
WideString KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
  // Frees the returned string with CoTaskMemFree on success and on failure alike.
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, &CoTaskMemFree);
  return SUCCEEDED(result) ? FromWin(path) : WideString();
}

WideString WithBackslash(WideString folder) {
  // An empty folder stays empty rather than becoming "\".
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  return folder;
}

WideString WindowsFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // When the buffer is too small, the length returned is the size needed including the NUL. The
    // loop grows the buffer to that and asks again. A result of 0 is a failure.
    const UINT length = GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return FromWin(buffer.data(), length);
    buffer.resize(length + 1);
  }
}

WideString LoggedOnUserName() {
  std::vector<wchar_t> buffer(1024);
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    // On ERROR_INSUFFICIENT_BUFFER, size holds the length needed. The buffer grows to at least
    // that, or to double, for at most four attempts.
    if (GetUserNameW(buffer.data(), &size)) return FromWin(buffer.data());
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
    buffer.resize(std::max<size_t>(size, buffer.size() * 2));
  }
  return {};
}

}  // namespace

bool FolderExists(const WideString& path) {
  const DWORD attributes = GetFileAttributesW(AsWin(path));
  // INVALID_FILE_ATTRIBUTES has every bit set, including the directory bit, so it must be ruled
  // out first.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

WideString EnsureEnvironmentForm(const WideString& name, const WideString& value) {
  // For example, "WinDir" gives "%WinDir%", which is returned whether or not the variable was set.
  const WideString form = u"%" + name + u"%";
  // An empty value (the system could not say) would only hide what the environment has.
  if (!value.empty() && !FolderExists(ExpandEnvironmentWin(form)) && !SetEnvironmentVariableW(AsWin(name), AsWin(value)))
    throw Exception(u"The environment variable " + name + u" could not be set: " + SystemErrorText(GetLastError()));
  return form;
}

TEnvironmentForms EstablishEnvironmentForms() {
  TEnvironmentForms forms;
  const WideString windowsFolder = WindowsFolder();
  forms.WindowsFolder = EnsureEnvironmentForm(u"WinDir", windowsFolder);
  forms.SystemRoot = EnsureEnvironmentForm(u"SystemRoot", windowsFolder);
  forms.ProgramFiles = EnsureEnvironmentForm(u"PROGRAMFILES", KnownFolder(FOLDERID_ProgramFiles));
  forms.UserProfile = EnsureEnvironmentForm(u"USERPROFILE", KnownFolder(FOLDERID_Profile));
  const WideString system32 = forms.SystemRoot + u"\\system32";
  // Uses "\system32" under SystemRoot when that folder exists, else "\system".
  forms.SystemFolder = FolderExists(ExpandEnvironmentWin(system32)) ? system32 : forms.SystemRoot + u"\\system";
  // Never a folder, so the logged-on user's name is always what it expands to.
  forms.UserName = EnsureEnvironmentForm(u"UserName", LoggedOnUserName());
  return forms;
}

WideString LocateDataFolder() {
  const WideString localAppData = KnownFolder(FOLDERID_LocalAppData);
  // Without a local application data folder, the data lives in the program's folder.
  if (localAppData.empty()) return ProgramFolder();
  const WideString folder =
      WithBackslash(localAppData) + kDataFolderMaker + u"\\" + kDataFolderProgram + u"\\";
  std::error_code error;
  // A failure shows where the first file is saved there, with that file's name.
  std::filesystem::create_directories(std::filesystem::path(AsWin(folder)), error);
  return folder;
}

TGlobalContext::TGlobalContext() : TGlobalContext(LocateDataFolder()) {}

TGlobalContext::TGlobalContext(WideString dataFolder)
    : dataFolder_(WithBackslash(std::move(dataFolder))), iconFileStem_(dataFolder_ + kIconFileStemName) {
  installedPrograms_[static_cast<size_t>(TInstalledProgram::Firefox)].FileName = u"firefox.exe";
  installedPrograms_[static_cast<size_t>(TInstalledProgram::InternetExplorer)].FileName = u"iexplore.exe";
  // May throw when an environment variable cannot be set.
  forms_ = EstablishEnvironmentForms();
}

void TGlobalContext::LoadSettings() {
  // Checked before loading, while the file's absence still tells a first start.
  const bool firstStart = !FileExists(PreferencesPath());
  preferences_.LoadPreferences(PreferencesPath());
  // Without preferences yet, starting with Windows is as the setup program left it: the
  // preference would otherwise remove the value its option wrote at the first start.
  if (firstStart) preferences_.AutoRun = AutoRunStartsProgram(ProgramPath());
  // The expander is set before the profiles load.
  UseSystemEnvironmentExpander(Profiles());
  Profiles().LoadProfiles(ApplicationProfilesPath());
  clipboardFormatProfiles_.LoadFromFile(ClipboardFormatProfilesPath());
}

void TGlobalContext::SaveSettings() {
  // All three files are attempted even when an earlier save throws. The first error is rethrown
  // after the last attempt, and later ones are dropped.
  std::exception_ptr firstError;
  try {
    preferences_.SavePreferences(PreferencesPath());
  } catch (const std::exception&) {
    firstError = std::current_exception();
  }
  try {
    Profiles().SaveProfiles(ApplicationProfilesPath());
  } catch (const std::exception&) {
    if (!firstError) firstError = std::current_exception();
  }
  try {
    clipboardFormatProfiles_.SaveToFile(ClipboardFormatProfilesPath());
  } catch (const std::exception&) {
    if (!firstError) firstError = std::current_exception();
  }
  if (firstError) std::rethrow_exception(firstError);
}

WideString TGlobalContext::InstalledProgramPath(TInstalledProgram program) {
  TInstalledProgramRecord& record = installedPrograms_.at(static_cast<size_t>(program));
  // Marked NotFound before the lookup, so a failed lookup is never retried. The record's Path is
  // returned as it stands, unchanged by this call when nothing was found.
  if (record.State == TLookupState::NotLookedUp) {
    record.State = TLookupState::NotFound;
    if (auto path = AppPathOf(record.FileName)) {
      record.Path = std::move(*path);
      record.State = TLookupState::Found;
    }
  }
  return record.Path;
}

std::optional<WideString> TGlobalContext::AppPathOf(const WideString& programFileName) {
  return TActionRuntimeWin::AppPath(programFileName);
}

}  // namespace quillora
