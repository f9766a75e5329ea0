#pragma once
// The commands of a window: what a menu item, a toolbar button, a shortcut or a button runs.
// Each has a caption, a shortcut, an image and a hint, and rules saying whether it is
// enabled and visible now. The rules are asked again on every Update (the window calls it
// after each message it handled and when idle); listeners hear of the commands whose state
// changed, so menus and buttons follow. A command that is disabled or hidden does nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

struct TCommand {
  int Id = 0;
  // "&New", the ampersand marking the menu's access key.
  WideString Caption{};
  // A menu shortcut: a virtual key in the low byte and kMenuShift, kMenuCtrl, kMenuAlt; 0 for none.
  uint16_t ShortCut = 0;
  int ImageIndex = -1;
  WideString Hint{};
  std::function<void()> Execute{};
  // Missing rules mean always.
  std::function<bool()> EnabledRule{};
  std::function<bool()> VisibleRule{};
  std::function<bool()> CheckedRule{};
};

// A command's state as the last Update found it.
struct TCommandState {
  bool Enabled = true;
  bool Visible = true;
  bool Checked = false;
  bool operator==(const TCommandState&) const = default;
};

class TCommandTable {
 public:
  using TChangeListener = std::function<void(const TCommand& command, const TCommandState& state)>;

  // Adds a command (its id must be new and not 0) and evaluates its rules.
  const TCommand& Add(TCommand command);
  const TCommand* Find(int id) const;
  const TCommand& Get(int id) const;
  // As of the last Update.
  const TCommandState& State(int id) const;
  const std::vector<TCommand>& Commands() const { return commands_; }

  // Asks every rule again; tells the listeners of each command whose state changed.
  // Answers whether any did.
  bool Update();
  // Runs the command when its rules allow it now, then updates; answers whether it ran.
  // An unknown id is an error.
  bool Execute(int id);
  // The command with this shortcut, if any.
  std::optional<int> FindShortCut(uint16_t shortCut) const;

  void AddChangeListener(TChangeListener listener) { listeners_.push_back(std::move(listener)); }

  // The caption of its menu item: the caption, a tab and the shortcut's text.
  WideString MenuText(int id) const;

 private:
  static TCommandState Evaluate(const TCommand& command);
  size_t IndexOf(int id) const;

  std::vector<TCommand> commands_;
  std::vector<TCommandState> states_;
  std::vector<TChangeListener> listeners_;
};

}  // namespace quillora
