/*
 * Turns shortcuts and typed commands into action runs. HandleShortcut sorts a code into the enable
 * toggle, the main or secondary trigger, or the actions holding that shortcut; Trigger resolves
 * the command buffer's text by an exact command lookup in finder_. RunCandidates runs a single
 * candidate directly and opens the selector for several. Run refuses re-entry through running_,
 * and RunSequence loads the body, erases the typed command, prompts for required parameters,
 * executes, and reports the use, which raises the usage count and reorders the most-used list.
 * Index rebuilds can be held back while an index update is open, and WhenIdle work waits until no
 * action runs.
 */
#include "triggering/action_manager.h"

#include <algorithm>
#include <unordered_set>

#include "actions/action_item_unknown.h"
#include "actions/action_types.h"
#include "framework/exception.h"
#include "framework/scope_guard.h"
#include "input/shortcut_code.h"

namespace quillora {

namespace {

// Usage counts stop at this value instead of wrapping to 0.
constexpr uint32_t kUsageCountLimit = 0xFFFFFFFF;
// Applied before a prompt only when something was typed.
constexpr int kPromptDelayMilliseconds = 30;
// A slow target may still be handling the erasing keys when the prompt would take the focus.
constexpr int kInputTakenMaxMilliseconds = 1000;

// Space and every control unit count as blank.
bool IsBlank(char16_t c) { return c <= 32; }

}  // namespace

// Splits on blanks; double quotes group blanks into a token and are dropped. Example: a "b c" "" d
// gives a, b c, d. An unmatched quote takes the rest of the text, blanks included, into one token.
std::vector<WideString> SplitParameters(const WideString& text) {
  std::vector<WideString> tokens;
  size_t i = 0;
  while (true) {
    while (true) {
      while (i < text.size() && IsBlank(text[i])) ++i;
      // An empty pair "" at the start of a token yields no empty token and is skipped like a
      // blank.
      if (i + 1 < text.size() && text[i] == u'"' && text[i + 1] == u'"') {
        i += 2;
        continue;
      }
      break;
    }
    if (i >= text.size()) return tokens;
    WideString token;
    bool quoted = false;
    for (; i < text.size() && (quoted || !IsBlank(text[i])); ++i) {
      if (text[i] == u'"') {
        quoted = !quoted;
      } else {
        token.push_back(text[i]);
      }
    }
    tokens.push_back(std::move(token));
  }
}

TActionManager::TActionManager(IRunOutput& output, IManagerWindows& windows, ICommandBuffer& buffer)
    : output_(output), windows_(windows), buffer_(buffer), actions_(this, true) {}

TActionManager::~TActionManager() {
  // Set first, so any RebuildIndexes reached while the actions are cleared returns at once.
  destroying_ = true;
  actions_.Clear();
}

void TActionManager::SetGlobalShortcuts(uint32_t mainHotkey, uint32_t secondaryHotkey,
                                             uint32_t toggleEnableHotkey) {
  mainHotkey_ = mainHotkey;
  secondaryHotkey_ = secondaryHotkey;
  toggleEnableHotkey_ = toggleEnableHotkey;
}

// ---- indexes ----

void TActionManager::RebuildIndexes() {
  if (destroying_) return;
  // While an update is open, the rebuild is only recorded; EndIndexUpdate performs it when the
  // depth returns to 0.
  if (indexUpdateDepth_ > 0) {
    indexesStale_ = true;
    return;
  }
  indexesStale_ = false;
  RegisterShortcuts();
  finder_.Build(actions_);
  UpdateAutoCorrectSwitch();
}

void TActionManager::SetAutoCorrectSwitch(std::function<void(bool on)> onChange) {
  autoCorrectSwitch_ = std::move(onChange);
  // Unlike UpdateAutoCorrectSwitch, reports the current state at once, even if unchanged.
  autoCorrectOn_ = HasAutoCorrectAction();
  if (autoCorrectSwitch_) autoCorrectSwitch_(autoCorrectOn_);
}

bool TActionManager::HasAutoCorrectAction() const {
  const TGuid& autoCorrect = TActionAutoCorrect::StaticClass().ClassID;
  // The visitor returns false at the first auto-correct action, ending the walk early; a walk that
  // visited everything means there is none.
  return !actions_.ForEach([&](TAction& action) { return action.ClassID() != autoCorrect; });
}

void TActionManager::UpdateAutoCorrectSwitch() {
  const bool on = HasAutoCorrectAction();
  if (on == autoCorrectOn_) return;
  autoCorrectOn_ = on;
  if (autoCorrectSwitch_) autoCorrectSwitch_(on);
}

void TActionManager::EndIndexUpdate() {
  // An unmatched call cannot push the depth below 0.
  if (indexUpdateDepth_ > 0) --indexUpdateDepth_;
  if (indexUpdateDepth_ == 0 && indexesStale_) RebuildIndexes();
}

TWatchedShortcuts TActionManager::WatchedShortcuts() const {
  TWatchedShortcuts watched;
  std::unordered_set<uint32_t> keys, doublePresses, mouseClicks;
  auto watch = [&](uint32_t code) {
    // 0 stands for no shortcut.
    if (code == 0) return;
    switch (ShortcutKindOf(code)) {
      case TShortcutKind::Key:
        // Each kind is deduplicated and capped; the global hotkeys are watched first, so action
        // shortcuts are the ones dropped once a cap is reached.
        if (watched.Keys.size() < TWatchedShortcuts::kMaxKeys && keys.insert(code).second) watched.Keys.push_back(code);
        break;
      case TShortcutKind::DoublePress: {
        // Double presses are watched by key code alone, modifiers stripped.
        const auto key = static_cast<uint16_t>(code & kShortcutCodeMask);
        if (watched.DoublePresses.size() < TWatchedShortcuts::kMaxDoublePresses && doublePresses.insert(key).second)
          watched.DoublePresses.push_back(key);
        break;
      }
      case TShortcutKind::Mouse: {
        // Mouse clicks keep code and modifier bits.
        const uint32_t click = code & (kShortcutCodeMask | kShortcutModifierMask);
        if (watched.MouseClicks.size() < TWatchedShortcuts::kMaxMouseClicks && mouseClicks.insert(click).second)
          watched.MouseClicks.push_back(click);
        break;
      }
    }
  };
  watch(mainHotkey_);
  watch(secondaryHotkey_);
  watch(toggleEnableHotkey_);
  // Unknown-class items contribute 0 and are skipped; the comma makes the visitor return true, so
  // every item is visited.
  actions_.ForEach([&](TAction& item) { return watch(item.IsKnownClass() ? item.Shortcut() : 0), true; });
  return watched;
}

void TActionManager::RegisterShortcuts() {
  if (registry_) registry_->WriteShortcuts(WatchedShortcuts());
}

// ---- shortcuts and the trigger ----

void TActionManager::HandleShortcut(uint32_t code, int32_t kind) {
  // Kind 2 is a double press, 3 a mouse click, any other value a key; the code is recomposed so it
  // compares equal to stored shortcuts.
  const TShortcutKind gesture = kind == 2 ? TShortcutKind::DoublePress : kind == 3 ? TShortcutKind::Mouse : TShortcutKind::Key;
  const uint32_t shortcut =
      ComposeShortcut(static_cast<uint16_t>(code & kShortcutCodeMask), ShortcutModifiersOf(code), gesture);
  // Checked before enabled_, so the toggle works while the manager is disabled.
  if (toggleEnableHotkey_ != 0 && shortcut == toggleEnableHotkey_) {
    windows_.ToggleEnabled();
    return;
  }
  // A run still in progress (its waits serve messages) is never entered again, e.g. by the
  // auto-repeat of a held trigger.
  if (!enabled_ || running_) return;
  if (shortcut == mainHotkey_ || shortcut == secondaryHotkey_) {
    Trigger();
    return;
  }
  TActionList candidates(nullptr, false);
  actions_.ForEach([&](TAction& item) {
    if (item.Shortcut() == shortcut && item.IsKnownClass()) candidates.AddReference(item);
    return true;
  });
  if (!candidates.Empty()) RunCandidates(candidates, false, TRunOrigin::Shortcut);
}

void TActionManager::Trigger() {
  buffer_.SuppressContextChange();
  // With nothing typed, the selector opens without candidates.
  if (buffer_.Text().empty()) {
    output_.ReleaseHeldKeys();
    windows_.OpenSelector(nullptr);
    return;
  }
  openedFromMonitor_ = false;
  if (!ResolveBuffer()) {
    output_.ReleaseHeldModifiers();
    output_.ReleaseHeldKeys();
    windows_.ShowCommandError(kInvalidCommand);
  }
}

bool TActionManager::ResolveBuffer() {
  const WideString text = buffer_.Text();
  return !text.empty() && ResolveCommandText(text);
}

bool TActionManager::ResolveCommandText(const WideString& text) {
  // "sig john doe" gives command "sig" and parameters "john doe"; "sig " gives no parameters but
  // still counts as typed parameters.
  const size_t space = text.find(u' ');
  const WideString command = text.substr(0, space);
  const WideString parameters = space == WideString::npos ? WideString() : text.substr(space + 1);
  const std::string ansiCommand = WideToAnsi(command);
  const bool typedParameters = !parameters.empty() || (!text.empty() && text.back() == u' ');

  TActionList candidates(nullptr, false);
  if (const TActionList* found = finder_.FindExact(ansiCommand)) {
    for (size_t i = 0; i < found->Count(); ++i) {
      TAction& action = (*found)[i];
      // When parameters were typed, actions that take none are left out.
      if (!typedParameters || action.ParameterMode() != TParameterMode::None) candidates.AddReference(action);
    }
  }
  if (candidates.Empty()) {
    buffer_.Reset();
    return false;
  }
  // Set before running, so Parameter() answers during the run.
  SetCommand(ansiCommand);
  SetParameters(parameters);
  RunCandidates(candidates, false, TRunOrigin::TypedCommand);
  return true;
}

void TActionManager::RunCandidates(const TActionList& candidates, bool forcePopup, TRunOrigin origin) {
  // Even a single candidate goes to the selector when forcePopup is set; a run that opens a
  // selector keeps the buffer.
  if (candidates.Count() == 1 && !forcePopup) {
    TAction& action = candidates[0];
    const bool opensSelector = action.HasChildren();
    Run(action, origin);
    if (!opensSelector) buffer_.Reset();
  } else if (!candidates.Empty()) {
    output_.ReleaseHeldKeys();
    windows_.OpenSelector(&candidates);
  }
}

// ---- the run sequence ----

void TActionManager::Run(TAction& action, TRunOrigin origin) {
  // A second run while one is in progress is ignored silently.
  if (running_) return;
  // Kept as it was stored, never run: nothing is erased, nothing counted.
  if (!action.IsKnownClass()) throw Exception(CannotRunUnknownText(action));
  // Work put off while the action ran runs once it is done, however it ended.
  const TScopeExit idle([this] { RunIdleWork(); });
  // idle is declared before this, so its work runs after this scope has ended; RunIdleWork does
  // nothing while running_ is set.
  const TFlagScope running(running_);
  RunSequence(action, origin);
}

void TActionManager::WhenIdle(std::function<void()> work) {
  if (!work) return;
  idleWork_.push_back(std::move(work));
  // Runs at once when no action is running, otherwise after the current run ends.
  RunIdleWork();
}

void TActionManager::RunIdleWork() {
  // Each is taken off before it runs: work that fails leaves the rest for the next idle moment.
  while (!idleWork_.empty() && !running_) {
    const std::function<void()> work = std::move(idleWork_.front());
    idleWork_.pop_front();
    work();
  }
}

void TActionManager::RunSequence(TAction& action, TRunOrigin origin) {
  action.EnsureBodyLoaded();
  // Taken before anything is erased; it decides whether to wait before a prompt.
  const size_t typedLength = buffer_.Text().size();

  if (action.HasChildren()) {
    // A category always opens the selector on its children, even with one child.
    RunCandidates(action.Children(), true, origin);
  } else {
    output_.UpdateCurrentProfile();
    // Only a command the user typed is erased: an action started by its own shortcut leaves
    // what the user typed alone.
    bool erased = false;
    auto eraseTypedText = [&] {
      if (erased) return;
      erased = true;
      // Only a typed command whose action erases it is removed, and at most once per run.
      if (origin != TRunOrigin::TypedCommand || !action.EraseInputCommand()) return;
      output_.ReleaseHeldModifiers();
      // Erases as many characters as the buffer holds at this moment.
      output_.EraseCharacters(static_cast<int>(buffer_.Text().size()));
      buffer_.Reset();
    };
    if (action.ParameterMode() == TParameterMode::Required && parameterText_.empty()) {
      eraseTypedText();
      if (typedLength > 0) {
        output_.Wait(kPromptDelayMilliseconds);
        output_.WaitUntilInputTaken(kInputTakenMaxMilliseconds);
      }
      output_.ReleaseHeldKeys();
      std::optional<WideString> answer = windows_.PromptForParameters(action);
      if (!answer) return;  // cancelled: nothing runs, nothing is counted
      SetParameters(*answer);
    }
    // Keyboard reporting stays suspended during execution and is restored on any exit.
    const bool wasReporting = output_.SuspendKeyboardReporting(false);
    const TScopeExit resume([&] { output_.SuspendKeyboardReporting(wasReporting); });
    eraseTypedText();
    output_.ReleaseHeldModifiers();
    // Without runtime_, MissingActionRuntime() is used instead.
    action.Execute(TRunContext{runtime_ ? *runtime_ : MissingActionRuntime(), this});
    SetCommand(std::nullopt);
    SetParameters(std::nullopt);
  }
  // Reported also when a category opened the selector.
  action.Notify(TItemNotification::Used);
}

// ---- parameters ----

void TActionManager::SetCommand(std::optional<std::string> command) {
  // Drops the old tokens; SetParameters fills them again.
  commandText_ = command.value_or(std::string());
  parameterTokens_.clear();
}

void TActionManager::SetParameters(std::optional<WideString> parameters) {
  WideString text = parameters.value_or(WideString());
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank).base();
  // Trims blanks at both ends: "  a b \t" becomes "a b".
  parameterText_ = first < last ? WideString(first, last) : WideString();
  parameterTokens_ = SplitParameters(parameterText_);
}

WideString TActionManager::Parameter(int index) const {
  // Index 0 is the command, 1 to the token count the tokens, any other index an empty text.
  if (index == 0) return AnsiToWide(commandText_);
  if (index >= 1 && static_cast<size_t>(index) <= parameterTokens_.size()) return parameterTokens_[index - 1];
  return {};
}

// ---- use counts and the most-used list ----

void TActionManager::ItemNotification(TAction& item, TItemNotification notification) {
  switch (notification) {
    case TItemNotification::Removed:
      mostUsed_.Remove(item);
      break;
    case TItemNotification::Loaded:
      Place(item);
      break;
    case TItemNotification::Used:
      ++runs_;
      if (item.UsageCount() != kUsageCountLimit) item.SetUsageCount(item.UsageCount() + 1);
      Place(item);
      break;
    default:
      break;
  }
}

void TActionManager::Place(TAction& item) {
  // Until the list is full, items are appended when absent, without ordering.
  if (mostUsed_.Count() < TMostUsedList::kCapacity) {
    if (mostUsed_.IndexOf(item) < 0) mostUsed_.AddReference(item);
    return;
  }
  // Once full, the item moves before the first entry with a count not above its own: with counts
  // 9, 5, 3 and an item at 4, it lands at index 2. An item already listed matches at its own
  // position at the latest, so removing it never shifts i. With no match the list is unchanged.
  for (size_t i = 0; i < mostUsed_.Count(); ++i) {
    if (mostUsed_[i].UsageCount() <= item.UsageCount()) {
      mostUsed_.Remove(item);
      mostUsed_.InsertReference(i, item);
      return;
    }
  }
}

}  // namespace quillora
