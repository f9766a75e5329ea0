// The global context on Windows: the data folder, the environment forms stored paths rely on,
// the settings files, and the installed browsers.
#include "shell/global_context_win.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "clipboard/multi_clipboard_store.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "framework/win/wide_view.h"
#include "persistence/tree_factory.h"
#include "shell/autorun_win.h"

namespace quillora {
namespace {

// Expands %NAME% forms through the process environment; the 32768-character buffer fits the
// longest environment value, and a zero length fails the test while an empty string is returned.
WideString Expand(const WideString& text) {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = ExpandEnvironmentStringsW(AsWin(text), buffer.data(), static_cast<DWORD>(buffer.size()));
  EXPECT_GT(length, 0u);
  return FromWin(buffer.data());
}

// A return of zero counts as unset; otherwise the length excludes the terminator, so exactly the
// value is copied.
std::optional<WideString> Variable(const wchar_t* name) {
  std::vector<wchar_t> buffer(32768);
  const DWORD length = GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0) return std::nullopt;
  return FromWin(buffer.data(), length);
}

// The shell allocates the returned string, so it is copied before CoTaskMemFree releases it.
WideString KnownFolderPath(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  EXPECT_TRUE(SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)));
  const WideString result = FromWin(path);
  CoTaskMemFree(path);
  return result;
}

// Only case is ignored: the folders must match in every other character, separators included.
bool SameFolder(const WideString& a, const WideString& b) { return ToLowerText(a) == ToLowerText(b); }

// A scratch folder under the system's temporary folder, removed afterwards.
class TempFolder {
 public:
  explicit TempFolder(const wchar_t* name) {
    path_ = std::filesystem::temp_directory_path() / name;
    // Leftovers from an earlier run are removed before the folder is made, so each test starts
    // with it empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  // The error_code overload does not throw, so a folder still in use can't turn cleanup into a
  // failure.
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WideString Path() const { return path_.u16string(); }

 private:
  std::filesystem::path path_;
};

// The variables the context may set, put back as they were after each test.
class EnvironmentForms : public ::testing::Test {
 protected:
  // Order matters: saved_[i] holds the value of kNames[i].
  static constexpr const wchar_t* kNames[] = {L"PROGRAMFILES", L"SystemRoot", L"WinDir", L"USERPROFILE",
                                             L"UserName"};
  // The fixture is built before the test body, so the values are taken before a test changes them.
  EnvironmentForms() {
    for (const wchar_t* name : kNames) saved_.push_back(Variable(name));
  }
  // A variable that was unset is deleted again by passing null.
  ~EnvironmentForms() override {
    for (size_t i = 0; i < saved_.size(); ++i)
      SetEnvironmentVariableW(kNames[i], saved_[i] ? AsWin(*saved_[i]) : nullptr);
  }

  std::vector<std::optional<WideString>> saved_;
};

// The forms are the unexpanded variable names, with the system folder built on SystemRoot. Each
// folder form must expand to a folder that exists; UserName is left out of that loop, being no
// folder.
TEST_F(EnvironmentForms, FormsAreTheVariableNamesBetweenPercentSigns) {
  const TEnvironmentForms forms = EstablishEnvironmentForms();
  EXPECT_EQ(forms.ProgramFiles, u"%PROGRAMFILES%");
  EXPECT_EQ(forms.WindowsFolder, u"%WinDir%");
  EXPECT_EQ(forms.SystemRoot, u"%SystemRoot%");
  EXPECT_EQ(forms.UserProfile, u"%USERPROFILE%");
  EXPECT_EQ(forms.UserName, u"%UserName%");
  EXPECT_EQ(forms.SystemFolder, u"%SystemRoot%\\system32");
  for (const WideString* form : {&forms.ProgramFiles, &forms.WindowsFolder, &forms.SystemRoot, &forms.UserProfile,
                                 &forms.SystemFolder})
    EXPECT_TRUE(FolderExists(Expand(*form))) << WideToUtf8(*form) << " -> " << WideToUtf8(Expand(*form));
}

// Each variable is spoiled a different way: a missing folder, removed, empty, and a foreign user
// name. After EstablishEnvironmentForms they expand to the known program files and profile
// folders, the Windows folder and the name GetUserNameW reports.
TEST_F(EnvironmentForms, VariablesThatNameNoFolderAreSetToTheSystemsFolders) {
  SetEnvironmentVariableW(L"PROGRAMFILES", L"C:\\no such folder\\anywhere");
  SetEnvironmentVariableW(L"WinDir", nullptr);
  SetEnvironmentVariableW(L"USERPROFILE", L"");
  SetEnvironmentVariableW(L"UserName", L"somebody else");
  const TEnvironmentForms forms = EstablishEnvironmentForms();

  EXPECT_TRUE(SameFolder(Expand(forms.ProgramFiles), KnownFolderPath(FOLDERID_ProgramFiles)));
  EXPECT_TRUE(SameFolder(Expand(forms.UserProfile), KnownFolderPath(FOLDERID_Profile)));
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  EXPECT_TRUE(SameFolder(Expand(forms.WindowsFolder), FromWin(windows)));
  wchar_t user[1024];
  DWORD size = 1024;
  ASSERT_TRUE(GetUserNameW(user, &size));
  EXPECT_EQ(Expand(forms.UserName), FromWin(user));
  // A stored path written with a form expands on this machine.
  EXPECT_TRUE(FolderExists(Expand(forms.ProgramFiles + u"\\..")));
}

// A variable already naming an existing folder is left alone, so its form expands to the scratch
// folder.
TEST_F(EnvironmentForms, VariablesThatNameAFolderAreKept) {
  TempFolder elsewhere(L"qv-context-programs");
  SetEnvironmentVariableW(L"PROGRAMFILES", AsWin(elsewhere.Path()));
  const TEnvironmentForms forms = EstablishEnvironmentForms();
  EXPECT_EQ(Expand(forms.ProgramFiles), elsewhere.Path());
}

// The scratch root has no system32 folder, so the form falls back to system, which need not exist
// either.
TEST_F(EnvironmentForms, WithoutSystem32TheSystemFolderIsSystem) {
  TempFolder root(L"qv-context-root");
  SetEnvironmentVariableW(L"SystemRoot", AsWin(root.Path()));
  const TEnvironmentForms forms = EstablishEnvironmentForms();
  EXPECT_EQ(forms.SystemFolder, u"%SystemRoot%\\system");
  EXPECT_EQ(Expand(forms.SystemFolder), root.Path() + u"\\system");
}

// The expected path is written out from USERPROFILE rather than from the known-folder call, so
// both must agree; the result ends in a separator and must exist once located.
TEST(DataFolder, IsMakerAndProgramUnderLocalApplicationDataAndExists) {
  const WideString folder = LocateDataFolder();
  // Independent of the known-folder call: the profile's usual layout.
  EXPECT_TRUE(SameFolder(folder, Expand(u"%USERPROFILE%\\AppData\\Local\\Marnwick\\Quillora\\")))
      << WideToUtf8(folder);
  EXPECT_TRUE(FolderExists(folder));
}

// The default context takes LocateDataFolder, and every settings path is that folder plus a fixed
// file name.
TEST(DataFolder, ContextKeepsItWithTheIconStem) {
  TGlobalContext context;
  EXPECT_EQ(context.DataFolder(), LocateDataFolder());
  EXPECT_EQ(context.IconFileStem(), context.DataFolder() + u"qf1~c2~t3a5b6c7");
  EXPECT_EQ(context.PreferencesPath(), context.DataFolder() + u"Quillora.prefer");
  EXPECT_EQ(context.ApplicationProfilesPath(), context.DataFolder() + u"AppProfiles.dat");
}

// ProgramFolder is the running module's folder up to and including its last backslash.
TEST(ProgramFolderOfTheTest, HoldsTheTestProgram) {
  wchar_t path[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  const WideString self = FromWin(path);
  EXPECT_EQ(ProgramFolder(), self.substr(0, self.find_last_of(u'\\') + 1));
}

class ContextSettings : public ::testing::Test {
 protected:
  // folder_ is declared first, so the scratch folder exists before the context is built on it and
  // is removed only after the context is gone.
  ContextSettings() : folder_(L"qv-context-settings"), context_(folder_.Path()) {}

  TempFolder folder_;
  TGlobalContext context_;
};

// Saving writes the preferences as XML with the profiles file beside them; a second context on the
// same folder reads back both values and the one profile.
TEST_F(ContextSettings, SavedSettingsLoadBackFromTheDataFolder) {
  context_.Preferences().PopupRowCount = 14;
  context_.Preferences().MainHotkey = 0x71;
  context_.Profiles().AddProfile().SetProcessFileName(u"%WinDir%\\notepad.exe");
  context_.SaveSettings();
  EXPECT_EQ(DetectNameValueTreeFormat(context_.PreferencesPath()), "xml");
  EXPECT_TRUE(FileExists(context_.ApplicationProfilesPath()));

  // Each context has profiles of its own: the later one knows only what it loads.
  TGlobalContext later(folder_.Path());
  later.LoadSettings();
  EXPECT_EQ(later.Preferences().PopupRowCount, 14);
  EXPECT_EQ(later.Preferences().MainHotkey, 0x71u);
  ASSERT_EQ(later.Profiles().Profiles().size(), 1u);
  // Profiles expand their names through the system, with the forms in place.
  EXPECT_TRUE(FileExists(later.Profiles().Profiles()[0]->ExpandedFileName()));
}

// Ten bytes of broken XML: loading does not throw but falls back to defaults and keeps the file
// under the ".unreadable-1" suffix. The next save writes fresh XML without touching that copy.
TEST_F(ContextSettings, UnreadablePreferencesAreKeptAndStartUpGoesOn) {
  {
    auto file = TFileStream::CreateNew(context_.PreferencesPath());
    file->Write("<not quite", 10);
  }
  context_.LoadSettings();
  EXPECT_EQ(context_.Preferences().MainHotkey, 0x7Bu);
  EXPECT_EQ(context_.Preferences().KeptCopy(), context_.PreferencesPath() + u".unreadable-1");
  context_.SaveSettings();
  EXPECT_TRUE(FileExists(context_.PreferencesPath() + u".unreadable-1"));
  EXPECT_EQ(DetectNameValueTreeFormat(context_.PreferencesPath()), "xml");
}

// TRunValueGone clears the run value when the test ends, failures included. With no preferences
// file, AutoRun is true only when the run value names this program, case ignored; once saved
// preferences exist, they win over the run value.
TEST_F(ContextSettings, WithoutPreferencesStartingWithWindowsIsWhatTheRunValueSays) {
  struct TRunValueGone {
    ~TRunValueGone() { ApplyAutoRun(false, ProgramPath()); }
  } gone;
  const WideString program = ProgramPath();
  const struct {
    const char* what;
    std::optional<WideString> runValueFor;
    bool autoRun;
  } cases[] = {
      {"the setup program's option set it for this program", program, true},
      {"the same path in other case", ToUpperText(program), true},
      {"another copy of the program", u"C:\\Elsewhere\\quillora.exe", false},
      {"no value", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ApplyAutoRun(false, program);
    if (c.runValueFor) ApplyAutoRun(true, *c.runValueFor);
    TGlobalContext context(folder_.Path());
    context.LoadSettings();
    EXPECT_EQ(context.Preferences().AutoRun, c.autoRun);
  }

  // Once the preferences are saved they decide, whatever the value says.
  context_.Preferences().AutoRun = false;
  context_.SaveSettings();
  ApplyAutoRun(true, program);
  TGlobalContext later(folder_.Path());
  later.LoadSettings();
  EXPECT_FALSE(later.Preferences().AutoRun);
}

// Reads a whole file as raw bytes; a missing file gives an empty string.
std::string FileBytes(const WideString& path) {
  std::ifstream in(std::filesystem::path(AsWin(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Another program holding a file open without sharing it, for the object's life.
class THeldFile {
 public:
  // Share mode 0 makes other opens of the file fail until the handle closes.
  explicit THeldFile(const WideString& path)
      : handle_(CreateFileW(AsWin(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ~THeldFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  THeldFile(const THeldFile&) = delete;
  THeldFile& operator=(const THeldFile&) = delete;
  bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// An earlier manager stores one profile with its first format off. Held during LoadSettings, the
// file can't be read, so LoadError is set. Formats learned by captures are not a user change, so
// the next save leaves the bytes alone.
TEST_F(ContextSettings, ClipboardFormatProfilesHeldByAnotherProgramAtStartAreNeitherLostNorWrittenOver) {
  const WideString path = context_.ClipboardFormatProfilesPath();
  {
    TAppClipboardFormatProfileManager earlier;
    earlier.ProfileFor(u"C:\\Editor\\writer.exe").IsFormatEnabled(u"Rich Text Format", 0);
    earlier.Profile(0).SetFormatEnabled(0, false);
    ASSERT_TRUE(earlier.SaveToFile(path));
  }
  const std::string stored = FileBytes(path);
  {
    const THeldFile held(path);
    ASSERT_TRUE(held.Held());
    context_.LoadSettings();
  }
  EXPECT_FALSE(context_.ClipboardFormatProfiles().LoadError().empty());

  // Captures look programs up and learn their formats; none of that replaces the file.
  context_.ClipboardFormatProfiles().ProfileFor(u"C:\\Viewer\\viewer.exe").IsFormatEnabled(u"PNG", 0);
  context_.SaveSettings();
  EXPECT_EQ(FileBytes(path), stored);

  // The user's own change: saved once the file is kept aside. Still held, it can't be.
  context_.ClipboardFormatProfiles().Profile(0).SetFormatEnabled(0, false);
  {
    const THeldFile held(path);
    ASSERT_TRUE(held.Held());
    try {
      // With the file held, it can't be kept aside, so the save throws with the path in its
      // message and leaves the bytes as stored.
      context_.SaveSettings();
      ADD_FAILURE() << "saved over a file that could not be kept aside";
    } catch (const Exception& error) {
      EXPECT_NE(error.Message().find(path), WideString::npos) << WideToUtf8(error.Message());
    }
  }
  EXPECT_EQ(FileBytes(path), stored);
  // Unheld, the save moves the stored bytes to ".unreadable-1" and writes only what this context
  // holds, the viewer profile, since the unread file never reached it.
  context_.SaveSettings();
  EXPECT_EQ(FileBytes(path + u".unreadable-1"), stored);
  TAppClipboardFormatProfileManager next;
  next.LoadFromFile(path);
  ASSERT_EQ(next.Count(), 1u);
  EXPECT_EQ(next.Profile(0).ProgramFile(), u"C:\\Viewer\\viewer.exe");
}

// An App Paths entry of the current user, removed afterwards.
class RegisteredBrowser : public ::testing::Test {
 protected:
  static constexpr wchar_t kKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\firefox.exe";
  void Register(const WideString& path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The default value holds the path; its size counts the terminator and is given in bytes.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(AsWin(path)),
                   static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
  }
  // Deleting a key that no longer exists just fails, so the test body may delete it first.
  ~RegisteredBrowser() override { RegDeleteKeyW(HKEY_CURRENT_USER, kKey); }
};

// The first request reads the registry and the context keeps the answer. After the key is deleted,
// the same context still returns the path, while the static AppPathOf reads afresh and finds none.
TEST_F(RegisteredBrowser, InstalledProgramIsLookedUpOnceOnFirstRequest) {
  wchar_t self[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  Register(FromWin(self));
  TempFolder folder(L"qv-context-browser");
  TGlobalContext context(folder.Path());
  EXPECT_EQ(context.InstalledProgramPath(TInstalledProgram::Firefox), FromWin(self));
  RegDeleteKeyW(HKEY_CURRENT_USER, kKey);
  EXPECT_EQ(context.InstalledProgramPath(TInstalledProgram::Firefox), FromWin(self));
  EXPECT_FALSE(TGlobalContext::AppPathOf(u"firefox.exe").has_value());
}

}  // namespace
}  // namespace quillora
