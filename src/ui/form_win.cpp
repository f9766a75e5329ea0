/*
 * Creates a form's window and runs it. The constructor fixes the DPI and the font. CreateForm
 * makes the window and hooks a message filter and an idle callback. AddControl creates each child
 * control, giving it a fresh id, or IDOK and IDCANCEL for default and cancel buttons.
 * HandleMessage passes control notifications to their controls, menu and shortcut ids to the
 * command table, and Enter and Esc to the default and cancel buttons. After most handled messages
 * UpdateCommands evaluates the command table again, and bound controls and the status hint follow
 * it. ShowModal disables the thread's other windows and loops until Close sets a result.
 */
#include "ui/form_win.h"

#include <commctrl.h>

#include <algorithm>

#include "framework/exception.h"
#include "framework/scope_guard.h"
#include "framework/win/wide_view.h"
#include "framework/win/worker_thread_win.h"

namespace quillora {
namespace {

// A private id in the application range; a single posted message runs the whole batch of deferred
// controls.
constexpr UINT kDeferredMessage = WM_APP + 0x3F0;

// Uses the work area of the owner's monitor, or of the primary monitor without an owner. If that
// query fails, it uses the system's work area, and 1024 by 768 at the origin only if that call
// fails too.
RECT WorkAreaFor(HWND owner) {
  const HMONITOR monitor =
      owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
  RECT area{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

DWORD FormStyle(bool sizeable) {
  // Without WS_CLIPCHILDREN: a group box leaves its inside for the form to paint.
  return WS_POPUP | WS_CAPTION | WS_SYSMENU |
         (sizeable ? WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX : 0);
}
// Fixed-size forms get the dialog frame. WS_EX_CONTROLPARENT lets Tab navigation step into child
// windows that hold controls of their own.
DWORD FormExStyle(bool sizeable) { return WS_EX_CONTROLPARENT | (sizeable ? 0 : WS_EX_DLGMODALFRAME); }

}  // namespace

// A frame DPI of 0 or less means the system DPI.
TForm::TForm(TFormFrame frame) : frame_(std::move(frame)), dpi_(frame_.Dpi > 0 ? frame_.Dpi : SystemDpi()) {
  // The message font the system has at its own DPI, scaled when the form is laid out for
  // another one.
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  LOGFONTW font{};
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font = metrics.lfMessageFont;
  } else {
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  }
  const int systemDpi = SystemDpi();
  // For example, a height of -12 at a system DPI of 96 becomes MulDiv(-12, 144, 96) = -18 for a
  // form laid out at 144.
  if (dpi_ != systemDpi) font.lfHeight = MulDiv(font.lfHeight, dpi_, systemDpi);
  font_.Reset(CreateFontIndirectW(&font));
  // A failed font throws here, so a constructed form always has one.
  if (!font_) throw Exception(u"Can't create the font of the window \"" + frame_.Caption + u"\".");
}

TForm::~TForm() {
  // The window destroys the menu bar it holds; ours is the one that frees it.
  if (Handle() && menuBar_) SetMenu(Handle(), nullptr);
}

void TForm::CreateForm(HWND owner) {
  // The common controls' classes, registered once per process.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    return InitCommonControlsEx(&controls) != FALSE;
  }();
  (void)registered;
  // A child form is created visible at its owner's origin, sized to its scaled client area.
  // Top-level forms are centred by CreateTopLevel.
  if (frame_.Child) {
    Create(DialogWindowClass(L"QuilloraForm"), WS_EX_CONTROLPARENT, AsWin(frame_.Caption),
           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, Scale(frame_.ClientWidth),
           Scale(frame_.ClientHeight), owner);
  } else {
    CreateTopLevel(owner);
  }
  // The form's own font; AddControl gives each control the same one.
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  filter_.emplace([this](MSG& message) { return FilterMessage(message); });
  // Idle updates are skipped while the form is hidden or has no window.
  idle_ = TIdleCallbacks::Add([this] {
    if (Handle() && IsWindowVisible(Handle())) UpdateCommands();
  });
}

void TForm::CreateTopLevel(HWND owner) {
  const DWORD style = FormStyle(frame_.Sizeable), exStyle = FormExStyle(frame_.Sizeable);
  // The outer size is computed from the client size, then centred. A form larger than the area is
  // put at the area's top-left corner instead of off it. For example, an area 1920 wide and a
  // width of 600 give left = 660.
  RECT frame{0, 0, Scale(frame_.ClientWidth), Scale(frame_.ClientHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const RECT area = WorkAreaFor(owner);
  const int left = area.left + std::max<int>(0, (area.right - area.left - width) / 2);
  const int top = area.top + std::max<int>(0, (area.bottom - area.top - height) / 2);
  Create(DialogWindowClass(L"QuilloraForm"), exStyle, AsWin(frame_.Caption), style, left, top, width, height, owner);
}

void TForm::AddControl(std::unique_ptr<TControl> control, const TLayoutRect& layout, const WideString& text) {
  // Controls are child windows, so the form's window must exist first.
  if (!Handle()) throw Exception(u"The window \"" + frame_.Caption + u"\" has no controls before it is created.");
  int id = nextId_;
  if (auto* button = dynamic_cast<TButton*>(control.get())) {
    // Default and cancel buttons take IDOK and IDCANCEL, so Enter and Esc reach them through
    // WM_COMMAND. A second one of either kind throws.
    if (button->Role() == TButton::TRole::Default) id = IDOK;
    if (button->Role() == TButton::TRole::Cancel) id = IDCANCEL;
    if (id != nextId_ && ControlWithId(id))
      throw Exception(u"The window \"" + frame_.Caption + u"\" has a default or cancel button already.");
  }
  // nextId_ advances only when it was used, so default and cancel buttons don't use up an id.
  if (id == nextId_) ++nextId_;
  const TLayoutRect scaled = ScaleForDpi(layout, dpi_);
  const HWND window = CreateWindowExW(control->kind_.ExStyle, control->kind_.ClassName, AsWin(text),
                                      WS_CHILD | WS_VISIBLE | control->kind_.Style, scaled.Left, scaled.Top,
                                      scaled.Width, scaled.Height, Handle(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr),
                                      nullptr);
  if (!window)
    throw Exception(u"Can't create a control of the window \"" + frame_.Caption + u"\": " +
                    SystemErrorText(GetLastError()) + u".");
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  control->handle_ = window;
  control->id_ = id;
  // The unscaled rectangle is kept, so a later SetLayout or rescale starts from 96-DPI units.
  control->layout_ = layout;
  control->form_ = this;
  // When several are added, the last status bar added gets the hints and the WM_SIZE resizing.
  if (auto* status = dynamic_cast<TStatusBar*>(control.get())) statusBar_ = status;
  controls_.push_back(std::move(control));
  // Created runs only after handle, id and form are set and the control is in the list; the
  // up-down sets its buddy there.
  controls_.back()->Created();
}

TControl* TForm::ControlOf(HWND window) const {
  for (const auto& control : controls_)
    if (control->Handle() == window) return control.get();
  return nullptr;
}

TControl* TForm::ControlWithId(int id) const {
  for (const auto& control : controls_)
    if (control->Id() == id) return control.get();
  return nullptr;
}

TButton* TForm::ButtonWithRole(TButton::TRole role) const {
  for (const auto& control : controls_)
    if (auto* button = dynamic_cast<TButton*>(control.get()); button && button->Role() == role) return button;
  return nullptr;
}

// Walks up from the focused window toward the form, so a window inside a control still finds its
// control. Answers null when the focus is outside the form.
TControl* TForm::FocusedControl() const {
  for (HWND window = GetFocus(); window && window != Handle(); window = GetParent(window))
    if (TControl* control = ControlOf(window)) return control;
  return nullptr;
}

bool TForm::FilterMessage(MSG& message) {
  const HWND form = Handle();
  // Only messages for this form or its children are handled here. A disabled form, such as one
  // behind a modal form, answers false and lets its messages pass.
  if (!form || !IsWindowEnabled(form) || (message.hwnd != form && !IsChild(form, message.hwnd))) return false;
  if (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) {
    // The accelerator table is rebuilt only when the command count changed. The table shown only
    // ever grows, and a command's shortcut is fixed once it is added.
    if (acceleratorsFor_ != commands_.Commands().size()) {
      accelerators_.Reset(CreateCommandAccelerators(commands_));
      acceleratorsFor_ = commands_.Commands().size();
    }
    // Shortcuts are tried before dialog keys, so a shortcut wins over what the focused control or
    // Enter would do.
    if (accelerators_ && TranslateAcceleratorW(form, accelerators_.Get(), &message)) return true;
  }
  return IsDialogMessageW(form, &message) != FALSE;
}

int TForm::ShowModal() {
  if (!Handle()) throw Exception(u"The window \"" + frame_.Caption + u"\" is not created.");
  if (modal_) throw Exception(u"The window \"" + frame_.Caption + u"\" is shown already.");
  const TFlagScope modal(modal_);
  modalResult_ = mrNone;
  // Declared first, so it runs last: the other windows are enabled before this one hides,
  // and the activation goes back to them rather than to another program.
  const TScopeExit hide([this] {
    if (Handle()) ShowWindow(Handle(), SW_HIDE);
  });
  const TThreadWindowsDisabled disabled(Handle());
  ShowWindow(Handle(), SW_SHOW);
  SetForegroundWindow(Handle());
  if (const HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE)) SetFocus(first);
  FormShow();
  UpdateCommands();
  // mrNone never comes out of ShowModal: both a false answer from the loop and an unset result
  // give mrCancel.
  if (!RunModalLoop(Handle(), [this] { return modalResult_ != mrNone; })) return mrCancel;
  return modalResult_ == mrNone ? mrCancel : modalResult_;
}

void TForm::Close(int modalResult) {
  // Child forms ignore Close; only top-level forms hide or end a modal loop.
  if (frame_.Child) return;
  if (modal_) {
    // mrNone would not end the loop, so it becomes mrCancel.
    modalResult_ = modalResult == mrNone ? mrCancel : modalResult;
    return;
  }
  // A modeless form is hidden, not destroyed, so it can be shown again.
  if (Handle()) ShowWindow(Handle(), SW_HIDE);
}

void TForm::SetMenuBar(std::vector<TMenuEntry> layout) {
  if (!Handle()) throw Exception(u"The window \"" + frame_.Caption + u"\" is not created.");
  menuBarLayout_ = std::move(layout);
  // The old map's values point into the layout that was just replaced.
  pullDowns_.clear();
  commands_.Update();
  TUniqueHandle<TMenuTraits> bar(CreateMenu());
  if (!bar) throw Exception(u"Can't create the menu of \"" + frame_.Caption + u"\".");
  for (const TMenuEntry& entry : menuBarLayout_) {
    // Bar entries without items are plain commands with their text only, neither grayed nor
    // checked. Entries with id 0 are left out.
    if (entry.Items.empty()) {
      if (entry.CommandId != 0)
        AppendMenuW(bar.Get(), MF_STRING, static_cast<UINT_PTR>(entry.CommandId),
                    AsWin(commands_.MenuText(entry.CommandId)));
      continue;
    }
    // Filled when it opens, with the commands' states of that moment.
    const HMENU pullDown = CreatePopupMenu();
    AppendMenuW(bar.Get(), MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(pullDown), AsWin(entry.Caption));
    // The values point into menuBarLayout_, so the layout must stay unchanged while the map holds
    // them.
    pullDowns_[pullDown] = &entry.Items;
  }
  const HMENU old = GetMenu(Handle());
  SetMenu(Handle(), bar.Get());
  // Our previous bar is destroyed only after SetMenu has detached it; a bar set by other code is
  // left alone.
  if (old && old == menuBar_.Get()) menuBar_.Reset();
  menuBar_ = std::move(bar);
  // The client area keeps its size.
  RECT frame{0, 0, Scale(frame_.ClientWidth), Scale(frame_.ClientHeight)};
  // TRUE adds the menu bar's height, so the window grows by the bar and the client area and
  // controls keep their sizes.
  AdjustWindowRectEx(&frame, FormStyle(frame_.Sizeable), TRUE, FormExStyle(frame_.Sizeable));
  SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::PopupMenu(const std::vector<TMenuEntry>& layout, POINT screenPoint) {
  commands_.Update();
  // A fresh menu with the current states each time, destroyed when the call returns.
  const TUniqueHandle<TMenuTraits> menu(CreateCommandMenu(commands_, layout, false));
  // With TPM_RETURNCMD the chosen id is returned instead of posted as WM_COMMAND; 0 means nothing
  // was chosen.
  const int chosen = static_cast<int>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, screenPoint.x,
                                                     screenPoint.y, 0, Handle(), nullptr));
  if (chosen != 0 && commands_.Find(chosen)) commands_.Execute(chosen);
  UpdateCommands();
}

void TForm::UpdateCommands() {
  commands_.Update();
  for (const auto& control : controls_) {
    // Controls bound to an id the table lacks are skipped, because State would throw for it.
    if (control->CommandId == 0 || !commands_.Find(control->CommandId)) continue;
    const TCommandState& state = commands_.State(control->CommandId);
    if (control->Enabled() != state.Enabled) control->SetEnabled(state.Enabled);
    // Visibility is synced only while the form is shown, since every child of a hidden form
    // reports itself invisible.
    if ((IsWindowVisible(control->Handle()) != FALSE) != state.Visible && IsWindowVisible(Handle()))
      control->SetVisible(state.Visible);
  }
  // While a menu is open, its items' hints own the status line.
  if (menuHint_) return;
  WideString hint;
  if (const TControl* focused = FocusedControl()) {
    hint = focused->Hint;
    if (hint.empty() && focused->CommandId != 0)
      if (const TCommand* command = commands_.Find(focused->CommandId)) hint = command->Hint;
  }
  SetHint(hint);
}

void TForm::SetHint(const WideString& hint) {
  // The status bar is only updated when the text actually changes.
  if (hint == hint_) return;
  hint_ = hint;
  ShowHint(hint_);
}

void TForm::ShowHint(const WideString& hint) {
  if (statusBar_) SendMessageW(statusBar_->Handle(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(AsWin(hint)));
}

void TForm::PostDeferred(TControl& control) {
  // A control already waiting is not queued twice. Only the first one queued posts the message,
  // which then runs the whole batch.
  if (std::find(deferred_.begin(), deferred_.end(), &control) != deferred_.end()) return;
  deferred_.push_back(&control);
  if (deferred_.size() == 1) PostMessageW(Handle(), kDeferredMessage, 0, 0);
}

void TForm::NextControl(bool previous) {
  const HWND next = GetNextDlgTabItem(Handle(), GetFocus(), previous);
  if (!next) return;
  SetFocus(next);
  // Tabbing into an edit selects its text, as dialogs do.
  if (dynamic_cast<TEdit*>(ControlOf(next))) SendMessageW(next, EM_SETSEL, 0, -1);
}

void TForm::HandleCommand(WORD id, WORD code, HWND window) {
  if (window) {
    // A notification from a control's window goes only to that control; a null window means a
    // menu, a shortcut or a dialog key.
    if (TControl* control = ControlOf(window)) control->Command(code);
    return;
  }
  // Enter and Esc without a default or cancel button, menus and shortcuts.
  if (id == IDCANCEL) {
    if (TButton* cancel = ButtonWithRole(TButton::TRole::Cancel))
      cancel->Click();
    else
      Close(mrCancel);
    return;
  }
  if (id == IDOK) {
    if (TButton* ok = ButtonWithRole(TButton::TRole::Default))
      ok->Click();
    else
      EnterPressed();
    return;
  }
  // Other ids run their command when the table has one; unknown ids are ignored.
  if (commands_.Find(id)) commands_.Execute(id);
}

LRESULT TForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      HandleCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      // Running a command can change other commands' rules, so everything is updated after each
      // WM_COMMAND.
      UpdateCommands();
      return 0;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      TControl* control = ControlOf(header.hwndFrom);
      const LRESULT result = control ? control->Notify(header) : 0;
      // Focus moving between controls changes the hint, so the status line is refreshed.
      if (header.code == NM_SETFOCUS || header.code == NM_KILLFOCUS) UpdateCommands();
      return result;
    }
    case DM_GETDEFID: {
      const TButton* ok = ButtonWithRole(TButton::TRole::Default);
      // Tells the dialog navigation which button is the default, so Enter goes to it.
      return ok ? MAKELRESULT(ok->Id(), DC_HASDEFID) : 0;
    }
    case WM_NEXTDLGCTL:
      // A window that is not a system dialog moves the focus itself.
      if (LOWORD(lParam))
        SetFocus(reinterpret_cast<HWND>(wParam));
      else
        NextControl(wParam != 0);
      UpdateCommands();
      return 0;
    case WM_CLOSE:
      Close(mrCancel);
      return 0;
    case WM_SIZE:
      // The status bar sizes itself first, so FormResize can lay the form out around the bar's new
      // height.
      if (statusBar_) statusBar_->Resize();
      FormResize();
      return 0;
    case WM_INITMENUPOPUP:
      // Only the bar's own pull-downs are filled; other popups are left as they are.
      if (const auto found = pullDowns_.find(reinterpret_cast<HMENU>(wParam)); found != pullDowns_.end()) {
        commands_.Update();
        FillMenu(found->first, commands_, *found->second);
      }
      return 0;
    case WM_MENUSELECT: {
      const UINT flags = HIWORD(wParam);
      if (flags == 0xFFFF && lParam == 0) {
        // The menu closed: the focused control's hint again.
        menuHint_ = false;
        UpdateCommands();
        return 0;
      }
      menuHint_ = true;
      // For a submenu item the low word is not a command id, so it gets an empty hint.
      const TCommand* command = (flags & MF_POPUP) ? nullptr : commands_.Find(LOWORD(wParam));
      SetHint(command ? command->Hint : WideString());
      return 0;
    }
    case WM_ENTERIDLE:
      // While a menu or a system modal loop owns the message loop, the idle callbacks run from
      // here so states stay current.
      TIdleCallbacks::RunNow();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        const HWND focus = GetFocus();
        // On activation with the focus outside the form, the first tab stop gets it.
        if (!focus || (focus != Handle() && !IsChild(Handle(), focus)))
          if (const HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE)) SetFocus(first);
        UpdateCommands();
      }
      return 0;
    case kDeferredMessage: {
      // The list is taken before running. A control that defers again inside Deferred starts a new
      // batch with its own message.
      const std::vector<TControl*> due = std::exchange(deferred_, {});
      for (TControl* control : due) control->Deferred();
      UpdateCommands();
      return 0;
    }
    default:
      // Anything not handled here goes to FormMessage.
      return FormMessage(message, wParam, lParam);
  }
}

}  // namespace quillora
