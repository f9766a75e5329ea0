#pragma once
// Multiple selection over a list of items shown in order (a tree's visible items): a plain
// click selects one item, Ctrl+click toggles one, Shift+click selects the range from the
// anchor over the items shown, Ctrl+Shift+click adds that range. The selection is the
// owner's own set, kept apart from the control's single selection.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillora {

// An item as the control names it (a tree item's handle).
using TSelectableItem = uintptr_t;

struct TSelectModifiers {
  bool Ctrl = false;
  bool Shift = false;
};

class TMultiSelection {
 public:
  // The items shown, in the order shown (collapsed branches left out).
  using TShownItems = std::function<std::vector<TSelectableItem>()>;

  explicit TMultiSelection(TShownItems shown) : shown_(std::move(shown)) {}

  // A click on an item, or a move of the focus to it by keys (Ctrl then only moves the
  // focus and leaves the selection). Answers whether the selection changed.
  bool Click(TSelectableItem item, TSelectModifiers modifiers);
  bool KeyMove(TSelectableItem item, TSelectModifiers modifiers);
  // Ctrl+Space: toggles the item with the focus.
  bool Toggle(TSelectableItem item);
  // The item is gone from the control.
  bool Forget(TSelectableItem item);
  bool Clear();
  // Selects exactly these items (the first becomes the anchor).
  bool SelectOnly(const std::vector<TSelectableItem>& items);

  bool IsSelected(TSelectableItem item) const;
  // In the order they were selected.
  const std::vector<TSelectableItem>& Selected() const { return selected_; }
  std::optional<TSelectableItem> Anchor() const { return anchor_; }

 private:
  bool Assign(std::vector<TSelectableItem> items);
  // The shown items from the anchor to the item (either way round); just the item when the
  // anchor is not shown.
  std::vector<TSelectableItem> RangeTo(TSelectableItem item) const;

  TShownItems shown_;
  std::vector<TSelectableItem> selected_;
  std::optional<TSelectableItem> anchor_;
};

}  // namespace quillora
