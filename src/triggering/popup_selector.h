#pragma once
// The action selector's logic behind its windows: which sections it shows, how large its
// action grid may be, what the quick input box does, and what happens when the popup closes
// with or without a chosen action. The windows (a cascade of popup boxes) implement
// ISelectorWindows.
#include <vector>

#include "actions/action_item.h"
#include "triggering/action_manager.h"

namespace quillora {

// The preferences the selector reads when it opens.
struct TSelectorSettings {
  bool InputBoxVisible = true;
  bool MostUsedVisible = true;
  bool ShowDescription = true;
  bool ShowTips = true;
  int Columns = 2;
  int Rows = 8;
};

// What the windows show: the title, the sections in order (input box, most used, actions)
// and the action grid's shape. Sizes are at 96 DPI; the windows scale them.
struct TSelectorView {
  static constexpr const char16_t* kTitle = u"Please select an action";
  WideString Title = kTitle;
  bool InputBox = false;
  std::vector<TAction*> MostUsed;  // shown when not empty
  std::vector<TAction*> Actions;
  bool Descriptions = true;
  bool Tips = true;
  int Columns = 2;
  int Rows = 8;
  int CellWidth = 200;
  // At the mouse cursor (opened from the monitor window), else centred in the work area.
  bool AtCursor = false;
};

// The action grid's cell width for a column count.
int SelectorCellWidth(int columns);

// The grid's columns and rows lowered to what fits the work area below the upper sections
// (top: the grid's top inside the popup), never below one.
struct TGridFit {
  int Columns;
  int Rows;
};
TGridFit FitSelectorGrid(int columns, int rows, int cellWidth, int cellHeight, int gap, int workWidth,
                         int workHeight, int top);

class ISelectorWindows {
 public:
  // Closes whatever shows and opens the popup on the view.
  virtual void ShowSelector(const TSelectorView& view) = 0;
  virtual bool IsSelectorShowing() const = 0;

 protected:
  ~ISelectorWindows() = default;
};

class TPopupSelector {
 public:
  TPopupSelector(TActionManager& manager, ICommandBuffer& buffer, IManagerWindows& managerWindows,
                 ISelectorWindows& windows)
      : manager_(manager), buffer_(buffer), managerWindows_(managerWindows), windows_(windows) {}

  // Opens on the candidates, or, with none, on the top level of the action tree with the
  // quick input box and the most-used list as the settings say.
  void Show(const TActionList* candidates, const TSelectorSettings& settings);
  // The text entered in the quick input box: run as if typed; nothing for blank text.
  void QuickInput(const WideString& text);
  // The popup closed (the user's program has its focus back), with the chosen action or none.
  // Without one, the typed command is forgotten: the next trigger must not erase it again.
  void Closed(TAction* chosen);
  // What the popup shows now (after Show).
  const TSelectorView& View() const { return view_; }

 private:
  TActionManager& manager_;
  ICommandBuffer& buffer_;
  IManagerWindows& managerWindows_;
  ISelectorWindows& windows_;
  TSelectorView view_;
  // The popup shows candidates of a typed command: the chosen one erases it.
  bool fromTypedCommand_ = false;
};

}  // namespace quillora
