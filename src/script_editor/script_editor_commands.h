#pragma once
// The script editor's commands, each known by its tag, and when each may run. The editing
// frame answers the file and run commands itself; the editing commands go to the first part
// of the window (a command adapter) that has the focus, so that Undo or Find do nothing
// while, say, the error list has it.
#include <functional>
#include <vector>

namespace quillora {

enum TScriptEditorTag : int {
  kScriptNew = 1,
  kScriptOpen = 2,
  kScriptSave = 3,
  kScriptSaveAs = 4,
  kScriptUndo = 30,
  kScriptRedo = 31,
  kScriptCopy = 32,
  kScriptCut = 33,
  kScriptPaste = 34,
  kScriptFind = 35,
  kScriptFindNext = 36,
  kScriptReplace = 37,
  kScriptExecute = 60,
  kScriptStop = 61,
};

class IScriptCommandAdapter {
 public:
  virtual ~IScriptCommandAdapter() = default;
  virtual bool IsFocused() const = 0;
  virtual bool CanExecuteCommand(int tag) const = 0;
  virtual void ExecuteCommand(int tag) = 0;
};

// The adapters in the order they were added; the first focused one answers.
class TScriptEditorCommandAdapterAggregate {
 public:
  void AddAdapter(IScriptCommandAdapter& adapter) { adapters_.push_back(&adapter); }
  bool CanExecuteCommand(int tag) const;
  // Nothing happens when no adapter is focused.
  void ExecuteCommand(int tag);

 private:
  std::vector<IScriptCommandAdapter*> adapters_;
};

// What the code editor's commands depend on.
struct TCodeEditorState {
  bool Focused = false;
  bool ReadOnly = false;
  bool CanUndo = false;
  bool CanRedo = false;
  bool HasSelection = false;
  bool ClipboardHasText = false;
};
// Tags 30 to 37; every other tag is not the code editor's.
bool CodeEditorCanExecute(int tag, const TCodeEditorState& state);

// What the file and run commands depend on. Modified is the text's own mark of unsaved
// changes, so Save is enabled exactly while there is something to save; New and Open wait
// for a running script, whose engine and error list they would otherwise take away.
struct TScriptFrameState {
  bool SaveAllowed = true;
  bool Modified = false;
  bool Running = false;
};
// Tags 1 to 4, 60 and 61; false for any other.
bool ScriptFrameCanExecute(int tag, const TScriptFrameState& state);
bool IsScriptFrameTag(int tag);

}  // namespace quillora
