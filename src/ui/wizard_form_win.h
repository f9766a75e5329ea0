#pragma once
// The program's own wizard window: a title area (the page's title and subtitle), a hint
// line, the page area and the buttons Back, Next, Finish and Cancel, over the platform-free
// TWizard. Each page's controls are a frame over the page area (placed relative to it, at
// 96 DPI), which may hold further frames; the wizard shows a page's frame while the page is
// current. Enter presses the default
// button (the first of Next, Finish, Back that can be pressed), Esc, the close box and Alt+F4
// go through Cancel, so the page is asked to be left as with the button.
#include <windows.h>

#include <vector>

#include "ui/form_win.h"
#include "ui/frame_win.h"
#include "ui/wizard.h"

namespace quillora {

// The frame of one wizard page: its owner adds the page's controls.
class TWizardPageFrame final : public TFrame {
 public:
  TWizardPageFrame(TForm& form, const TLayoutRect& place) : TFrame(form, place) {}
  using TFrame::Add;
  using TFrame::StartGroup;
};

class TFormWizard : public TForm, private IWizardView {
 public:
  struct TWizardFrame {
    WideString Caption;
    int PageWidth = 400;   // at 96 DPI
    int PageHeight = 250;  // at 96 DPI
    bool ShowTitle = true;
    bool ShowHintLine = true;
    int Dpi = 0;  // 0: the system's
  };
  explicit TFormWizard(TWizardFrame frame, HWND owner = nullptr);
  ~TFormWizard() override;

  TWizard& Wizard() { return wizard_; }
  TButton& Button(TWizardButton button) const { return *buttons_[static_cast<size_t>(button)]; }

  // The frame of a page's own controls, over the page area (made on first use): its owner
  // adds the page's controls to it. The wizard shows and hides it with its page.
  TWizardPageFrame& PageFrame(const TWizardPage& page);
  // Puts a frame made on this form (placed inside the page area) on a page: it shows while
  // the page is current, and while it shows it rules its own controls.
  void AddPageFrame(const TWizardPage& page, TFrame& frame) { PageFrame(page).AddFrame(frame); }

  // The page area's size at 96 DPI; the window grows or shrinks with it.
  void SetPageAreaSize(int width, int height);
  // The page area's place in the client area at 96 DPI.
  TLayoutRect PageArea() const;
  // Whether the focused control's hint shows in the hint line (else only the page's hint).
  bool FocusedControlHints = true;

 protected:
  void FormShow() override;
  void ShowHint(const WideString& hint) override;
  LRESULT FormMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // IWizardView
  void ShowPage(int index) override;
  void HidePage(int index) override;
  void ShowTitle(const WideString& title, const WideString& subTitle) override;
  void ShowPageHint(const WideString& hint) override;
  void FocusPage() override;
  void ButtonsChanged() override { Relayout(); }
  void CloseWizard(bool finished) override { Close(finished ? mrOk : mrCancel); }

  TWizardPageFrame* FrameOf(int index) const;
  void Relayout();
  void UpdateDefaultButton();
  int ClientHeight() const;

  TWizardFrame frame_;
  TWizard wizard_;
  TUniqueHandle<TFontTraits> titleFont_;
  TLabel* title_ = nullptr;
  TLabel* subTitle_ = nullptr;
  TControl* header_ = nullptr;
  TLabel* hint_ = nullptr;
  TControl* footer_ = nullptr;
  std::vector<TButton*> buttons_;
  std::vector<std::unique_ptr<TWizardPageFrame>> pageFrames_;  // by page index
  WideString pageHint_;
  WideString controlHint_;
  int pageTop_ = 0;
  TIdleCallbacks::TRegistration idle_;
};

}  // namespace quillora
