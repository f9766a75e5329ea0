#pragma once
// The hub between what the user types or clicks anywhere and the actions: resolves typed
// commands and shortcuts, runs actions through the common run sequence, counts their use,
// keeps the most-used list and the indexes (command finder, watched shortcuts).
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_runtime.h"
#include "triggering/command_finder.h"

namespace quillora {

// What the run sequence does to the desktop, in this order of use: the keystroke sender
// implements it; tests record the calls.
class IRunOutput {
 public:
  // Looks up the foreground program's profile (its erase keystroke, its paste keys).
  virtual void UpdateCurrentProfile() = 0;
  // Presses the current profile's erase keystroke count times (Shift+Backspace without one).
  virtual void EraseCharacters(int count) = 0;
  virtual void ReleaseHeldModifiers() = 0;
  // Switches the hook library's keyboard reporting; returns the previous state.
  virtual bool SuspendKeyboardReporting(bool on) = 0;
  // Waits while still serving messages.
  virtual void Wait(int milliseconds) = 0;
  // Waits at most the time given until the foreground program has taken the keystrokes sent
  // so far, before a window of ours takes the focus from it.
  virtual void WaitUntilInputTaken(int maxMilliseconds) = 0;
  // The user's keys held back since the trigger go out again; before a window of ours opens,
  // they are its keys. (Once the run is over they go out in any case.)
  virtual void ReleaseHeldKeys() {}

 protected:
  ~IRunOutput() = default;
};

// The windows the manager opens: the action selector, the monitor window's error line and
// the parameter prompt.
class IManagerWindows {
 public:
  // Opens the selector on the candidates, or on the most-used actions when there are none.
  virtual void OpenSelector(const TActionList* candidates) = 0;
  virtual void ShowCommandError(const WideString& text) = 0;
  // The parameters the user typed, or nothing when the prompt was cancelled.
  virtual std::optional<WideString> PromptForParameters(TAction& action) = 0;
  // Switches the application's enabled state (the main window shows it in the tray).
  virtual void ToggleEnabled() = 0;
  virtual bool IsSelectorShowing() const = 0;

 protected:
  ~IManagerWindows() = default;
};

// The typed command as the key processor keeps it.
class ICommandBuffer {
 public:
  virtual WideString Text() const = 0;
  virtual void Reset() = 0;
  // Context-change notices are ignored until the next input notice.
  virtual void SuppressContextChange() = 0;

 protected:
  ~ICommandBuffer() = default;
};

// The shortcut lists the hook library watches, at most 1024 key shortcuts, 64 double-press
// keys and 64 mouse clicks, in registration order.
struct TWatchedShortcuts {
  static constexpr size_t kMaxKeys = 1024;
  static constexpr size_t kMaxDoublePresses = 64;
  static constexpr size_t kMaxMouseClicks = 64;
  std::vector<uint32_t> Keys;          // full codes
  std::vector<uint16_t> DoublePresses; // virtual-key codes
  std::vector<uint32_t> MouseClicks;   // mouse code and modifier bits, without the kind bit
  bool operator==(const TWatchedShortcuts&) const = default;
};

// The hook library's shared block, where the watched shortcuts are written.
class IShortcutRegistry {
 public:
  virtual void WriteShortcuts(const TWatchedShortcuts& shortcuts) = 0;

 protected:
  ~IShortcutRegistry() = default;
};

// How an action came to run: only one resolved from the typed command erases that command.
enum class TRunOrigin { TypedCommand, Shortcut, Explorer };

class TActionManager : public IActionManager {
 public:
  static constexpr const char16_t* kInvalidCommand = u"Invalid command.";

  TActionManager(IRunOutput& output, IManagerWindows& windows, ICommandBuffer& buffer);
  ~TActionManager();

  TActionList& Actions() { return actions_; }
  const TActionList& Actions() const { return actions_; }
  TMostUsedList& MostUsed() { return mostUsed_; }
  const TCommandFinder& CommandFinder() const { return finder_; }

  // The global shortcuts (from the preferences) and whether the application is enabled.
  void SetGlobalShortcuts(uint32_t mainHotkey, uint32_t secondaryHotkey, uint32_t toggleEnableHotkey);
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Enabled() const { return enabled_; }
  void SetShortcutRegistry(IShortcutRegistry* registry) { registry_ = registry; }
  // What the actions run with (none: an action that needs it fails).
  void SetActionRuntime(IActionRuntime* runtime) { runtime_ = runtime; }
  // Auto-correct is on exactly while the user's tree holds an auto-correct action: the switch
  // is told at once and whenever that changes (copies elsewhere, loaded or not, don't count).
  void SetAutoCorrectSwitch(std::function<void(bool on)> onChange);
  bool AutoCorrectOn() const { return autoCorrectOn_; }
  // Runs since the manager was made: a change means usage counts to save.
  uint64_t Runs() const { return runs_; }

  // IActionManager
  void ItemNotification(TAction& item, TItemNotification notification) override;
  void RebuildIndexes() override;
  void BeginIndexUpdate() override { ++indexUpdateDepth_; }
  void EndIndexUpdate() override;

  // The lists of shortcuts to watch: the global ones first, then every action's in tree order.
  TWatchedShortcuts WatchedShortcuts() const;
  void RegisterShortcuts();

  // A shortcut notice of the hook library: the code's key or mouse part and modifiers, and
  // its kind (1 key, 2 double press, 3 mouse).
  void HandleShortcut(uint32_t code, int32_t kind);
  void Trigger();
  // Looks the typed text up (command, then parameters after the first space) and runs it.
  bool ResolveCommandText(const WideString& text);
  bool ResolveBuffer();
  void RunCandidates(const TActionList& candidates, bool forcePopup, TRunOrigin origin);
  // The common run sequence.
  void Run(TAction& action, TRunOrigin origin);
  bool IsRunning() const { return running_; }
  // Work that must not start in the middle of an action, such as a database save, whose wait
  // window could come to the front between erasing the command and typing the text: it runs
  // at once while no action runs, else once the run has ended, however it ended (in the
  // order asked). The work reports its own errors.
  void WhenIdle(std::function<void()> work);
  bool IsSelectorShowing() const { return windows_.IsSelectorShowing(); }
  // Set by a click in the monitor window; the trigger and the selector's quick input clear it.
  bool OpenedFromMonitor() const { return openedFromMonitor_; }
  void SetOpenedFromMonitor(bool opened) { openedFromMonitor_ = opened; }

  void SetCommand(std::optional<std::string> command);
  void SetParameters(std::optional<WideString> parameters);
  // 0: the command; 1..n: the parameter tokens; anything else: "".
  WideString Parameter(int index) const override;
  const WideString& ParameterText() const override { return parameterText_; }

 private:
  void RunSequence(TAction& action, TRunOrigin origin);
  void RunIdleWork();
  void Place(TAction& item);
  bool HasAutoCorrectAction() const;
  void UpdateAutoCorrectSwitch();

  IRunOutput& output_;
  IManagerWindows& windows_;
  ICommandBuffer& buffer_;
  IShortcutRegistry* registry_ = nullptr;
  IActionRuntime* runtime_ = nullptr;
  TMostUsedList mostUsed_;
  TActionList actions_;
  TCommandFinder finder_;
  std::vector<WideString> parameterTokens_;
  std::string commandText_;
  WideString parameterText_;
  uint32_t mainHotkey_ = 0;
  uint32_t secondaryHotkey_ = 0;
  uint32_t toggleEnableHotkey_ = 0;
  bool enabled_ = true;
  bool destroying_ = false;
  int indexUpdateDepth_ = 0;
  bool indexesStale_ = false;
  bool running_ = false;
  std::deque<std::function<void()>> idleWork_;
  bool openedFromMonitor_ = false;
  std::function<void(bool)> autoCorrectSwitch_;
  bool autoCorrectOn_ = false;
  uint64_t runs_ = 0;
};

// Splits parameters by command-line rules: blanks separate tokens, double quotes group and
// are dropped.
std::vector<WideString> SplitParameters(const WideString& text);

}  // namespace quillora
