// Resolving typed commands and shortcuts, and the common run sequence, against recording
// stand-ins for the desktop and the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "../actions/action_test_support.h"
#include "framework/exception.h"
#include "actions/action_types.h"
#include "triggering/action_manager.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

// Every call the manager makes outside, in order.
struct TRecorder : IRunOutput, IManagerWindows, ICommandBuffer {
  void UpdateCurrentProfile() override { calls.push_back("profile"); }
  void EraseCharacters(int count) override { calls.push_back("erase " + std::to_string(count)); }
  void ReleaseHeldModifiers() override { calls.push_back("release"); }
  // Hands back the previous state, so a caller can restore it; the failing-action test checks that
  // the flag ends true.
  bool SuspendKeyboardReporting(bool on) override {
    calls.push_back(on ? "reporting on" : "reporting off");
    return std::exchange(reporting, on);
  }
  void Wait(int milliseconds) override { calls.push_back("wait " + std::to_string(milliseconds)); }
  void WaitUntilInputTaken(int) override { calls.push_back("input taken"); }
  // Kept apart from the calls: where in them the user's held keys were let go.
  void ReleaseHeldKeys() override { keysReleasedAt.push_back(calls.size()); }

  // Lists the offered commands after the word selector, so tests see which actions were
  // candidates; with no list it records selector alone.
  void OpenSelector(const TActionList* candidates) override {
    std::string entry = "selector";
    if (candidates)
      for (size_t i = 0; i < candidates->Count(); ++i) entry += " " + (*candidates)[i].Command();
    calls.push_back(entry);
  }
  void ShowCommandError(const WideString& text) override { calls.push_back("error " + WideToUtf8(text)); }
  // onPrompt runs while the prompt is open, letting a test act in the middle of a run; a
  // promptAnswer of nullopt plays a cancelled prompt.
  std::optional<WideString> PromptForParameters(TAction&) override {
    calls.push_back("prompt");
    onPrompt();
    return promptAnswer;
  }
  void ToggleEnabled() override { calls.push_back("toggle"); }
  // The selector is never reported as showing.
  bool IsSelectorShowing() const override { return false; }

  WideString Text() const override { return typed; }
  // Clears the typed text, so later reads of Text see an empty buffer.
  void Reset() override {
    calls.push_back("reset");
    typed.clear();
  }
  void SuppressContextChange() override {}

  // Tests set typed, promptAnswer and onPrompt and read the rest.
  std::vector<std::string> calls;
  std::vector<size_t> keysReleasedAt;
  WideString typed;
  bool reporting = true;
  std::optional<WideString> promptAnswer;
  std::function<void()> onPrompt = [] {};
};

// A minimal action whose Execute only calls onExecute, so each test chooses what a run does.
class TRunnable : public TAction {
 public:
  static const TActionClass& StaticClass() {
    // A fixed class identity with a factory that makes new TRunnable objects.
    static const TActionClass actionClass{TGuid::FromString("{6A3B1C2D-0000-4000-8000-00000000CAFE}"), "Runnable",
                                          [] { return std::make_unique<TRunnable>(); }};
    return actionClass;
  }
  const TActionClass& Class() const override { return StaticClass(); }
  // Nothing of its own to save.
  uint32_t BodySize() const override { return 0; }
  void Execute(const TRunContext&) override { onExecute(); }
  std::function<void()> onExecute = [] {};
};

class ActionManager : public ::testing::Test {
 protected:
  // Adds a runnable action with a fresh identity whose run records execute and its command; the
  // returned reference stays valid while the list holds the action.
  TRunnable& Add(TActionList& list, const std::string& command, TParameterMode mode = TParameterMode::None,
                 uint32_t shortcut = 0) {
    auto action = std::make_unique<TRunnable>();
    action->NewIdentity();
    action->SetCommand(command);
    action->SetParameterMode(mode);
    action->SetShortcut(shortcut);
    // The cast holds because the object just added is a TRunnable.
    auto& added = static_cast<TRunnable&>(list.Add(std::move(action)));
    added.onExecute = [this, &added] { recorder_.calls.push_back("execute " + added.Command()); };
    return added;
  }
  // Sets the buffer's text directly; no keystrokes are simulated.
  void Type(const WideString& text) { recorder_.typed = text; }
  void PressTrigger() { manager_.HandleShortcut(kTrigger, 1); }

  static constexpr uint32_t kTrigger = kShortcutCtrl | 0x20;  // Ctrl+Space
  static constexpr uint32_t kToggle = kShortcutCtrl | kShortcutAlt | 'Q';
  TRecorder recorder_;
  // The recorder plays all three collaborators; declared after recorder_, the manager is
  // constructed after it.
  TActionManager manager_{recorder_, recorder_, recorder_};

  // The middle shortcut stays 0 here; the watched-shortcuts test sets it as well.
  void SetUp() override { manager_.SetGlobalShortcuts(kTrigger, 0, kToggle); }
};

using Calls = std::vector<std::string>;

TEST_F(ActionManager, ATypedCommandRunsThroughTheWholeSequenceInOrder) {
  TRunnable& sig = Add(manager_.Actions(), "sig");
  Type(u"Sig");
  PressTrigger();
  // Typed text matches without regard to case. Modifiers are released before the 3 typed
  // characters of Sig are erased and again before the action runs, and the buffer is reset both
  // after erasing and at the end.
  EXPECT_EQ(recorder_.calls, (Calls{"profile", "reporting off", "release", "erase 3", "reset", "release",
                                    "execute sig", "reporting on", "reset"}));
  // The run is counted on the action and in the manager's total, and the action leads the
  // most-used list.
  EXPECT_EQ(sig.UsageCount(), 1u);
  EXPECT_EQ(manager_.Runs(), 1u);
  EXPECT_EQ(manager_.MostUsed().IndexOf(sig), 0);
}

TEST_F(ActionManager, ParametersDecideAmongActionsSharingACommand) {
  Add(manager_.Actions(), "sig", TParameterMode::None);
  TRunnable& withParameters = Add(manager_.Actions(), "sig", TParameterMode::Optional);
  Type(u"sig");
  // With no parameters typed both actions fit, so the selector offers them both and nothing runs.
  PressTrigger();
  EXPECT_EQ(recorder_.calls, (Calls{"selector sig sig"}));

  recorder_.calls.clear();
  WideString seen;
  // Parameter(0) is the command; later indexes are the typed tokens, with quotes grouping two
  // words into one.
  withParameters.onExecute = [&] { seen = manager_.Parameter(0) + u"|" + manager_.Parameter(1) + u"|" + manager_.Parameter(2); };
  Type(u"sig x \"two words\"");
  PressTrigger();
  EXPECT_EQ(seen, u"sig|x|two words");
  EXPECT_EQ(manager_.Parameter(1), u"");  // cleared after the run
  EXPECT_EQ(withParameters.UsageCount(), 1u);
}

TEST_F(ActionManager, UnknownCommandsAndRejectedParametersShowTheError) {
  Add(manager_.Actions(), "sig", TParameterMode::None);
  // nope matches no command, and sig x or even sig followed by a space is rejected for an action
  // that takes no parameters; none of them reaches profile or erase.
  for (const WideString typed : {u"nope", u"sig x", u"sig "}) {
    recorder_.calls.clear();
    Type(typed);
    PressTrigger();
    EXPECT_EQ(recorder_.calls, (Calls{"reset", "release", "error Invalid command."})) << WideToUtf8(typed);
  }
}

TEST_F(ActionManager, CommandsIgnoreCaseExceptTheBucketOfANonAsciiFirstLetter) {
  Add(manager_.Actions(), "\xC9t\xE9");  // Été in the system code page
  manager_.RebuildIndexes();
  const TCommandFinder& finder = manager_.CommandFinder();
  // The later letters fold case, É against é included, so ÉTÉ finds the command.
  EXPECT_TRUE(finder.FindExact("\xC9T\xC9"));
  // A lower-case é as first letter falls in another bucket and misses.
  EXPECT_FALSE(finder.FindExact("\xE9t\xE9"));
  // The empty command is never found.
  EXPECT_FALSE(finder.FindExact(""));
}

TEST_F(ActionManager, PrefixLookupListsCommandsInSortedOrder) {
  for (const char* command : {"sig", "Signature", "sign", "salt", "si"}) Add(manager_.Actions(), command);
  Add(manager_.Actions(), "SIGN");
  std::vector<std::string> found;
  for (const auto& match : manager_.CommandFinder().FindByPrefix("SiG", 0))
    found.push_back(match.Command + ":" + std::to_string(match.Actions->Count()));
  // sign and SIGN share one entry with two actions; si is shorter than the prefix and salt
  // differs, so three commands match, ordered without regard to case.
  EXPECT_EQ(found, (std::vector<std::string>{"sig:1", "sign:2", "Signature:1"}));
  // The second argument caps the matches: s matches five commands but only two come back, while
  // with 0 all three came back above.
  EXPECT_EQ(manager_.CommandFinder().FindByPrefix("s", 2).size(), 2u);
}

TEST_F(ActionManager, TheTriggerWithAnEmptyBufferOpensTheSelector) {
  manager_.SetOpenedFromMonitor(true);
  // An empty buffer only opens the selector: nothing runs and the buffer is not reset.
  PressTrigger();
  EXPECT_EQ(recorder_.calls, (Calls{"selector"}));
  EXPECT_TRUE(manager_.OpenedFromMonitor());  // the selector reads it when it opens
  // A press with text clears the flag, even when the text matches nothing.
  Type(u"x");
  PressTrigger();
  EXPECT_FALSE(manager_.OpenedFromMonitor());
}

TEST_F(ActionManager, RequiredParametersArePromptedForAndACancelRunsNothing) {
  TRunnable& mail = Add(manager_.Actions(), "mail", TParameterMode::Required);
  Type(u"mail");
  PressTrigger();
  // Before a prompt, unlike a direct run, keyboard reporting is not switched off; the manager
  // waits 30 ms and for the input to be taken. A cancel then only resets the buffer, and nothing
  // is counted.
  EXPECT_EQ(recorder_.calls, (Calls{"profile", "release", "erase 4", "reset", "wait 30", "input taken", "prompt", "reset"}));
  EXPECT_EQ(mail.UsageCount(), 0u);

  recorder_.calls.clear();
  recorder_.promptAnswer = u"bob";
  WideString seen;
  // The prompt's answer becomes the first parameter.
  mail.onExecute = [&] { seen = manager_.Parameter(1); };
  Type(u"mail");
  PressTrigger();
  EXPECT_EQ(seen, u"bob");
  EXPECT_EQ(mail.UsageCount(), 1u);
}

// Giving the focus back after the prompt deactivates the program, which asks for a save: the
// save must not start before the action has typed its text, whichever way the run ends.
TEST_F(ActionManager, WorkAskedForDuringARunWaitsForItsEnd) {
  TRunnable& mail = Add(manager_.Actions(), "mail", TParameterMode::Required);
  // The save is queued from inside the prompt and records the usage count at the moment it finally
  // runs.
  recorder_.onPrompt = [&] {
    manager_.WhenIdle([&] { recorder_.calls.push_back("save, mail used " + std::to_string(mail.UsageCount())); });
  };
  const Calls prompted{"profile", "release", "erase 4", "reset", "wait 30", "input taken", "prompt"};
  struct TCase {
    const char* name;
    std::optional<WideString> answer;
    bool executeFails;
    Calls after;
  };
  // The use is counted before the save, so the save keeps it.
  const std::vector<TCase> cases = {
      {"cancelled", std::nullopt, false, {"save, mail used 0", "reset"}},
      {"failed", u"bob", true, {"reporting off", "release", "execute mail", "reporting on", "save, mail used 0"}},
      {"answered", u"bob", false,
       {"reporting off", "release", "execute mail", "reporting on", "save, mail used 1", "reset"}},
  };
  // A cancel runs the save before the final reset; a failing action still runs it, after reporting
  // is back on, and leaves out the reset; a finished run counts the use before saving.
  for (const TCase& c : cases) {
    recorder_.calls.clear();
    recorder_.promptAnswer = c.answer;
    mail.onExecute = [&] {
      recorder_.calls.push_back("execute mail");
      if (c.executeFails) throw Exception(u"the target is gone");
    };
    Type(u"mail");
    if (c.executeFails) {
      // The action's exception leaves HandleShortcut, yet the queued save has already run.
      EXPECT_THROW(PressTrigger(), Exception) << c.name;
    } else {
      PressTrigger();
    }
    Calls expected = prompted;
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(recorder_.calls, expected) << c.name;
  }
  // Outside a run, at once.
  recorder_.calls.clear();
  manager_.WhenIdle([&] { recorder_.calls.push_back("now"); });
  EXPECT_EQ(recorder_.calls, (Calls{"now"}));
}

TEST_F(ActionManager, OwnShortcutsRunWithoutErasingWhatWasTyped) {
  const uint32_t f9 = 0x78;
  TRunnable& one = Add(manager_.Actions(), "one", TParameterMode::None, f9);
  Type(u"half-typed");
  // An action's own shortcut runs it at once: nothing is erased, and the half-typed buffer is only
  // reset at the end.
  manager_.HandleShortcut(f9, 1);
  EXPECT_EQ(recorder_.calls,
            (Calls{"profile", "reporting off", "release", "execute one", "reporting on", "reset"}));
  EXPECT_EQ(one.UsageCount(), 1u);

  recorder_.calls.clear();
  Add(manager_.Actions(), "two", TParameterMode::None, f9);
  // Two actions on one shortcut make it ambiguous, so the selector offers both.
  manager_.HandleShortcut(f9, 1);
  EXPECT_EQ(recorder_.calls, (Calls{"selector one two"}));
}

TEST_F(ActionManager, ActionsThatKeepTheTypedCommandAreNotErased) {
  TRunnable& keep = Add(manager_.Actions(), "keep");
  keep.SetEraseInputCommand(false);
  // With erasing off, the run skips the erase and the reset and release that follow it.
  Type(u"keep");
  PressTrigger();
  EXPECT_EQ(recorder_.calls, (Calls{"profile", "reporting off", "release", "execute keep", "reporting on", "reset"}));
}

TEST_F(ActionManager, TheToggleSwitchesEverythingElseOff) {
  Add(manager_.Actions(), "sig", TParameterMode::None, 0x78);
  // The toggle is still recognised with its kind bits cleared.
  manager_.HandleShortcut(kToggle & ~kShortcutKindMask, 1);
  EXPECT_EQ(recorder_.calls, (Calls{"toggle"}));
  // The recorder's toggle only records, so the manager is disabled here directly.
  manager_.SetEnabled(false);
  Type(u"sig");
  PressTrigger();
  manager_.HandleShortcut(0x78, 1);
  // While disabled, the trigger and the action's shortcut do nothing; only the toggle is still
  // heard.
  EXPECT_EQ(recorder_.calls, (Calls{"toggle"}));
  manager_.HandleShortcut(kToggle, 1);
  EXPECT_EQ(recorder_.calls, (Calls{"toggle", "toggle"}));
}

TEST_F(ActionManager, ARunInProgressIsNeverEnteredAgain) {
  TRunnable& slow = Add(manager_.Actions(), "slow");
  int executions = 0;
  // Inside the run, both the auto-repeated trigger and a direct Run must be ignored.
  slow.onExecute = [&] {
    ++executions;
    // The auto-repeat of the held trigger arrives while the action still runs.
    Type(u"slow");
    PressTrigger();
    manager_.Run(slow, TRunOrigin::Explorer);
  };
  Type(u"slow");
  PressTrigger();
  EXPECT_EQ(executions, 1);
  EXPECT_EQ(slow.UsageCount(), 1u);
  EXPECT_FALSE(manager_.IsRunning());
}

TEST_F(ActionManager, AFailingActionRestoresReportingAndIsNotCounted) {
  TRunnable& broken = Add(manager_.Actions(), "broken");
  broken.onExecute = [] { throw Exception(u"cannot"); };
  Type(u"broken");
  EXPECT_THROW(PressTrigger(), Exception);
  // Reporting is switched back on as the last step even though Execute threw.
  EXPECT_EQ(recorder_.calls.back(), "reporting on");
  EXPECT_TRUE(recorder_.reporting);
  EXPECT_EQ(broken.UsageCount(), 0u);
  EXPECT_FALSE(manager_.IsRunning());
}

TEST_F(ActionManager, ContainersOpenTheSelectorOnTheirChildrenAndKeepTheBuffer) {
  auto category = std::make_unique<TActionCategory>();
  category->SetCommand("mail");
  TAction& mail = manager_.Actions().Add(std::move(category));
  Add(mail.Children(), "home");
  Add(mail.Children(), "work");
  Type(u"mail");
  PressTrigger();
  // Typing a category's command offers its children in the selector; the buffer is not reset, so
  // the typed command stays.
  EXPECT_EQ(recorder_.calls, (Calls{"selector home work"}));
  EXPECT_EQ(recorder_.typed, u"mail");
}

TEST_F(ActionManager, UsageCountsSaturate) {
  TRunnable& action = Add(manager_.Actions(), "max");
  action.SetUsageCount(0xFFFFFFFF);
  manager_.Run(action, TRunOrigin::Explorer);
  // A count already at its maximum stays there rather than wrapping to 0.
  EXPECT_EQ(action.UsageCount(), 0xFFFFFFFFu);
}

TEST_F(ActionManager, TheMostUsedListPlacesByUsageCount) {
  std::vector<TRunnable*> listed;
  // Ten actions with counts in descending order fill the list, which holds at most ten.
  for (uint32_t count : {9u, 7u, 5u, 4u, 3u, 3u, 2u, 1u, 1u, 0u}) {
    TRunnable& action = Add(manager_.Actions(), "c" + std::to_string(listed.size()));
    action.SetUsageCount(count);
    manager_.ItemNotification(action, TItemNotification::Loaded);
    listed.push_back(&action);
  }
  ASSERT_EQ(manager_.MostUsed().Count(), 10u);
  TRunnable& newcomer = Add(manager_.Actions(), "new");
  newcomer.SetUsageCount(5);
  manager_.Run(newcomer, TRunOrigin::Explorer);  // now 6
  const TMostUsedList& mru = manager_.MostUsed();
  ASSERT_EQ(mru.Count(), 10u);
  // Run raises the newcomer from 5 to 6, so it ranks after 9 and 7 and ahead of the first 5; the
  // action with count 0 falls off the end.
  EXPECT_EQ(&mru[2], &newcomer);
  EXPECT_EQ(&mru[3], listed[2]);
  EXPECT_EQ(mru.IndexOf(*listed[9]), -1);

  // Removing the action from the tree also removes it from the list, and the dropped action does
  // not come back.
  manager_.Actions().Remove(newcomer);
  EXPECT_EQ(mru.IndexOf(newcomer), -1);
  EXPECT_EQ(mru.Count(), 9u);
}

TEST_F(ActionManager, WatchedShortcutsListGlobalOnesFirstWithinTheLimits) {
  manager_.SetGlobalShortcuts(kTrigger, kTrigger, kToggle);
  Add(manager_.Actions(), "a", TParameterMode::None, kShortcutDoublePress | 17);
  Add(manager_.Actions(), "b", TParameterMode::None, kShortcutMouse | kShortcutCtrl | kMouseLeftClick);
  Add(manager_.Actions(), "c", TParameterMode::None, kShortcutDoublePress | 17);
  for (uint32_t key = 0; key < 1100; ++key) Add(manager_.Actions(), "", TParameterMode::None, kShortcutAlt | (key + 1));
  const TWatchedShortcuts watched = manager_.WatchedShortcuts();
  // Two global keys plus 1100 action keys are cut to 1024 entries.
  ASSERT_EQ(watched.Keys.size(), 1024u);
  // The trigger, given twice, is listed once, ahead of the toggle and then the action keys in
  // order.
  EXPECT_EQ(watched.Keys[0], kTrigger);
  EXPECT_EQ(watched.Keys[1], kToggle);
  EXPECT_EQ(watched.Keys[2], kShortcutAlt | 1u);
  // Double presses are kept apart as 16-bit codes and listed once though two actions use 17; mouse
  // clicks are listed without the mouse flag.
  EXPECT_EQ(watched.DoublePresses, (std::vector<uint16_t>{17}));
  EXPECT_EQ(watched.MouseClicks, (std::vector<uint32_t>{kShortcutCtrl | kMouseLeftClick}));
}

TEST_F(ActionManager, AnActionOfAnUnknownClassIsListedButNeverRuns) {
  const uint32_t f9 = 0x78;
  TBinaryNameValueTree index;
  index.GetRoot()->AddNode(
      testing::UnknownClassHeader(index, TGuid::FromString("{0D0D0D0D-AAAA-4BBB-8CCC-123456789ABC}"), "fut", f9, 5));
  manager_.Actions().LoadHeaders(index, index.GetRoot());
  ASSERT_EQ(manager_.Actions().Count(), 1u);
  TAction& unknown = manager_.Actions()[0];
  ASSERT_FALSE(unknown.IsKnownClass());

  Type(u"fut");
  PressTrigger();
  // Its command is rejected as unknown, and its shortcut neither runs nor is watched.
  EXPECT_EQ(recorder_.calls, (Calls{"reset", "release", "error Invalid command."}));
  EXPECT_FALSE(manager_.CommandFinder().FindExact("fut"));
  recorder_.calls.clear();
  manager_.HandleShortcut(f9, 1);
  EXPECT_TRUE(recorder_.calls.empty());
  const std::vector<uint32_t>& keys = manager_.WatchedShortcuts().Keys;
  EXPECT_EQ(std::count(keys.begin(), keys.end(), f9), 0);
  EXPECT_TRUE(manager_.Actions().BuildMenuItems(false).empty()) << "the selector doesn't offer it";
  // Run from a list (the explorer): refused before anything is erased or counted.
  Type(u"fut");
  EXPECT_THROW(manager_.Run(unknown, TRunOrigin::Explorer), Exception);
  EXPECT_THROW(manager_.Run(unknown, TRunOrigin::TypedCommand), Exception);
  EXPECT_TRUE(recorder_.calls.empty());
  // Neither its count nor the run total changed.
  EXPECT_EQ(unknown.UsageCount(), 5u);
  EXPECT_EQ(manager_.Runs(), 0u);
}

struct TRegistryRecorder : IShortcutRegistry {
  void WriteShortcuts(const TWatchedShortcuts& shortcuts) override { written.push_back(shortcuts); }
  std::vector<TWatchedShortcuts> written;
};

TEST_F(ActionManager, BulkChangesRebuildTheIndexesOnceAtTheEnd) {
  TRegistryRecorder registry;
  manager_.SetShortcutRegistry(&registry);
  TActionList& root = manager_.Actions();
  // Between BeginUpdate and EndUpdate the manager neither writes shortcuts nor indexes new
  // commands.
  root.BeginUpdate();
  for (int top = 0; top < 3; ++top) {
    auto& category = root.Add(std::make_unique<TActionCategory>());
    for (int i = 0; i < 3; ++i) Add(category.Children(), "c" + std::to_string(top) + std::to_string(i));
  }
  EXPECT_TRUE(registry.written.empty());
  EXPECT_FALSE(manager_.CommandFinder().FindExact("c21"));
  root.EndUpdate();
  // EndUpdate rebuilds once: one write, listing only the two global keys since no action has a
  // shortcut, and the finder matches C21 without regard to case.
  ASSERT_EQ(registry.written.size(), 1u);
  EXPECT_EQ(registry.written[0].Keys, (std::vector<uint32_t>{kTrigger, kToggle}));
  EXPECT_TRUE(manager_.CommandFinder().FindExact("C21"));

  // A single change outside a bulk update takes effect at once.
  Add(root[0].Children(), "late", TParameterMode::None, 0x79);
  ASSERT_EQ(registry.written.size(), 2u);
  // The new shortcut is appended after the global keys.
  EXPECT_EQ(registry.written[1].Keys.back(), 0x79u);
  EXPECT_TRUE(manager_.CommandFinder().FindExact("late"));
}

TEST_F(ActionManager, AutoCorrectIsOnWhileTheTreeHoldsAnAutoCorrectAction) {
  RegisterActionTypes();
  std::vector<bool> switched;
  manager_.SetAutoCorrectSwitch([&](bool on) { switched.push_back(on); });
  TActionList& root = manager_.Actions();
  auto& category = root.Add(std::make_unique<TActionCategory>());
  category.Children().Add(std::make_unique<TActionAutoCorrect>());
  root.Add(std::make_unique<TActionAutoCorrect>());
  // Only changes are reported: the first false comes before any auto-correct action exists, and
  // the second such action adds nothing.
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));

  // Copies outside the user's tree (a clipboard of actions, an import preview) change nothing.
  TActionList outside(nullptr, true);
  outside.CopyFrom(root);
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));

  root.DeleteAction(1);
  EXPECT_TRUE(manager_.AutoCorrectOn());  // the one inside the category is still there
  root.DeleteAction(0);
  // Removing the last auto-correct action switches it off.
  EXPECT_EQ(switched, (std::vector<bool>{false, true, false}));
}

TEST_F(ActionManager, TheUsersHeldKeysAreLetGoBeforeAWindowOfTheProgramOpens) {
  Add(manager_.Actions(), "two");
  Add(manager_.Actions(), "two");
  Add(manager_.Actions(), "ask", TParameterMode::Required);
  Add(manager_.Actions(), "sig");
  const struct {
    const char16_t* typed;
    const char* window;  // the call that opens it; none: no window, the run keeps the keys
  } cases[] = {
      {u"", "selector"},
      {u"nope", "error Invalid command."},
      {u"two", "selector two two"},
      {u"ask", "prompt"},
      {u"sig", nullptr},
  };
  for (const auto& c : cases) {
    recorder_.calls.clear();
    recorder_.keysReleasedAt.clear();
    Type(c.typed);
    PressTrigger();
    const std::string name = WideToUtf8(c.typed);
    if (!c.window) {
      // A run that opens no window leaves the keys held.
      EXPECT_TRUE(recorder_.keysReleasedAt.empty()) << name;
      continue;
    }
    // keysReleasedAt holds the size of calls at release time, which is the index the next recorded
    // call, the window, takes; so the keys are let go once, just before it opens.
    const auto window = std::find(recorder_.calls.begin(), recorder_.calls.end(), c.window);
    ASSERT_NE(window, recorder_.calls.end()) << name;
    EXPECT_EQ(recorder_.keysReleasedAt, std::vector<size_t>{static_cast<size_t>(window - recorder_.calls.begin())})
        << name;
  }
}

TEST(SplitParameters, FollowsCommandLineRules) {
  // Spaces and tabs separate tokens; quotes group text, even inside a token; a quoted empty pair
  // yields no token; an unclosed quote runs to the end.
  const std::vector<std::pair<WideString, std::vector<WideString>>> cases = {
      {u"", {}},
      {u"a b", {u"a", u"b"}},
      {u"  a\t\tb  ", {u"a", u"b"}},
      {u"\"two words\" x", {u"two words", u"x"}},
      {u"ab\"c d\"e", {u"abc de"}},
      {u"\"\"\"\" a", {u"a"}},
      {u"\"open quote", {u"open quote"}},
  };
  for (const auto& [text, tokens] : cases) EXPECT_EQ(SplitParameters(text), tokens) << WideToUtf8(text);
}

}  // namespace
}  // namespace quillora
