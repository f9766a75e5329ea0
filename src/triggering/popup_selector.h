#pragma once
// The action selector's logic behind its windows: which sections it shows, how large its
// action grid may be, what the quick input box does, and what happens when the popup closes
// with or without a chosen action. The windows (a cascade of popup boxes) implement
// ISelectorWindows.
#include <vector>

#include "actions/action_item.h"
#include "triggering/action_manager.h"

namespace quillora {

// What the popup shows; its windows lay it out by the preferences (the input box and the
// most-used section only without candidates, the latter only when not empty).
struct TSelectorContent {
  std::vector<TAction*> Actions;
  std::vector<TAction*> MostUsed;
  bool CandidatesGiven = false;
  // At the mouse cursor (opened from the monitor window), else centred in the work area.
  bool AtCursor = false;
};

class ISelectorWindows {
 public:
  // Closes whatever shows and opens the popup on the view.
  virtual void ShowSelector(const TSelectorContent& content) = 0;
  virtual bool IsSelectorShowing() const = 0;

 protected:
  ~ISelectorWindows() = default;
};

class TPopupSelector {
 public:
  TPopupSelector(TActionManager& manager, ICommandBuffer& buffer, IManagerWindows& managerWindows,
                 ISelectorWindows& windows)
      : manager_(manager), buffer_(buffer), managerWindows_(managerWindows), windows_(windows) {}

  // Opens on the candidates, or, with none, on the top level of the action tree.
  void Show(const TActionList* candidates);
  // The text entered in the quick input box: run as if typed; nothing for blank text.
  void QuickInput(const WideString& text);
  // The popup closed (the user's program has its focus back), with the chosen action or none.
  // Without one, the typed command is forgotten: the next trigger must not erase it again.
  void Closed(TAction* chosen);
  // What the popup shows now (after Show).
  const TSelectorContent& Content() const { return content_; }

 private:
  TActionManager& manager_;
  ICommandBuffer& buffer_;
  IManagerWindows& managerWindows_;
  ISelectorWindows& windows_;
  TSelectorContent content_;
  // The popup shows candidates of a typed command: the chosen one erases it.
  bool fromTypedCommand_ = false;
};

}  // namespace quillora
