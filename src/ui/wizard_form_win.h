#pragma once
// The program's own wizard window: a title area (the page's title and subtitle), a hint
// line, the page area and the buttons Back, Next, Finish and Cancel, over the platform-free
// TWizard. A page shows controls that its owner adds to the wizard's page area (placed
// relative to it, at 96 DPI); they show while the page is current. Enter presses the default
// button (the first of Next, Finish, Back that can be pressed), Esc, the close box and Alt+F4
// go through Cancel, so the page is asked to be left as with the button.
#include <windows.h>

#include <vector>

#include "ui/form_win.h"
#include "ui/wizard.h"

namespace quillora {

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

  // Adds a control to a page's part of the page area, at a place relative to that area.
  // It shows while the page is current (unless hidden with SetPageControlVisible).
  template <class T, class... A>
  T& AddPageControl(const TWizardPage& page, const TLayoutRect& place, const WideString& text, A&&... args) {
    T& control = Add<T>(Offset(place), text, std::forward<A>(args)...);
    TakeControl(page, control, place);
    return control;
  }
  // Makes a control the form has already (placed in the client area, such as one of a form
  // part) a control of the page, keeping its place.
  void AdoptPageControl(const TWizardPage& page, TControl& control);
  // Whether the page's control shows while its page is current.
  void SetPageControlVisible(TControl& control, bool visible);
  bool PageControlVisible(const TControl& control) const;
  // The controls of a page, in the order they were added.
  std::vector<TControl*> PageControls(const TWizardPage& page) const;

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
  struct TPageControl {
    TControl* Control;
    int Page;
    TLayoutRect Place;
    bool Shown;
  };
  // IWizardView
  void ShowPage(int index) override;
  void HidePage(int index) override;
  void ShowTitle(const WideString& title, const WideString& subTitle) override;
  void ShowPageHint(const WideString& hint) override;
  void FocusPage() override;
  void ButtonsChanged() override { Relayout(); }
  void CloseWizard(bool finished) override { Close(finished ? mrOk : mrCancel); }

  void TakeControl(const TWizardPage& page, TControl& control, const TLayoutRect& place);
  TLayoutRect Offset(const TLayoutRect& place) const;
  void Relayout();
  void UpdateDefaultButton();
  int ClientHeight() const;
  TPageControl* Find(const TControl& control);
  const TPageControl* Find(const TControl& control) const;

  TWizardFrame frame_;
  TWizard wizard_;
  TUniqueHandle<TFontTraits> titleFont_;
  TLabel* title_ = nullptr;
  TLabel* subTitle_ = nullptr;
  TControl* header_ = nullptr;
  TLabel* hint_ = nullptr;
  TControl* footer_ = nullptr;
  std::vector<TButton*> buttons_;
  std::vector<TPageControl> pageControls_;
  WideString pageHint_;
  WideString controlHint_;
  int pageTop_ = 0;
  TIdleCallbacks::TRegistration idle_;
};

}  // namespace quillora
