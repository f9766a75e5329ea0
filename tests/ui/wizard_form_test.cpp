// The wizard window under Wine, driven by keys from a second thread: Enter presses the
// default button and skips a disabled page, Esc and the close box go through Cancel's leave
// step, a page's controls show only while it is current, a second show starts again.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ui/wizard_form_win.h"
#include "window_driver.h"

namespace quillora {
namespace {

using test::PostKey;
using test::TDriver;
using test::WaitFor;
using test::WindowTextOf;

// Three pages A, B (disabled), C, each with an edit box; they count their leaves by kind.
struct TThreePages {
  TFormWizard form{{.Caption = u"Wizard test", .PageWidth = 360, .PageHeight = 120}};
  TEdit* edits[3] = {};
  // Atomic because the page callbacks write it on the thread running ShowModal while the driver
  // thread polls it; current stays -1 until a page is entered.
  std::atomic<int> cancelLeaves{0};
  std::atomic<int> current{-1};
  std::vector<int> entered;

  TThreePages() {
    for (int i = 0; i < 3; ++i) {
      const std::u16string name(1, static_cast<char16_t>(u'A' + i));
      auto& page = form.Wizard().AddPage<TWizardPage>(u"Page " + name, u"The page called " + name, u"Hint " + name);
      form.PageFrame(page).Add<TLabel>({16, 8, 60, 16}, u"&Value:");
      edits[i] = &form.PageFrame(page).Add<TEdit>({80, 6, 200, 22}, u"");
      // Each page records its index as current and in entry order, so a page entered twice appears
      // twice.
      page.OnEnter = [this, i](TWizardNavigation) {
        current = i;
        entered.push_back(i);
        return true;
      };
      // Every leave is allowed; only Cancel ones are counted.
      page.OnLeave = [this](TWizardNavigation kind) {
        if (kind == TWizardNavigation::Cancel) ++cancelLeaves;
        return true;
      };
    }
    // Disabled after all three are added, so the chain from A runs straight to C.
    form.Wizard().SetPageEnabled(1, false);
  }
};

bool Shown(HWND window) { return IsWindowVisible(window) != FALSE; }

TEST(WizardFormTest, EnterFollowsTheChainAndFinishesOnTheLastPage) {
  TThreePages pages;
  std::wstring titleOnC;
  bool aHiddenOnC = false, nextDisabledOnC = false;
  int result = mrNone;
  {
    // The lambda runs on a second thread while ShowModal below runs the window on this one; the
    // braces end the driver's life before the expectations read what it wrote.
    const TDriver driver([&] {
      // Keys are posted only once A's edit box is visible, so Enter reaches a page that is really
      // current.
      EXPECT_TRUE(WaitFor([&] { return Shown(pages.form.Handle()) && Shown(pages.edits[0]->Handle()); }));
      PostKey(pages.edits[0]->Handle(), VK_RETURN);  // Next: B is skipped
      EXPECT_TRUE(WaitFor([&] { return pages.current == 2 && Shown(pages.edits[2]->Handle()); }));
      titleOnC = WindowTextOf(FindWindowExW(pages.form.Handle(), nullptr, L"Static", L"Page C"));
      aHiddenOnC = !Shown(pages.edits[0]->Handle()) && !Shown(pages.edits[1]->Handle());
      // The wait's result is not checked; the next line reads the state itself, so a timeout
      // surfaces as a failed expectation.
      WaitFor([&] { return !IsWindowEnabled(pages.form.Button(TWizardButton::Next).Handle()); });
      nextDisabledOnC = !IsWindowEnabled(pages.form.Button(TWizardButton::Next).Handle());
      PostKey(pages.edits[2]->Handle(), VK_RETURN);  // Finish is the default now
    });
    result = pages.form.ShowModal();
  }
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(titleOnC, L"Page C");
  EXPECT_TRUE(aHiddenOnC);
  EXPECT_TRUE(nextDisabledOnC);
  EXPECT_EQ(pages.entered, (std::vector<int>{0, 2, 2})) << "A on showing, C after a Next and by it";
}

TEST(WizardFormTest, EscAndTheCloseBoxGoThroughCancelsLeave) {
  struct TCase {
    const char* how;
    bool closeBox;
  };
  // Each case builds its own pages, so cancelLeaves starts at zero every time.
  for (const TCase c : {TCase{"Esc", false}, TCase{"close box", true}}) {
    TThreePages pages;
    int result = mrNone;
    {
      const TDriver driver([&] {
        EXPECT_TRUE(WaitFor([&] { return Shown(pages.form.Handle()); }));
        if (c.closeBox)
          PostMessageW(pages.form.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        else
          PostKey(pages.edits[0]->Handle(), VK_ESCAPE);
      });
      result = pages.form.ShowModal();
    }
    EXPECT_EQ(result, mrCancel) << c.how;
    EXPECT_EQ(pages.cancelLeaves, 1) << c.how;
  }
}

TEST(WizardFormTest, ACancelVetoKeepsTheWizardOpen) {
  TThreePages pages;
  std::atomic<bool> refuse{true};
  // Replaces A's handler: it still counts Cancel leaves but refuses them while refuse is true.
  pages.form.Wizard().Page(0).OnLeave = [&](TWizardNavigation kind) {
    if (kind == TWizardNavigation::Cancel) ++pages.cancelLeaves;
    return !refuse;
  };
  bool stillShown = false;
  {
    const TDriver driver([&] {
      EXPECT_TRUE(WaitFor([&] { return Shown(pages.form.Handle()); }));
      PostMessageW(pages.form.Handle(), WM_CLOSE, 0, 0);
      WaitFor([&] { return pages.cancelLeaves == 1; });
      // Gives a close that ignored the refusal time to hide the form before its visibility is
      // read.
      Sleep(200);
      stillShown = Shown(pages.form.Handle());
      refuse = false;
      // With refuse now false, the second close passes A's leave, ending the count at two.
      PostMessageW(pages.form.Handle(), WM_CLOSE, 0, 0);
    });
    pages.form.ShowModal();
  }
  EXPECT_TRUE(stillShown);
  EXPECT_EQ(pages.cancelLeaves, 2);
}

TEST(WizardFormTest, ASecondShowStartsAtTheFirstEnabledPage) {
  TThreePages pages;
  // One pages object is shown twice; the first show ends on C by Esc, yet the second must still
  // start on A.
  for (int show = 0; show < 2; ++show) {
    std::atomic<int> firstShown{-1};
    const TDriver driver([&] {
      // current is reset to -1 after each show, so this wait sees this show's Enter and not C left
      // from the previous one.
      EXPECT_TRUE(WaitFor([&] { return Shown(pages.form.Handle()) && pages.current >= 0; }));
      for (int i = 0; i < 3; ++i)
        if (Shown(pages.edits[i]->Handle())) firstShown = i;
      PostKey(pages.edits[0]->Handle(), VK_RETURN);
      WaitFor([&] { return pages.current == 2; });
      PostKey(pages.edits[2]->Handle(), VK_ESCAPE);
    });
    pages.form.ShowModal();
    pages.current = -1;
    EXPECT_EQ(firstShown, 0) << "show " << show;
  }
}

TEST(WizardFormTest, TheLayoutScalesWithTheDpi) {
  TFormWizard small({.Caption = u"Small", .PageWidth = 300, .PageHeight = 100, .Dpi = 96});
  TFormWizard large({.Caption = u"Large", .PageWidth = 300, .PageHeight = 100, .Dpi = 144});
  RECT a{}, b{};
  GetClientRect(small.Handle(), &a);
  GetClientRect(large.Handle(), &b);
  // The client area scales by 144/96 = 1.5: 300 wide becomes 450, and the height grows by half
  // within a pixel of rounding.
  EXPECT_EQ(a.right, 300);
  EXPECT_EQ(b.right, 450);
  EXPECT_NEAR(b.bottom, a.bottom * 3 / 2, 1);
  // Raising the page height from 100 to 200 adds exactly 100 to the client height, so the parts
  // around the page area keep their size.
  small.SetPageAreaSize(400, 200);
  GetClientRect(small.Handle(), &b);
  EXPECT_EQ(b.right, 400);
  EXPECT_EQ(b.bottom, a.bottom + 100);
}

}  // namespace
}  // namespace quillora
