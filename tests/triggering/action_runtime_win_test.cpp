// Running actions on Windows: what the system adds (environment, canonical URLs, programs
// registered under App Paths) and the icons actions show.
#include <gtest/gtest.h>

#include <windows.h>

#include "actions/win/action_icons_win.h"
#include "triggering/win/action_runtime_win.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

// Both members are built from the same sender and output in declaration order, so output_ exists
// before runtime_ is given it.
class ActionRuntimeWin : public testing::Test {
 protected:
  TKeystrokeSender sender_;
  TApplicationProfileManager profiles_;
  TRunOutput output_{sender_, nullptr, profiles_};
  TActionRuntimeWin runtime_{sender_, output_, nullptr};
};

TEST_F(ActionRuntimeWin, ExpandsEnvironmentAndCanonicalisesUrls) {
  // %WINDIR% expands to the Windows folder expected here, while a variable that is not defined is
  // left exactly as typed, percent signs included.
  EXPECT_EQ(runtime_.ExpandEnvironment(u"%WINDIR%\\x %UNDEFINED_QV%"), u"C:\\windows\\x %UNDEFINED_QV%");
  // The ".." step drops the segment before it, so "a b/../c" becomes "/c" and the space goes with
  // the dropped segment.
  EXPECT_EQ(runtime_.CanonicalizeUrl(u"http://host/a b/../c"), u"http://host/c");
}

TEST_F(ActionRuntimeWin, ProgramsAreFoundUnderAppPathsOnlyWhenTheirFileExists) {
  const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\qvtest.exe";
  // Writes the given text as the default value of the App Paths key under the current user; an
  // ASSERT failure inside the lambda returns only from the lambda, not from the test.
  auto registerPath = [&](const wchar_t* file) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr), ERROR_SUCCESS);
    // The size is in bytes and counts the terminating null: wcslen plus one, times
    // sizeof(wchar_t).
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(file),
                   static_cast<DWORD>((wcslen(file) + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
  };
  registerPath(L"\"C:\\windows\\system32\\notepad.exe\"");
  // The quotes around the registered value are removed from the returned path.
  EXPECT_EQ(TActionRuntimeWin::AppPath(u"qvtest.exe"), u"C:\\windows\\system32\\notepad.exe");
  registerPath(L"C:\\no\\such\\program.exe");
  EXPECT_EQ(TActionRuntimeWin::AppPath(u"qvtest.exe"), std::nullopt);
  // Deleting the key leaves the current user's registry as it was and shows that a missing entry
  // also yields nullopt.
  RegDeleteKeyW(HKEY_CURRENT_USER, key);
  EXPECT_EQ(TActionRuntimeWin::AppPath(u"qvtest.exe"), std::nullopt);
}

class ActionIconsWin : public testing::Test {
 protected:
  // The lists are installed before each test, so icons taken from the program's own lists point at
  // small_ and large_.
  void SetUp() override {
    RegisterActionTypes();
    SetProgramImageLists(small_, large_);
  }
  void TearDown() override {
    // The lists are uninstalled before they are destroyed, so no destroyed handle stays
    // registered.
    SetProgramImageLists(nullptr, nullptr);
    ImageList_Destroy(small_);
    ImageList_Destroy(large_);
  }

  TKeystrokeSender sender_;
  TApplicationProfileManager profiles_;
  TRunOutput output_{sender_, nullptr, profiles_};
  TActionRuntimeWin runtime_{sender_, output_, nullptr};
  // Created as members, before SetUp runs, at 16 and 32 pixels with room for one image.
  HIMAGELIST small_ = ImageList_Create(16, 16, ILC_COLOR32, 1, 1);
  HIMAGELIST large_ = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
};

TEST_F(ActionIconsWin, SystemIconsForFilesThatExistOrByExtension) {
  // With false, only a file that exists gets an icon; with true, an icon is looked up by extension
  // even for a missing file, but an empty path still gives an empty entry.
  const TActionIcons program = ShellIcons(u"C:\\windows\\system32\\notepad.exe", false);
  EXPECT_NE(program.Small.List, nullptr);
  EXPECT_GE(program.Small.Index, 0);
  EXPECT_GE(program.Large.Index, 0);
  EXPECT_EQ(ShellIcons(u"C:\\no\\such\\file.exe", false).Small, TIconEntry{});
  EXPECT_GE(ShellIcons(u"C:\\no\\such\\page.html", true).Small.Index, 0);
  EXPECT_EQ(ShellIcons(u"", true).Small, TIconEntry{});
}

TEST_F(ActionIconsWin, ActionsShowTheirOwnChoiceOrTheGenericIcon) {
  TActionSubstituteText text;
  EXPECT_EQ(ResolveActionIcons(text, &runtime_).Small, (TIconEntry{small_, 8}));
  EXPECT_EQ(ResolveActionIcons(text, &runtime_).Large, (TIconEntry{large_, 8}));

  TActionLaunchApplication launch;
  // The variable in the path is expanded before the icon lookup; a path to a missing program falls
  // back to the generic entry in the installed list.
  launch.SetFileNamePath(u"%WINDIR%\\system32\\notepad.exe");
  EXPECT_EQ(ResolveActionIcons(launch, &runtime_).Small, ShellIcons(u"C:\\windows\\system32\\notepad.exe", false).Small);
  launch.SetFileNamePath(u"C:\\gone\\program.exe");
  EXPECT_EQ(ResolveActionIcons(launch, &runtime_).Small, (TIconEntry{small_, kGenericActionIcon}));

  TActionSendMail mail;
  // The mail action shows the system icon for the .eml extension, and the cached mail icon is that
  // same entry.
  EXPECT_EQ(ResolveActionIcons(mail, &runtime_).Small, ShellIcons(u"message.eml", true).Small);
  EXPECT_EQ(CachedIcons(kCachedIconMail, &runtime_).Small, ResolveActionIcons(mail, &runtime_).Small);
}

}  // namespace
}  // namespace quillora
