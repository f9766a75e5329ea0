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
    selector->Show(candidates, settings);
  }
  void ShowCommandError(const WideString& text) override { calls.push_back("error " + WideToUtf8(text)); }
  std::optional<WideString> PromptForParameters(TAction&) override { return std::nullopt; }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }

  WideString Text() const override { return typed; }
  void Reset() override { typed.clear(); }
  void SuppressContextChange() override {}

  void ShowSelector(const TSelectorView& view) override {
    std::string entry = "show";
    for (const TAction* action : view.Actions) entry += " " + action->Command();
    calls.push_back(entry);
  }

  std::vector<std::string> calls;
  WideString typed;
  TSelectorSettings settings;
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

TEST(PopupSelectorShape, CellWidthFollowsTheColumnCount) {
  const std::pair<int, int> cases[] = {{1, 300}, {2, 200}, {3, 200}, {4, 150}, {5, 150}, {10, 150}};
  for (const auto& [columns, width] : cases) EXPECT_EQ(SelectorCellWidth(columns), width) << columns << " columns";
}

TEST(PopupSelectorShape, TheGridShrinksToTheWorkAreaAndNeverToNothing) {
  struct TCase {
    int columns, rows, cellWidth, cellHeight, workWidth, workHeight, top;
    TGridFit expected;
  };
  const TCase cases[] = {
      {2, 8, 200, 50, 1024, 768, 100, {2, 8}},    // the defaults fit a usual screen
      {5, 8, 150, 50, 640, 480, 100, {4, 6}},     // 640 / 158 = 4 columns, 380 / 58 = 6 rows
      {2, 50, 200, 50, 1024, 400, 120, {2, 4}},   // rows below the upper sections
      {2, 8, 300, 50, 200, 40, 100, {1, 1}},      // nothing fits: still one cell
      {0, -3, 200, 50, 1024, 768, 0, {1, 1}},     // damaged counts
      {99, 999, 10, 10, 100000, 100000, 0, {10, 50}},
  };
  for (const TCase& c : cases) {
    const TGridFit fit = FitSelectorGrid(c.columns, c.rows, c.cellWidth, c.cellHeight, 8, c.workWidth, c.workHeight, c.top);
    EXPECT_EQ(fit.Columns, c.expected.Columns) << c.columns << "x" << c.rows << " in " << c.workWidth << "x" << c.workHeight;
    EXPECT_EQ(fit.Rows, c.expected.Rows) << c.columns << "x" << c.rows << " in " << c.workWidth << "x" << c.workHeight;
  }
}

TEST_F(PopupSelector, SectionsDependOnWhatOpenedIt) {
  TRunnable& sig = Add("sig");
  Add("addr");
  Add("sig", TParameterMode::Optional);

  // The trigger with nothing typed: the whole top level, the input box; no most-used list yet.
  TypeAndTrigger(u"");
  EXPECT_EQ(recorder_.calls, (Calls{"show sig addr sig"}));
  EXPECT_TRUE(selector_.View().InputBox);
  EXPECT_TRUE(selector_.View().MostUsed.empty());
  EXPECT_EQ(selector_.View().Title, u"Please select an action");

  // Once an action ran it is in the most-used list, unless the preferences hide the section.
  manager_.Run(sig, TRunOrigin::Explorer);
  TypeAndTrigger(u"");
  ASSERT_EQ(selector_.View().MostUsed.size(), 1u);
  EXPECT_EQ(selector_.View().MostUsed[0], &sig);
  recorder_.settings.MostUsedVisible = false;
  recorder_.settings.InputBoxVisible = false;
  TypeAndTrigger(u"");
  EXPECT_TRUE(selector_.View().MostUsed.empty());
  EXPECT_FALSE(selector_.View().InputBox);

  // A command shared by two actions: just those two, without the upper sections.
  recorder_.settings = TSelectorSettings();
  recorder_.calls.clear();
  TypeAndTrigger(u"sig");
  EXPECT_EQ(recorder_.calls, (Calls{"show sig sig"}));
  EXPECT_FALSE(selector_.View().InputBox);
  EXPECT_TRUE(selector_.View().MostUsed.empty());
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
  EXPECT_TRUE(selector_.View().InputBox);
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
