/*
 * Builds the preferences dialog around a TConfigPageController: a category list, the six pages
 * stacked in one page area, a tip label, and OK and Cancel. Choosing a category and pressing OK
 * both go through the controller. Any exception it raises is caught here and shown in an error
 * box. The list's selection is then set back to the controller's current index, so the highlighted
 * row and the shown page stay the same.
 */
#include "shell/config/config_dialog_win.h"

#include "shell/config/config_page_win.h"
#include "ui/message_box_win.h"

namespace quillora {

// The client size follows the page area: 168 + 460 + 8 = 636 wide and 8 + 380 + 84 = 472 high. The
// 84 below the pages hold the 40-high tip at 396 and the 24-high buttons at 444.
TFormListedConfig::TFormListedConfig(TConfigTargets targets, HWND owner, int dpi)
    : TForm({u"Preferences", kPageLeft + kPageWidth + 8, kPageTop + kPageHeight + 84, false, dpi}),
      targets_(std::move(targets)) {
  CreateForm(owner);
  Add<TLabel>({8, 8, 150, 16}, u"&Categories:");
  // A height of kPageHeight - 18 = 362 from top 26 ends at 388, the bottom edge of the page area.
  categories_ = &Add<TListBox>({8, 26, 150, kPageHeight - 18}, u"");
  categories_->Hint = u"Select a category to config.";

  pages_.push_back(MakeGeneralPage(*this, targets_));
  pages_.push_back(MakeMonitorPage(*this));
  pages_.push_back(MakeSelectorPage(*this));
  pages_.push_back(MakeProfilesPage(*this, targets_));
  pages_.push_back(MakeFormatsPage(*this, targets_));
  pages_.push_back(MakeAutoCorrectPage(*this, targets_));
  // The controller gets raw pointers while pages_ keeps ownership, and captions are pushed in the
  // same order, so list row i always names page i.
  std::vector<TConfigPage*> pages;
  std::vector<WideString> captions;
  for (auto& page : pages_) {
    page->ShowPage(false);
    pages.push_back(page.get());
    captions.push_back(page->Caption());
  }
  categories_->SetItems(captions);
  // controller_ is declared after pages_, so it is destroyed first and never holds a pointer to a
  // destroyed page.
  controller_ = std::make_unique<TConfigPageController>(pages);

  const int bottom = kPageTop + kPageHeight + 8;
  tip_ = &Add<TLabel>({8, bottom, kPageLeft + kPageWidth - 8, 40}, u"");
  // Adds a sunken edge to the tip label; SWP_FRAMECHANGED makes the window recompute its frame so
  // the changed extended style is drawn.
  SetWindowLongPtrW(tip_->Handle(), GWL_EXSTYLE, GetWindowLongPtrW(tip_->Handle(), GWL_EXSTYLE) | WS_EX_STATICEDGE);
  SetWindowPos(tip_->Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  ok_ = &Add<TButton>({kPageLeft + kPageWidth - 160, bottom + 48, 75, 24}, u"OK", TButton::TRole::Default);
  // The dialog closes only when Confirm succeeded; after an error it stays open on the page that
  // failed.
  ok_->OnClick = [this] {
    if (Confirm()) Close(mrOk);
  };
  Add<TButton>({kPageLeft + kPageWidth - 79, bottom + 48, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);

  categories_->OnSelect = [this] { SelectCategory(categories_->ItemIndex()); };
  // Every page reads the preferences before any is shown; SelectCategory(0) then moves the
  // controller from -1 to the first page.
  controller_->LoadPages(*targets_.Preferences);
  categories_->SetItemIndex(0);
  SelectCategory(0);
}

TFormListedConfig::~TFormListedConfig() = default;

void TFormListedConfig::SelectCategory(int index) {
  try {
    controller_->SelectPage(index);
  } catch (const std::exception& error) {
    // SelectPage assigns current_ only after both steps succeed, so after an error this puts the
    // list back on the page that is still shown.
    categories_->SetItemIndex(controller_->CurrentIndex());
    ShowError(error);
  }
}

bool TFormListedConfig::Confirm() {
  try {
    // Runs only after every entered page wrote and the copy replaced the preferences; Apply is
    // optional and skipped when empty.
    controller_->Confirm(*targets_.Preferences, [this] {
      targets_.Preferences->MarkChanged();
      if (targets_.Apply) targets_.Apply();
    });
    return true;
  } catch (const std::exception& error) {
    // A failed write has already tried to bring its page to the front, so the list follows
    // whichever page the controller now shows.
    categories_->SetItemIndex(controller_->CurrentIndex());
    ShowError(error);
    return false;
  }
}

void TFormListedConfig::ShowError(const std::exception& error) {
  // The framework's Exception carries a wide message; any other std::exception gives UTF-8 text
  // from what(), which is converted.
  const auto* own = dynamic_cast<const Exception*>(&error);
  TCustomizeMessageBox::ShowChoice(own ? own->Message() : Utf8ToWide(error.what()), u"Preferences", {u"OK"}, 0, 0,
                                   TMessageIcon::Error, Handle());
}

void TFormListedConfig::ShowHint(const WideString& hint) {
  // The focus outside the dialog (a message box, another program) leaves the tip as it was.
  const HWND focus = GetFocus();
  if (!focus || (focus != Handle() && !IsChild(Handle(), focus))) return;
  // tip_ is null until the constructor adds it, so hints that arrive earlier are dropped; an
  // unchanged text skips the SetText call.
  if (tip_ && tip_->Text() != hint) tip_->SetText(hint);
}

}  // namespace quillora
