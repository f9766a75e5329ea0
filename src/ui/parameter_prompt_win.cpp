#include "ui/parameter_prompt_win.h"

#include "actions/action_item.h"
#include "framework/exception.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "input/focus_state_win.h"
#include "input/keystrokes_win.h"

namespace quillora {
namespace {

constexpr wchar_t kFormClass[] = L"TFormQAInputParam";
constexpr wchar_t kCaption[] = L"Quillora - Please input the parameters";

constexpr int kLabel1Id = 100;
constexpr int kEditParamId = 101;
constexpr int kRichEditDescriptionId = 102;

// Client area layout, in pixels.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 230;
constexpr int kMargin = 10;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

WideString WindowText(HWND window) {
  WideString text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, AsWin(text), static_cast<int>(text.size()))));
  return text;
}

// Blanks are the characters of code 32 or less, as when the answer is trimmed later.
bool HasNonBlankCharacter(const WideString& text) {
  for (const char16_t c : text)
    if (c > u' ') return true;
  return false;
}

// The edit control shows a line break only as CR LF; descriptions may hold lone LFs or CRs.
WideString WithCrLfBreaks(const WideString& text) {
  WideString result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      result += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      result += c;
    }
  }
  return result;
}

bool ModifierDown(int key) { return GetKeyState(key) < 0; }

TFormQAInputParam* FormOf(HWND window) {
  return static_cast<TFormQAInputParam*>(TWindow::FromHandle(window));
}

}  // namespace

TFormQAInputParam& TFormQAInputParam::Instance() {
  static TFormQAInputParam form;
  return form;
}

TFormQAInputParam::TFormQAInputParam() { FormCreate(); }

TFormQAInputParam::~TFormQAInputParam() = default;

void TFormQAInputParam::FormCreate() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  constexpr DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  constexpr DWORD exStyle = WS_EX_DLGMODALFRAME;
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT workArea{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
  const int left = workArea.left + (workArea.right - workArea.left - width) / 2;
  const int top = workArea.top + (workArea.bottom - workArea.top - height) / 2;
  // No owner: the prompt is a top-level window of its own, shown over whatever program the
  // user was typing into.
  Create(DialogWindowClass(kFormClass), exStyle, kCaption, style, left, top, width, height);
  const HWND window = Handle();

  const auto child = [&](DWORD childExStyle, const wchar_t* className, const wchar_t* text, DWORD childStyle, int x,
                         int y, int w, int h, int id) {
    const HWND control = CreateWindowExW(childExStyle, className, text, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h,
                                         window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    if (!control) {
      const DWORD error = GetLastError();
      Destroy();
      throw Exception(u"Can't create the parameter window's controls: " + SystemErrorText(error) + u".");
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
  };
  const int innerWidth = kClientWidth - 2 * kMargin;
  const int buttonTop = kClientHeight - kMargin - kButtonHeight;
  label1_ = child(0, L"STATIC", L"Parameters:", SS_LEFT, kMargin, kMargin, innerWidth, 16, kLabel1Id);
  editParam_ =
      child(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | ES_AUTOHSCROLL, kMargin, 30, innerWidth, 22, kEditParamId);
  richEditDescription_ =
      child(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
            kMargin, 62, innerWidth, buttonTop - 62 - kMargin, kRichEditDescriptionId);
  btnOk_ = child(0, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, kClientWidth - 2 * (kMargin + kButtonWidth) + 4,
                 buttonTop, kButtonWidth, kButtonHeight, IDOK);
  btnCancel_ = child(0, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, kClientWidth - kMargin - kButtonWidth,
                     buttonTop, kButtonWidth, kButtonHeight, IDCANCEL);
  // The children's own procedures stay in their user data; ours sees their keys first.
  for (const HWND control : {editParam_, richEditDescription_, btnOk_, btnCancel_}) {
    const LONG_PTR original =
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TFormQAInputParam::ChildProc));
    SetWindowLongPtrW(control, GWLP_USERDATA, original);
  }
  EditParamChange();
}

void TFormQAInputParam::FormShow() {
  SetWindowTextW(Handle(), kCaption);
  // Under Wine, forcing can leave no foreground window at all when another thread of ours
  // had it (separating the shared input takes it along); asking plainly always works there.
  TKeystrokeSender::ForceForegroundWindow(Handle());
  SetFocus(editParam_);
  // Selected, so that typing replaces the previous answer.
  SendMessageW(editParam_, EM_SETSEL, 0, -1);
  EditParamChange();
}

void TFormQAInputParam::EditParamChange() { EnableWindow(btnOk_, HasNonBlankCharacter(WindowText(editParam_))); }

void TFormQAInputParam::Close(TModalResult result) {
  if (showing_ && modalResult_ == TModalResult::None) modalResult_ = result;
}

void TFormQAInputParam::ClickOk() {
  if (IsWindowEnabled(btnOk_)) Close(TModalResult::Ok);
}

std::optional<WideString> TFormQAInputParam::Prompt(const WideString& description) {
  if (showing_) throw Exception(u"The parameter window is open already.");
  if (!Handle() || !IsWindow(Handle())) FormCreate();
  const WideString pane = description.empty() ? WideString() : u"Description:\r\n" + WithCrLfBreaks(description);
  SetWindowTextW(richEditDescription_, AsWin(pane));

  // Hidden again on every way out, after the prompt stopped reacting to losing activation.
  struct TShown {
    TFormQAInputParam& form;
    ~TShown() {
      form.showing_ = false;
      if (form.Handle()) ShowWindow(form.Handle(), SW_HIDE);
    }
  } shown{*this};
  modalResult_ = TModalResult::None;
  showing_ = true;
  ShowWindow(Handle(), SW_SHOW);
  FormShow();

  // The program is ending when a quit arrives: it is left for the loop that owns the thread.
  if (!RunModalLoop(nullptr, [this] { return modalResult_ != TModalResult::None; })) return std::nullopt;
  if (modalResult_ != TModalResult::Ok || !Handle()) return std::nullopt;
  return WindowText(editParam_);
}

bool TFormQAInputParam::ChildKeyDown(HWND child, WPARAM key) {
  const bool ctrl = ModifierDown(VK_CONTROL), alt = ModifierDown(VK_MENU), shift = ModifierDown(VK_SHIFT);
  switch (key) {
    case VK_ESCAPE:
      if (ctrl || alt || shift) return false;
      Close(TModalResult::Cancel);
      return true;
    case VK_RETURN:
      if (ctrl || alt) return false;
      if (child == btnCancel_)
        Close(TModalResult::Cancel);
      else
        ClickOk();
      return true;
    case VK_TAB: {
      if (ctrl || alt) return false;
      const HWND next = GetNextDlgTabItem(Handle(), child, shift);
      if (next) {
        SetFocus(next);
        if (next == editParam_) SendMessageW(editParam_, EM_SETSEL, 0, -1);
      }
      return true;
    }
    default:
      return false;
  }
}

LRESULT TFormQAInputParam::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
        ClickOk();
      } else if (LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
        Close(TModalResult::Cancel);
      } else if (LOWORD(wParam) == kEditParamId && HIWORD(wParam) == EN_CHANGE) {
        EditParamChange();
      }
      return 0;
    case WM_CLOSE:
      // The window is kept for the next prompt: closing only answers this one.
      Close(TModalResult::Cancel);
      return 0;
    case WM_ACTIVATE: {
      const HWND other = reinterpret_cast<HWND>(lParam);
      if (LOWORD(wParam) == WA_INACTIVE) {
        // Switching to another window abandons the prompt; windows of our own don't count.
        if (!other || (other != Handle() && GetAncestor(other, GA_ROOTOWNER) != Handle())) Close(TModalResult::Cancel);
        return 0;
      }
      const HWND focus = GetFocus();
      if (!focus || (focus != Handle() && !IsChild(Handle(), focus))) SetFocus(editParam_);
      return 0;
    }
    case WM_DESTROY:
      Close(TModalResult::Cancel);
      label1_ = editParam_ = richEditDescription_ = btnOk_ = btnCancel_ = nullptr;
      return 0;
    default:
      return DefaultHandling(message, wParam, lParam);
  }
}

LRESULT CALLBACK TFormQAInputParam::ChildProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam) {
  return GuardedHandling(
      [&]() -> LRESULT {
        const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(child, GWLP_USERDATA));
        TFormQAInputParam* form = FormOf(GetParent(child));
        if (form && form->Handle()) {
          if (message == WM_KEYDOWN && form->ChildKeyDown(child, wParam)) return 0;
          // Their characters would only make the controls beep or move the caret.
          if (message == WM_CHAR && (wParam == VK_RETURN || wParam == VK_ESCAPE || wParam == VK_TAB)) return 0;
        }
        return original ? CallWindowProcW(original, child, message, wParam, lParam)
                        : DefWindowProcW(child, message, wParam, lParam);
      },
      0);
}

std::optional<WideString> PromptForParameters(TAction& action) {
  TFocusRestorer restore;
  return TFormQAInputParam::Instance().Prompt(action.Description());
}

}  // namespace quillora
