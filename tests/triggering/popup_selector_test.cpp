// The action selector's logic: its sections, the grid's shape, the quick input box, and what
// closing the popup does with and without a chosen action.
#include <gtest/gtest.h>

#include "../actions/action_test_support.h"
#include "triggering/action_manager.h"
#include "triggering/popup_selector.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

struct TRecorder : IRunOutput, IManagerWindows, ICommandBuffer, ISelectorWindows {
  void UpdateCurrentProfile() override {}
  void EraseCharacters(int count) override { calls.push_back("erase " + std::to_string(count)); }
  void ReleaseHeldModifiers() override {}
  bool SuspendKeyboardReporting(bool on) override { return !on; }
  void Wait(int) override {}
  void WaitUntilInputTaken(int) override {}

  void OpenSelector(const TActionList* candidates) override {
    selector->Show(candidates);
  }
  void ShowCommandError(const WideString& text) override { calls.push_back("error " + WideToUtf8(text)); }
  std::optional<WideString> PromptForParameters(TAction&) override { return std::nullopt; }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }

  WideString Text() const override { return typed; }
  void Reset() override { typed.clear(); }
  void SuppressContextChange() override {}

  void ShowSelector(const TSelectorContent& content) override {
    std::string entry = "show";
    for (const TAction* action : content.Actions) entry += " " + action->Command();
    calls.push_back(entry);
  }

  std::vector<std::string> calls;
  WideString typed;
  TPopupSelector* selector = nullptr;
};

class TRunnable : public TAction {
 public:
  static const TActionClass& StaticClass() {
    static const TActionClass actionClass{TGuid::FromString("{6A3B1C2D-0000-4000-8000-00000000BEEF}"), "Runnable",
                                          [] { return std::make_unique<TRunnable>(); }};
    return actionClass;
  }
  const TActionClass& Class() const override { return StaticClass(); }
  uint32_t BodySize() const override { return 0; }
  void Execute(const TRunContext&) override { onExecute(); }
  std::function<void()> onExecute = [] {};
};

using Calls = std::vector<std::string>;

class PopupSelector : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder_.selector = &selector_;
    manager_.SetGlobalShortcuts(kTrigger, 0, 0);
  }
  TRunnable& Add(const std::string& command, TParameterMode mode = TParameterMode::None) {
    auto action = std::make_unique<TRunnable>();
    action->NewIdentity();
    action->SetCommand(command);
    action->SetParameterMode(mode);
    auto& added = static_cast<TRunnable&>(manager_.Actions().Add(std::move(action)));
    added.onExecute = [this, &added] {
      std::string entry = "execute " + added.Command();
      if (!manager_.ParameterText().empty()) entry += "(" + WideToUtf8(manager_.ParameterText()) + ")";
      recorder_.calls.push_back(entry);
    };
    return added;
  }
  void TypeAndTrigger(const WideString& text) {
    recorder_.typed = text;
    manager_.HandleShortcut(kTrigger, 1);
  }

  static constexpr uint32_t kTrigger = kShortcutCtrl | 0x20;
  TRecorder recorder_;
  TActionManager manager_{recorder_, recorder_, recorder_};
  TPopupSelector selector_{manager_, recorder_, recorder_, recorder_};
};

TEST_F(PopupSelector, TheContentDependsOnWhatOpenedIt) {
  TRunnable& sig = Add("sig");
  Add("addr");
  Add("sig", TParameterMode::Optional);

  // The trigger with nothing typed: the whole top level; no most-used list yet.
  TypeAndTrigger(u"");
  EXPECT_EQ(recorder_.calls, (Calls{"show sig addr sig"}));
  EXPECT_FALSE(selector_.Content().CandidatesGiven);
  EXPECT_TRUE(selector_.Content().MostUsed.empty());

  // Once an action ran it is in the most-used list.
  manager_.Run(sig, TRunOrigin::Explorer);
  TypeAndTrigger(u"");
  ASSERT_EQ(selector_.Content().MostUsed.size(), 1u);
  EXPECT_EQ(selector_.Content().MostUsed[0], &sig);

  // A command shared by two actions: just those two, as candidates, without the most used.
  recorder_.calls.clear();
  TypeAndTrigger(u"sig");
  EXPECT_EQ(recorder_.calls, (Calls{"show sig sig"}));
  EXPECT_TRUE(selector_.Content().CandidatesGiven);
  EXPECT_TRUE(selector_.Content().MostUsed.empty());

  // Opened by a click in the monitor window: at the cursor.
  manager_.SetOpenedFromMonitor(true);
  selector_.Show(nullptr);
  EXPECT_TRUE(selector_.Content().AtCursor);
}

TEST_F(PopupSelector, TheQuickInputBoxRunsWhatIsTypedAsACommand) {
  Add("sig");
  Add("g", TParameterMode::Optional);
  struct TCase {
    WideString entered;
    Calls expected;
  };
  const TCase cases[] = {
      {u"", {}},
      {u"  \t ", {}},
      {u"nope", {"error Invalid command."}},
      {u"  sig ", {"execute sig"}},
      {u"g one two", {"execute g(one two)"}},
      {u"sig x", {"error Invalid command."}},  // sig takes no parameters
  };
  for (const TCase& c : cases) {
    recorder_.calls.clear();
    manager_.SetOpenedFromMonitor(true);
    selector_.QuickInput(c.entered);
    // Nothing is erased: the text was never typed into the user's program (an erase of no
    // characters sends no key).
    std::erase(recorder_.calls, "erase 0");
    EXPECT_EQ(recorder_.calls, c.expected) << WideToUtf8(c.entered);
  }
  EXPECT_FALSE(manager_.OpenedFromMonitor());
}

TEST_F(PopupSelector, ADismissedSelectorForgetsTheTypedCommand) {
  Add("sig");
  Add("sig", TParameterMode::Optional);
  TypeAndTrigger(u"sig");
  ASSERT_EQ(recorder_.calls, (Calls{"show sig sig"}));

  // Closed by a click elsewhere: the caret may be anywhere now, so the next trigger must not
  // erase "sig" there; it opens the selector on everything instead.
  selector_.Closed(nullptr);
  EXPECT_EQ(recorder_.typed, u"");
  recorder_.calls.clear();
  manager_.HandleShortcut(kTrigger, 1);
  EXPECT_EQ(recorder_.calls, (Calls{"show sig sig"}));
  EXPECT_FALSE(selector_.Content().CandidatesGiven);
}

TEST_F(PopupSelector, TheChosenActionErasesOnlyWhatWasTyped) {
  TRunnable& plain = Add("sig");
  TRunnable& withParameters = Add("sig", TParameterMode::Optional);

  TypeAndTrigger(u"sig");
  recorder_.calls.clear();
  selector_.Closed(&plain);
  EXPECT_EQ(recorder_.calls, (Calls{"erase 3", "execute sig"}));
  EXPECT_EQ(recorder_.typed, u"");

  // Opened with nothing typed: nothing to erase.
  TypeAndTrigger(u"");
  recorder_.calls.clear();
  selector_.Closed(&withParameters);
  EXPECT_EQ(recorder_.calls, (Calls{"execute sig"}));
  EXPECT_EQ(withParameters.UsageCount(), 1u);
}

}  // namespace
}  // namespace quillora
