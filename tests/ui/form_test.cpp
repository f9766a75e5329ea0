// The window layer under Wine: a form's modal loop and keyboard, its commands, menus and
// shortcuts, the hint of the focused control, the virtual list's one selection event, the
// tree's multiple selection, idle work under loops of the system, and DPI scaling.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "demo_form.h"
#include "framework/win/window_win.h"
#include "ui/command_menus_win.h"
#include "ui/idle_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::PostKey;
using test::TDemoForm;
using test::TDriver;
using test::WaitFor;
using test::WindowTextOf;

// A plain top-level window of the test's thread, standing for the program's other windows.
class TOtherWindow : public TWindow {
 public:
  explicit TOtherWindow(bool enabled) {
    Create({L"QuilloraFormTestOther"}, 0, L"Other", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100);
    ShowWindow(Handle(), SW_SHOWNA);
    EnableWindow(Handle(), enabled);
  }
};

bool Shown(const TForm& form) { return IsWindowVisible(form.Handle()) != FALSE; }

// Posts a click with these key flags at the middle of a rectangle of the window.
void PostClick(HWND window, const RECT& at, WPARAM keys) {
  const LPARAM point = MAKELPARAM((at.left + at.right) / 2, (at.top + at.bottom) / 2);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON | keys, point);
  PostMessageW(window, WM_LBUTTONUP, keys, point);
}

RECT TreeItemRect(HWND tree, HTREEITEM item) {
  // The item goes in where the rectangle comes out.
  RECT rect{};
  std::memcpy(&rect, &item, sizeof item);
  SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

TEST(FormTest, EnterAndEscEndTheModalLoopAndOnlyTheEnabledWindowsComeBack) {
  const TOtherWindow enabled(true), disabled(false);
  struct TCase {
    WPARAM key;
    int result;
  };
  for (const TCase c : {TCase{VK_RETURN, mrOk}, TCase{VK_ESCAPE, mrCancel}}) {
    TDemoForm form;
    std::atomic<bool> otherEnabledMeanwhile{true};
    int result = mrNone;
    {
      const TDriver driver([&] {
        ASSERT_TRUE(WaitFor([&] { return Shown(form) && GetFocus() == nullptr; }) || Shown(form));
        otherEnabledMeanwhile = IsWindowEnabled(enabled.Handle()) != FALSE;
        PostKey(form.name->Handle(), c.key);
      });
      result = form.ShowModal();
    }
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(otherEnabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(enabled.Handle()));
    EXPECT_FALSE(IsWindowEnabled(disabled.Handle())) << "a window disabled before the form stays disabled";
    EXPECT_FALSE(Shown(form));
  }
}

TEST(FormTest, AFailureWhileShowingEnablesTheWindowsAgain) {
  const TOtherWindow enabled(true), disabled(false);
  TDemoForm form;
  form.failOnShow = true;
  EXPECT_THROW(form.ShowModal(), std::runtime_error);
  EXPECT_TRUE(IsWindowEnabled(enabled.Handle()));
  EXPECT_FALSE(IsWindowEnabled(disabled.Handle()));
  EXPECT_FALSE(form.IsModal());
  EXPECT_FALSE(Shown(form));
}

TEST(FormTest, ShortcutsRunOnlyCommandsTheirRulesAllow) {
  TDemoForm form;
  {
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return Shown(form); }));
      const HWND edit = form.name->Handle();
      PostKey(edit, VK_F2);
      PostKey(edit, VK_F2);
      PostKey(edit, VK_F3);  // disabled: the box is not checked
      PostKey(edit, VK_F4);  // hidden
      WaitFor([&] { return form.counted == 2; });
      // The bound button follows its command and runs it.
      PostMessageW(form.countButton->Handle(), BM_CLICK, 0, 0);
      PostMessageW(form.allowGuarded->Handle(), BM_CLICK, 0, 0);
      PostKey(edit, VK_F3);
      WaitFor([&] { return form.guardedRuns == 1; });
      PostKey(edit, VK_ESCAPE);
    });
    form.ShowModal();
  }
  EXPECT_EQ(form.counted, 3);
  EXPECT_EQ(form.guardedRuns, 1);
  EXPECT_EQ(form.hiddenRuns, 0);
}

TEST(FormTest, MenusShowTheCommandsAsTheirRulesSayNow) {
  TDemoForm form;
  const std::vector<TMenuEntry> layout = {TMenuEntry::Separator(), {TDemoForm::kCount}, TMenuEntry::Separator(),
                                          TMenuEntry::Separator(), {TDemoForm::kGuarded}, TMenuEntry::Separator(),
                                          {TDemoForm::kHidden}};
  struct TCase {
    bool allowed;
    UINT guardedState;
  };
  for (const TCase c : {TCase{false, MF_GRAYED}, TCase{true, 0u}}) {
    form.allowGuarded->SetChecked(c.allowed);
    form.Commands().Update();
    const TUniqueHandle<TMenuTraits> menu(CreateCommandMenu(form.Commands(), layout, false));
    // Separators at the ends, doubled or next to the hidden command are left out.
    ASSERT_EQ(GetMenuItemCount(menu.Get()), 3);
    wchar_t text[64] = {};
    GetMenuStringW(menu.Get(), 0, text, 64, MF_BYPOSITION);
    EXPECT_EQ(std::wstring(text), L"&Count\tF2");
    EXPECT_EQ(GetMenuItemID(menu.Get(), 0), static_cast<UINT>(TDemoForm::kCount));
    EXPECT_EQ(GetMenuState(menu.Get(), 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(menu.Get(), 2), static_cast<UINT>(TDemoForm::kGuarded));
    EXPECT_EQ(GetMenuState(menu.Get(), 2, MF_BYPOSITION) & MF_GRAYED, c.guardedState);
  }
  // The menu bar's pull-down is filled when it opens.
  const HMENU pullDown = GetSubMenu(GetMenu(form.Handle()), 0);
  ASSERT_NE(pullDown, nullptr);
  SendMessageW(form.Handle(), WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pullDown), 0);
  EXPECT_EQ(GetMenuItemCount(pullDown), 2);
  // Shortcuts of every command with one.
  const TUniqueHandle<TAcceleratorTraits> accelerators(CreateCommandAccelerators(form.Commands()));
  ACCEL entries[8] = {};
  ASSERT_EQ(CopyAcceleratorTableW(accelerators.Get(), entries, 8), 3);
  EXPECT_EQ(entries[0].key, VK_F2);
  EXPECT_EQ(entries[0].cmd, TDemoForm::kCount);
  EXPECT_EQ(entries[0].fVirt & (FCONTROL | FALT | FSHIFT), 0);
}

TEST(FormTest, TheStatusLineShowsTheHintOfTheFocusedControl) {
  TDemoForm form;
  std::vector<std::wstring> hints;
  {
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return Shown(form); }));
      const HWND status = form.status->Handle();
      // Tab moves on from the name to the check box, Shift+Tab comes back.
      for (const WPARAM key : {WPARAM{0}, WPARAM{VK_TAB}, WPARAM{VK_TAB}}) {
        if (key) PostKey(GetFocus() ? GetFocus() : form.name->Handle(), key);
        const std::wstring before = hints.empty() ? L"" : hints.back();
        WaitFor([&] { return !WindowTextOf(status).empty() && WindowTextOf(status) != before; });
        hints.push_back(WindowTextOf(status));
      }
      PostKey(form.name->Handle(), VK_ESCAPE);
    });
    form.ShowModal();
  }
  EXPECT_EQ(hints, (std::vector<std::wstring>{L"What the thing is called", L"Lets the guarded command run",
                                              L"The kind of thing"}));
}

TEST(FormTest, TheVirtualListGivesOneEventPerChangeAndNoneForTheProgramsOwn) {
  TDemoForm form;
  std::vector<int> selectedAfter;
  std::vector<int> events;
  {
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return Shown(form); }));
      const HWND list = form.list->Handle();
      SetFocus(list);
      // Down from the first item: deselect, select, focus off, focus on - one event.
      PostKey(list, VK_DOWN);
      WaitFor([&] { return form.listEvents == 1; });
      events.push_back(form.listEvents);
      // A Shift+click selects a range (a range notification of owner data) - one event.
      RECT item{LVIR_BOUNDS, 0, 0, 0};
      SendMessageW(list, LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&item));
      PostClick(list, item, MK_SHIFT);
      WaitFor([&] { return form.listEvents == 2; });
      events.push_back(form.listEvents);
      PostKey(list, VK_END);
      WaitFor([&] { return form.listEvents == 3; });
      events.push_back(form.listEvents);
      PostKey(list, VK_ESCAPE);
    });
    form.list->Select({0}, 0);  // the program's own: not reported
    form.ShowModal();
    selectedAfter = form.list->Selected();
  }
  EXPECT_EQ(events, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(form.listEvents, 3);
  EXPECT_EQ(selectedAfter, (std::vector<int>{TDemoForm::kListItems - 1}));
}

TEST(FormTest, TheTreeSelectsSeveralItemsByCtrlAndShiftClicks) {
  TDemoForm form;
  std::vector<HTREEITEM> afterCtrl, afterShift, afterToggle;
  COLORREF selectedPixel = 0, plainPixel = 0;
  {
    const TDriver driver([&] {
      ASSERT_TRUE(WaitFor([&] { return Shown(form); }));
      const HWND tree = form.tree->Handle();
      // Each click is its own change: the next one waits for its event.
      PostClick(tree, TreeItemRect(tree, form.apple), 0);
      WaitFor([&] { return form.treeEvents == 1; });
      PostClick(tree, TreeItemRect(tree, form.leek), MK_CONTROL);
      WaitFor([&] { return form.treeEvents == 2; });
      afterCtrl = form.tree->Selected();
      // Shift: from the anchor (Leek) up to Pear, over the items shown.
      PostClick(tree, TreeItemRect(tree, form.pear), MK_SHIFT);
      WaitFor([&] { return form.treeEvents == 3; });
      afterShift = form.tree->Selected();
      PostClick(tree, TreeItemRect(tree, form.vegetables), MK_CONTROL);
      WaitFor([&] { return form.treeEvents == 4; });
      afterToggle = form.tree->Selected();
      // Drawn as selected: the whole set, not the control's single item.
      RedrawWindow(tree, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      Sleep(200);
      const HDC dc = GetDC(tree);
      const RECT pear = TreeItemRect(tree, form.pear), apple = TreeItemRect(tree, form.apple);
      selectedPixel = GetPixel(dc, pear.left + 1, pear.top + 1);
      plainPixel = GetPixel(dc, apple.left + 1, apple.top + 1);
      ReleaseDC(tree, dc);
      PostKey(form.name->Handle(), VK_ESCAPE);
    });
    form.ShowModal();
  }
  EXPECT_EQ(afterCtrl, (std::vector<HTREEITEM>{form.apple, form.leek}));
  EXPECT_EQ(afterShift, (std::vector<HTREEITEM>{form.leek, form.vegetables, form.pear}));
  EXPECT_EQ(afterToggle, (std::vector<HTREEITEM>{form.leek, form.pear}));
  EXPECT_EQ(form.treeEvents, 4);
  EXPECT_EQ(selectedPixel, GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(plainPixel, GetSysColor(COLOR_WINDOW));
}

TEST(IdleTest, IdleWorkRunsUnderTheSystemsMessageBoxAndMenus) {
  std::atomic<int> runs{0};
  const auto registration = TIdleCallbacks::Add([&] { ++runs; });
  TDemoForm form;
  std::atomic<int> underBox{0}, underMenu{0};
  {
    const TDriver driver([&] {
      HWND box = nullptr;
      ASSERT_TRUE(WaitFor([&] { return (box = FindWindowW(L"#32770", L"Idle test")) && IsWindowVisible(box); }));
      const int start = runs;
      WaitFor([&] { return runs >= start + 3; });
      underBox = runs - start;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    MessageBoxW(nullptr, L"Waiting", L"Idle test", MB_OK);
  }
  {
    ShowWindow(form.Handle(), SW_SHOW);
    const TDriver driver([&] {
      HWND menu = nullptr;
      ASSERT_TRUE(WaitFor([&] { return (menu = FindWindowW(L"#32768", nullptr)) && IsWindowVisible(menu); }));
      const int start = runs;
      WaitFor([&] { return runs >= start + 3; });
      underMenu = runs - start;
      PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    form.PopupMenu({{TDemoForm::kCount}}, {100, 100});
  }
  EXPECT_GE(underBox, 3);
  EXPECT_GE(underMenu, 3);
  EXPECT_EQ(form.counted, 0);
}

TEST(FormTest, LayoutsScaleWithTheDpi) {
  struct TCase {
    int dpi;
    RECT edit;  // client coordinates of the name field
  };
  for (const TCase c : {TCase{96, {70, 8, 250, 30}}, TCase{144, {105, 12, 375, 45}}}) {
    TDemoForm form(c.dpi);
    RECT bounds{};
    GetWindowRect(form.name->Handle(), &bounds);
    MapWindowPoints(nullptr, form.Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, c.edit.left) << c.dpi;
    EXPECT_EQ(bounds.top, c.edit.top) << c.dpi;
    EXPECT_EQ(bounds.right, c.edit.right) << c.dpi;
    EXPECT_EQ(bounds.bottom, c.edit.bottom) << c.dpi;
    RECT client{};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, ScaleForDpi(520, c.dpi));
    EXPECT_EQ(client.bottom, ScaleForDpi(400, c.dpi));
  }
}

}  // namespace
}  // namespace quillora
