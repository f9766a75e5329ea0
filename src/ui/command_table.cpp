/*
 * Keeps the commands and their last evaluated states in two parallel vectors: index i of states_
 * belongs to index i of commands_, and Add appends to both so they stay aligned. Lookups by id
 * scan linearly. IndexOf throws on an unknown id, while Find answers null. Update asks every rule
 * again and calls each listener for each command whose state differs. Execute checks the rules
 * again before running, then updates whether or not the command ran.
 */
#include "ui/command_table.h"

#include <algorithm>

#include "framework/exception.h"
#include "input/key_names.h"

namespace quillora {

// A missing visible or enabled rule counts as true and a missing checked rule as false. For
// example, a command with only a CheckedRule answering true comes out enabled, visible and
// checked.
TCommandState TCommandTable::Evaluate(const TCommand& command) {
  TCommandState state;
  state.Visible = !command.VisibleRule || command.VisibleRule();
  state.Enabled = !command.EnabledRule || command.EnabledRule();
  state.Checked = command.CheckedRule && command.CheckedRule();
  return state;
}

size_t TCommandTable::IndexOf(int id) const {
  const auto found = std::find_if(commands_.begin(), commands_.end(), [id](const TCommand& c) { return c.Id == id; });
  if (found == commands_.end()) throw Exception(u"There is no command " + Utf8ToWide(std::to_string(id)) + u".");
  return static_cast<size_t>(found - commands_.begin());
}

const TCommand& TCommandTable::Add(TCommand command) {
  // Id 0 is what menu entries and controls use for "no command", so the table refuses it.
  if (command.Id == 0) throw Exception(u"A command needs an id other than 0.");
  if (Find(command.Id))
    throw Exception(u"The command " + Utf8ToWide(std::to_string(command.Id)) + u" is in the table already.");
  // A shortcut of 0 means none, so only real shortcuts are checked for clashes; any number of
  // commands may have 0.
  if (command.ShortCut != 0) {
    if (const std::optional<int> other = FindShortCut(command.ShortCut))
      throw Exception(u"The shortcut " + MenuShortCutText(command.ShortCut) + u" of \"" + command.Caption +
                      u"\" belongs to \"" + Get(*other).Caption + u"\" already.");
  }
  // Evaluated before the move, while the command and its rules are still in the parameter.
  const TCommandState state = Evaluate(command);
  commands_.push_back(std::move(command));
  states_.push_back(state);
  // The returned reference points into the vector, so a later Add that grows it invalidates the
  // reference.
  return commands_.back();
}

const TCommand* TCommandTable::Find(int id) const {
  const auto found = std::find_if(commands_.begin(), commands_.end(), [id](const TCommand& c) { return c.Id == id; });
  return found == commands_.end() ? nullptr : &*found;
}

const TCommand& TCommandTable::Get(int id) const { return commands_[IndexOf(id)]; }

const TCommandState& TCommandTable::State(int id) const { return states_[IndexOf(id)]; }

bool TCommandTable::Update() {
  bool changed = false;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const TCommandState state = Evaluate(commands_[i]);
    // Only changes reach listeners; a command whose rules answer as they did at Add tells nobody.
    if (state == states_[i]) continue;
    states_[i] = state;
    changed = true;
    // states_[i] is stored before the listeners run, so a listener that asks State gets the new
    // state.
    for (const TChangeListener& listener : listeners_) listener(commands_[i], state);
  }
  return changed;
}

bool TCommandTable::Execute(int id) {
  const size_t index = IndexOf(id);
  // The rules are asked now: the state of the last update may be stale (a shortcut can
  // arrive before the window got to update).
  const TCommandState state = Evaluate(commands_[index]);
  if (!state.Enabled || !state.Visible) {
    // Updating on refusal too lets controls that still show the stale enabled state catch up.
    Update();
    return false;
  }
  // Copied: the command may change the table.
  const std::function<void()> execute = commands_[index].Execute;
  // A command without an Execute function still counts as run and answers true.
  if (execute) execute();
  Update();
  return true;
}

std::optional<int> TCommandTable::FindShortCut(uint16_t shortCut) const {
  if (shortCut == 0) return std::nullopt;
  for (const TCommand& command : commands_)
    if (command.ShortCut == shortCut) return command.Id;
  return std::nullopt;
}

WideString TCommandTable::MenuText(int id) const {
  const TCommand& command = Get(id);
  // "&New" stays as it is; with a shortcut it becomes "&New", a tab and the shortcut's text, which
  // menus show right-aligned.
  if (command.ShortCut == 0) return command.Caption;
  return command.Caption + u"\t" + MenuShortCutText(command.ShortCut);
}

}  // namespace quillora
