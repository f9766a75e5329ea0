/*
 * Runs the program's application object: the constructor wires its members to one another through
 * callbacks and pointers, and the destructor unhooks the monitor refresh and stops clipboard
 * capture before those members go. Loading the user database follows a decision path: a missing
 * file with a backup gets the backup offered, and a failed open is fatal when the file is in use
 * or access is denied. Otherwise the backup and then a new database are offered, and each refusal
 * ends the program through EProgramExit. Loading and saving run on a worker behind a delayed wait
 * window while busy_ is set. The action tree itself is rebuilt only on the calling thread.
 */
#include "shell/application_win.h"

#include <cwchar>
#include <vector>

#include "actions/action_types.h"
#include "actions/sample_actions.h"
#include "editor/win/action_editor_manager_win.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/scope_guard.h"
#include "framework/win/owners.h"
#include "framework/win/program_paths.h"
#include "framework/win/wide_view.h"
#include "input/application_profiles_win.h"
#include "input/hook_library_win.h"
#include "shell/autorun_win.h"
#include "ui/clips/clip_windows_win.h"
#include "ui/message_box_win.h"
#include "ui/parameter_prompt_win.h"
#include "ui/progress_window_win.h"

namespace quillora {
namespace {

// The wait window shows only for work that takes longer than this.
constexpr int kWaitWindowDelayMilliseconds = 800;

// For the end-to-end scenarios only: each save of the user database takes at least this long,
// as a large database on a slow disk does, so that its wait window shows. Unset, no delay.
DWORD TestSaveDelayMilliseconds() {
  // Read once per process. When the value does not fit the buffer, the call returns the size it
  // needs, which is 16 or more, so the delay falls to 0; "1500" gives 1500 ms, and text that is
  // not a number gives 0.
  static const DWORD delay = [] {
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUILLORA_TEST_SAVE_DELAY_MS", value, 16);
    return length > 0 && length < 16 ? static_cast<DWORD>(std::wcstoul(value, nullptr, 10)) : DWORD{0};
  }();
  return delay;
}

// For the end-to-end scenarios only: the errors the program shows are written down, one a
// line (UTF-8), in the file this names. Unset, nothing is written.
void RecordForScenarios(const WideString& line) {
  // Read once; left empty when the variable is unset or its value does not fit MAX_PATH.
  static const std::wstring path = [] {
    wchar_t value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"QUILLORA_TEST_RUN_LOG", value, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
  }();
  if (path.empty()) return;
  const std::string text = WideToUtf8(line) + "\n";
  // Opened for appending on each call, so every line lands at the end even while other processes
  // hold the file with the shared access given here.
  const TOwnedFileHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;  // a scenario's aid only: the program goes on without it
  DWORD written = 0;
  WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Ends the program only by the exception, which unwinds through every caller up to whoever catches
// EProgramExit.
[[noreturn]] void Fatal(const WideString& text, const WideString& caption, int exitCode) {
  TCustomizeMessageBox::ShowChoice(text, caption, {u"OK"}, 0, 0, TMessageIcon::Error);
  throw EProgramExit(exitCode);
}

// Asks whether to go on; the second answer ends the program.
void ConfirmOrExit(const WideString& text, const WideString& yes) {
  // Any answer other than the first button throws with exit code 1.
  if (TCustomizeMessageBox::ShowChoice(text, u"Error", {yes, u"&No, exit program"}, 0, 1, TMessageIcon::Error) != 0)
    throw EProgramExit(1);
}

WideString MessageOf(const std::exception_ptr& error) {
  try {
    // Exception is tried first because it carries its message as wide text; other standard
    // exceptions are converted from UTF-8.
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return Utf8ToWide(e.what());
  }
}

// Only these two errors count; any other open failure is treated as possible damage.
bool IsInUseOrDenied(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EDatabaseInUse&) {
    return true;
  } catch (const EDatabaseAccessDenied&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TApplication::TApplication() : TApplication(LocateDataFolder()) {}

TApplication::TApplication(WideString dataFolder)
    : context_(std::move(dataFolder)),
      autoCorrectInput_([this]() -> TAutoCorrectManager& { return AutoCorrectList(); },
                        [this](const WideString& error) { ShowCommandError(error); }),
      pumper_(processors_,
              [this] {
                // Built by a lambda called at once, before pumper_ exists. The lambdas inside only
                // capture this and reach the later members when they are called, not now.
                TPumperContext pumperContext;
                // While a load or save runs, the pumper is told the selector is showing, which
                // keeps key handling off the action tree.
                pumperContext.IsSelectorShowing = [this] { return busy_ || IsSelectorShowing(); };
                pumperContext.HandleShortcut = [this](uint32_t code, int32_t kind) {
                  // An error from a shortcut is shown in the monitor window rather than escaping
                  // into the pumper.
                  try {
                    manager_.HandleShortcut(code, kind);
                  } catch (const std::exception& error) {
                    ShowCommandError(Utf8ToWide(error.what()));
                  }
                };
                UseSystemPasswordProbe(pumperContext);
                pumperContext.IsClickInsideMonitor = [this] { return monitor_.IsPointerInside(); };
                pumperContext.Activate = [this] { Activate(); };
                return pumperContext;
              }(),
              &autoCorrectInput_),
      hooks_(pumper_),
      output_(sender_, &hooks_.SharedBlock(), context_.Profiles()),
      manager_(output_, *this, pumper_),
      runtime_(sender_, output_, [this] { pumper_.Reset(); }),
      monitor_([this] {
        TMonitorHost host;
        host.BufferText = [this] { return pumper_.Text(); };
        // The manager is declared before the monitor, so its finder already exists when this host
        // is built.
        host.Finder = &manager_.CommandFinder();
        host.RunClicked = [this](const WideString& command) { RunFromMonitor(command); };
        host.Runtime = &runtime_;
        return host;
      }()),
      selectorWindows_(context_.Preferences(), &runtime_),
      selector_(manager_, pumper_, *this, selectorWindows_) {
  // These links point at members that the constructor arguments above could not reach yet, so they
  // are set once every member exists.
  boxHost_.SetManager(&boxes_);
  selectorWindows_.SetSelector(&selector_);
  processors_.Finder = &manager_.CommandFinder();
  processors_.RefreshMonitor = [this] { monitor_.Refresh(); };
  manager_.SetShortcutRegistry(&hooks_.SharedBlock());
  autoCorrectInput_.Connect(output_, sender_);
  output_.SetHeldKeysRelease([this] { hooks_.ReleaseHeldKeys(); });
  // Told the state at once, then each change: the word buffer runs only while auto-correct is on.
  manager_.SetAutoCorrectSwitch([this](bool on) {
    pumper_.CharProcessor().Enable(on);
    pumper_.CharProcessor().SetAutoCorrectActive(on);
    hooks_.SharedBlock().SetHoldAfterWordEnd(on);
  });
  manager_.SetActionRuntime(&runtime_);
  runtime_.SetClipChooser([](TMultiClipboardFilter& store) { return ShowClipSelector(store); });
  clipStores_.SetFormatProfiles(&context_.ClipboardFormatProfiles());
}

TApplication::~TApplication() {
  // The buffer may still change while the parts go; the monitor window goes first.
  processors_.RefreshMonitor = [] {};
  // The capture stops before the action tree, and with it the stores, goes.
  capture_.reset();
  // Clears the body store that LoadActions hands to the actions, before storage_ is destroyed with
  // the other members.
  SetActionBodyStore(nullptr);
}

void TApplication::StartClipboardCapture(TClipboardCaptureFeedback feedback) {
  // The old service goes first, so only one capture is ever connected to the clip stores.
  capture_.reset();
  capture_ = std::make_unique<TClipboardCaptureService>(clipStores_, std::move(feedback));
}

void TApplication::StopClipboardCapture() { capture_.reset(); }

void TApplication::RegisterClipStores(TActionList& list) {
  // Walks the tree depth-first, so a multiple clipboard action at any level hands over its store.
  for (size_t i = 0; i < list.Count(); ++i) {
    TAction& action = list[i];
    if (auto* clips = dynamic_cast<TActionMultipleClipboard*>(&action)) clipStores_.AddStore(clips->Store());
    if (action.HasChildren()) RegisterClipStores(action.Children());
  }
}

void TApplication::SetEnabled(bool enabled) {
  manager_.SetEnabled(enabled);
  ApplyPreferences();
}

void TApplication::ToggleEnabled() {
  // Once the main window has registered its handler, switching goes through it instead.
  if (shell_.SetSystemEnabled) return shell_.SetSystemEnabled(!IsEnabled());
  SetEnabled(!IsEnabled());
}

bool TApplication::HasUnsavedChanges() const {
  // For example, saved at 10 runs and now at 12 gives true, even when no action was modified.
  return manager_.Runs() != savedRuns_ || manager_.Actions().CountModified() > 0;
}

bool TApplication::IsRecognitionActive() const {
  return IsEnabled() && context_.Preferences().EnableCommand;
}

void TApplication::StartHooks() {
  try {
    // A failed hook start leaves the program running without typed commands; any other error ends
    // it with exit code 2.
    hooks_.Start(ProgramFolder());
  } catch (const EHookStartError& error) {
    // The main window still serves; typed commands and shortcuts are not heard.
    TCustomizeMessageBox::ShowChoice(Utf8ToWide(error.what()) + u"\r\nTyped commands and shortcuts will not be recognised.",
                                     u"Error", {u"OK"}, 0, 0, TMessageIcon::Error);
  } catch (const std::exception&) {
    Fatal(u"Can't load critical dll.\r\n" + ProgramFolder() + u"qvh.dll\r\n\r\nPlease reinstall Quillora", u"Fatal error",
          2);
  }
  // Set even after a hook start error, so StopHooks still calls Stop on the hooks.
  hooksStarted_ = true;
  ApplyPreferences();
}

void TApplication::StopHooks() {
  if (hooksStarted_) hooks_.Stop();
  hooksStarted_ = false;
  // Afterwards no action can read its body, and the database file is closed.
  SetActionBodyStore(nullptr);
  if (storage_) storage_->Close();
}

void TApplication::ApplyPreferences() {
  const TPreferences& preferences = context_.Preferences();
  ApplyAutoRun(preferences.AutoRun, ProgramPath());
  manager_.SetGlobalShortcuts(preferences.MainHotkey, preferences.SecondaryHotkey, preferences.ToggleEnableHotkey);
  manager_.RegisterShortcuts();
  // Turning the backup preference off deletes an existing backup at once.
  if (!preferences.BackupUserDatabase) DeleteFileIfPresent(BackupPath());
  TMonitorSettings monitor;
  monitor.ShowHintWindow = preferences.ShowHintWindow;
  monitor.Color = preferences.HintWindowColor;
  monitor.LineCount = preferences.HintWindowItemCount;
  monitor.ShowStyle = preferences.HintWindowShowStyle;
  monitor.ShowWhenMatched = preferences.HintWindowShowWhenMatched;
  monitor.ShowIcon = preferences.HintWindowShowIcon;
  monitor.Transparent = preferences.HintWindowTransparent;
  monitor.TransparentAlpha = preferences.HintWindowTransparentAlpha;
  // Recognition counts as active only when the system is enabled and the command preference is on.
  monitor_.ApplySettings(monitor, IsRecognitionActive());
  if (shell_.RefreshShell) shell_.RefreshShell();
}

std::exception_ptr TApplication::TryOpenAndLoad() {
  try {
    // A fresh file object replaces any earlier one on each attempt.
    storage_ = std::make_unique<TActionDatabaseFile>(DatabasePath());
    storage_->Open(true);
    LoadActions();
    return nullptr;
  } catch (...) {
    // The error is kept rather than thrown, so LoadDatabase can tell an in-use or denied file from
    // a damaged one.
    return std::current_exception();
  }
}

void TApplication::LoadActions() {
  // The index goes into a list of its own on the worker; the live tree changes on this
  // thread only.
  TActionList loaded(nullptr, true);
  TSyncThreadWaitSettings settings;
  settings.message = u"Please wait while loading user database...";
  settings.initialWaitMilliseconds = kWaitWindowDelayMilliseconds;
  TFormSyncThreadWait wait(settings);
  {
    // busy_ stays set only while the worker reads the index; the scope resets it even when the
    // read throws.
    const TFlagScope busy(busy_);
    wait.Execute([&](TTaskContext&) { storage_->LoadIndex(loaded); });
  }
  // Set only after the index has loaded, so actions never read bodies from a half-read file.
  SetActionBodyStore(storage_.get());
  std::vector<std::unique_ptr<TAction>> actions;
  actions.reserve(loaded.Count());
  while (!loaded.Empty()) actions.push_back(loaded.Extract(loaded.Count() - 1));
  TActionList& root = manager_.Actions();
  // The clear and the refill are bracketed as one update of the tree.
  root.BeginUpdate();
  root.Clear();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) root.Add(std::move(*it));
  root.EndUpdate();
  // Here, on the main thread that captures, not where the worker made the actions.
  RegisterClipStores(root);
}

bool TApplication::RecoverAndLoad() {
  try {
    // storage_ may still be null when creating it failed in TryOpenAndLoad.
    if (!storage_) storage_ = std::make_unique<TActionDatabaseFile>(DatabasePath());
    // Closed first, so the file is not held open while the backup replaces it.
    storage_->Close();
    storage_->RecoverFromBackup(BackupPath());
    LoadActions();
    return true;
  } catch (const std::exception&) {
    // Any failure lets the caller go on to offer a new database.
    return false;
  }
}

WideString TApplication::DamagedIntro() const {
  return u"Can not load database file\r\n" + DatabasePath() + u"\r\nMaybe it has been corrupted.\r\n";
}

bool TApplication::HasBackup() const {
  return context_.Preferences().BackupUserDatabase && FileExists(BackupPath());
}

void TApplication::LoadDatabase() {
  // A load or save is already running; this call does nothing.
  if (busy_) return;
  // Decided before opening, which creates the file: only the very first start gets them.
  const bool databaseExists = FileExists(DatabasePath()), backupExists = FileExists(BackupPath());
  const bool firstStart = ShouldMakeSampleActions(databaseExists, backupExists);
  // Returns only when the user accepted and the recovery worked. Otherwise the open below runs,
  // which creates the file.
  if (!databaseExists && backupExists && OfferBackupForMissingDatabase()) return;
  std::exception_ptr error = TryOpenAndLoad();
  if (!error) {
    // A first start adds the sample actions without checking for missing bodies.
    if (firstStart) return MakeSampleActions();
    // Done when no body is missing, when there is no backup, or when the offer was handled; only a
    // failed recovery falls through to the new-database offer.
    if (!storage_->MissingBodies() || !HasBackup() || OfferBackupForMissingBodies()) return;
  } else {
    // A file another program holds, or one we may not read, is not damaged: never replace it.
    if (IsInUseOrDenied(error)) Fatal(MessageOf(error), u"Error", 1);
    if (HasBackup()) {
      ConfirmOrExit(DamagedIntro() + u"Do you want to recover it from the backup file?\r\n\r\n", u"&Yes, recover it");
      // For example, a damaged file with a backup that also fails to load reaches the offer of a
      // new database below.
      if (RecoverAndLoad()) return;
    }
  }
  // The backup is no better: offer a new database (the damaged one is kept aside).
  ConfirmOrExit(DamagedIntro() + u"Do you want to create a new database file?\r\n\r\n", u"&Yes, create database");
  try {
    if (!storage_) storage_ = std::make_unique<TActionDatabaseFile>(DatabasePath());
    storage_->Close();
    storage_->CreateAnew();
    LoadActions();
  } catch (const std::exception&) {
    // Exits with code 1 when even a new file can't be created or loaded.
    Fatal(u"Can not create the new database file.", u"Fatal error", 1);
  }
}

void TApplication::MakeSampleActions() {
  AddSampleActions(manager_.Actions());
  // Saved at once: the next start finds a database and never makes them again.
  SaveDatabase();
  // Set only after SaveDatabase returns.
  madeSampleActions_ = true;
}

bool TApplication::OfferBackupForMissingBodies() {
  const WideString text = Utf8ToWide(std::to_string(storage_->MissingBodies())) +
                          u" actions in database file\r\n" + DatabasePath() +
                          u"\r\nhave lost their contents. Maybe the file has been damaged.\r\n"
                          u"Do you want to recover it from the backup file?\r\n\r\n";
  // The first button recovers; any other answer keeps the file.
  if (TCustomizeMessageBox::ShowChoice(text, u"Error", {u"&Yes, recover it", u"&No, keep it"}, 0, 1,
                                       TMessageIcon::Warning) == 0)
    return RecoverAndLoad();
  // The next save backs this file up over the better backup: keep that one aside first.
  CopyFileAtomically(BackupPath(), AsideNameFor(BackupPath(), [](const WideString& name) { return FileExists(name); },
                                                u".kept-"));
  return true;
}

bool TApplication::OfferBackupForMissingDatabase() {
  const WideString text = u"Can not find database file\r\n" + DatabasePath() +
                          u"\r\nbut its backup file is there.\r\n"
                          u"Do you want to recover it from the backup file?\r\n\r\n";
  // RecoverAndLoad runs only when the first button was chosen.
  if (TCustomizeMessageBox::ShowChoice(text, u"Error", {u"&Yes, recover it", u"&No, start empty"}, 0, 1,
                                       TMessageIcon::Warning) == 0 &&
      RecoverAndLoad())
    return true;
  // The first save would back the empty database up over the user's actions.
  CopyFileAtomically(BackupPath(), AsideNameFor(BackupPath(), [](const WideString& name) { return FileExists(name); },
                                                u".kept-"));
  // False lets LoadDatabase go on and open, which creates an empty database.
  return false;
}

bool TApplication::SaveDatabase() {
  // No save while another load or save runs or while no database is open.
  if (busy_ || !storage_ || !storage_->IsOpen()) return false;
  TSyncThreadWaitSettings settings;
  settings.message = u"Please wait while saving user database...";
  settings.showTotalProgress = true;
  settings.initialWaitMilliseconds = kWaitWindowDelayMilliseconds;
  TFormSyncThreadWait wait(settings);
  const WideString backup = context_.Preferences().BackupUserDatabase ? BackupPath() : WideString();
  // Counted on this thread before the worker starts, to size the progress bar.
  const size_t total = manager_.Actions().CountAll();
  // Taken before the save, so the count recorded is the one the written tree matches.
  const uint64_t runs = manager_.Runs();
  bool saved = false;
  {
    const TFlagScope busy(busy_);
    // The progress handler refers to the task, which ends with the wait.
    const TScopeExit forgetProgress([this] { storage_->OnProgress = nullptr; });
    wait.Execute([&](TTaskContext& task) {
      task.SetTotal(static_cast<int64_t>(total));
      storage_->OnProgress = [&task](TActionDatabase&, size_t done) {
        // Each report moves the bar; 50 done of 200 shows a quarter.
        task.SetTotalPosition(static_cast<int64_t>(done));
      };
      // Only in the scenarios: the worker sleeps before saving, so the wait window shows.
      if (const DWORD delay = TestSaveDelayMilliseconds()) Sleep(delay);
      saved = storage_->Save(manager_.Actions(), backup);
    });
  }
  // The unsaved state clears only when the save succeeded.
  if (saved) savedRuns_ = runs;
  return saved;
}

void TApplication::ReplaceDatabase(const std::function<void(const WideString& databasePath)>& replace) {
  // Nothing is closed or replaced in these cases.
  if (busy_ || !storage_) throw Exception(u"The user database can't be replaced now.");
  // Its result is not checked; the file is closed and handed over either way.
  SaveDatabase();
  storage_->Close();
  std::exception_ptr error;
  try {
    replace(DatabasePath());
  } catch (...) {
    error = std::current_exception();
  }
  // Reopened and reloaded whether or not the replacement succeeded.
  storage_->Open(false);
  LoadActions();
  if (error) std::rethrow_exception(error);
}

TAutoCorrectManager& TApplication::AutoCorrectList() {
  // Created lazily; autoCorrect_ is assigned before loading, so after a failed load the held empty
  // list is returned and no load is tried again.
  if (!autoCorrect_) {
    autoCorrect_ = std::make_unique<TAutoCorrectManager>();
    autoCorrect_->LoadFromFile(AutoCorrectPath());
  }
  return *autoCorrect_;
}

TAutoCorrectManager& TApplication::AdoptAutoCorrectList(std::unique_ptr<TAutoCorrectManager> loaded) {
  // A list passed in while one is already held is dropped.
  if (!autoCorrect_) autoCorrect_ = std::move(loaded);
  return AutoCorrectList();
}

void TApplication::SaveAutoCorrectList() {
  // Nothing is written when the list was never created.
  if (autoCorrect_) autoCorrect_->SaveIfModified(AutoCorrectPath());
}

void TApplication::Activate() {
  if (shell_.Activate) return shell_.Activate();
  if (!mainWindow_) return;
  // A hidden main window is shown first, then forced to the foreground.
  if (!IsWindowVisible(mainWindow_)) ShowWindow(mainWindow_, SW_SHOW);
  TKeystrokeSender::ForceForegroundWindow(mainWindow_);
}

void TApplication::OpenSelector(const TActionList* candidates) { selector_.Show(candidates); }

void TApplication::ShowCommandError(const WideString& text) {
  RecordForScenarios(u"error: " + text);
  monitor_.ShowMessage(text, false);
}

void TApplication::RunFromMonitor(const WideString& command) {
  // Ignored during a load or save, while the system is disabled, or while an action runs.
  if (busy_ || !manager_.Enabled() || manager_.IsRunning()) return;
  // Several candidates open the selector at the mouse pointer.
  manager_.SetOpenedFromMonitor(true);
  try {
    // A command that resolves to no action shows the manager's invalid-command text.
    if (!manager_.ResolveCommandText(command)) ShowCommandError(TActionManager::kInvalidCommand);
  } catch (const std::exception& error) {
    ShowCommandError(Utf8ToWide(error.what()));
  }
}

std::optional<WideString> TApplication::PromptForParameters(TAction& action) {
  // The namespace qualifier reaches the free function; an unqualified call would find this member
  // and call itself.
  return quillora::PromptForParameters(action);
}

IActionEditor& TApplication::Editor() {
  // Built on the first call from the context's forms and the installed programs; Tree returns the
  // live tree each time it is called.
  if (!editor_) {
    const TEnvironmentForms& forms = context_.EnvironmentForms();
    TActionEditorContext editor;
    editor.Tree = [this] { return &manager_.Actions(); };
    editor.SystemFolderForm = forms.SystemFolder;
    editor.SystemRootForm = forms.SystemRoot;
    editor.ProgramFilesForm = forms.ProgramFiles;
    editor.UserProfileForm = forms.UserProfile;
    // A program counts as installed when its path is not empty.
    editor.InternetExplorerInstalled = !context_.InstalledProgramPath(TInstalledProgram::InternetExplorer).empty();
    editor.FirefoxInstalled = !context_.InstalledProgramPath(TInstalledProgram::Firefox).empty();
    editor.OpenClipExplorer = [](TActionMultipleClipboard& action) { ShowClipExplorer(action.Store()); };
    editor_ = std::make_unique<TActionEditorManager>(std::move(editor));
  }
  return *editor_;
}

}  // namespace quillora
