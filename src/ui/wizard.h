#pragma once
// A step-by-step wizard: pages in order, a chain over the enabled ones that Back and Next
// follow, the four buttons (Back, Next, Finish, Cancel) with the rules that enable them and
// pick the default one, and the calls pages get when they are entered and left (a page may
// refuse to be left). The window that shows it is a view behind IWizardView; this part knows
// no window and is tested natively.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

// Why a page is entered or left.
enum class TWizardNavigation : int {
  AfterNext = 0,  // entered as the target of a Next; Next follows
  Back = 1,
  Next = 2,
  Finish = 3,
  Cancel = 4,
  Direct = 5,  // the first page on showing, jumps made by the program
};

enum class TWizardButton : int { Back = 0, Next = 1, Finish = 2, Cancel = 3 };
inline constexpr int kWizardButtonCount = 4;

class TWizard;

class TWizardPage {
 public:
  TWizardPage() = default;
  TWizardPage(WideString title, WideString subTitle, WideString hint = {})
      : title_(std::move(title)), subTitle_(std::move(subTitle)), hint_(std::move(hint)) {}
  virtual ~TWizardPage() = default;
  TWizardPage(const TWizardPage&) = delete;
  TWizardPage& operator=(const TWizardPage&) = delete;

  int Index() const { return index_; }
  TWizard* Wizard() const { return wizard_; }
  // The chain: the page Next and Back go to, -1 for none.
  int NextIndex() const { return next_; }
  int PreviousIndex() const { return previous_; }
  bool Enabled() const { return enabled_; }

  virtual WideString Title() const { return title_; }
  virtual WideString SubTitle() const { return subTitle_; }
  virtual WideString Hint() const { return hint_; }
  // Each refreshes the title area or hint line when the page is current.
  void SetTitle(WideString title);
  void SetSubTitle(WideString subTitle);
  void SetHint(WideString hint);

  // The page became current; the answer is the enter callback's (true without one).
  virtual bool Enter(TWizardNavigation kind) { return OnEnter ? OnEnter(kind) : true; }
  // The page is about to be left; false keeps it current.
  virtual bool Leave(TWizardNavigation kind) { return OnLeave ? OnLeave(kind) : true; }
  // Called when the thread is idle while the page is current.
  virtual void PageIdle() {
    if (OnIdle) OnIdle();
  }
  // Whether the page lets the button be enabled now (true without a rule).
  virtual bool QueryButton(TWizardButton button) const { return OnQueryButton ? OnQueryButton(button) : true; }

  std::function<bool(TWizardNavigation)> OnEnter;
  std::function<bool(TWizardNavigation)> OnLeave;
  std::function<void()> OnIdle;
  std::function<bool(TWizardButton)> OnQueryButton;
  // Makes the page's controls: run once, just before the page first shows (not at all for
  // a page never shown), so that a wizard of many pages opens at the cost of its first one.
  std::function<void()> OnBuild;

 private:
  friend class TWizard;
  void Refresh();

  TWizard* wizard_ = nullptr;
  int index_ = -1;
  int next_ = -1;
  int previous_ = -1;
  bool enabled_ = true;
  WideString title_;
  WideString subTitle_;
  WideString hint_;
};

// What the wizard asks of the window that shows it.
class IWizardView {
 public:
  virtual ~IWizardView() = default;
  // Shows the controls of the page (those it showed when they were taken), or hides them all.
  virtual void ShowPage(int index) = 0;
  virtual void HidePage(int index) = 0;
  virtual void ShowTitle(const WideString& title, const WideString& subTitle) = 0;
  virtual void ShowPageHint(const WideString& hint) = 0;
  // Puts the focus on the first control of the current page, soon (when the window shows).
  virtual void FocusPage() = 0;
  // A button's visibility changed: lay the buttons out again.
  virtual void ButtonsChanged() = 0;
  // Ends the wizard: true after Finish, false after Cancel.
  virtual void CloseWizard(bool finished) = 0;
};

class TWizard {
 public:
  TWizard() = default;
  TWizard(const TWizard&) = delete;
  TWizard& operator=(const TWizard&) = delete;

  // The view is not owned; none until the window attaches itself.
  void SetView(IWizardView* view) { view_ = view; }
  IWizardView* View() const { return view_; }

  // Appends a page; the first enabled page added becomes current (entered as Direct).
  TWizardPage& AddPage(std::unique_ptr<TWizardPage> page);
  template <class T, class... A>
  T& AddPage(A&&... args) {
    auto page = std::make_unique<T>(std::forward<A>(args)...);
    T& added = *page;
    AddPage(std::move(page));
    return added;
  }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  TWizardPage& Page(int index) const;
  int CurrentIndex() const { return current_; }
  TWizardPage* CurrentPage() const { return current_ >= 0 ? pages_[static_cast<size_t>(current_)].get() : nullptr; }
  // The first enabled page, -1 when none is.
  int FirstEnabledIndex() const;

  // A disabled page is skipped by Back and Next; the chain is linked anew.
  void SetPageEnabled(int index, bool enabled);
  // Makes the page current: the current one is asked to be left first (not for AfterNext),
  // then the new one is shown and entered. Answers whether the target is current now.
  bool GoToPage(int index, TWizardNavigation kind);

  // Next and Finish share one place: showing one hides the other, and allowing one allows
  // the other.
  bool ShareNextFinish = false;
  void SetButtonVisible(TWizardButton button, bool visible);
  bool ButtonVisible(TWizardButton button) const { return visible_[Slot(button)]; }
  // The wizard's own permission for a button; every page switch allows all four again.
  void SetButtonAllowed(TWizardButton button, bool allowed);
  bool ButtonAllowed(TWizardButton button) const { return allowed_[Slot(button)]; }

  bool ButtonEnabled(TWizardButton button) const;
  // The first of Next, Finish, Back that is enabled and visible.
  std::optional<TWizardButton> DefaultButton() const;

  // What the buttons do; each does nothing when its button is disabled. Answers whether it
  // went through (a page may refuse to be left).
  bool Back();
  bool Next();
  bool Finish();
  bool Cancel();
  // The button's action.
  bool Press(TWizardButton button);

  // The window is about to show: start again at the first enabled page.
  void Showing();
  // The thread is idle while the wizard shows.
  void Idle();

 private:
  friend class TWizardPage;
  static size_t Slot(TWizardButton button) { return static_cast<size_t>(button); }
  bool ValidIndex(int index) const { return index >= 0 && index < PageCount(); }
  void Relink();
  void ShowCurrent();

  std::vector<std::unique_ptr<TWizardPage>> pages_;
  int current_ = -1;
  std::array<bool, kWizardButtonCount> visible_{true, true, true, true};
  std::array<bool, kWizardButtonCount> allowed_{true, true, true, true};
  IWizardView* view_ = nullptr;
};

}  // namespace quillora
