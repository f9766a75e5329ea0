#include "triggering/popup_selector.h"

#include <algorithm>
#include <utility>

namespace quillora {

int SelectorCellWidth(int columns) {
  if (columns == 1) return 300;
  return columns <= 3 ? 200 : 150;
}

TGridFit FitSelectorGrid(int columns, int rows, int cellWidth, int cellHeight, int gap, int workWidth,
                         int workHeight, int top) {
  // The preferences are clamped when loaded; a damaged value still never gives an empty grid.
  columns = std::clamp(columns, 1, 10);
  rows = std::clamp(rows, 1, 50);
  if (cellWidth + gap > 0) columns = std::min(columns, workWidth / (cellWidth + gap));
  if (cellHeight + gap > 0) rows = std::min(rows, (workHeight - top) / (cellHeight + gap));
  return {std::max(columns, 1), std::max(rows, 1)};
}

void TPopupSelector::Show(const TActionList* candidates, const TSelectorSettings& settings) {
  TSelectorView view;
  view.AtCursor = manager_.OpenedFromMonitor();
  view.Descriptions = settings.ShowDescription;
  view.Tips = settings.ShowTips;
  view.Columns = std::clamp(settings.Columns, 1, 10);
  view.Rows = std::clamp(settings.Rows, 1, 50);
  view.CellWidth = SelectorCellWidth(view.Columns);
  const TActionList& shown = candidates ? *candidates : manager_.Actions();
  if (!candidates) {
    view.InputBox = settings.InputBoxVisible;
    if (settings.MostUsedVisible)
      for (size_t i = 0; i < manager_.MostUsed().Count(); ++i) view.MostUsed.push_back(&manager_.MostUsed()[i]);
  }
  for (size_t i = 0; i < shown.Count(); ++i)
    if (shown[i].Capabilities() & kTriggered) view.Actions.push_back(&shown[i]);
  // Candidates of a typed command: the manager holds the command and its parameters.
  fromTypedCommand_ = candidates && !manager_.Parameter(0).empty();
  view_ = std::move(view);
  windows_.ShowSelector(view_);
}

void TPopupSelector::QuickInput(const WideString& text) {
  const auto blank = [](char16_t c) { return c <= 32; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  if (first >= last) return;
  manager_.SetOpenedFromMonitor(false);
  if (!manager_.ResolveCommandText(WideString(first, last))) managerWindows_.ShowCommandError(TActionManager::kInvalidCommand);
}

void TPopupSelector::Closed(TAction* chosen) {
  const bool typed = std::exchange(fromTypedCommand_, false);
  if (!chosen) {
    buffer_.Reset();
    manager_.SetCommand(std::nullopt);
    manager_.SetParameters(std::nullopt);
    return;
  }
  manager_.Run(*chosen, typed ? TRunOrigin::TypedCommand : TRunOrigin::Explorer);
  if (!chosen->HasChildren()) buffer_.Reset();
}

}  // namespace quillora
