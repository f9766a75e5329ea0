// Frames under Wine: whoever holds a frame shows or hides it as a whole, the frame rules its
// own controls and inner frames while it shows, and a wizard page holds frames that way.
#include <gtest/gtest.h>

#include <vector>

#include "ui/frame_win.h"
#include "ui/wizard_form_win.h"

namespace quillora {
namespace {

bool Shown(const TControl& control) { return IsWindowVisible(control.Handle()) != FALSE; }

// A frame with two inner "tabs" of its own: an edit on the first, an inner frame with a
// button on the second.
class TButtonFrame : public TFrame {
 public:
  TButtonFrame(TForm& form, const TLayoutRect& place) : TFrame(form, place) {
    Button = &Add<TButton>({0, 0, 80, 24}, u"&Press");
  }
  TButton* Button = nullptr;
};

class TTabbedFrame : public TFrame {
 public:
  TTabbedFrame(TForm& form, const TLayoutRect& place) : TFrame(form, place), inner(form, {place.Left, place.Top + 30, 80, 24}) {
    Edit = &Add<TEdit>({0, 0, 120, 22}, u"");
    AddFrame(inner);
    ShowTab(0);
  }
  void ShowTab(int tab) {
    SetControlShown(*Edit, tab == 0);
    SetFrameShown(inner, tab == 1);
  }
  TEdit* Edit = nullptr;
  TButtonFrame inner;
};

class TPlainForm : public TForm {
 public:
  TPlainForm() : TForm({u"Frame test", 300, 200}) { CreateForm(); }
};

TEST(FrameTest, TheHolderShowsTheFrameAndTheFrameItsControls) {
  TPlainForm form;
  TTabbedFrame frame(form, {10, 10, 200, 80});
  EXPECT_EQ(frame.Controls(), (std::vector<TControl*>{frame.Edit, frame.inner.Button}));
  EXPECT_TRUE(frame.Owns(frame.inner.Button->Handle()));
  ShowWindow(form.Handle(), SW_SHOWNA);

  // Each step: the frame shown or hidden as a whole, then its tab; what shows after it.
  struct TStep {
    bool frameVisible;
    int tab;
    bool edit, button;
  };
  for (const TStep& step : {TStep{true, 0, true, false}, TStep{true, 1, false, true}, TStep{false, 1, false, false},
                            TStep{false, 0, false, false}, TStep{true, 0, true, false}, TStep{false, 1, false, false},
                            TStep{true, 1, false, true}}) {
    frame.SetVisible(step.frameVisible);
    frame.ShowTab(step.tab);
    EXPECT_EQ(Shown(*frame.Edit), step.edit) << step.frameVisible << " tab " << step.tab;
    EXPECT_EQ(Shown(*frame.inner.Button), step.button) << step.frameVisible << " tab " << step.tab;
    EXPECT_EQ(frame.ControlShown(*frame.Edit), step.tab == 0);
  }
  TEdit stranger;
  EXPECT_THROW(frame.SetControlShown(stranger, true), Exception);
  ShowWindow(form.Handle(), SW_HIDE);
}

TEST(FrameTest, AWizardPageShowsItsFrameOnlyWhileCurrent) {
  TFormWizard wizard({.Caption = u"Frame on a page", .PageWidth = 300, .PageHeight = 120});
  TWizardPage& first = wizard.Wizard().AddPage<TWizardPage>(u"First", u"", u"");
  TWizardPage& second = wizard.Wizard().AddPage<TWizardPage>(u"Second", u"", u"");
  TEdit& onFirst = wizard.PageFrame(first).Add<TEdit>({8, 8, 100, 22}, u"");
  const TLayoutRect area = wizard.PageArea();
  TTabbedFrame frame(wizard, {area.Left + 8, area.Top + 8, 200, 80});
  wizard.AddPageFrame(second, frame);
  ShowWindow(wizard.Handle(), SW_SHOWNA);
  wizard.Wizard().Showing();
  ASSERT_EQ(wizard.Wizard().CurrentIndex(), 0);
  EXPECT_TRUE(Shown(onFirst));
  frame.ShowTab(1);  // the frame's own rule while its page is not current: nothing shows
  EXPECT_FALSE(Shown(*frame.inner.Button));
  EXPECT_FALSE(Shown(*frame.Edit));
  wizard.Wizard().Press(TWizardButton::Next);
  EXPECT_FALSE(Shown(onFirst));
  EXPECT_TRUE(Shown(*frame.inner.Button)) << "the frame's second tab";
  EXPECT_FALSE(Shown(*frame.Edit)) << "the frame's first tab stays hidden";
  wizard.Wizard().Press(TWizardButton::Back);
  EXPECT_TRUE(Shown(onFirst));
  EXPECT_FALSE(Shown(*frame.inner.Button));
  ShowWindow(wizard.Handle(), SW_HIDE);
}

}  // namespace
}  // namespace quillora
