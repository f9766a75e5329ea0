/*
 * Decides which editor commands are enabled and sends them on. The code editor's and the frame's
 * rules are pure functions of state snapshots. The aggregate passes a command to whichever adapter
 * holds the focus.
 */
#include "script_editor/script_editor_commands.h"

namespace quillora {

// Only the first focused adapter is asked. Its answer is final, even when it is false.
bool TScriptEditorCommandAdapterAggregate::CanExecuteCommand(int tag) const {
  for (const IScriptCommandAdapter* adapter : adapters_)
    if (adapter->IsFocused()) return adapter->CanExecuteCommand(tag);
  return false;
}

void TScriptEditorCommandAdapterAggregate::ExecuteCommand(int tag) {
  for (IScriptCommandAdapter* adapter : adapters_) {
    if (adapter->IsFocused()) {
      adapter->ExecuteCommand(tag);
      return;
    }
  }
}

// Every editing command needs the focus. The find commands are then always enabled, even in
// read-only text.
bool CodeEditorCanExecute(int tag, const TCodeEditorState& state) {
  if (!state.Focused) return false;
  switch (tag) {
    case kScriptUndo: return !state.ReadOnly && state.CanUndo;
    case kScriptRedo: return !state.ReadOnly && state.CanRedo;
    case kScriptCopy: return state.HasSelection;
    case kScriptCut: return state.HasSelection && !state.ReadOnly;
    case kScriptPaste: return !state.ReadOnly && state.ClipboardHasText;
    case kScriptFind:
    case kScriptFindNext:
    case kScriptReplace: return true;
    default: return false;
  }
}

bool IsScriptFrameTag(int tag) {
  return tag == kScriptNew || tag == kScriptOpen || tag == kScriptSave || tag == kScriptSaveAs ||
         tag == kScriptExecute || tag == kScriptStop;
}

// Execute needs no running script and Stop needs one, so exactly one of the two is enabled at any
// time.
bool ScriptFrameCanExecute(int tag, const TScriptFrameState& state) {
  switch (tag) {
    case kScriptNew:
    case kScriptOpen: return !state.Running;
    case kScriptSave: return state.SaveAllowed && state.Modified;
    case kScriptSaveAs: return state.SaveAllowed;
    case kScriptExecute: return !state.Running;
    case kScriptStop: return state.Running;
    default: return false;
  }
}

}  // namespace quillora
