#pragma once
// What the action explorer asks of the action editor: new actions and categories made by the
// user, and changes to an existing action. The editor shows its own modal windows; the
// explorer only places the result.
#include <memory>

#include "actions/action_item.h"

namespace quillora {

class IActionEditor {
 public:
  virtual ~IActionEditor() = default;
  // A new action, not yet in any list, or none when the user cancelled.
  virtual std::unique_ptr<TAction> NewAction() = 0;
  // A new category, not yet in any list, or none when the user cancelled.
  virtual std::unique_ptr<TActionCategory> NewCategory() = 0;
  // True when the user confirmed and the changes were written into the action.
  virtual bool EditAction(TAction& action) = 0;
};

}  // namespace quillora
