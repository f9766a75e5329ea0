#pragma once
// The program's main window and its icon in the notification area. The window holds the
// action explorer and hides to the icon instead of closing; the icon shows whether the system is on,
// and its menu switches it on and off. The window also drives start-up and the exit.
#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <optional>
#include <vector>

#include "framework/wide_string.h"
#include "explorer/win/database_manager_win.h"
#include "explorer/win/explorer_frame_win.h"
#include "framework/win/window_win.h"
#include "shell/application_win.h"
#include "shell/global_context_win.h"
#include "ui/tray_icon_win.h"

namespace quillora {

// Identifiers the tray icon and the window's own messages use.
constexpr UINT kTrayIconIdentifier = 1001;
constexpr UINT kTrayIconCallback = 1025;
// Word parameter 1: show or hide the window like a click on the icon, without the hint.
constexpr UINT kToggleMainWindow = 1026;

class TFormMain : public TWindow {
 public:
  // A view of the application: it shows the state and hands the user's commands to it.
  TFormMain(HINSTANCE instance, TApplication& application);
  ~TFormMain() override;

  // Hooks, window placement, the enabled state, the database, the tray icon. Started with
  // autorun, only the tray icon shows.
  void Start(bool autorun, int showCommand);
  // Saves what is unsaved, tells the actions, stops the hooks, keeps the window's placement
  // and saves the settings; once only, whichever way the program ends.
  void Shutdown();

  void SetSystemEnabled(bool enabled);
  void ShowMainWindow();
  void HideToTray(bool withHint);
  // The tray icon and the caption after the state or the preferences changed.
  void RefreshShell();
  // The icon and tip, or the defaults for the current state when none are given.
  void UpdateTrayIcon(HICON icon = nullptr, const WideString* tip = nullptr);
  // The clipboard monitor's capture feedback.
  void CaptureStarted();
  void CaptureEnded();
  // The explorer shows the action tree anew, after it was loaded or replaced.
  void RefreshActionList();

 private:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  void CreateChildren();
  // The multiple clipboard's capture, with its feedback on the tray icon.
  void StartCapture();
  void BuildMenus();
  void Layout();
  void HandleCommand(UINT id);
  void HandleTrayMessage(UINT mouseMessage);
  void ShowTrayMenu();
  void StopBalloon();
  void ShowBalloonNow();
  void ToggleMainWindow(bool withHint);
  void RestorePlacement(int showCommand);
  void KeepPlacement();
  void ApplyViewOptions();
  void RequestExit();
  void SaveIfChanged();
  // The program lost the activation: saves (once no action runs) and gives pages back.
  void SaveOnDeactivation();
  // The preferences, the profiles and the auto-correct list; each failure is told.
  void SaveSettings();
  HICON LoadNamedIcon(const wchar_t* name, int size) const;
  void UpdateEditMenu();
  // The database manager's wizard, with the operation chosen in advance if given.
  void OpenDatabaseManager(std::optional<TDatabaseOperation> operation);
  // The script editor (Tools menu), with its search settings from the preferences.
  void OpenScriptEditor();
  void UpdateStatus();

  HINSTANCE instance_;
  TApplication& application_;
  TGlobalContext& context_;
  std::unique_ptr<TFrameQAExplorer> explorer_;
  HMENU editMenu_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND statusBar_ = nullptr;
  HMENU mainMenu_ = nullptr;
  HMENU viewMenu_ = nullptr;
  std::unique_ptr<TTrayIcon> tray_;
  struct TIcons {
    HICON enable = nullptr, disable = nullptr, enableSmall = nullptr, disableSmall = nullptr;
    HICON enableTray = nullptr, disableTray = nullptr, multipleClipboardTray = nullptr;
  } icons_;
  bool exitRequested_ = false;
  bool shutDown_ = false;
  bool started_ = false;
  bool deactivationSaveWaiting_ = false;
  bool balloonTimerRunning_ = false;
  bool hintShownThisRun_ = false;
  bool maximizedAtStart_ = false;
};

}  // namespace quillora
