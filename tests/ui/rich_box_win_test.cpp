// The Windows side of the popup boxes: hiding a box disables the thread's other windows only
// for the moment and gives back exactly the state they had; the foreground lock time-out is
// lifted for the session only and put back on every path.
#include <gtest/gtest.h>

#include "window_test_support.h"

#include <stdexcept>
#include <vector>

#include "input/keystrokes_win.h"
#include "ui/rich_list/win/rich_toolkit_win.h"

namespace quillora {
namespace {

using test::TUniqueWindow;

TUniqueWindow TopLevelWindow(const wchar_t* title) {
  return TUniqueWindow(CreateWindowExW(0, L"STATIC", title, WS_OVERLAPPEDWINDOW, 40, 40, 200, 100, nullptr, nullptr,
                                       GetModuleHandleW(nullptr), nullptr));
}

TEST(ThreadWindowsDisabled, GivesBackExactlyTheStateEachWindowHad) {
  // A window a modal dialog disabled stays disabled; the others come back enabled.
  const bool enabledBefore[] = {true, false, true, false};
  std::vector<TUniqueWindow> windows;
  for (bool enabled : enabledBefore) {
    windows.push_back(TopLevelWindow(L"other"));
    ASSERT_TRUE(windows.back());
    EnableWindow(windows.back().get(), enabled ? TRUE : FALSE);
  }
  const TUniqueWindow box = TopLevelWindow(L"box");
  {
    const TThreadWindowsDisabled disabled(box.get());
    for (const TUniqueWindow& window : windows) EXPECT_FALSE(IsWindowEnabled(window.get()));
    EXPECT_TRUE(IsWindowEnabled(box.get()));
  }
  for (size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(IsWindowEnabled(windows[i].get()) != FALSE, enabledBefore[i]) << "window " << i;
}

DWORD ForegroundLockTimeout() {
  DWORD timeout = 0;
  EXPECT_TRUE(SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0));
  return timeout;
}

void SetForegroundLockTimeout(DWORD timeout) {
  ASSERT_TRUE(SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(timeout)), 0));
}

// The value the user's profile keeps, if any.
std::wstring StoredForegroundLockTimeout() {
  DWORD value = 0, size = sizeof value;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"ForegroundLockTimeout",
                                      RRF_RT_REG_DWORD, nullptr, &value, &size);
  return status == ERROR_SUCCESS ? std::to_wstring(value) : L"none";
}

TEST(ForegroundLockTimeoutOff, LiftedForTheSessionAndPutBackOnEveryPath) {
  const DWORD original = ForegroundLockTimeout();
  const std::wstring stored = StoredForegroundLockTimeout();
  SetForegroundLockTimeout(123456);
  ASSERT_EQ(ForegroundLockTimeout(), 123456u);
  EXPECT_THROW(
      {
        const TForegroundLockTimeoutOff lifted;
        EXPECT_EQ(ForegroundLockTimeout(), 0u);
        throw std::runtime_error("a step failed");
      },
      std::runtime_error);
  EXPECT_EQ(ForegroundLockTimeout(), 123456u);
  {
    const TForegroundLockTimeoutOff lifted;
    EXPECT_EQ(ForegroundLockTimeout(), 0u);
  }
  EXPECT_EQ(ForegroundLockTimeout(), 123456u);
  SetForegroundLockTimeout(original);
  // Nothing of this reached the user's profile.
  EXPECT_EQ(StoredForegroundLockTimeout(), stored);
}

}  // namespace
}  // namespace quillora
