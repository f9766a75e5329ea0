// The wizard's pages, chain and buttons, without a window: a recording view stands for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/wizard.h"

namespace quillora {
namespace {

using N = TWizardNavigation;
using B = TWizardButton;

// Writes down what the wizard asks of its window, and what the pages hear, in one log.
struct TLog {
  // One log for both the view's calls and the pages' callbacks, so tests can check the order of
  // showing, hiding, entering and leaving against each other.
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  // Returns everything so far and empties the log, so each expectation sees only the lines since
  // the last Take.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Stands for the window: shows, hides and closes go to the log, the last title and hint are kept,
// and layouts counts ButtonsChanged calls.
class TRecordingView : public IWizardView {
 public:
  explicit TRecordingView(TLog& log) : log_(log) {}
  void ShowPage(int index) override { log_.Add("show " + std::to_string(index)); }
  void HidePage(int index) override { log_.Add("hide " + std::to_string(index)); }
  void ShowTitle(const WideString& title, const WideString&) override { this->title = title; }
  void ShowPageHint(const WideString& hint) override { this->hint = hint; }
  void FocusPage() override {}
  void ButtonsChanged() override { ++layouts; }
  void CloseWizard(bool finished) override { log_.Add(finished ? "close ok" : "close cancel"); }
  WideString title, hint;
  int layouts = 0;

 private:
  TLog& log_;
};

// Pages named A, B, C... that log their Enter and Leave and answer Leave as told.
struct TFixture {
  TLog log;
  TRecordingView view{log};
  TWizard wizard;
  std::vector<bool> leaveAnswer;

  // With the view attached before pages are added, the first page becomes current as it is added;
  // the Take at the end drops those lines so every test starts from an empty log.
  explicit TFixture(int pages, bool attachFirst = true) {
    if (attachFirst) wizard.SetView(&view);
    // One answer per page, all true at first; a test vetoes a page's leave by setting its entry to
    // false.
    leaveAnswer.assign(static_cast<size_t>(pages), true);
    for (int i = 0; i < pages; ++i) {
      const std::string name(1, static_cast<char>('A' + i));
      auto& page = wizard.AddPage<TWizardPage>(Utf8ToWide(name), u"sub " + Utf8ToWide(name), u"hint " + Utf8ToWide(name));
      page.OnEnter = [this, name](N kind) {
        // The kind is logged as its integer: the expectations read 1 for Back, 2 for Next, 3 for
        // Finish, 4 for Cancel, and 5 when a page is entered on adding or on Showing.
        log.Add("enter " + name + " " + std::to_string(static_cast<int>(kind)));
        return true;
      };
      page.OnLeave = [this, name, i](N kind) {
        log.Add("leave " + name + " " + std::to_string(static_cast<int>(kind)));
        return static_cast<bool>(leaveAnswer[static_cast<size_t>(i)]);
      };
    }
    log.Take();
  }
};

TEST(WizardTest, TheFirstEnabledPageAddedBecomesCurrentDirectly) {
  TLog log;
  TRecordingView view(log);
  TWizard wizard;
  wizard.SetView(&view);
  auto a = std::make_unique<TWizardPage>(u"A", u"first");
  a->OnEnter = [&](N kind) {
    log.Add("enter A " + std::to_string(static_cast<int>(kind)));
    return true;
  };
  wizard.AddPage(std::move(a));
  wizard.AddPage<TWizardPage>(u"B", u"second");
  EXPECT_EQ(wizard.CurrentIndex(), 0);
  // A is shown and entered as soon as it is added, because the view is already set; adding B
  // changes nothing.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"show 0", "enter A 5"}));
  EXPECT_EQ(view.title, u"A");
}

TEST(WizardTest, ADisabledPageIsSkippedByNextAndBackAndComesBackWhenEnabled) {
  TFixture f(3);
  f.wizard.SetPageEnabled(1, false);
  // With B disabled, the chain is read past it in both directions; re-enabling it restores A to B
  // to C.
  EXPECT_EQ(f.wizard.Page(0).NextIndex(), 2);
  EXPECT_EQ(f.wizard.Page(2).PreviousIndex(), 0);
  ASSERT_TRUE(f.wizard.Next());
  EXPECT_EQ(f.wizard.CurrentIndex(), 2);
  ASSERT_TRUE(f.wizard.Back());
  EXPECT_EQ(f.wizard.CurrentIndex(), 0);
  f.wizard.SetPageEnabled(1, true);
  ASSERT_TRUE(f.wizard.Next());
  EXPECT_EQ(f.wizard.CurrentIndex(), 1);
  EXPECT_EQ(f.wizard.Page(1).NextIndex(), 2);
}

TEST(WizardTest, NextLeavesWithNextThenEntersWithAfterNextAndNext) {
  TFixture f(3);
  ASSERT_TRUE(f.wizard.Next());
  // Leave is asked once, before the switch; the new page is shown before the old one hides.
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"leave A 2", "show 1", "hide 0", "enter B 0", "enter B 2"}));
  EXPECT_EQ(f.view.title, u"B");
  EXPECT_EQ(f.view.hint, u"hint B");
  ASSERT_TRUE(f.wizard.Back());
  // Back leaves with 1 and enters the earlier page once, with 1, where Next gave the new page two
  // enters.
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"leave B 1", "show 0", "hide 1", "enter A 1"}));
}

TEST(WizardTest, ALeaveVetoKeepsThePage) {
  TFixture f(3);
  struct TCase {
    B button;
    int page;  // the page the button is pressed on
    std::string leave;
  };
  for (const TCase& c : {TCase{B::Next, 0, "leave A 2"}, TCase{B::Back, 1, "leave B 1"},
                         TCase{B::Finish, 1, "leave B 3"}, TCase{B::Cancel, 2, "leave C 4"}}) {
    // All answers are reset before the direct move, so the previous case's veto cannot hold the
    // wizard on its old page; only then is the page being pressed on made to refuse.
    f.leaveAnswer.assign(3, true);
    f.wizard.GoToPage(c.page, N::Direct);
    f.leaveAnswer[static_cast<size_t>(c.page)] = false;
    f.log.Take();
    EXPECT_FALSE(f.wizard.Press(c.button)) << c.leave;
    EXPECT_EQ(f.wizard.CurrentIndex(), c.page) << c.leave;
    EXPECT_EQ(f.log.Take(), std::vector<std::string>{c.leave}) << "nothing shown, entered or closed";
  }
  f.leaveAnswer.assign(3, true);
  // C is still current after the last vetoed Cancel; with every leave allowed again a direct move
  // works, so a veto leaves nothing behind.
  EXPECT_TRUE(f.wizard.GoToPage(0, N::Direct));
}

TEST(WizardTest, FinishAndCancelCloseAfterTheirLeave) {
  // A fresh two-page fixture per button: on A, Finish leaves with 3 and closes ok, while Cancel
  // leaves with 4 and closes cancel.
  for (const B button : {B::Finish, B::Cancel}) {
    TFixture f(2);
    ASSERT_TRUE(f.wizard.Press(button));
    EXPECT_EQ(f.log.Take(), (std::vector<std::string>{button == B::Finish ? "leave A 3" : "leave A 4",
                                                      button == B::Finish ? "close ok" : "close cancel"}));
  }
}

TEST(WizardTest, ButtonsFollowTheChainPermissionsAndPageVetoes) {
  TFixture f(3);
  struct TState {
    bool back, next, finish, cancel;
    bool operator==(const TState&) const = default;
  };
  const auto state = [&] {
    return TState{f.wizard.ButtonEnabled(B::Back), f.wizard.ButtonEnabled(B::Next), f.wizard.ButtonEnabled(B::Finish),
                  f.wizard.ButtonEnabled(B::Cancel)};
  };
  EXPECT_EQ(state(), (TState{false, true, true, true})) << "first page";
  f.wizard.GoToPage(2, N::Direct);
  EXPECT_EQ(state(), (TState{true, false, true, true})) << "last page: no Next, Finish stays";
  // With C disabled, B is the last enabled page, so Next is off there just as on the real last
  // page.
  f.wizard.SetPageEnabled(2, false);
  f.wizard.GoToPage(1, N::Direct);
  EXPECT_EQ(state(), (TState{true, false, true, true})) << "last enabled page: no Next";
  f.wizard.SetButtonAllowed(B::Back, false);
  f.wizard.SetButtonAllowed(B::Cancel, false);
  EXPECT_EQ(state(), (TState{false, false, true, false})) << "wizard-level permissions";
  f.wizard.Page(1).OnQueryButton = [](B button) { return button != B::Finish; };
  EXPECT_EQ(state(), (TState{false, false, false, false})) << "a page vetoes Finish";
  f.log.Take();
  // Finish is off, so pressing it asks no leave and closes nothing, as the empty log shows.
  EXPECT_FALSE(f.wizard.Finish()) << "a disabled button does nothing";
  EXPECT_EQ(f.log.Take(), std::vector<std::string>{});
  // Cancel, denied wizard-wide above, is on again after the switch, so these permissions last only
  // while a page stays current; Back stays off because A is first.
  f.wizard.GoToPage(0, N::Direct);
  EXPECT_EQ(state(), (TState{false, true, true, true})) << "a page switch allows every button again";
}

TEST(WizardTest, TheDefaultButtonIsTheFirstOfNextFinishBackEnabledAndVisible) {
  TFixture f(2);
  // Traced: on A of two Next wins; on B there is no Next, so Finish; B vetoes Finish, so Back;
  // Back is denied, so none; back on A with Next hidden, Finish.
  EXPECT_EQ(f.wizard.DefaultButton(), B::Next);
  f.wizard.Next();
  EXPECT_EQ(f.wizard.DefaultButton(), B::Finish) << "no Next on the last page";
  f.wizard.Page(1).OnQueryButton = [](B button) { return button != B::Finish; };
  EXPECT_EQ(f.wizard.DefaultButton(), B::Back);
  f.wizard.SetButtonAllowed(B::Back, false);
  EXPECT_EQ(f.wizard.DefaultButton(), std::nullopt);
  f.wizard.GoToPage(0, N::Direct);
  f.wizard.SetButtonVisible(B::Next, false);
  EXPECT_EQ(f.wizard.DefaultButton(), B::Finish) << "a hidden Next is not the default";
}

TEST(WizardTest, SharedNextAndFinishShowAndAllowTogether) {
  TFixture f(3);
  // With sharing on, one visible flag serves both buttons: showing Finish hides Next, and showing
  // Next hides Finish.
  f.wizard.ShareNextFinish = true;
  f.wizard.SetButtonVisible(B::Finish, true);
  EXPECT_TRUE(f.wizard.ButtonVisible(B::Finish));
  EXPECT_FALSE(f.wizard.ButtonVisible(B::Next));
  f.wizard.SetButtonVisible(B::Next, true);
  EXPECT_FALSE(f.wizard.ButtonVisible(B::Finish));
  EXPECT_EQ(f.view.layouts, 2);
  // The allowed flag is shared too: denying Finish denies Next, and allowing it allows both again.
  f.wizard.SetButtonAllowed(B::Finish, false);
  EXPECT_FALSE(f.wizard.ButtonAllowed(B::Next));
  f.wizard.SetButtonAllowed(B::Finish, true);
  EXPECT_TRUE(f.wizard.ButtonAllowed(B::Next));
  // Without sharing they are apart.
  TFixture apart(2);
  apart.wizard.SetButtonVisible(B::Finish, false);
  apart.wizard.SetButtonAllowed(B::Next, false);
  EXPECT_TRUE(apart.wizard.ButtonVisible(B::Next));
  EXPECT_TRUE(apart.wizard.ButtonAllowed(B::Finish));
}

TEST(WizardTest, ShowingAgainRestartsAtTheFirstEnabledPage) {
  TFixture f(3);
  f.wizard.Next();
  f.wizard.Next();
  f.wizard.SetPageEnabled(0, false);
  f.log.Take();
  // C was current and A is now disabled, so the restart lands on B, the first enabled page.
  f.wizard.Showing();
  EXPECT_EQ(f.wizard.CurrentIndex(), 1);
  // The page that was current is hidden without being asked to leave, before the first is
  // entered.
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"hide 2", "show 1", "enter B 5"}));
  f.wizard.SetPageEnabled(0, true);
  // With A enabled again it is first once more, so Showing hides B and enters A.
  f.wizard.Showing();
  EXPECT_EQ(f.wizard.CurrentIndex(), 0);
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"hide 1", "show 0", "enter A 5"}));
}

TEST(WizardTest, APageIsBuiltOnceJustBeforeItFirstShows) {
  TFixture f(3);
  for (int i = 0; i < 3; ++i)
    f.wizard.Page(i).OnBuild = [&f, i] { f.log.Add("build " + std::to_string(i)); };
  f.wizard.Next();
  f.wizard.Back();
  f.wizard.Next();
  // A, current before its builder was set, is built when it shows again; C, never shown, is
  // never built; nothing is built twice.
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"leave A 2", "build 1", "show 1", "hide 0", "enter B 0",
                                                    "enter B 2", "leave B 1", "build 0", "show 0", "hide 1",
                                                    "enter A 1", "leave A 2", "show 1", "hide 0", "enter B 0",
                                                    "enter B 2"}));
  f.wizard.Showing();
  // A was built at the Back, so showing it again logs no build.
  EXPECT_EQ(f.log.Take(), (std::vector<std::string>{"hide 1", "show 0", "enter A 5"}));
}

TEST(WizardTest, ATitleChangeOfTheCurrentPageShowsAtOnce) {
  TFixture f(2);
  // Renaming the current page updates the view at once, renaming another page leaves it alone, and
  // the hint follows the same rule.
  f.wizard.Page(0).SetTitle(u"Renamed");
  EXPECT_EQ(f.view.title, u"Renamed");
  f.wizard.Page(1).SetTitle(u"Other");
  EXPECT_EQ(f.view.title, u"Renamed") << "not the current page";
  f.wizard.Page(0).SetHint(u"New hint");
  EXPECT_EQ(f.view.hint, u"New hint");
}

}  // namespace
}  // namespace quillora
