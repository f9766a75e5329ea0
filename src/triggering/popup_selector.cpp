/*
 * Fills a TSelectorContent from the action manager and hands it to the selector windows. The quick
 * input text and the popup's closing are turned into manager calls, resetting the command buffer
 * once the typed command is done with.
 */
#include "triggering/popup_selector.h"

#include <algorithm>
#include <utility>

namespace quillora {

void TPopupSelector::Show(const TActionList* candidates) {
  TSelectorContent content;
  content.AtCursor = manager_.OpenedFromMonitor();
  content.CandidatesGiven = candidates != nullptr;
  const TActionList& shown = candidates ? *candidates : manager_.Actions();
  for (size_t i = 0; i < shown.Count(); ++i)
    if (shown[i].Capabilities() & kTriggered) content.Actions.push_back(&shown[i]);
  if (!candidates)
    for (size_t i = 0; i < manager_.MostUsed().Count(); ++i) content.MostUsed.push_back(&manager_.MostUsed()[i]);
  // Candidates of a typed command: the manager holds the command and its parameters.
  fromTypedCommand_ = candidates && !manager_.Parameter(0).empty();
  content_ = std::move(content);
  windows_.ShowSelector(content_);
}

void TPopupSelector::QuickInput(const WideString& text) {
  const auto blank = [](char16_t c) { return c <= 32; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  // Characters up to 32 are trimmed at both ends; an empty or all-blank text leaves first at or
  // past last, and nothing happens.
  if (first >= last) return;
  manager_.SetOpenedFromMonitor(false);
  if (!manager_.ResolveCommandText(WideString(first, last))) managerWindows_.ShowCommandError(TActionManager::kInvalidCommand);
}

void TPopupSelector::Closed(TAction* chosen) {
  // Read and cleared at once, so one Show's origin applies to one close only.
  const bool typed = std::exchange(fromTypedCommand_, false);
  if (!chosen) {
    buffer_.Reset();
    manager_.SetCommand(std::nullopt);
    manager_.SetParameters(std::nullopt);
    return;
  }
  manager_.Run(*chosen, typed ? TRunOrigin::TypedCommand : TRunOrigin::Explorer);
  // An action with children keeps the command buffer; only a leaf clears it.
  if (!chosen->HasChildren()) buffer_.Reset();
}

}  // namespace quillora
