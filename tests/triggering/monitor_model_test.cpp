// The monitor window's lines, colours, visibility and placement, without a window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "triggering/command_finder.h"
#include "triggering/monitor_model.h"

namespace quillora {
namespace {

// Listable action; only command, parameter mode and description are set on it.
class TListed : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

// Passed as the window colour; lines that are neither exact nor unmatched use it as their
// background.
constexpr uint32_t kWindow = MonitorRgb(254, 254, 222);

class MonitorLines : public ::testing::Test {
 protected:
  // Returns the stored action so tests can compare candidate pointers against it.
  TAction& Add(const std::string& command, TParameterMode mode = TParameterMode::None,
               const WideString& description = u"") {
    auto action = std::make_unique<TListed>();
    action->SetCommand(command);
    action->SetParameterMode(mode);
    action->SetDescription(description);
    return actions_.Add(std::move(action));
  }
  // Rebuilds the finder on every call so actions added since are included.
  std::vector<TMonitorLine> Lines(const WideString& typed, int count) {
    finder_.Build(actions_);
    return BuildMonitorLines(finder_, typed, count, kWindow);
  }

  TActionList actions_{nullptr, true};
  TCommandFinder finder_;
};

using Runs = std::vector<TMonitorRun>;

TEST_F(MonitorLines, TypedPartBlueCompletionGreenUntilTheCommandIsWhole) {
  Add("signature", TParameterMode::None, u"The long one\r\nsecond line");
  Add("sig", TParameterMode::None, u"Short signature");
  Add("sign", TParameterMode::None, u"Signed");

  // With "si", lines come as sig, sign, signature, not in the order added; each line is the typed
  // part, the rest of the command, then a space and the bracketed description.
  std::vector<TMonitorLine> lines = Lines(u"si", 2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].Runs, (Runs{{u"si", kMonitorTypedColor},
                                 {u"g", kMonitorCompletionColor},
                                 {u" [Short signature]", kMonitorPlainColor}}));
  EXPECT_EQ(lines[1].Runs, (Runs{{u"si", kMonitorTypedColor},
                                 {u"gn", kMonitorCompletionColor},
                                 {u" [Signed]", kMonitorPlainColor}}));
  for (const TMonitorLine& line : lines) {
    EXPECT_FALSE(line.ExactMatch);
    EXPECT_EQ(line.Background, kWindow);
    EXPECT_EQ(line.Icon, TMonitorIcon::OfAction);
  }
  EXPECT_EQ(lines[0].ClickCommand, u"sig");
  EXPECT_EQ(lines[1].ClickCommand, u"sign");

  lines = Lines(u"sig", 3);
  // Typing a whole command marks that line exact and gives it the exact-match colour; the longer
  // commands below stay partial.
  EXPECT_TRUE(lines[0].ExactMatch);
  EXPECT_EQ(lines[0].Background, kMonitorExactMatchColor);
  EXPECT_EQ(lines[0].Text(), u"sig [Short signature]");
  EXPECT_FALSE(lines[1].ExactMatch);
  // Only the first line of a description is shown.
  EXPECT_EQ(lines[2].Text(), u"signature [The long one]");
  EXPECT_EQ(lines[2].ClickCommand, u"signature");
}

TEST_F(MonitorLines, CaseOfTheTypedTextIsKeptAndStillMatchesExactly) {
  Add("sig");
  // The typed run keeps "SIG" as typed, while the click command uses the stored "sig".
  const std::vector<TMonitorLine> lines = Lines(u"SIG", 1);
  EXPECT_TRUE(lines[0].ExactMatch);
  EXPECT_EQ(lines[0].Runs[0], (TMonitorRun{u"SIG", kMonitorTypedColor}));
  EXPECT_EQ(lines[0].ClickCommand, u"sig");
}

TEST_F(MonitorLines, WithoutAMatchTheTypedTextStandsOnLightRed) {
  Add("sig");
  // The first line shows the typed text alone, with no candidates, icon or click command; the
  // remaining lines are blank.
  const std::vector<TMonitorLine> lines = Lines(u"xyz", 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Text(), u"xyz");
  EXPECT_EQ(lines[0].Background, kMonitorNoMatchColor);
  EXPECT_TRUE(lines[0].Candidates.empty());
  EXPECT_TRUE(lines[0].ClickCommand.empty());
  EXPECT_EQ(lines[0].Icon, TMonitorIcon::None);
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].Text(), u"");
    EXPECT_EQ(lines[i].Background, kWindow);
  }
  // Nothing typed: an empty line on the window's colour.
  EXPECT_EQ(Lines(u"", 1)[0].Background, kWindow);
}

TEST_F(MonitorLines, ACommandOfSeveralActionsShowsTheirCountAndTheGenericIcon) {
  Add("mail", TParameterMode::None, u"Work");
  Add("mail", TParameterMode::None, u"Home");
  // Two actions under one command share one line with their count, the generic icon and no single
  // IconAction.
  const std::vector<TMonitorLine> lines = Lines(u"mail", 1);
  EXPECT_EQ(lines[0].Text(), u"mail [2 actions]");
  EXPECT_EQ(lines[0].Icon, TMonitorIcon::Generic);
  EXPECT_EQ(lines[0].IconAction, nullptr);
  EXPECT_EQ(lines[0].Candidates.size(), 2u);
}

TEST_F(MonitorLines, TypedParametersLeaveOnlyTheActionsThatTakeThem) {
  TAction& plain = Add("hi", TParameterMode::None, u"Plain");
  TAction& optional = Add("hi", TParameterMode::Optional, u"Greets");
  TAction& required = Add("hint", TParameterMode::Required, u"Hint to");
  TAction& history = Add("history", TParameterMode::None, u"Never with parameters");

  struct Case {
    WideString typed;
    std::vector<std::vector<TAction*>> candidates;
    std::vector<WideString> texts;
    std::vector<WideString> clicks;
  };
  // Without parameters all three commands match; with "hi " or "hi Bob", only Optional or Required
  // actions stay, the typed parameters follow the command in text and click command, and "history"
  // is left without candidates, showing just the typed text and no click command.
  const std::vector<Case> cases = {
      {u"hi", {{&plain, &optional}, {&required}, {&history}},
       {u"hi [2 actions]", u"hint [Hint to]", u"history [Never with parameters]"}, {u"hi", u"hint", u"history"}},
      // A trailing space counts as typed parameters.
      {u"hi ", {{&optional}, {&required}, {}}, {u"hi [Greets]", u"hint [Hint to]", u"hi "}, {u"hi", u"hint", u""}},
      {u"hi Bob", {{&optional}, {&required}, {}},
       {u"hi Bob [Greets]", u"hint Bob [Hint to]", u"hi Bob"}, {u"hi Bob", u"hint Bob", u""}},
  };
  for (const Case& c : cases) {
    const std::vector<TMonitorLine> lines = Lines(c.typed, 3);
    const std::string label = WideToUtf8(c.typed);
    ASSERT_EQ(lines.size(), 3u) << label;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[i].Candidates, c.candidates[i]) << label << " line " << i;
      EXPECT_EQ(lines[i].Text(), c.texts[i]) << label << " line " << i;
      EXPECT_EQ(lines[i].ClickCommand, c.clicks[i]) << label << " line " << i;
    }
    // A matched command that no candidate is left for runs nothing: light red like no match.
    EXPECT_EQ(lines[2].Background, c.candidates[2].empty() ? kMonitorNoMatchColor : kWindow) << label;
  }
}

TEST_F(MonitorLines, LineCountsAreKeptBetweenOneAndFive) {
  // Fifty commands, so more than five could match "a".
  for (int i = 0; i < 50; ++i) Add("a" + std::to_string(i));
  // Requested counts below one give one line and above five give five, for command lines and
  // message lines alike.
  const std::vector<std::pair<int, size_t>> cases = {{-3, 1}, {0, 1}, {1, 1}, {3, 3}, {5, 5}, {6, 5}, {20, 5}, {100000, 5}};
  for (const auto& [asked, shown] : cases) {
    EXPECT_EQ(Lines(u"a", asked).size(), shown) << asked;
    EXPECT_EQ(BuildMessageLines(u"Invalid command.", asked, kWindow).size(), shown) << asked;
  }
}

TEST(MonitorMessage, ShowsTheTextOnLightRedAndClearsTheOtherLines) {
  // The message stands on the first line with no icon or candidates; the other lines are blank on
  // the window colour.
  const std::vector<TMonitorLine> lines = BuildMessageLines(u"Invalid command.", 3, kWindow);
  EXPECT_EQ(lines[0].Text(), u"Invalid command.");
  EXPECT_EQ(lines[0].Background, kMonitorNoMatchColor);
  EXPECT_EQ(lines[0].Icon, TMonitorIcon::None);
  EXPECT_TRUE(lines[0].Candidates.empty());
  EXPECT_EQ(lines[1].Text(), u"");
  EXPECT_EQ(lines[2].Background, kWindow);
}

TEST(MonitorVisibility, FollowsTheShowStyleAndTheMatches) {
  TMonitorLine none;
  TMonitorLine partial;
  TListed action;
  partial.Candidates = {&action};
  TMonitorLine exact = partial;
  exact.ExactMatch = true;
  using S = THintWindowShowStyle;
  struct Case {
    S style;
    bool show;
    bool whenMatched;
    std::vector<TMonitorLine> lines;
    std::optional<bool> visible;
  };
  // Always-visible returns nullopt for these lines; auto-popup shows once any line has candidates;
  // ShowHintWindow false hides even an exact match; with ShowWhenMatched, only lines with an exact
  // match show it.
  const std::vector<Case> cases = {
      {S::ssAlwaysVisible, true, false, {none}, std::nullopt},
      {S::ssAlwaysVisible, true, true, {partial}, std::nullopt},
      {S::ssAutoPopup, true, false, {none, none}, false},
      {S::ssAutoPopup, true, false, {none, partial}, true},
      {S::ssPopupWithCaret, true, false, {partial}, true},
      {S::ssAutoPopup, false, false, {exact}, false},
      {S::ssAutoPopup, true, true, {partial, partial}, false},
      {S::ssPopupWithCaret, true, true, {partial, exact}, true},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    TMonitorSettings settings;
    settings.ShowStyle = cases[i].style;
    settings.ShowHintWindow = cases[i].show;
    settings.ShowWhenMatched = cases[i].whenMatched;
    EXPECT_EQ(VisibilityAfterRefresh(settings, cases[i].lines), cases[i].visible) << "case " << i;
  }
}

TEST(MonitorVisibility, PreferencesShowOnlyTheAlwaysVisibleStyleWhileRecognising) {
  // Default settings have the hint window on in the always-visible style, so the window is visible
  // by preferences only while recognising.
  TMonitorSettings settings;
  EXPECT_TRUE(VisibleByPreferences(settings, true));
  EXPECT_FALSE(VisibleByPreferences(settings, false));
  settings.ShowHintWindow = false;
  EXPECT_FALSE(VisibleByPreferences(settings, true));
  // With the hint window off, a message shows only when the second argument is true; with it on,
  // also when false.
  EXPECT_FALSE(MessageIsShown(settings, false));
  EXPECT_TRUE(MessageIsShown(settings, true));
  settings.ShowHintWindow = true;
  EXPECT_TRUE(MessageIsShown(settings, false));
  settings.ShowStyle = THintWindowShowStyle::ssAutoPopup;
  EXPECT_FALSE(VisibleByPreferences(settings, true));
  // A hidden always-visible window has nothing to refresh; popups refresh to decide.
  EXPECT_TRUE(RefreshIsDue(settings, false));
  settings.ShowStyle = THintWindowShowStyle::ssAlwaysVisible;
  EXPECT_FALSE(RefreshIsDue(settings, false));
  EXPECT_TRUE(RefreshIsDue(settings, true));
}

TEST(MonitorMetrics, MeasuresScaleWithTheDpi) {
  struct Case {
    int dpi, width, line, border, textLeft, height3;
  };
  const std::vector<Case> cases = {
      {96, 220, 16, 1, 19, 50},
      {144, 330, 24, 2, 29, 76},
      {192, 440, 32, 2, 38, 100},
  };
  for (const Case& c : cases) {
    const TMonitorMetrics m(c.dpi);
    EXPECT_EQ(m.ClientWidth(), c.width) << c.dpi;
    EXPECT_EQ(m.LineHeight(), c.line) << c.dpi;
    EXPECT_EQ(m.BorderWidth(), c.border) << c.dpi;
    EXPECT_EQ(m.TextLeft(true), c.textLeft) << c.dpi;
    EXPECT_EQ(m.TextLeft(false), c.border) << c.dpi;
    EXPECT_EQ(m.ClientHeight(3), c.height3) << c.dpi;
  }
  const TMonitorMetrics m(96);
  EXPECT_EQ(m.LineRect(2), (TMonitorRect{1, 33, 219, 49}));
  EXPECT_EQ(m.TextWidth(true), 220 - 1 - 19);
  // Lines under client points, the frame excluded.
  EXPECT_EQ(m.LineAt(5, 1, 3), 0);
  EXPECT_EQ(m.LineAt(5, 16, 3), 0);
  EXPECT_EQ(m.LineAt(5, 17, 3), 1);
  EXPECT_EQ(m.LineAt(5, 48, 3), 2);
  EXPECT_EQ(m.LineAt(5, 49, 3), -1);
  EXPECT_EQ(m.LineAt(0, 5, 3), -1);
  EXPECT_EQ(m.LineAt(219, 5, 3), -1);
}

TEST(MonitorPosition, AboveTheCaretInsideItsWorkAreaElseBottomRight) {
  using S = THintWindowShowStyle;
  const TMonitorRect primary{0, 0, 1024, 738};
  // A second display left of the primary one, at negative coordinates.
  const TMonitorRect left{-1280, 0, 0, 1000};
  struct Case {
    S style;
    std::optional<TMonitorPoint> caret;
    TMonitorRect work;
    int dpi;
    TMonitorPoint expected;
  };
  // At 96 dpi the window sits its height (18) plus a gap of 8 above the caret, 400 − 26 = 374; at
  // 144 dpi 28 and 12; near the top it is clamped to the work area's top, near the right to its
  // right edge minus the 222 width, also at negative x; without a caret, or in the other styles,
  // it goes bottom-right.
  const std::vector<Case> cases = {
      {S::ssPopupWithCaret, TMonitorPoint{300, 400}, primary, 96, {300, 400 - 18 - 8}},
      {S::ssPopupWithCaret, TMonitorPoint{300, 400}, primary, 144, {300, 400 - 28 - 12}},
      // Near the top: moved down into the work area.
      {S::ssPopupWithCaret, TMonitorPoint{300, 10}, primary, 96, {300, 0}},
      // Near the right edge: moved left.
      {S::ssPopupWithCaret, TMonitorPoint{1000, 400}, primary, 96, {1024 - 222, 374}},
      {S::ssPopupWithCaret, TMonitorPoint{-900, 500}, left, 96, {-900, 474}},
      {S::ssPopupWithCaret, TMonitorPoint{-100, 500}, left, 96, {-222, 474}},
      {S::ssPopupWithCaret, std::nullopt, primary, 96, {1024 - 222, 738 - 18}},
      {S::ssAutoPopup, TMonitorPoint{300, 400}, primary, 96, {1024 - 222, 738 - 18}},
      {S::ssAlwaysVisible, TMonitorPoint{300, 400}, primary, 96, {1024 - 222, 738 - 18}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const TMonitorMetrics m(cases[i].dpi);
    // The outer width adds two scaled pixels to the client width, 220 + 2 = 222 at 96 dpi; the
    // height is that of one line, 18.
    const int width = m.ClientWidth() + m.Scale(2), height = m.ClientHeight(1);
    EXPECT_EQ(MonitorWindowPosition(cases[i].style, cases[i].caret, width, height, cases[i].work, m), cases[i].expected)
        << "case " << i;
  }
}

}  // namespace
}  // namespace quillora
