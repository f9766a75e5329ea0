/*
 * Keeps the selection as an ordered list without repeats, plus an anchor. Click and KeyMove choose
 * plain, toggle or range behaviour from the modifiers, and RangeTo reads the items shown now
 * through the callback. Every change goes through Assign or Toggle, which report whether the
 * selection changed.
 */
#include "ui/multi_selection.h"

#include <algorithm>

namespace quillora {

bool TMultiSelection::IsSelected(TSelectableItem item) const {
  return std::find(selected_.begin(), selected_.end(), item) != selected_.end();
}

bool TMultiSelection::Assign(std::vector<TSelectableItem> items) {
  // Kept without repeats, in the order given.
  std::vector<TSelectableItem> unique;
  for (const TSelectableItem item : items)
    if (std::find(unique.begin(), unique.end(), item) == unique.end()) unique.push_back(item);
  // For example, the input 3, 5, 3 gives 3, 5. If that equals the current selection, nothing
  // changes and false is answered.
  if (unique == selected_) return false;
  selected_ = std::move(unique);
  return true;
}

std::vector<TSelectableItem> TMultiSelection::RangeTo(TSelectableItem item) const {
  if (!anchor_) return {item};
  // Without a callback the shown list is empty, so the range falls back to just the item.
  const std::vector<TSelectableItem> shown = shown_ ? shown_() : std::vector<TSelectableItem>{};
  const auto from = std::find(shown.begin(), shown.end(), *anchor_);
  const auto to = std::find(shown.begin(), shown.end(), item);
  if (from == shown.end() || to == shown.end()) return {item};
  if (from <= to) return {from, to + 1};
  // From the anchor backwards: the anchor stays the first selected.
  std::vector<TSelectableItem> range(to, from + 1);
  std::reverse(range.begin(), range.end());
  return range;
}

bool TMultiSelection::Click(TSelectableItem item, TSelectModifiers modifiers) {
  // Shift leaves the anchor where it is, so successive Shift+clicks all measure from the same
  // item.
  if (modifiers.Shift) {
    std::vector<TSelectableItem> range = RangeTo(item);
    if (!modifiers.Ctrl) return Assign(std::move(range));
    std::vector<TSelectableItem> items = selected_;
    // Ctrl+Shift appends the range to the current selection and Assign drops repeats: a selection
    // of 7 plus the range 4, 3, 2 gives 7, 4, 3, 2.
    items.insert(items.end(), range.begin(), range.end());
    return Assign(std::move(items));
  }
  anchor_ = item;
  if (modifiers.Ctrl) return Toggle(item);
  return Assign({item});
}

bool TMultiSelection::KeyMove(TSelectableItem item, TSelectModifiers modifiers) {
  // Ctrl alone changes neither the selection nor the anchor.
  if (modifiers.Ctrl && !modifiers.Shift) return false;
  return Click(item, modifiers);
}

bool TMultiSelection::Toggle(TSelectableItem item) {
  anchor_ = item;
  const auto found = std::find(selected_.begin(), selected_.end(), item);
  if (found != selected_.end())
    selected_.erase(found);
  else
    selected_.push_back(item);
  // Either branch changes the selection, so this always answers true.
  return true;
}

bool TMultiSelection::Forget(TSelectableItem item) {
  // The anchor is dropped even when the item was not selected.
  if (anchor_ == item) anchor_.reset();
  const auto found = std::find(selected_.begin(), selected_.end(), item);
  if (found == selected_.end()) return false;
  selected_.erase(found);
  return true;
}

bool TMultiSelection::Clear() {
  anchor_.reset();
  return Assign({});
}

bool TMultiSelection::SelectOnly(const std::vector<TSelectableItem>& items) {
  anchor_ = items.empty() ? std::nullopt : std::optional<TSelectableItem>(items.front());
  return Assign(items);
}

}  // namespace quillora
