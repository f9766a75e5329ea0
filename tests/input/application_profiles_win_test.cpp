// The Windows side of application profiles: the program path of a window, the system's
// environment expansion, and finding the profile of a window.
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "framework/text_case.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"

namespace quillora {
namespace {

struct WindowDestroyer {
  // Destroys the window when its TUniqueWindow goes out of scope. The alias takes HWND with its
  // pointer removed, because unique_ptr wants the pointee type.
  void operator()(HWND window) const { DestroyWindow(window); }
};
using TUniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

// A message-only window of this process: needs no desktop.
TUniqueWindow CreateOwnWindow() {
  // HWND_MESSAGE makes the window message-only, and the predefined STATIC class needs no
  // registration. The window belongs to this process, so its program path is this test's.
  return TUniqueWindow(CreateWindowExW(0, L"STATIC", L"profile test", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

WideString OwnProgramPath() {
  // A large buffer, then resized to the count GetModuleFileNameW returns, which leaves out the
  // terminator.
  WideString path(32768, u'\0');
  path.resize(GetModuleFileNameW(nullptr, AsWin(path), static_cast<DWORD>(path.size())));
  return path;
}

WideString FileNameOf(const WideString& path) {
  // With no backslash, find_last_of gives npos, and npos plus one wraps to 0, so the whole string
  // comes back.
  return path.substr(path.find_last_of(u'\\') + 1);
}

TEST(ApplicationProfilesWin, ProcessPathOfOwnWindowIsThisProgram) {
  const TUniqueWindow window = CreateOwnWindow();
  ASSERT_TRUE(window);
  const WideString path = ProcessPathOfWindow(window.get());
  ASSERT_FALSE(path.empty());
  // Compared in lower case because the two calls may spell the path with different case.
  EXPECT_EQ(ToLowerText(path), ToLowerText(OwnProgramPath()));
}

TEST(ApplicationProfilesWin, NoWindowGivesNoPath) {
  EXPECT_EQ(ProcessPathOfWindow(nullptr), u"");
  // release stops the unique_ptr from destroying the window again, leaving a stale handle after
  // DestroyWindow.
  HWND gone = CreateOwnWindow().release();
  ASSERT_TRUE(gone);
  DestroyWindow(gone);
  EXPECT_EQ(ProcessPathOfWindow(gone), u"");
}

TEST(ApplicationProfilesWin, ExpandsLikeTheSystem) {
  wchar_t windowsFolder[MAX_PATH] = {};
  // GetEnvironmentVariableW returns the length without the terminator, which is the length used to
  // build the folder text.
  const DWORD length = GetEnvironmentVariableW(L"WINDIR", windowsFolder, MAX_PATH);
  ASSERT_GT(length, 0u);
  const WideString folder = FromWin(windowsFolder, length);
  EXPECT_EQ(ExpandEnvironmentWin(u"%WINDIR%\\notepad.exe"), folder + u"\\notepad.exe");
  EXPECT_EQ(ExpandEnvironmentWin(u"%windir%\\notepad.exe"), folder + u"\\notepad.exe");
  EXPECT_EQ(ExpandEnvironmentWin(u"%QV_SURELY_UNSET_VARIABLE%\\a.exe"), u"%QV_SURELY_UNSET_VARIABLE%\\a.exe");
  EXPECT_EQ(ExpandEnvironmentWin(u"plain.exe"), u"plain.exe");
  EXPECT_EQ(ExpandEnvironmentWin(u""), u"");
  // A result longer than MAX_PATH.
  const WideString longText = WideString(300, u'x') + u"%WINDIR%";
  EXPECT_EQ(ExpandEnvironmentWin(longText), WideString(300, u'x') + folder);
}

TEST(ApplicationProfilesWin, FindsTheProfileOfAWindowsProgram) {
  const TUniqueWindow window = CreateOwnWindow();
  ASSERT_TRUE(window);
  const WideString program = OwnProgramPath();
  TApplicationProfileManager manager;
  UseSystemEnvironmentExpander(manager);
  manager.AddProfile().SetProcessFileName(u"other.exe");
  EXPECT_EQ(FindProfileIndex(manager, window.get()), -1);
  EXPECT_EQ(FindProfile(manager, window.get()), nullptr);
  TApplicationProfile& byName = manager.AddProfile();
  byName.SetProcessFileName(ToUpperText(FileNameOf(program)));
  EXPECT_EQ(FindProfileIndex(manager, window.get()), 1);
  TApplicationProfile& byPath = manager.AddProfile();
  byPath.SetProcessFileName(program);
  EXPECT_EQ(FindProfile(manager, window.get()), &byPath);
  // The first of them now stands last, so it wins.
  std::swap(manager.Profiles()[1], manager.Profiles()[2]);
  EXPECT_EQ(FindProfile(manager, window.get()), &byName);
}

TEST(ApplicationProfilesWin, AWindowWithoutProgramMatchesNoProfile) {
  TApplicationProfileManager manager;
  manager.AddProfile().SetProcessFileName(FileNameOf(OwnProgramPath()));
  // A destroyed window has no process path, so even a profile naming this program matches nothing.
  HWND gone = CreateOwnWindow().release();
  ASSERT_TRUE(gone);
  DestroyWindow(gone);
  EXPECT_EQ(FindProfileIndex(manager, gone), -1);
  EXPECT_EQ(FindProfile(manager, gone), nullptr);
}

TEST(ApplicationProfilesWin, EnvironmentNamesMatchTheirExpandedPath) {
  wchar_t windowsFolder[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"WINDIR", windowsFolder, MAX_PATH);
  ASSERT_GT(length, 0u);
  TApplicationProfileManager manager;
  manager.AddProfile().SetProcessFileName(u"%WINDIR%\\notepad.exe");
  // The expander is set after the profile was added and still applies to it, and the upper-case
  // file name matches without case.
  UseSystemEnvironmentExpander(manager);
  EXPECT_EQ(manager.FindProfileIndexForPath(FromWin(windowsFolder, length) + u"\\NOTEPAD.EXE"), 0);
}

}  // namespace
}  // namespace quillora
