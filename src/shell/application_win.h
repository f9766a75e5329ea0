#pragma once
// The program's application object, the one owner of its parts: the context (data folder,
// preferences, profiles), the clip stores and their capture, the hooks, the action manager
// with its runtime, and the open user database (the body store). They are members, made in
// the order they depend on each other and handed to those who need them; the main window is
// a view of this object. It loads the database with its recovery path and saves it with a
// backup.
#include <windows.h>

#include "actions/action_editor.h"

#include <exception>
#include <functional>
#include <memory>

#include "actions/action_editor.h"
#include "triggering/win/action_runtime_win.h"
#include "triggering/win/monitor_window_win.h"
#include "autocorrect/autocorrect.h"
#include "autocorrect/autocorrect_input_win.h"
#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_monitor_win.h"
#include "triggering/action_manager.h"
#include "triggering/hook_pumper.h"
#include "triggering/input_hooks_win.h"
#include "triggering/run_output_win.h"
#include "actions/win/action_database_win.h"
#include "actions/win/action_icons_win.h"
#include "shell/global_context_win.h"
#include "shell/popup_selector_win.h"
#include "triggering/popup_selector.h"
#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/win/rich_box_host_win.h"
#include "ui/rich_list/win/rich_toolkit_win.h"

namespace quillora {

// Ends the program with the exit code, after the user has been told why.
class EProgramExit : public std::exception {
 public:
  explicit EProgramExit(int code) : code_(code) {}
  int Code() const { return code_; }
  const char* what() const noexcept override { return "the program ends"; }

 private:
  int code_;
};

class TApplication : public IManagerWindows {
 public:
  // Finds (and creates) the data folder; the settings are read by the context's LoadSettings.
  TApplication();
  // The same with a data folder of the caller's (ending with a backslash), for tests.
  explicit TApplication(WideString dataFolder);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  TGlobalContext& Context() { return context_; }
  TActionManager& Manager() { return manager_; }
  TMultiClipboardManager& ClipStores() { return clipStores_; }
  TMonitorWindow& Monitor() { return monitor_; }
  bool IsEnabled() const { return manager_.Enabled(); }
  void SetEnabled(bool enabled);
  bool IsRecognitionActive() const;

  // Loads the hook library and starts the hooks; a missing library ends the program (2).
  void StartHooks();
  void StopHooks();
  // Makes the preferences take effect: autorun, global shortcuts, the backup file, the
  // monitor window.
  void ApplyPreferences();

  WideString DatabasePath() const { return context_.DataFolder() + u"user.qdb"; }
  WideString BackupPath() const { return BackupPathOf(DatabasePath()); }
  // Opens the database, recovering it from the backup or creating it anew when the user
  // agrees (a refusal ends the program, 1), and loads the actions behind the wait window.
  void LoadDatabase();
  // Backs the database up and saves the actions; false when no save could run.
  bool SaveDatabase();
  // This start found no database and made the sample actions (to tell the user about).
  bool MadeSampleActions() const { return madeSampleActions_; }
  // The user database while it is open.
  TActionDatabase* Database() { return storage_ && storage_->IsOpen() ? storage_.get() : nullptr; }
  // Saves, closes the database and lets the function replace its file, then opens and loads
  // it again whatever happened; the function's error is raised after that.
  void ReplaceDatabase(const std::function<void(const WideString& databasePath)>& replace);
  // The editor the action explorer calls for new and changed actions.
  IActionEditor* ActionEditor() { return &Editor(); }

  // The auto-correct list, created and loaded from "autocorrect.dat" on the first call. A
  // file that can't be read raises its error on that call only; the list stays empty then.
  TAutoCorrectManager& AutoCorrectList();
  // Writes the list back when it was created and has changed.
  void SaveAutoCorrectList();
  // The list when it is loaded already, else null.
  TAutoCorrectManager* HeldAutoCorrectList() const { return autoCorrect_.get(); }
  // Takes a list loaded elsewhere (a worker) unless one is held already; answers the held one.
  TAutoCorrectManager& AdoptAutoCorrectList(std::unique_ptr<TAutoCorrectManager> loaded);
  WideString AutoCorrectPath() const { return context_.DataFolder() + kAutoCorrectFileName; }

  // Connects the clip stores to the clipboard, with the feedback for the tray icon; the
  // monitor runs while at least one store exists. Stopping twice, or without a start, does
  // nothing.
  void StartClipboardCapture(TClipboardCaptureFeedback feedback);
  void StopClipboardCapture();

  // The action editor, made on first use.
  IActionEditor& Editor();

  // Actions ran or changed since the last save.
  bool HasUnsavedChanges() const;

  // A second instance asked this one to come forward.
  void Activate();
  void SetMainWindow(HWND window) { mainWindow_ = window; }
  // The main window's side of switching the system on and off, and of new preferences.
  struct TShellHandlers {
    std::function<void(bool enabled)> SetSystemEnabled;
    std::function<void()> RefreshShell;
    std::function<void()> Activate;
  };
  void SetShellHandlers(TShellHandlers handlers) { shell_ = std::move(handlers); }

  // IManagerWindows
  void OpenSelector(const TActionList* candidates) override;
  void ShowCommandError(const WideString& text) override;
  std::optional<WideString> PromptForParameters(TAction& action) override;
  void ToggleEnabled() override;
  bool IsSelectorShowing() const override { return selectorWindows_.IsSelectorShowing(); }

 private:
  // Opens and loads; the error of the first step that failed, else none.
  std::exception_ptr TryOpenAndLoad();
  void LoadActions();
  bool HasBackup() const;
  WideString DamagedIntro() const;
  // Replaces the database with its backup and loads it; false when that failed.
  bool RecoverAndLoad();
  // Some actions lost their body records: recover from the backup or keep the file as it is
  // (the backup then kept aside); false when the recovery failed.
  bool OfferBackupForMissingBodies();
  // The database file is gone but its backup is there: offers the backup; false when the user
  // starts with an empty database instead (the backup is kept aside first).
  bool OfferBackupForMissingDatabase();
  // The first start: the sample actions go into the new database, which is saved.
  void MakeSampleActions();
  // A clicked line of the monitor window: its command runs as if typed.
  void RunFromMonitor(const WideString& command);
  // Every multiple clipboard action of the tree hands its store to the clip stores.
  void RegisterClipStores(TActionList& list);

  TGlobalContext context_;
  // The program's own action icons, ahead of every window that draws them.
  TProgramImageLists imageLists_;
  // Ahead of the action tree (in the manager): the stores of its actions leave it when they go.
  TMultiClipboardManager clipStores_;
  std::unique_ptr<TClipboardCaptureService> capture_;
  TProcessorContext processors_;
  std::unique_ptr<TAutoCorrectManager> autoCorrect_;
  // Ahead of the pumper, which keeps its address.
  TAutoCorrectInput autoCorrectInput_;
  THookPumper pumper_;
  TInputHooks hooks_;
  TKeystrokeSender sender_;
  TRunOutput output_;
  TActionManager manager_;
  TActionRuntimeWin runtime_;
  // Shows the key processor's buffer; made after the manager and the pumper it reads.
  TMonitorWindow monitor_;
  // The popup boxes (the action selector's cascade): their controls, the manager of their
  // stack with its host, the selector's window and logic.
  TRichWinToolkit richToolkit_;
  TRichToolkitScope richToolkitScope_{richToolkit_};
  TRichBoxHostWin boxHost_;
  TRichBoxManager boxes_{boxHost_};
  TSelectorPopupWin selectorWindows_;
  TPopupSelector selector_;
  std::unique_ptr<TActionDatabaseFile> storage_;
  HWND mainWindow_ = nullptr;
  TShellHandlers shell_;
  uint64_t savedRuns_ = 0;
  // Loading or saving is under way: key notices are dropped meanwhile, so the main thread
  // never reads the action tree while the worker writes it.
  bool busy_ = false;
  bool hooksStarted_ = false;
  bool madeSampleActions_ = false;
  // Last: it goes first, with its windows.
  std::unique_ptr<IActionEditor> editor_;
};

}  // namespace quillora
