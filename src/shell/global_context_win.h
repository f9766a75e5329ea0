#pragma once
// The process-wide context: where the data files are, the preferences and the profiles the
// program loads at start and saves at exit, the environment forms that keep stored paths
// valid on other machines, and the installed browsers.
#include <array>
#include <memory>
#include <optional>

#include "clipboard/app_format_profiles.h"
#include "framework/wide_string.h"
#include "input/application_profiles.h"
#include "framework/win/program_paths.h"
#include "shell/preferences.h"

namespace quillora {

// <local application data>\Marnwick\Quillora\.
inline constexpr char16_t kDataFolderMaker[] = u"Marnwick";
inline constexpr char16_t kDataFolderProgram[] = u"Quillora";
// A file name that never exists: with ".html" or ".eml" appended, the shell tells the icon
// of that file type.
inline constexpr char16_t kIconFileStemName[] = u"qf1~c2~t3a5b6c7";

// The forms ("%NAME%", or a form followed by a folder) that editors store in place of paths.
struct TEnvironmentForms {
  WideString ProgramFiles;   // %PROGRAMFILES%
  WideString SystemFolder;   // %SystemRoot%\system32, or %SystemRoot%\system without it
  WideString WindowsFolder;  // %WinDir%
  WideString UserProfile;    // %USERPROFILE%
  WideString SystemRoot;     // %SystemRoot%
  WideString UserName;       // %UserName%
};

// "%" + name + "%". When the process environment does not expand it to an existing folder,
// the variable is set to value first (unless value is empty), so that the form expands to
// something useful.
WideString EnsureEnvironmentForm(const WideString& name, const WideString& value);
// Every form, setting the variables that the process environment lacks or has wrong.
TEnvironmentForms EstablishEnvironmentForms();

// Whether the path names an existing folder.
bool FolderExists(const WideString& path);
// The data folder, ending with a backslash, created with its parents when missing (a folder
// that can't be created is reported by the first save in it, not here). Falls back on the
// program folder when the system has no local application-data folder.
WideString LocateDataFolder();

enum class TInstalledProgram { Firefox = 0, InternetExplorer = 1 };

class TGlobalContext {
 public:
  // Finds (and creates) the data folder and sets up the environment forms.
  TGlobalContext();
  // The same with a data folder of the caller's (ending with a backslash), for tests.
  explicit TGlobalContext(WideString dataFolder);
  TGlobalContext(const TGlobalContext&) = delete;
  TGlobalContext& operator=(const TGlobalContext&) = delete;

  const WideString& DataFolder() const { return dataFolder_; }
  const WideString& IconFileStem() const { return iconFileStem_; }
  const TEnvironmentForms& EnvironmentForms() const { return forms_; }
  TPreferences& Preferences() { return preferences_; }
  const TPreferences& Preferences() const { return preferences_; }
  // The program's profiles (typing and pasting consult them).
  TApplicationProfileManager& Profiles() { return profiles_; }
  // Which formats a clip takes from each program.
  TAppClipboardFormatProfileManager& ClipboardFormatProfiles() { return clipboardFormatProfiles_; }

  WideString PreferencesPath() const { return TPreferences::PreferencesPath(dataFolder_); }
  WideString ApplicationProfilesPath() const { return dataFolder_ + kApplicationProfilesFileName; }
  WideString ClipboardFormatProfilesPath() const { return dataFolder_ + u"AppClipsProfiles.dat"; }

  // The preferences, then the application profiles. Nothing here fails: unreadable files
  // leave defaults (and are kept, see TPreferences and TApplicationProfileManager).
  void LoadSettings();
  // The same files in the same order. Every file is attempted; the first error is raised
  // afterwards.
  void SaveSettings();

  // The path of the installed program, looked up on the first request; empty when absent.
  WideString InstalledProgramPath(TInstalledProgram program);
  // The program file registered under the system's App Paths key for the name.
  static std::optional<WideString> AppPathOf(const WideString& programFileName);

 private:
  enum class TLookupState { NotLookedUp, Found, NotFound };
  struct TInstalledProgramRecord {
    TLookupState State = TLookupState::NotLookedUp;
    WideString Path;
    WideString FileName;
  };

  WideString dataFolder_;
  WideString iconFileStem_;
  TEnvironmentForms forms_;
  TPreferences preferences_;
  TApplicationProfileManager profiles_;
  TAppClipboardFormatProfileManager clipboardFormatProfiles_;
  std::array<TInstalledProgramRecord, 2> installedPrograms_;
};

}  // namespace quillora
