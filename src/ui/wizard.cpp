/*
 * Drives a wizard's pages and buttons apart from any window. Pages link to their enabled
 * neighbours through next_ and previous_, rebuilt by Relink whenever a page is added or enabled or
 * disabled. GoToPage asks the old page to Leave, runs the new page's one-time build, then shows it
 * through the optional view and calls Enter. The buttons pass through Back, Next, Finish and
 * Cancel, each gated by ButtonEnabled, which combines the allowed flags, the links and the page's
 * own QueryButton. Showing restarts at the first enabled page.
 */
#include "ui/wizard.h"

#include <string>
#include <utility>

#include "framework/exception.h"

namespace quillora {

void TWizardPage::SetTitle(WideString title) {
  title_ = std::move(title);
  // Refresh updates the view only while this page is current.
  Refresh();
}

void TWizardPage::SetSubTitle(WideString subTitle) {
  subTitle_ = std::move(subTitle);
  Refresh();
}

void TWizardPage::SetHint(WideString hint) {
  hint_ = std::move(hint);
  Refresh();
}

void TWizardPage::Refresh() {
  if (!wizard_ || wizard_->CurrentPage() != this || !wizard_->View()) return;
  wizard_->View()->ShowTitle(Title(), SubTitle());
  wizard_->View()->ShowPageHint(Hint());
}

TWizardPage& TWizard::AddPage(std::unique_ptr<TWizardPage> page) {
  if (!page) throw Exception(u"A wizard page is missing.");
  if (page->wizard_) throw Exception(u"The wizard page \"" + page->Title() + u"\" belongs to a wizard already.");
  page->wizard_ = this;
  // The index is the page's position in pages_; the links set here are provisional until Relink
  // runs.
  page->index_ = PageCount();
  page->next_ = page->index_ + 1;
  page->previous_ = page->index_ - 1;
  pages_.push_back(std::move(page));
  TWizardPage& added = *pages_.back();
  // A page added after a disabled one links past it.
  Relink();
  // The first enabled page added becomes current, entered with Direct.
  if (current_ < 0 && added.enabled_) GoToPage(added.index_, TWizardNavigation::Direct);
  return added;
}

TWizardPage& TWizard::Page(int index) const {
  if (!ValidIndex(index)) throw Exception(u"The wizard has no page " + Utf8ToWide(std::to_string(index)) + u".");
  return *pages_[static_cast<size_t>(index)];
}

int TWizard::FirstEnabledIndex() const {
  for (const auto& page : pages_)
    if (page->enabled_) return page->index_;
  return -1;
}

// Links enabled pages to their enabled neighbours; disabled pages get -1 both ways. E.g. pages 0,
// 1, 2 with 1 disabled: 0.next_ = 2, 2.previous_ = 0.
void TWizard::Relink() {
  TWizardPage* last = nullptr;
  for (const auto& page : pages_) {
    page->next_ = page->previous_ = -1;
    if (!page->enabled_) continue;
    if (last) {
      page->previous_ = last->index_;
      last->next_ = page->index_;
    }
    last = page.get();
  }
}

void TWizard::SetPageEnabled(int index, bool enabled) {
  TWizardPage& page = Page(index);
  if (page.enabled_ == enabled) return;
  page.enabled_ = enabled;
  Relink();
  // Only when no page is current does enabling or disabling move to a page.
  if (current_ < 0) {
    if (const int first = FirstEnabledIndex(); first >= 0) GoToPage(first, TWizardNavigation::Direct);
  }
}

bool TWizard::GoToPage(int index, TWizardNavigation kind) {
  TWizardPage& target = Page(index);
  if (index == current_) return true;
  TWizardPage* const previous = CurrentPage();
  // AfterNext skips Leave because Next asked the page already.
  if (previous && kind != TWizardNavigation::AfterNext && !previous->Leave(kind)) return false;
  // Taken first: a build that fails half-way is not run again over what it made.
  if (auto build = std::exchange(target.OnBuild, nullptr)) build();
  current_ = index;
  // Each change of page allows every button again.
  allowed_.fill(true);
  // The new page is shown before the old one is hidden.
  ShowCurrent();
  if (previous && view_) view_->HidePage(previous->index_);
  target.Enter(kind);
  return true;
}

void TWizard::ShowCurrent() {
  if (!view_) return;
  TWizardPage& page = *CurrentPage();
  view_->ShowPage(page.index_);
  view_->ShowTitle(page.Title(), page.SubTitle());
  view_->ShowPageHint(page.Hint());
  view_->FocusPage();
}

void TWizard::SetButtonVisible(TWizardButton button, bool visible) {
  visible_[Slot(button)] = visible;
  // With ShareNextFinish, showing one of Next and Finish hides the other.
  if (ShareNextFinish && (button == TWizardButton::Next || button == TWizardButton::Finish))
    visible_[Slot(button == TWizardButton::Next ? TWizardButton::Finish : TWizardButton::Next)] = !visible;
  if (view_) view_->ButtonsChanged();
}

void TWizard::SetButtonAllowed(TWizardButton button, bool allowed) {
  allowed_[Slot(button)] = allowed;
  if (ShareNextFinish && (button == TWizardButton::Next || button == TWizardButton::Finish))
    allowed_[Slot(button == TWizardButton::Next ? TWizardButton::Finish : TWizardButton::Next)] = allowed;
}

bool TWizard::ButtonEnabled(TWizardButton button) const {
  if (!allowed_[Slot(button)]) return false;
  const TWizardPage* page = CurrentPage();
  switch (button) {
    case TWizardButton::Back:
      if (!page || current_ <= 0 || page->previous_ < 0) return false;
      break;
    case TWizardButton::Next:
      // Next needs a valid next_, so a last enabled page (next_ -1) keeps Next disabled.
      if (!page || current_ >= PageCount() - 1 || !ValidIndex(page->next_)) return false;
      break;
    case TWizardButton::Finish:
    case TWizardButton::Cancel:
      break;
  }
  // After the checks above, the current page has the last word.
  return !page || page->QueryButton(button);
}

std::optional<TWizardButton> TWizard::DefaultButton() const {
  // Order of preference: Next, then Finish, then Back.
  for (const TWizardButton button : {TWizardButton::Next, TWizardButton::Finish, TWizardButton::Back})
    if (ButtonVisible(button) && ButtonEnabled(button)) return button;
  return std::nullopt;
}

bool TWizard::Back() {
  if (!ButtonEnabled(TWizardButton::Back)) return false;
  return GoToPage(CurrentPage()->previous_, TWizardNavigation::Back);
}

bool TWizard::Next() {
  if (!ButtonEnabled(TWizardButton::Next)) return false;
  TWizardPage& page = *CurrentPage();
  if (!page.Leave(TWizardNavigation::Next)) return false;
  // GoToPage calls Enter with AfterNext; the line after it calls Enter again with Next.
  GoToPage(page.next_, TWizardNavigation::AfterNext);
  CurrentPage()->Enter(TWizardNavigation::Next);
  return true;
}

bool TWizard::Finish() {
  if (!ButtonEnabled(TWizardButton::Finish)) return false;
  if (TWizardPage* page = CurrentPage(); page && !page->Leave(TWizardNavigation::Finish)) return false;
  if (view_) view_->CloseWizard(true);
  return true;
}

bool TWizard::Cancel() {
  if (!ButtonEnabled(TWizardButton::Cancel)) return false;
  if (TWizardPage* page = CurrentPage(); page && !page->Leave(TWizardNavigation::Cancel)) return false;
  if (view_) view_->CloseWizard(false);
  return true;
}

bool TWizard::Press(TWizardButton button) {
  switch (button) {
    case TWizardButton::Back: return Back();
    case TWizardButton::Next: return Next();
    case TWizardButton::Finish: return Finish();
    case TWizardButton::Cancel: return Cancel();
  }
  return false;
}

void TWizard::Showing() {
  // current_ is set to -1 so GoToPage neither takes the already-current shortcut nor asks the old
  // page to Leave.
  const int before = std::exchange(current_, -1);
  const int first = FirstEnabledIndex();
  // Hidden before the first page is entered: whoever sees that page entered sees it alone.
  if (before >= 0 && before != first && view_) view_->HidePage(before);
  if (first >= 0) GoToPage(first, TWizardNavigation::Direct);
}

void TWizard::Idle() {
  // Forwarded only when a page is current.
  if (TWizardPage* page = CurrentPage()) page->PageIdle();
}

}  // namespace quillora
