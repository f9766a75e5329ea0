// The message box with captions of its own: what it shows, and which button each way of
// answering it gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/win/worker_thread_win.h"
#include "input/notice_window_win.h"
#include "ui/message_box_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::ButtonOf;
using test::Click;
using test::FindTopLevel;
using test::TakeQuit;
using test::TDriver;
using test::TKeyNoticeRecorder;
using test::WindowTextOf;

// The '&' marks each caption's access key; ShowChoice gives back the index of the chosen caption,
// here 0 or 1.
const std::vector<WideString> kRecoverButtons = {u"&Yes, recover it", u"&No, exit program"};
const std::vector<WideString> kYesNoCancel = {u"Yes", u"No", u"Cancel"};

// What the driver saw of the box.
struct TSeen {
  bool found = false;
  std::wstring caption;
  std::vector<std::wstring> buttons;  // left to right
  std::wstring text;
  bool hasIcon = false;
  HWND owner = nullptr;
  // Empty when no child of the box had the focus by the end of the wait.
  std::wstring focused;         // caption of the button with the focus
  std::wstring defaultButton;   // caption of the default button
};

// A null box gives a TSeen with found false and all else empty. Otherwise the children are read in
// z-order: Button-class children are the buttons, an SS_ICON static is the icon, and any other
// child is taken as the text, the last one winning.
TSeen Look(HWND box) {
  TSeen seen;
  seen.found = box != nullptr;
  if (!box) return seen;
  seen.caption = WindowTextOf(box);
  seen.owner = GetWindow(box, GW_OWNER);
  // The box takes the focus just after it appears.
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // The wait's result is not checked; the check below repeats the test, so focused stays empty if
  // the focus never came.
  test::WaitFor([&] {
    return GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info) && IsChild(box, info.hwndFocus);
  });
  if (IsChild(box, info.hwndFocus)) seen.focused = WindowTextOf(info.hwndFocus);
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (_wcsicmp(className, L"Button") == 0) {
      seen.buttons.push_back(WindowTextOf(child));
      // The low four style bits are the button's type; only the one of type BS_DEFPUSHBUTTON is
      // recorded as the default.
      if ((style & 0xF) == BS_DEFPUSHBUTTON) seen.defaultButton = WindowTextOf(child);
    } else if ((style & SS_TYPEMASK) == SS_ICON) {
      seen.hasIcon = true;
    } else {
      seen.text = WindowTextOf(child);
    }
  }
  return seen;
}

// Default index 0, cancel index 1: the click on the second button gives answer 1.
TEST(MessageBoxTest, ShowsTheCaptionTextAndButtonsInOrderWithTheDefaultFocused) {
  TSeen seen;
  int answer = -2;
  {
    const TDriver driver([&] {
      const HWND box = FindTopLevel(TCustomizeMessageBox::kClassName);
      seen = Look(box);
      if (box) Click(ButtonOf(box, L"&No, exit program"));
    });
    // answer starts at -2, so an answer that was never given shows as neither 0 nor 1.
    answer = TCustomizeMessageBox::ShowChoice(u"Can not load database file\r\nMaybe it has been corrupted.", u"Error",
                                              kRecoverButtons, 0, 1, TMessageIcon::Error);
  }
  ASSERT_TRUE(seen.found);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(seen.caption, L"Error");
  EXPECT_EQ(seen.text, L"Can not load database file\r\nMaybe it has been corrupted.");
  EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{L"&Yes, recover it", L"&No, exit program"}));
  EXPECT_TRUE(seen.hasIcon);
  EXPECT_EQ(seen.owner, nullptr) << "shown before any main window exists";
  EXPECT_EQ(seen.defaultButton, L"&Yes, recover it");
  EXPECT_EQ(seen.focused, L"&Yes, recover it");
  EXPECT_EQ(FindWindowW(TCustomizeMessageBox::kClassName, nullptr), nullptr) << "gone after the answer";
}

// Each case gives the default and cancel indexes, how the driver answers, and the index expected.
TEST(MessageBoxTest, EachWayOfAnsweringGivesItsButton) {
  struct TCase {
    const char* name;
    int defaultIndex, cancelIndex;
    std::function<void(HWND box)> answer;
    int expected;
  };
  // The last case shows that Enter presses the focused button: the focus starts on Yes (default
  // 0), Tab moves it to No, and Enter gives 1, not the default 0.
  const std::vector<TCase> cases = {
      {"click No", 0, 2, [](HWND box) { Click(ButtonOf(box, L"No")); }, 1},
      {"Escape gives the cancel button", 0, 2, [](HWND box) { test::PostKey(box, VK_ESCAPE); }, 2},
      {"Enter gives the default button", 1, 2, [](HWND box) { test::PostKey(box, VK_RETURN); }, 1},
      {"Escape without a cancel button does nothing",
       0, TCustomizeMessageBox::kNoButton,
       [](HWND box) {
         // With kNoButton as the cancel index, Escape leaves the box open, so the click on Yes
         // that follows gives 0.
         test::PostKey(box, VK_ESCAPE);
         Click(ButtonOf(box, L"Yes"));
       },
       0},
      {"Tab moves on before Enter", 0, 2,
       [](HWND box) {
         test::PostKey(box, VK_TAB);
         test::PostKey(box, VK_RETURN);
       },
       1},
  };
  for (const TCase& c : cases) {
    bool found = false;
    int answer = -2;
    {
      const TDriver driver([&] {
        const HWND box = FindTopLevel(TCustomizeMessageBox::kClassName);
        found = box != nullptr;
        if (box) c.answer(box);
      });
      answer = TCustomizeMessageBox::ShowChoice(u"Save changes?", u"Quillora", kYesNoCancel, c.defaultIndex,
                                                c.cancelIndex, TMessageIcon::Question);
    }
    EXPECT_TRUE(found) << c.name;
    EXPECT_EQ(answer, c.expected) << c.name;
  }
}

// The box disables its owner while shown and enables it again afterwards; with TMessageIcon::None
// it shows no icon.
TEST(MessageBoxTest, AnOwnerTakesNoInputWhileTheBoxIsShown) {
  const HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                     nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  TSeen seen;
  bool ownerEnabledMeanwhile = true;
  {
    const TDriver driver([&] {
      const HWND box = FindTopLevel(TCustomizeMessageBox::kClassName);
      seen = Look(box);
      ownerEnabledMeanwhile = IsWindowEnabled(owner) != FALSE;
      if (box) Click(ButtonOf(box, L"OK"));
    });
    // One button only, so the only possible answer is index 0.
    EXPECT_EQ(TCustomizeMessageBox::ShowChoice(u"Can not create the new database file.", u"Fatal error", {u"OK"}, 0,
                                               TCustomizeMessageBox::kNoButton, TMessageIcon::None, owner),
              0);
  }
  EXPECT_EQ(seen.owner, owner);
  EXPECT_FALSE(seen.hasIcon);
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again afterwards";
  DestroyWindow(owner);
}

TEST(MessageBoxTest, ATextWithTabsFitsItsControlAsTheControlDrawsIt) {
  // Columns made with tabs, as the auto-correct import's statistics are.
  const WideString text = u"Imported:\t2\r\nTotal:\t\t5\r\nDuplicated:\t1\r\nIgnored:\t2\r\n";
  RECT control{};
  RECT needed{};
  {
    const TDriver driver([&] {
      const HWND box = FindTopLevel(TCustomizeMessageBox::kClassName);
      if (!box) return;
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Copies the 16-bit code units one by one into a wstring, to find the static control
        // holding exactly this text.
        if (WindowTextOf(child) != std::wstring(text.begin(), text.end())) continue;
        GetClientRect(child, &control);
        // What the static control needs: its font, tabs expanded, words wrapped at its width.
        const HDC dc = GetDC(child);
        // Measures with the control's own font; the previous object is selected back in before the
        // DC is released.
        const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
        // Width fixed to the control's, bottom 0: DT_CALCRECT with DT_WORDBREAK grows the bottom
        // to the height the wrapped text needs.
        needed = {0, 0, control.right, 0};
        DrawTextW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), -1, &needed,
                  DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(dc, previous);
        ReleaseDC(child, dc);
      }
      Click(ButtonOf(box, L"OK"));
    });
    TCustomizeMessageBox::ShowChoice(text, u"Import", {u"OK"}, 0, 0, TMessageIcon::Information);
  }
  // control.right stays 0 when no child held the text.
  ASSERT_GT(control.right, 0) << "the text's control was found";
  EXPECT_LE(needed.right, control.right);
  EXPECT_LE(needed.bottom, control.bottom) << "no line wrapped or cut off";
}

TEST(MessageBoxTest, ButtonsThatAreNotThereAreRefused) {
  // An empty button list is refused, and so is default index 1 when the list holds only one
  // button.
  EXPECT_THROW(TCustomizeMessageBox::ShowChoice(u"x", u"y", {}, 0, 0), Exception);
  EXPECT_THROW(TCustomizeMessageBox::ShowChoice(u"x", u"y", {u"OK"}, 1, TCustomizeMessageBox::kNoButton), Exception);
}

// The driver posts WM_QUIT with code 5 while the box is shown. The box answers with the cancel
// index 2, and the quit stays queued for this thread, where TakeQuit finds code 5.
TEST(MessageBoxTest, AQuitAnswersTheCancelButtonAndIsLeftForTheThreadsLoop) {
  const DWORD mainThread = GetCurrentThreadId();
  int answer = -2;
  {
    const TDriver driver([&] {
      if (FindTopLevel(TCustomizeMessageBox::kClassName)) PostThreadMessageW(mainThread, WM_QUIT, 5, 0);
    });
    answer = TCustomizeMessageBox::ShowChoice(u"Save changes?", u"Quillora", kYesNoCancel, 0, 2);
  }
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(TakeQuit(), std::optional<WPARAM>(5));
}

TEST(MessageBoxTest, HookNoticesReachTheirWindowUntranslatedWhileItIsShown) {
  // seen lists the message numbers the recorder's window received.
  TKeyNoticeRecorder notices;
  std::vector<UINT>& seen = notices.seen;
  {
    const TDriver driver([&] {
      const HWND box = FindTopLevel(TCustomizeMessageBox::kClassName);
      notices.PostKeyNotice();
      // Behind the notice in the queue: once the box has gone, the notice has been handled.
      if (box) Click(ButtonOf(box, L"OK"));
    });
    TCustomizeMessageBox::ShowChoice(u"Done.", u"Quillora", {u"OK"}, 0, 0);
  }
  // Serves messages for 20 ms so the notice is delivered before it is checked.
  ServeMessagesFor(TMilliseconds(20));
  // Exactly one WM_KEYDOWN arrived: the notice was neither dropped nor turned into a character
  // message by the box's loop.
  EXPECT_EQ(seen, std::vector<UINT>{WM_KEYDOWN});
}

}  // namespace
}  // namespace quillora
