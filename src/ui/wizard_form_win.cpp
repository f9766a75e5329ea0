/*
 * Builds the wizard window around its TWizard and serves as that wizard's IWizardView. The
 * constructor makes the title labels, the two etched lines, the hint label and one command-bound
 * button per TWizardButton; each command's action, enabled rule and visible rule ask the wizard.
 * Relayout places everything from the frame settings and resizes the window to fit;
 * UpdateDefaultButton reruns whenever a command's state changes. Page frames are made on first
 * request and shown or hidden by index as the wizard switches pages. Messages route Enter, Esc,
 * the close box and focus requests back through the wizard.
 */
#include "ui/wizard_form_win.h"

#include <algorithm>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr UINT kFocusPageMessage = WM_APP + 0x3F1;
constexpr int kCommandBase = 0x7F00;  // the buttons' commands: base + button index

// Layout at 96 DPI.
constexpr int kTitleHeight = 56;
constexpr int kLineHeight = 2;
constexpr int kHintHeight = 28;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kMargin = 8;

class THorizontalLine : public TControl {
 public:
  THorizontalLine() : TControl({L"STATIC", SS_ETCHEDHORZ}) {}
};

// Must agree with the y that Relayout computes. With title and hint line: 56 + 2 = 58, plus 4 + 28
// = 90, plus 4 gives a page top of 94.
int PageTopFor(bool title, bool hint) {
  int y = title ? kTitleHeight + kLineHeight : 0;
  if (hint) y += 4 + kHintHeight;
  return y + 4;
}

// With the default 400 by 250 page and both areas shown: 94 + 250 + 2 + 8 + 23 + 10 = 387.
int ClientHeightFor(bool title, bool hint, int pageHeight) {
  return PageTopFor(title, hint) + pageHeight + kLineHeight + kMargin + kButtonHeight + 10;
}

}  // namespace

TFormWizard::TFormWizard(TWizardFrame frame, HWND owner)
    : TForm({frame.Caption, frame.PageWidth, ClientHeightFor(frame.ShowTitle, frame.ShowHintLine, frame.PageHeight),
             false, frame.Dpi}),
      frame_(std::move(frame)) {
  CreateForm(owner);
  LOGFONTW bold{};
  GetObjectW(Font(), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  titleFont_.Reset(CreateFontIndirectW(&bold));
  title_ = &Add<TLabel>({}, u"");
  if (titleFont_) SendMessageW(title_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_.Get()), FALSE);
  subTitle_ = &Add<TLabel>({}, u"");
  header_ = &Add<THorizontalLine>({}, u"");
  hint_ = &Add<TLabel>({}, u"");
  footer_ = &Add<THorizontalLine>({}, u"");
  struct TButtonText {
    TWizardButton Button;
    const char16_t* Caption;
    const char16_t* Hint;
  };
  // The buttons are pushed in enum order, so buttons_[i] belongs to the button whose value is i;
  // Button() and UpdateDefaultButton rely on this.
  for (const TButtonText& b : {TButtonText{TWizardButton::Back, u"< &Back", u"Goes back to the previous page"},
                               TButtonText{TWizardButton::Next, u"&Next >", u"Goes on to the next page"},
                               TButtonText{TWizardButton::Finish, u"&Finish", u"Confirms what the pages hold"},
                               TButtonText{TWizardButton::Cancel, u"Cancel", u"Closes without confirming"}}) {
    const int id = kCommandBase + static_cast<int>(b.Button);
    Commands().Add({.Id = id,
                    .Caption = b.Caption,
                    .Hint = b.Hint,
                    .Execute = [this, button = b.Button] { wizard_.Press(button); },
                    .EnabledRule = [this, button = b.Button] { return wizard_.ButtonEnabled(button); },
                    .VisibleRule = [this, button = b.Button] { return wizard_.ButtonVisible(button); }});
    TButton& control = Add<TButton>({}, b.Caption, b.Button == TWizardButton::Cancel ? TButton::TRole::Cancel
                                                                                      : TButton::TRole::Normal);
    control.CommandId = id;
    buttons_.push_back(&control);
  }
  Commands().AddChangeListener([this](const TCommand&, const TCommandState&) { UpdateDefaultButton(); });
  // Idle calls reach the wizard only while the window exists and is visible.
  idle_ = TIdleCallbacks::Add([this] {
    if (Handle() && IsWindowVisible(Handle())) wizard_.Idle();
  });
  Relayout();
  // The view is attached last, so no wizard call reaches a half-built form.
  wizard_.SetView(this);
}

// Detaches the view so the wizard makes no calls into a destroyed form.
TFormWizard::~TFormWizard() { wizard_.SetView(nullptr); }

TLayoutRect TFormWizard::PageArea() const { return {0, pageTop_, frame_.PageWidth, frame_.PageHeight}; }

TWizardPageFrame& TFormWizard::PageFrame(const TWizardPage& page) {
  // A page from another wizard would index this form's frames by an unrelated index.
  if (page.Wizard() != &wizard_) throw Exception(u"The page \"" + page.Title() + u"\" is not a page of this wizard.");
  const size_t index = static_cast<size_t>(page.Index());
  // The vector may be sparse: frames of pages that were never asked for stay null.
  if (pageFrames_.size() <= index) pageFrames_.resize(index + 1);
  if (!pageFrames_[index]) {
    pageFrames_[index] = std::make_unique<TWizardPageFrame>(*this, PageArea());
    // A frame made for a page that is not current starts hidden, so it does not cover the current
    // one.
    pageFrames_[index]->SetVisible(wizard_.CurrentIndex() == page.Index());
  }
  return *pageFrames_[index];
}

// Null for a negative index, one past the end, or a page whose frame was never made; callers skip
// those.
TWizardPageFrame* TFormWizard::FrameOf(int index) const {
  return index >= 0 && static_cast<size_t>(index) < pageFrames_.size() ? pageFrames_[static_cast<size_t>(index)].get()
                                                                        : nullptr;
}

void TFormWizard::SetPageAreaSize(int width, int height) {
  frame_.PageWidth = width;
  frame_.PageHeight = height;
  Relayout();
}

int TFormWizard::ClientHeight() const {
  return ClientHeightFor(frame_.ShowTitle, frame_.ShowHintLine, frame_.PageHeight);
}

void TFormWizard::Relayout() {
  const int width = frame_.PageWidth;
  title_->SetVisible(frame_.ShowTitle);
  subTitle_->SetVisible(frame_.ShowTitle);
  header_->SetVisible(frame_.ShowTitle);
  hint_->SetVisible(frame_.ShowHintLine);
  int y = 0;
  if (frame_.ShowTitle) {
    title_->SetLayout({16, 6, width - 32, 18});
    subTitle_->SetLayout({32, 26, width - 48, kTitleHeight - 28});
    y = kTitleHeight;
    header_->SetLayout({0, y, width, kLineHeight});
    y += kLineHeight;
  }
  if (frame_.ShowHintLine) {
    hint_->SetLayout({16, y + 4, width - 32, kHintHeight});
    y += 4 + kHintHeight;
  }
  // Same arithmetic as PageTopFor, kept here so the layout and the window height match.
  pageTop_ = y + 4;
  const int footer = pageTop_ + frame_.PageHeight;
  footer_->SetLayout({0, footer, width, kLineHeight});
  int right = width - kMargin;
  // Placed right to left, and hidden buttons take no slot. At width 400 all four visible give
  // Cancel x 317, Finish 238, Next 159, Back 80.
  for (const TWizardButton button :
       {TWizardButton::Cancel, TWizardButton::Finish, TWizardButton::Next, TWizardButton::Back}) {
    TButton& control = Button(button);
    const bool visible = wizard_.ButtonVisible(button);
    control.SetVisible(visible);
    if (!visible) continue;
    control.SetLayout({right - kButtonWidth, footer + kLineHeight + kMargin, kButtonWidth, kButtonHeight});
    right -= kButtonWidth + 4;
  }
  // The window follows the page area's size.
  RECT client{}, window{};
  GetClientRect(Handle(), &client);
  GetWindowRect(Handle(), &window);
  const int wantWidth = Scale(width), wantHeight = Scale(ClientHeight());
  // The window rect grows by the gap between the wanted and the actual client size, which keeps
  // the border and caption unchanged. Nothing is sent when the size already matches.
  if (client.right != wantWidth || client.bottom != wantHeight)
    SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left + wantWidth - client.right,
                 window.bottom - window.top + wantHeight - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateDefaultButton();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TFormWizard::UpdateDefaultButton() {
  const std::optional<TWizardButton> chosen = wizard_.DefaultButton();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const bool isDefault = chosen && static_cast<size_t>(*chosen) == i;
    const LONG_PTR style = GetWindowLongPtrW(buttons_[i]->Handle(), GWL_STYLE);
    // The style is changed only when it differs, which avoids repainting every button on each
    // command change.
    if (((style & BS_DEFPUSHBUTTON) != 0) != isDefault)
      SendMessageW(buttons_[i]->Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void TFormWizard::ShowPage(int index) {
  if (TWizardPageFrame* page = FrameOf(index)) page->SetVisible(true);
  // The buttons stay last in the tab order, after controls added since.
  for (TButton* button : buttons_)
    SetWindowPos(button->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFormWizard::HidePage(int index) {
  if (TWizardPageFrame* page = FrameOf(index)) page->SetVisible(false);
}

void TFormWizard::ShowTitle(const WideString& title, const WideString& subTitle) {
  title_->SetText(title);
  subTitle_->SetText(subTitle);
}

void TFormWizard::ShowPageHint(const WideString& hint) {
  // A new page drops the previous control's hint, so the page hint shows until a control reports
  // one.
  pageHint_ = hint;
  controlHint_.clear();
  hint_->SetText(pageHint_);
}

void TFormWizard::ShowHint(const WideString& hint) {
  controlHint_ = FocusedControlHints ? hint : WideString();
  // An empty control hint, or FocusedControlHints set to false, falls back to the page's hint.
  hint_->SetText(controlHint_.empty() ? pageHint_ : controlHint_);
}

// Posted rather than done now, because the page's controls can be focused only once the window is
// visible.
void TFormWizard::FocusPage() { PostMessageW(Handle(), kFocusPageMessage, 0, 0); }

void TFormWizard::FormShow() {
  wizard_.Showing();
  UpdateDefaultButton();
}

LRESULT TFormWizard::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The close box and Alt+F4 cancel as the button does: the page is asked to be left.
      if (!IsWindowVisible(Handle())) return 0;
      // Command states are brought up to date before Cancel is tried.
      Commands().Update();
      wizard_.Cancel();
      return 0;
    case DM_GETDEFID: {
      const std::optional<TWizardButton> chosen = wizard_.DefaultButton();
      // Reports the default button's control id to the dialog manager, or 0 when no button
      // qualifies.
      return chosen ? MAKELRESULT(Button(*chosen).Id(), DC_HASDEFID) : 0;
    }
    case WM_COMMAND:
      // Enter without a default button.
      if (LOWORD(wParam) == IDOK && lParam == 0) {
        if (const std::optional<TWizardButton> chosen = wizard_.DefaultButton()) wizard_.Press(*chosen);
        UpdateCommands();
        return 0;
      }
      break;
    default:
      break;
  }
  return TForm::HandleMessage(message, wParam, lParam);
}

LRESULT TFormWizard::FormMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kFocusPageMessage: {
      if (!IsWindowVisible(Handle())) return 0;
      const TWizardPageFrame* page = FrameOf(wizard_.CurrentIndex());
      // Focuses the first visible, enabled tab stop of the current page's frame. An edit control
      // also gets its whole text selected.
      for (TControl* control : page ? page->Controls() : std::vector<TControl*>()) {
        const HWND window = control->Handle();
        if (!IsWindowVisible(window) || !IsWindowEnabled(window) || !(GetWindowLongPtrW(window, GWL_STYLE) & WS_TABSTOP))
          continue;
        SetFocus(window);
        if (dynamic_cast<TEdit*>(control)) SendMessageW(window, EM_SETSEL, 0, -1);
        break;
      }
      UpdateCommands();
      return 0;
    }
    case WM_ERASEBKGND: {
      // The title area is white, as the page's own heading.
      const LRESULT result = DefaultHandling(message, wParam, lParam);
      if (frame_.ShowTitle) {
        RECT area{0, 0, Scale(frame_.PageWidth), Scale(kTitleHeight)};
        FillRect(reinterpret_cast<HDC>(wParam), &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
      return result;
    }
    case WM_CTLCOLORSTATIC: {
      const HWND control = reinterpret_cast<HWND>(lParam);
      // Only the title and subtitle labels get the white background; other static controls keep
      // the form's colour.
      if (frame_.ShowTitle && (control == title_->Handle() || control == subTitle_->Handle())) {
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
      }
      break;
    }
    default:
      break;
  }
  return TForm::FormMessage(message, wParam, lParam);
}

}  // namespace quillora
