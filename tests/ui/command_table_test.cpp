// The command table: rules asked on every update, listeners told of changes only, disabled
// and hidden commands doing nothing, shortcuts found and shown.
#include <gtest/gtest.h>

#include <vector>

#include "framework/exception.h"
#include "input/shortcut_code.h"
#include "ui/command_table.h"

namespace quillora {
namespace {

// Each shortcut is a modifier flag ORed with a key code; 0x2E is the Delete key, shown below as
// "Shift+Del".
constexpr uint16_t kCtrlN = kMenuCtrl | 'N';
constexpr uint16_t kShiftDelete = kMenuShift | 0x2E;

class CommandTableTest : public ::testing::Test {
 protected:
  // Command 1 has no rules, command 2 is enabled by haveSelection_, and command 3 is both visible
  // and checked by expert_; the listener records the id of each command whose state changes.
  CommandTableTest() {
    table_.Add({.Id = 1, .Caption = u"&New", .ShortCut = kCtrlN, .ImageIndex = 0, .Hint = u"Adds an action",
                .Execute = [this] { ++runs_[0]; }});
    table_.Add({.Id = 2, .Caption = u"&Delete", .ShortCut = kShiftDelete, .ImageIndex = 3,
                .Hint = u"Deletes the selected actions", .Execute = [this] { ++runs_[1]; },
                .EnabledRule = [this] { return haveSelection_; }});
    table_.Add({.Id = 3, .Caption = u"&Advanced", .Execute = [this] { ++runs_[2]; },
                .VisibleRule = [this] { return expert_; }, .CheckedRule = [this] { return expert_; }});
    table_.AddChangeListener([this](const TCommand& command, const TCommandState&) { changed_.push_back(command.Id); });
  }

  TCommandTable table_;
  bool haveSelection_ = false;
  bool expert_ = false;
  // Indexed by command id minus one.
  int runs_[3] = {0, 0, 0};
  std::vector<int> changed_;
};

TEST_F(CommandTableTest, RulesAreAskedOnEveryUpdateAndOnlyChangesAreTold) {
  EXPECT_FALSE(table_.State(2).Enabled);
  EXPECT_FALSE(table_.State(3).Visible);
  // With both flags false the states already agree with the rules, so the first update reports
  // nothing.
  EXPECT_FALSE(table_.Update());
  EXPECT_TRUE(changed_.empty());
  haveSelection_ = true;
  expert_ = true;
  EXPECT_TRUE(table_.Update());
  // Command 1 has no rule to change, so only 2 and 3 are told, each once.
  EXPECT_EQ(changed_, (std::vector<int>{2, 3}));
  EXPECT_TRUE(table_.State(2).Enabled);
  EXPECT_TRUE(table_.State(3).Visible);
  EXPECT_TRUE(table_.State(3).Checked);
  EXPECT_FALSE(table_.Update());
  EXPECT_EQ(changed_.size(), 2u);
}

TEST_F(CommandTableTest, OnlyCommandsTheirRulesAllowRun) {
  struct TCase {
    bool selection, expert;
    int id;
    bool runs;
  };
  // Each case sets the two flags, runs one command and says whether its action should have run.
  const TCase cases[] = {
      {false, false, 1, true}, {false, false, 2, false}, {true, false, 2, true},
      {true, false, 3, false}, {true, true, 3, true},
  };
  for (const TCase& c : cases) {
    haveSelection_ = c.selection;
    expert_ = c.expert;
    const int before = runs_[c.id - 1];
    EXPECT_EQ(table_.Execute(c.id), c.runs) << "command " << c.id;
    EXPECT_EQ(runs_[c.id - 1] - before, c.runs ? 1 : 0) << "command " << c.id;
  }
  // The rule is asked when the command is run, not taken from the last update.
  haveSelection_ = true;
  table_.Update();
  haveSelection_ = false;
  EXPECT_FALSE(table_.Execute(2));
  // ... and the table is up to date afterwards.
  EXPECT_FALSE(table_.State(2).Enabled);
  // An unknown id throws rather than returning false.
  EXPECT_THROW(table_.Execute(42), Exception);
}

TEST_F(CommandTableTest, ShortcutsAreFoundAndShownInMenuTexts) {
  EXPECT_EQ(table_.FindShortCut(kCtrlN), 1);
  EXPECT_EQ(table_.FindShortCut(kShiftDelete), 2);
  EXPECT_FALSE(table_.FindShortCut(kMenuCtrl | 'X').has_value());
  // A zero shortcut matches nothing, even though command 3 has none.
  EXPECT_FALSE(table_.FindShortCut(0).has_value());
  EXPECT_EQ(table_.MenuText(1), u"&New\tCtrl+N");
  EXPECT_EQ(table_.MenuText(2), u"&Delete\tShift+Del");
  EXPECT_EQ(table_.MenuText(3), u"&Advanced");
}

TEST_F(CommandTableTest, BadCommandsAreRefused) {
  // An id of zero, an id in use and a shortcut in use are each refused, the last with both
  // captions named, and none of them is added.
  EXPECT_THROW(table_.Add({.Id = 0, .Caption = u"Zero"}), Exception);
  EXPECT_THROW(table_.Add({.Id = 1, .Caption = u"Again"}), Exception);
  try {
    table_.Add({.Id = 9, .Caption = u"Other", .ShortCut = kCtrlN});
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"The shortcut Ctrl+N of \"Other\" belongs to \"&New\" already.");
  }
  EXPECT_EQ(table_.Commands().size(), 3u);
}

}  // namespace
}  // namespace quillora
