/*
 * The program's main window: it owns the toolbar, status bar and action explorer, the menus, the
 * tray icon and its balloons, and the shutdown that saves everything. The constructor creates the
 * window, whose WM_CREATE builds the children and then the menus, since the Edit menu takes its
 * texts from the explorer. Start is then called once to bring up hooks, placement, database and
 * capture. The flags started_ and shutDown_ gate the tray icon and saving. exitRequested_ decides
 * whether WM_CLOSE hides the window or ends the program. Shutdown can be reached several ways but
 * runs only once.
 */
#include "shell/main_window_win.h"

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "actions/action_item.h"
#include "actions/action_types.h"
#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_monitor_win.h"
#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "triggering/hook_pumper.h"
#include "input/keystrokes_win.h"
#include "input/shortcut_code.h"
#include "autocorrect/autocorrect_importer_word_win.h"
#include "script_editor/win/script_editor_win.h"
#include "shell/clip_layouts_win.h"
#include "shell/config/about_win.h"
#include "shell/config/config_dialog_win.h"
#include "shell/shell_texts.h"
#include "shell/single_instance_win.h"
#include "ui/clips/clip_windows_win.h"
#include "ui/message_box_win.h"

namespace quillora {
namespace {

// Class name handed to Create for the main window's registration.
constexpr wchar_t kWindowClass[] = L"TFormMain";

// Main menu.
enum : UINT {
  // Main-menu command ids. kMMPreference is reused by the tray menu, so both menus reach the same
  // case in HandleCommand.
  kMMPreference = 100,
  kActionDatabaseManager,
  kActionImport,
  kActionExport,
  kMMExit,
  kActionRefresh = 110,
  // The explorer's commands: the command number plus this.
  kExplorerCommand = 140,
  // Explicit values restart the numbering: the status-pane entry becomes 121 and About becomes
  // 131, below the explorer range that starts at 140.
  kActionToolbar = 120,
  kActionStatusPane,
  kMMHelpContent = 130,
  kMMAbout,
  kMMScriptEditor = 135,
};
// Tray menu.
enum : UINT {
  // Tray-menu ids start at 200, apart from the main menu's; kPMExit ends up as 204.
  kPMShowHide = 200,
  kPMEnableCommand,
  kPMEnableApp,
  kPMActionselector,
  kPMExit,
};

// The tray hint balloon waits 500 ms after the window hides before showing, and any balloon stays
// up for 10 seconds.
constexpr UINT_PTR kBalloonTimer = 1;
constexpr UINT kBalloonDelayMilliseconds = 500;
constexpr UINT kBalloonShowMilliseconds = 10000;
// Used both for the window's creation size and, centred in the work area, when no stored size
// exists.
constexpr int kDefaultWidth = 720;
constexpr int kDefaultHeight = 480;


// Starts from the full screen size; when SPI_GETWORKAREA succeeds it overwrites this with the area
// left free by the taskbar.
RECT WorkArea() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}

// Clamps the size to the area and then centres it. For example, an area of 0,0,1920,1040 with
// 720x480 gives left 600, top 280 and the rectangle 600,280,1320,760. A 2000-wide request in that
// area becomes 1920 wide with left 0.
RECT CentredIn(const RECT& area, int width, int height) {
  width = std::min<int>(width, area.right - area.left);
  height = std::min<int>(height, area.bottom - area.top);
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}

// True only when inner lies wholly within outer; shared edges count as inside.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

void SetMenuCheck(HMENU menu, UINT id, bool checked) {
  CheckMenuItem(menu, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void AppendItem(HMENU menu, UINT id, const wchar_t* text, bool enabled = true) {
  AppendMenuW(menu, MF_STRING | (enabled ? 0 : MF_GRAYED), id, text);
}

// Decimal text of n, as used in the status bar.
WideString Number(size_t n) { return Utf8ToWide(std::to_string(n)); }

}  // namespace

// Registers the common controls for the list view and the tool and status bars. The icons are
// loaded before Create because the window class takes the big and small enabled icons. The tray
// icon and the application's callbacks need the window handle, so they follow Create.
TFormMain::TFormMain(HINSTANCE instance, TApplication& application)
    : instance_(instance), application_(application), context_(application.Context()) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);

  icons_.enable = LoadNamedIcon(L"EnableIcon", GetSystemMetrics(SM_CXICON));
  icons_.disable = LoadNamedIcon(L"DisableIcon", GetSystemMetrics(SM_CXICON));
  icons_.enableSmall = LoadNamedIcon(L"EnableIcon", GetSystemMetrics(SM_CXSMICON));
  icons_.disableSmall = LoadNamedIcon(L"DisableIcon", GetSystemMetrics(SM_CXSMICON));
  icons_.enableTray = LoadNamedIcon(L"EnableTrayIcon", GetSystemMetrics(SM_CXSMICON));
  icons_.disableTray = LoadNamedIcon(L"DisableTrayIcon", GetSystemMetrics(SM_CXSMICON));
  icons_.multipleClipboardTray = LoadNamedIcon(L"MultipleClipboardTrayIcon", GetSystemMetrics(SM_CXSMICON));

  Create({kWindowClass, LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)),
          reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), icons_.enable, icons_.enableSmall},
         0, L"Quillora", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, kDefaultWidth,
         kDefaultHeight);
  tray_ = std::make_unique<TTrayIcon>(Handle(), kTrayIconIdentifier, kTrayIconCallback);
  application_.SetMainWindow(Handle());
  application_.SetShellHandlers({[this](bool enabled) { SetSystemEnabled(enabled); }, [this] { RefreshShell(); },
                                 [this] { ShowMainWindow(); }});
}

// The shell handlers are cleared first so the application no longer calls into this window while
// it is torn down. The tray icon is removed before the window it reports to is destroyed, and each
// icon is destroyed only after the window is gone.
TFormMain::~TFormMain() {
  application_.SetShellHandlers({});
  tray_.reset();
  Destroy();
  for (HICON icon : {icons_.enable, icons_.disable, icons_.enableSmall, icons_.disableSmall, icons_.enableTray,
                     icons_.disableTray, icons_.multipleClipboardTray}) {
    if (icon) DestroyIcon(icon);
  }
}

// CopyIcon turns the shared system icon into one this object owns, so the destructor can call
// DestroyIcon on every icon the same way.
HICON TFormMain::LoadNamedIcon(const wchar_t* name, int size) const {
  // A resource that can't be loaded gives the system's application icon.
  if (HANDLE icon = LoadImageW(instance_, name, IMAGE_ICON, size, size, 0)) return static_cast<HICON>(icon);
  return CopyIcon(LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
}

// ---- creation ----

void TFormMain::CreateChildren() {
  // Created without WS_VISIBLE; ApplyViewOptions shows it or not from the preferences. Its single
  // button is text only (I_IMAGENONE, BTNS_SHOWTEXT).
  toolbar_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                             WS_CHILD | TBSTYLE_FLAT | TBSTYLE_LIST | CCS_TOP | TBSTYLE_TOOLTIPS, 0, 0, 0, 0, Handle(),
                             nullptr, instance_, nullptr);
  SendMessageW(toolbar_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(toolbar_, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  static wchar_t refreshText[] = L"Refresh";
  TBBUTTON refresh{};
  refresh.iBitmap = I_IMAGENONE;
  refresh.idCommand = kActionRefresh;
  refresh.fsState = TBSTATE_ENABLED;
  refresh.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  refresh.iString = reinterpret_cast<INT_PTR>(refreshText);
  SendMessageW(toolbar_, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&refresh));
  SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);

  // Also hidden until ApplyViewOptions; Layout measures only the bars that are visible.
  statusBar_ = CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | SBARS_SIZEGRIP, 0, 0, 0, 0, Handle(), nullptr,
                               instance_, nullptr);

  // The explorer gets pointers into the preferences, so splitter and column sizes are written
  // straight into them. MarkChanged then has them saved at exit.
  TPreferences& preferences = context_.Preferences();
  TExplorerSettings settings;
  settings.LeftPanelWidth = &preferences.LeftPanelWidth;
  settings.ItemInfoHeight = &preferences.ItemInfoHeight;
  settings.ColumnWidth = &preferences.ExplorerListViewConfig().ColumnWidth;
  settings.MarkChanged = [&preferences] { preferences.MarkChanged(); };
  // explorer_ is set only here, and Layout, RefreshActionList and the Edit menu check it, since
  // WM_SIZE may arrive before it exists.
  explorer_ = std::make_unique<TFrameQAExplorer>(Handle(), std::move(settings));
  explorer_->SetEditor(application_.ActionEditor());
  explorer_->SetRunner([this](TAction& action) { application_.Manager().Run(action, TRunOrigin::Explorer); });
  explorer_->OpenClipExplorer = [](TActionMultipleClipboard& action) { ShowClipExplorer(action.Store()); };
  explorer_->OnChanged = [this] { UpdateStatus(); };
}

// Must run after CreateChildren because the Edit menu's texts are read from explorer_.
void TFormMain::BuildMenus() {
  mainMenu_ = CreateMenu();
  HMENU file = CreatePopupMenu();
  // The dialogs behind these entries are not part of the program yet.
  AppendItem(file, kMMPreference, L"&Preferences...");
  AppendItem(file, kActionDatabaseManager, L"&Database manager...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendItem(file, kActionImport, L"&Import actions...");
  AppendItem(file, kActionExport, L"&Export actions...");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendItem(file, kMMExit, L"E&xit");
  HMENU edit = CreatePopupMenu();
  editMenu_ = edit;
  // The explorer's commands in its list view's order; their states are asked when it opens.
  for (const uint8_t entry : ExplorerMenuLayout(TExplorerView::List)) {
    if (entry == kMenuSeparator) {
      AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    const WideString text = explorer_->Commands().MenuText(100 + entry);
    AppendMenuW(edit, MF_STRING, kExplorerCommand + entry, AsWin(text));
  }
  AppendMenuW(edit, MF_SEPARATOR, 0, nullptr);
  AppendItem(edit, kActionRefresh, L"&Refresh");
  viewMenu_ = CreatePopupMenu();
  AppendItem(viewMenu_, kActionToolbar, L"&Toolbar");
  AppendItem(viewMenu_, kActionStatusPane, L"&Status pane");
  HMENU tools = CreatePopupMenu();
  AppendItem(tools, kMMScriptEditor, L"&Script editor\u2026");
  HMENU help = CreatePopupMenu();
  AppendItem(help, kMMHelpContent, L"&Contents");
  AppendItem(help, kMMAbout, L"&About Quillora...");
  AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
  AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), L"&Edit");
  AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(viewMenu_), L"&View");
  AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
  AppendMenuW(mainMenu_, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
  SetMenu(Handle(), mainMenu_);
}

// SetSystemEnabled runs while started_ is still false, so its early return cannot skip it and the
// window icons are always set. UpdateTrayIcon does nothing until started_, so the tray icon first
// appears at the UpdateTrayIcon call after started_ is set. In an autorun start the window is
// hidden to the tray and never shown here.
void TFormMain::Start(bool autorun, int showCommand) {
  application_.StartHooks();
  RestorePlacement(showCommand);
  ApplyViewOptions();
  if (autorun) HideToTray(true);
  SetSystemEnabled(true);
  application_.LoadDatabase();
  application_.Manager().Actions().SendEvent(1, 0, 0);
  started_ = true;
  UpdateTrayIcon();
  RefreshShell();
  RefreshActionList();
  StartCapture();
  if (!autorun) ShowMainWindow();
  // Shown once the tray icon exists, since the balloon belongs to that icon.
  if (application_.MadeSampleActions()) {
    const TPreferences& preferences = context_.Preferences();
    tray_->ShowBalloon(u"Welcome to Quillora", SampleActionsHint(preferences.MainHotkey, preferences.SecondaryHotkey),
                       kBalloonShowMilliseconds);
  }
}

// Each setting is applied now and a listener keeps it in step with later preference changes. A
// load error of the clipboard format profiles is reported once here, after capture is started.
void TFormMain::StartCapture() {
  TPreferences& preferences = context_.Preferences();
  TMultiClipboardManager& clipStores = application_.ClipStores();
  clipStores.SetCaptureDelay(preferences.ClipboardCaptureDelay());
  preferences.SetClipboardCaptureDelayListener([&clipStores](int32_t delay) { clipStores.SetCaptureDelay(delay); });
  clipStores.SetCaptureLimits(preferences.ClipboardCaptureLimits());
  preferences.SetClipboardCaptureLimitsListener(
      [&clipStores](const TCaptureLimits& limits) { clipStores.SetCaptureLimits(limits); });
  TClipboardCaptureFeedback feedback;
  feedback.CaptureBegin = [this] { CaptureStarted(); };
  feedback.CaptureEnd = [this](const TMultiClipboard*) { CaptureEnded(); };
  // Told once per failure, without stopping the user's work.
  feedback.CaptureFailed = [this](const WideString& message) {
    tray_->ShowBalloon(u"Quillora could not store a clip", message, kBalloonShowMilliseconds);
  };
  application_.StartClipboardCapture(std::move(feedback));
  const WideString& profilesError = context_.ClipboardFormatProfiles().LoadError();
  if (!profilesError.empty()) tray_->ShowBalloon(u"Quillora", profilesError, kBalloonShowMilliseconds);
}

// Stored bounds are used as they are only when they lie wholly in the work area; otherwise the
// stored size is centred, clamped to the area. The placement is applied hidden. Because
// SW_MAXIMIZE would show the window, it is hidden again, and maximizedAtStart_ has the first
// ShowMainWindow maximize it.
void TFormMain::RestorePlacement(int showCommand) {
  const TControlSizeKeeper& keeper = context_.Preferences().MainFormSizeKeeper;
  const RECT area = WorkArea();
  RECT bounds = CentredIn(area, kDefaultWidth, kDefaultHeight);
  if (keeper.Width > 0 && keeper.Height > 0) {
    const RECT stored{keeper.Left, keeper.Top, keeper.Left + keeper.Width, keeper.Top + keeper.Height};
    bounds = Inside(stored, area) ? stored : CentredIn(area, keeper.Width, keeper.Height);
  }
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  placement.rcNormalPosition = bounds;
  const bool maximized = keeper.WindowState == TWindowState::wsMaximized || showCommand == SW_SHOWMAXIMIZED;
  placement.showCmd = maximized ? SW_MAXIMIZE : SW_HIDE;
  SetWindowPlacement(Handle(), &placement);
  if (maximized) ShowWindow(Handle(), SW_HIDE);
  maximizedAtStart_ = maximized;
}

// rcNormalPosition is the restored rectangle even while maximized. A window hidden to the tray
// counts as maximized when it would restore to maximized. Preferences are marked changed only when
// a value differs, so an unmoved window causes no save.
void TFormMain::KeepPlacement() {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof(placement);
  if (!GetWindowPlacement(Handle(), &placement)) return;
  TControlSizeKeeper& keeper = context_.Preferences().MainFormSizeKeeper;
  const RECT& r = placement.rcNormalPosition;
  const bool maximized = placement.showCmd == SW_SHOWMAXIMIZED ||
                         (!IsWindowVisible(Handle()) && (placement.flags & WPF_RESTORETOMAXIMIZED));
  const TWindowState state = maximized ? TWindowState::wsMaximized : TWindowState::wsNormal;
  if (keeper.Left == r.left && keeper.Top == r.top && keeper.Width == r.right - r.left &&
      keeper.Height == r.bottom - r.top && keeper.WindowState == state)
    return;
  keeper.Left = r.left;
  keeper.Top = r.top;
  keeper.Width = r.right - r.left;
  keeper.Height = r.bottom - r.top;
  keeper.WindowState = state;
  context_.Preferences().MarkChanged();
}

// Shows or hides both bars, checks their View entries to match, then re-lays out the explorer
// between them.
void TFormMain::ApplyViewOptions() {
  const TPreferences& preferences = context_.Preferences();
  ShowWindow(toolbar_, preferences.ViewToolbar ? SW_SHOW : SW_HIDE);
  ShowWindow(statusBar_, preferences.ViewStatusPane ? SW_SHOW : SW_HIDE);
  SetMenuCheck(viewMenu_, kActionToolbar, preferences.ViewToolbar);
  SetMenuCheck(viewMenu_, kActionStatusPane, preferences.ViewStatusPane);
  Layout();
}

// TB_AUTOSIZE and the status bar's WM_SIZE make both bars fit the new width before their heights
// are read. The explorer fills the space between them. std::max keeps its height from going
// negative when the client area is shorter than both bars.
void TFormMain::Layout() {
  if (!explorer_) return;
  RECT client;
  GetClientRect(Handle(), &client);
  int top = 0, bottom = client.bottom;
  if (IsWindowVisible(toolbar_)) {
    SendMessageW(toolbar_, TB_AUTOSIZE, 0, 0);
    RECT r;
    GetWindowRect(toolbar_, &r);
    top = r.bottom - r.top;
  }
  if (IsWindowVisible(statusBar_)) {
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT r;
    GetWindowRect(statusBar_, &r);
    bottom -= r.bottom - r.top;
  }
  explorer_->SetBounds(RECT{0, top, client.right, std::max(top, bottom)});
}

// ---- the state shown ----

void TFormMain::SetSystemEnabled(bool enabled) {
  // After Start, asking for the current state does nothing; before it, the state is always
  // applied.
  if (enabled == application_.IsEnabled() && started_) return;
  application_.SetEnabled(enabled);
  UpdateTrayIcon();
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(enabled ? icons_.enable : icons_.disable));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(enabled ? icons_.enableSmall : icons_.disableSmall));
}

// Without arguments the icon and tip follow the enabled state; capture passes its own. Nothing
// happens before Start or after Shutdown, so Shutdown's removal of the icon is not undone.
void TFormMain::UpdateTrayIcon(HICON icon, const WideString* tip) {
  if (!started_ || shutDown_) return;
  const bool enabled = application_.IsEnabled();
  if (!icon) icon = enabled ? icons_.enableTray : icons_.disableTray;
  const WideString text = tip ? *tip : TrayTip(enabled, context_.Preferences().MainHotkey);
  try {
    tray_->Show(icon, text);
  } catch (const Exception&) {
    // No notification area (yet): the window stays reachable, and TaskbarCreated adds the icon.
  }
}

void TFormMain::RefreshShell() {
  UpdateTrayIcon();
  const TPreferences& preferences = context_.Preferences();
  SetWindowTextW(Handle(), AsWin(MainWindowCaption(preferences.MainHotkey, preferences.SecondaryHotkey)));
}

// Only when the preference asks for it; CaptureEnded puts back the default icon under the same
// condition.
void TFormMain::CaptureStarted() {
  if (!context_.Preferences().ClipboardCaptureChangeTrayIcon) return;
  const WideString tip = u"Quillora\r\nCapturing clipboard";
  UpdateTrayIcon(icons_.multipleClipboardTray, &tip);
}

void TFormMain::CaptureEnded() {
  if (context_.Preferences().ClipboardCaptureChangeTrayIcon) UpdateTrayIcon();
}

// Reattaches the explorer to the manager's action root and then recounts the actions.
void TFormMain::RefreshActionList() {
  if (!explorer_) return;
  explorer_->SetManager(&application_.Manager().Actions());
  UpdateStatus();
}

void TFormMain::UpdateStatus() {
  const size_t count = application_.Manager().Actions().CountAll();
  // Singular only for exactly one: 1 gives "1 action", 0 gives "0 actions".
  const WideString status = Number(count) + (count == 1 ? u" action" : u" actions");
  SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(AsWin(status)));
}

// Tags 0 to kExplorerCommandCount - 1 are the explorer's commands, matching the ids given in
// BuildMenus.
void TFormMain::UpdateEditMenu() {
  for (int tag = 0; tag < kExplorerCommandCount; ++tag)
    EnableMenuItem(editMenu_, kExplorerCommand + tag,
                   MF_BYCOMMAND | (explorer_->IsCommandEnabled(tag) ? MF_ENABLED : MF_GRAYED));
}

// ---- showing and hiding ----

void TFormMain::ShowMainWindow() {
  // A minimized window is restored first. Only the first show after a maximized start maximizes;
  // the flag is cleared afterwards either way.
  if (IsIconic(Handle())) ShowWindow(Handle(), SW_RESTORE);
  const bool wasVisible = IsWindowVisible(Handle());
  ShowWindow(Handle(), wasVisible ? SW_SHOW : (maximizedAtStart_ ? SW_SHOWMAXIMIZED : SW_SHOW));
  maximizedAtStart_ = false;
  // Usage counts may have changed while the window was hidden.
  if (!wasVisible && explorer_) InvalidateRect(explorer_->Handle(), nullptr, FALSE);
  TKeystrokeSender::ForceForegroundWindow(Handle());
}

// The hint balloon appears at most once per run. It shows only while the count is positive and
// still equals the value loaded from disk. For example, with 3 loaded, the first hide shows it and
// leaves 2 to save, so later runs show it twice more.
void TFormMain::HideToTray(bool withHint) {
  // Not while a modal dialog of ours is open.
  if (!IsWindowEnabled(Handle())) return;
  ShowWindow(Handle(), SW_HIDE);
  // A hide without a hint, or after this run's hint, just hides the window.
  if (!withHint || hintShownThisRun_) return;
  TPreferences& preferences = context_.Preferences();
  if (preferences.TrayIconHintCount <= 0 || preferences.TrayIconHintCount != preferences.LoadedTrayIconHintCount())
    return;
  --preferences.TrayIconHintCount;
  preferences.MarkChanged();
  hintShownThisRun_ = true;
  // Cancels a pending or visible balloon before the timer is set again.
  StopBalloon();
  SetTimer(Handle(), kBalloonTimer, kBalloonDelayMilliseconds, nullptr);
  balloonTimerRunning_ = true;
}

// Kills the timer only when it is running and always hides any balloon. It checks tray_ because it
// can run after the tray object is gone.
void TFormMain::StopBalloon() {
  if (balloonTimerRunning_) KillTimer(Handle(), kBalloonTimer);
  balloonTimerRunning_ = false;
  if (tray_) tray_->HideBalloon();
}

// Killing the timer makes it fire only once.
void TFormMain::ShowBalloonNow() {
  KillTimer(Handle(), kBalloonTimer);
  balloonTimerRunning_ = false;
  // The shell places the balloon at the icon itself.
  tray_->ShowBalloon(u"Quillora is here", u"Quillora is minimized to this icon.\r\nPlease click this icon to show Quillora",
                     kBalloonShowMilliseconds);
}

// A minimized window counts as hidden, so toggling shows it.
void TFormMain::ToggleMainWindow(bool withHint) {
  if (IsWindowVisible(Handle()) && !IsIconic(Handle())) {
    HideToTray(withHint);
  } else {
    ShowMainWindow();
  }
}

// ---- the tray icon ----

void TFormMain::HandleTrayMessage(UINT mouseMessage) {
  // Any balloon is dismissed before the click is acted on. Other mouse messages from the icon are
  // ignored.
  switch (mouseMessage) {
    case WM_LBUTTONDOWN:
      StopBalloon();
      ToggleMainWindow(true);
      break;
    case WM_RBUTTONDOWN:
      StopBalloon();
      ShowTrayMenu();
      break;
    default:
      break;
  }
}

// The Show/Hide text follows the same visibility test as ToggleMainWindow and is the bold default
// item. TrackPopupMenu has no TPM_RETURNCMD, so the choice arrives as WM_COMMAND in HandleCommand.
// The menu opens 5 pixels above the cursor.
void TFormMain::ShowTrayMenu() {
  HMENU menu = CreatePopupMenu();
  const bool visible = IsWindowVisible(Handle()) && !IsIconic(Handle());
  AppendItem(menu, kPMShowHide, visible ? L"&Hide" : L"&Show");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendItem(menu, kPMActionselector, L"Action &selector");
  AppendItem(menu, kMMPreference, L"&Preferences...");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendItem(menu, kPMEnableCommand, L"Enable &command recognition");
  AppendItem(menu, kPMEnableApp, L"&Enable Quillora");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendItem(menu, kPMExit, L"E&xit");
  SetMenuCheck(menu, kPMEnableCommand, application_.IsRecognitionActive());
  SetMenuCheck(menu, kPMEnableApp, application_.IsEnabled());
  SetMenuDefaultItem(menu, kPMShowHide, FALSE);

  POINT cursor;
  GetCursorPos(&cursor);
  // The menu closes when the user clicks elsewhere only while our window is in front.
  SetForegroundWindow(Handle());
  TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_BOTTOMALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y - 5, 0, Handle(), nullptr);
  // Posting WM_NULL after TrackPopupMenu is the known Win32 step that lets the next tray menu open
  // and close normally.
  PostMessageW(Handle(), WM_NULL, 0, 0);
  DestroyMenu(menu);
}

// ---- commands ----

namespace {

// The preferences dialog on the program's settings, lists and actions.
void ShowPreferences(TApplication& application, TGlobalContext& context, HWND owner) {
  TConfigTargets targets;
  targets.Preferences = &context.Preferences();
  targets.Profiles = &context.Profiles();
  targets.FormatProfiles = &context.ClipboardFormatProfiles();
  targets.AutoCorrect = [&application]() -> TAutoCorrectManager& { return application.AutoCorrectList(); };
  targets.SaveAutoCorrect = [&application] { application.SaveAutoCorrectList(); };
  // A list not held yet is loaded on a worker while the page shows; the file's path is
  // taken here, on the main thread.
  targets.HeldAutoCorrect = [&application] { return application.HeldAutoCorrectList(); };
  // The path is copied into the lambda, so the worker reads no state of the application.
  targets.LoadAutoCorrect = [path = application.AutoCorrectPath()] {
    auto list = std::make_unique<TAutoCorrectManager>();
    list->LoadFromFile(path);
    return list;
  };
  targets.AdoptAutoCorrect = [&application](std::unique_ptr<TAutoCorrectManager> loaded) -> TAutoCorrectManager& {
    return application.AdoptAutoCorrectList(std::move(loaded));
  };
  targets.Apply = [&application] { application.ApplyPreferences(); };
  // Returns a description of the first action whose shortcut equals code; ForEach stops when the
  // visitor returns false. The result is empty when no action uses it.
  targets.ActionUsingShortcut = [&application](uint32_t code) {
    WideString user;
    application.Manager().Actions().ForEach([&](TAction& action) {
      if (action.Shortcut() != code) return true;
      user = u"the action \"" + Utf8ToWide(action.Command()) + u"\"";
      return false;
    });
    return user;
  };
  targets.ImportFromWordProcessor = [](TAutoCorrectItemList& items) {
    TAutoCorrectImporterWord importer;
    importer.Run(items, true);
    return importer.Statistics();
  };
  TFormListedConfig dialog(std::move(targets), owner);
  dialog.ShowModal();
}

}  // namespace


// Show/Hide is posted as kToggleMainWindow with wParam 1, which the handler turns into a toggle
// without the hint balloon.
void TFormMain::HandleCommand(UINT id) {
  TPreferences& preferences = context_.Preferences();
  switch (id) {
    case kPMShowHide:
      PostMessageW(Handle(), kToggleMainWindow, 1, 0);
      break;
    case kPMEnableCommand:
      // Flips the recognition that is active now, not the stored flag, and then has the
      // application apply it.
      preferences.EnableCommand = !application_.IsRecognitionActive();
      preferences.MarkChanged();
      application_.ApplyPreferences();
      break;
    case kPMEnableApp:
      SetSystemEnabled(!application_.IsEnabled());
      break;
    case kPMActionselector:
      application_.OpenSelector(&application_.Manager().Actions());
      break;
    case kMMExit:
    case kPMExit:
      RequestExit();
      break;
    case kActionRefresh:
      RefreshActionList();
      break;
    case kActionDatabaseManager:
      OpenDatabaseManager(std::nullopt);
      break;
    case kActionImport:
      OpenDatabaseManager(TDatabaseOperation::ImportActions);
      break;
    case kActionExport:
      OpenDatabaseManager(TDatabaseOperation::ExportActions);
      break;
    case kActionToolbar:
      preferences.ViewToolbar = !preferences.ViewToolbar;
      preferences.MarkChanged();
      ApplyViewOptions();
      break;
    case kActionStatusPane:
      preferences.ViewStatusPane = !preferences.ViewStatusPane;
      preferences.MarkChanged();
      ApplyViewOptions();
      break;
    case kMMHelpContent: {
      const WideString help = ProgramFolder() + u"help.chm";
      // ShellExecuteW reports success with a value above 32; anything else shows the warning.
      if (reinterpret_cast<INT_PTR>(ShellExecuteW(Handle(), L"open", AsWin(help), nullptr, nullptr, SW_SHOWNORMAL)) <= 32)
        TCustomizeMessageBox::ShowChoice(u"The help file " + help + u" could not be opened.", u"Quillora", {u"OK"}, 0, 0,
                                         TMessageIcon::Warning);
      break;
    }
    case kMMAbout: {
      TFormAbout about(Handle());
      about.SetProductTitle(u"Marnwick Quillora");
      about.ShowModal();
      break;
    }
    case kMMPreference:
      ShowPreferences(application_, context_, Handle());
      break;
    case kMMScriptEditor:
      OpenScriptEditor();
      break;
    default:
      // Any other id in the explorer's range runs that explorer command; the count is refreshed
      // because commands may add or delete actions.
      if (id >= kExplorerCommand && id < kExplorerCommand + kExplorerCommandCount) {
        explorer_->ExecuteCommand(static_cast<int>(id - kExplorerCommand));
        UpdateStatus();
      }
      break;
  }
}

void TFormMain::OpenScriptEditor() {
  TPreferences& preferences = context_.Preferences();
  // Adapts a preferences queue of ANSI strings to the editor's wide strings. Each added entry
  // marks the preferences changed so the history is saved. The queue is captured by reference and
  // lives in the preferences.
  const auto history = [&preferences](TAutoCompleteStringQueue& queue) {
    TSearchHistory entries;
    entries.Entries = [&queue] {
      std::vector<WideString> texts;
      for (const TStringListItem& item : queue.StringList) texts.push_back(AnsiToWide(item.Text));
      return texts;
    };
    entries.Add = [&queue, &preferences](const WideString& text) {
      queue.Add(WideToAnsi(text));
      preferences.MarkChanged();
    };
    return entries;
  };
  TScriptEditorSettings settings;
  // Only the low 8 bits of the stored flags reach the editor.
  settings.Options = static_cast<uint8_t>(preferences.CodeEditor_OptionFlags & 0xFF);
  settings.SearchHistory = history(preferences.CodeEditor_SearchAutoComplete);
  settings.ReplaceHistory = history(preferences.CodeEditor_ReplaceAutoComplete);
  ShowScriptEditor(Handle(), std::move(settings));
}

// std::nullopt opens the manager with no operation chosen. The explorer's change flag is cleared
// only when the save succeeds. The count is refreshed after the manager returns, since imports and
// replacements change it.
void TFormMain::OpenDatabaseManager(std::optional<TDatabaseOperation> operation) {
  TDatabaseManagerHost host;
  host.Database = application_.Database();
  host.Explorer = explorer_.get();
  host.Root = &application_.Manager().Actions();
  host.Save = [this] {
    const bool saved = application_.SaveDatabase();
    if (saved) explorer_->SetChanged(false);
    return saved;
  };
  host.ReplaceDatabase = [this](const std::function<void(const WideString&)>& replace) {
    application_.ReplaceDatabase(replace);
  };
  host.Owner = Handle();
  RunDatabaseManager(host, operation);
  UpdateStatus();
}

// Without this flag WM_CLOSE only hides to the tray; with it, the posted WM_CLOSE runs Shutdown
// and destroys the window.
void TFormMain::RequestExit() {
  exitRequested_ = true;
  PostMessageW(Handle(), WM_CLOSE, 0, 0);
}

// Saves when either the explorer or the application reports changes; the explorer's flag is
// cleared only when the save succeeds.
void TFormMain::SaveIfChanged() {
  const bool explorerChanged = explorer_ && explorer_->HasChanges();
  if (!explorerChanged && !application_.HasUnsavedChanges()) return;
  if (application_.SaveDatabase() && explorer_) explorer_->SetChanged(false);
}

void TFormMain::SaveOnDeactivation() {
  // Handing the focus back after the parameter prompt deactivates the program in the middle
  // of the action: a save then, whose wait window may come to the front, would take the text
  // meant for the user's program. It waits until the action has run.
  if (deactivationSaveWaiting_) return;
  deactivationSaveWaiting_ = true;
  // The flag is cleared first so a later deactivation can queue another save. Nothing is saved
  // once Shutdown has run, since it saved already.
  application_.Manager().WhenIdle([this] {
    deactivationSaveWaiting_ = false;
    if (shutDown_) return;
    try {
      SaveIfChanged();
    } catch (const std::exception& error) {
      TCustomizeMessageBox::ShowChoice(u"The user database could not be saved:\r\n" + Utf8ToWide(error.what()),
                                       u"Error", {u"OK"}, 0, 0, TMessageIcon::Error);
    }
  });
}

// Reached from WM_CLOSE, WM_ENDSESSION and after the message loop, and runs once. The placement is
// kept before the settings are written. A failed database save is reported, and the rest of the
// teardown and the settings save still run.
void TFormMain::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  StopBalloon();
  KeepPlacement();
  try {
    SaveIfChanged();
  } catch (const std::exception& error) {
    TCustomizeMessageBox::ShowChoice(u"The user database could not be saved:\r\n" + Utf8ToWide(error.what()),
                                     u"Error", {u"OK"}, 0, 0, TMessageIcon::Error);
  }
  application_.StopClipboardCapture();
  application_.Manager().Actions().SendEvent(2, 0, 0);
  application_.StopHooks();
  tray_->Remove();
  // Here rather than after the message loop: when the session ends, the process is ended
  // right after WM_ENDSESSION.
  SaveSettings();
}

// Column widths and clip layouts are copied into the preferences before the context writes them.
// Each save has its own try, so a failure of one is reported and the other is still attempted.
void TFormMain::SaveSettings() {
  const auto report = [](const std::exception& error) {
    TCustomizeMessageBox::ShowChoice(Utf8ToWide(error.what()), u"Error", {u"OK"}, 0, 0, TMessageIcon::Error);
  };
  if (explorer_) explorer_->CaptureColumnWidths();
  KeepClipLayouts(context_.Preferences());
  try {
    context_.SaveSettings();
  } catch (const std::exception& error) {
    report(error);
  }
  try {
    application_.SaveAutoCorrectList();
  } catch (const std::exception& error) {
    report(error);
  }
}

// ---- messages ----

LRESULT TFormMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The TaskbarCreated message re-adds the tray icon after the notification area restarts. The
  // check against 0 stops a failed registration from matching WM_NULL, which ShowTrayMenu posts.
  if (message == TTrayIcon::TaskbarCreatedMessage() && message != 0 && tray_) {
    tray_->Remove();
    UpdateTrayIcon();
    return 0;
  }
  switch (message) {
    // The children before the menus, because BuildMenus reads the explorer's command texts.
    case WM_CREATE:
      CreateChildren();
      BuildMenus();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND:
      HandleCommand(LOWORD(wParam));
      return 0;
    case WM_INITMENUPOPUP:
      // Falls through to default handling after setting the states.
      if (reinterpret_cast<HMENU>(wParam) == editMenu_ && explorer_) UpdateEditMenu();
      break;
    case WM_SETFOCUS:
      if (explorer_) explorer_->FocusList();
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system, so they are masked off before
      // comparing. Minimizing hides to the tray.
      if ((wParam & 0xFFF0) == SC_MINIMIZE) {
        HideToTray(true);
        return 0;
      }
      break;
    case WM_CLOSE:
      // The close button hides to the tray; only RequestExit lets WM_CLOSE end the program.
      if (!exitRequested_) {
        HideToTray(true);
        return 0;
      }
      Shutdown();
      Destroy();
      return 0;
    case WM_DESTROY:
      // Ends the message loop in main, which then calls Shutdown, a no-op when it already ran.
      if (tray_) tray_->Remove();
      PostQuitMessage(0);
      return 0;
    case WM_QUERYENDSESSION:
      // Never blocks the session from ending; the save happens at WM_ENDSESSION.
      return TRUE;
    case WM_ENDSESSION:
      // The session ends without a quit message: save now.
      if (wParam) Shutdown();
      return 0;
    case WM_ACTIVATEAPP:
      // wParam is false when another program is being activated; that is when changes are saved.
      if (!wParam && started_ && !shutDown_) SaveOnDeactivation();
      break;
    case WM_TIMER:
      if (wParam == kBalloonTimer) {
        ShowBalloonNow();
        return 0;
      }
      break;
    case kTrayIconCallback:
      // The low word of lParam carries the mouse message on the tray icon.
      HandleTrayMessage(static_cast<UINT>(LOWORD(lParam)));
      return 0;
    case kToggleMainWindow:
      // wParam 1 comes from the tray menu's Show/Hide and hides without the hint; any other value
      // allows it.
      ToggleMainWindow(wParam != 1);
      return 0;
    case kNoticeActivate:
      ShowMainWindow();
      return 0;
    case kExitInstanceMessage:
      // Ends the program the same way as the Exit command.
      RequestExit();
      return 0;
    default:
      break;
  }
  return DefaultHandling(message, wParam, lParam);
}

}  // namespace quillora
