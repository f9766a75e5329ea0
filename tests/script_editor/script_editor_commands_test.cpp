/*
 * Checks which script editor commands are enabled. ScriptFrameCanExecute decides file and run
 * commands from the frame state, and CodeEditorCanExecute decides editing commands from the editor
 * state. The aggregate forwards both questions and commands to the first focused adapter added to
 * it. Each check walks a table of tag, state and expected answer.
 */
#include "script_editor/script_editor_commands.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillora {
namespace {

TEST(ScriptEditorCommands, FileAndRunCommandsFollowTheScriptsState) {
  const struct {
    int tag;
    TScriptFrameState state;
    bool enabled;
  } cases[] = {
      // New and Open wait for a running script.
      {kScriptNew, {true, false, false}, true},
      {kScriptNew, {true, true, true}, false},
      {kScriptOpen, {true, false, false}, true},
      {kScriptOpen, {true, false, true}, false},
      // Save exactly while there are unsaved changes.
      {kScriptSave, {true, true, false}, true},
      {kScriptSave, {true, false, false}, false},
      {kScriptSave, {false, true, false}, false},
      {kScriptSave, {true, true, true}, true},
      {kScriptSaveAs, {true, false, false}, true},
      {kScriptSaveAs, {false, true, false}, false},
      {kScriptExecute, {true, false, false}, true},
      {kScriptExecute, {true, false, true}, false},
      {kScriptStop, {true, false, true}, true},
      {kScriptStop, {true, false, false}, false},
      {kScriptUndo, {true, true, false}, false},
  };
  // The state fields are in the order SaveAllowed, Modified, Running, as the failure text prints
  // them. Save stays enabled while running if saving is allowed and there are changes. Undo is not
  // a frame command and answers false.
  for (const auto& test : cases)
    EXPECT_EQ(ScriptFrameCanExecute(test.tag, test.state), test.enabled)
        << "tag " << test.tag << " saveAllowed " << test.state.SaveAllowed << " modified " << test.state.Modified
        << " running " << test.state.Running;
}

TEST(ScriptEditorCommands, EditingCommandsNeedTheFocusedEditor) {
  // Clearing the first field disables every command. Setting the second disables undo, redo, cut
  // and paste but keeps copy and the find commands. Clearing the last four keeps only find, find
  // next and replace.
  const TCodeEditorState all{true, false, true, true, true, true};
  const TCodeEditorState unfocused{false, false, true, true, true, true};
  const TCodeEditorState readOnly{true, true, true, true, true, true};
  const TCodeEditorState bare{true, false, false, false, false, false};
  const struct {
    int tag;
    bool withAll, unfocusedOnes, readOnlyOnes, bareOnes;
  } cases[] = {
      {kScriptUndo, true, false, false, false},   {kScriptRedo, true, false, false, false},
      {kScriptCopy, true, false, true, false},    {kScriptCut, true, false, false, false},
      {kScriptPaste, true, false, false, false},  {kScriptFind, true, false, true, true},
      {kScriptFindNext, true, false, true, true}, {kScriptReplace, true, false, true, true},
      {kScriptNew, false, false, false, false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(CodeEditorCanExecute(test.tag, all), test.withAll) << test.tag;
    EXPECT_EQ(CodeEditorCanExecute(test.tag, unfocused), test.unfocusedOnes) << test.tag;
    EXPECT_EQ(CodeEditorCanExecute(test.tag, readOnly), test.readOnlyOnes) << test.tag;
    EXPECT_EQ(CodeEditorCanExecute(test.tag, bare), test.bareOnes) << test.tag;
  }
}

// Records each executed tag so the test can see which adapter received a command;
// CanExecuteCommand gives the same answer for every tag.
class TFakeAdapter : public IScriptCommandAdapter {
 public:
  TFakeAdapter(bool focused, bool can) : focused_(focused), can_(can) {}
  bool IsFocused() const override { return focused_; }
  bool CanExecuteCommand(int) const override { return can_; }
  void ExecuteCommand(int tag) override { executed.push_back(tag); }
  std::vector<int> executed;

 private:
  bool focused_, can_;
};

TEST(ScriptEditorCommands, TheFirstFocusedAdapterAnswers) {
  TFakeAdapter away(false, true), focused(true, false), later(true, true);
  TScriptEditorCommandAdapterAggregate aggregate;
  aggregate.AddAdapter(away);
  aggregate.AddAdapter(focused);
  aggregate.AddAdapter(later);
  // focused is the first focused adapter and says no, so the aggregate answers false even though
  // later could run the command; only focused receives the command.
  EXPECT_FALSE(aggregate.CanExecuteCommand(kScriptUndo));
  aggregate.ExecuteCommand(kScriptCopy);
  EXPECT_TRUE(away.executed.empty());
  EXPECT_EQ(focused.executed, std::vector<int>{kScriptCopy});
  EXPECT_TRUE(later.executed.empty());

  TFakeAdapter none(false, true);
  TScriptEditorCommandAdapterAggregate unfocused;
  unfocused.AddAdapter(none);
  // With no focused adapter, nothing is enabled and ExecuteCommand reaches nobody.
  EXPECT_FALSE(unfocused.CanExecuteCommand(kScriptUndo));
  unfocused.ExecuteCommand(kScriptUndo);
  EXPECT_TRUE(none.executed.empty());
}

}  // namespace
}  // namespace quillora
