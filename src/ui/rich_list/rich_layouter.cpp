/*
 * Picks which items of a list to show, places their controls in a container window and moves
 * keyboard focus among them. Layout() clears bounds_ to the origin, calls BeginLayout, fills
 * visible_ from the source range with Candidates(), then lets the subclass's DoLayout place items
 * and extend bounds_. The auto-expand classes cut visible_ to a capacity and put a "More" item in
 * the last slot, whose sub-list refers to the rest. The grid and flow classes differ in how they
 * compute that capacity and the rectangles. The compound class lays out each child in turn, merges
 * their visible lists and bounds, and moves focus across child edges.
 */
#include "ui/rich_list/rich_layouter.h"

#include <algorithm>
#include <limits>

#include "framework/scope_guard.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/rich_toolkit.h"

namespace quillora {

// ---- base ----

TRichListLayouter::TRichListLayouter() = default;

// Unregisters before the owned list is destroyed, so the list never calls back into this layouter
// while it is being torn down.
TRichListLayouter::~TRichListLayouter() {
  if (source_) source_->RemoveObserver(*this);
  source_ = nullptr;
  ownedSource_.reset();
}

// Creates and observes an owned list on first use, including after SetSource(nullptr), so this
// never returns a null reference.
TRichList& TRichListLayouter::Source() {
  if (!source_) {
    ownedSource_ = std::make_unique<TRichList>();
    source_ = ownedSource_.get();
    source_->AddObserver(*this);
  }
  return *source_;
}

void TRichListLayouter::SetSource(TRichList* source) {
  // Without this check, passing in the list this layouter already owns would move it into previous
  // and destroy it while source_ still points at it.
  if (source == source_) return;
  if (source_) source_->RemoveObserver(*this);
  // The old owned list lives until visible_, which may point at its items, has been emptied.
  std::unique_ptr<TRichList> previous = std::move(ownedSource_);
  source_ = source;
  if (source_) source_->AddObserver(*this);
  visible_.clear();
  previous.reset();
  RequestLayout(true);
}

void TRichListLayouter::SetContainer(TRichListContainer* container) {
  if (container == container_) return;
  // Only controls still in the old container are detached; visible_ is walked as well as the
  // source because it can hold the "More" item, which is not a source item.
  if (container_) {
    // The controls placed in the old container's window leave it.
    auto detach = [old = container_](TRichItem& item) {
      if (item.HasControl() && item.Control().Container() == old) item.Control().SetContainer(nullptr);
    };
    for (TRichItem* item : visible_) detach(*item);
    if (source_)
      for (TRichItem* item : source_->Items()) detach(*item);
  }
  container_ = container;
  RequestLayout(true);
}

void TRichListLayouter::SetFirstIndex(int index) {
  if (index == firstIndex_) return;
  firstIndex_ = index;
  RequestLayout(true);
}

void TRichListLayouter::SetLastIndex(int index) {
  if (index == lastIndex_) return;
  lastIndex_ = index;
  RequestLayout(true);
}

void TRichListLayouter::SetOrigin(TRichPoint origin) {
  if (origin == origin_) return;
  origin_ = origin;
  RequestLayout(true);
}

void TRichListLayouter::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  RequestLayout(true);
}

void TRichListLayouter::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  RequestLayout(true);
}

void TRichListLayouter::Layout() {
  // Nothing runs unless a layout is pending and the container has a window; laying_ stops a nested
  // call from inside DoLayout or a handler.
  if (!pending_ || laying_ || !container_ || !container_->Control()) return;
  TFlagScope laying(laying_);
  // Disabled: with visible_ empty, FinishLayout hides every source item's control, and bounds_
  // keeps its last value.
  if (!enabled_) {
    visible_.clear();
    FinishLayout();
    pending_ = false;
    return;
  }
  const TRichPoint origin = EffectiveOrigin();
  // An empty rectangle at the origin; DoLayout moves right and bottom out, so a layout that places
  // nothing leaves bounds_ empty.
  bounds_ = {origin.x, origin.y, origin.x, origin.y};
  BeginLayout();
  visible_ = Candidates();
  for (TRichItem* item : visible_) item->SetInLayout(true);
  DoLayout();
  EndLayout();
  pending_ = false;
}

// RequestLayout(false) only clears the pending flag. A true request lays out at once only while
// the window shows; otherwise it waits for a later Layout().
void TRichListLayouter::RequestLayout(bool value) {
  pending_ = value;
  if (value && !laying_ && container_) {
    TRichContainerWindow* window = container_->Control();
    if (window && window->Showing()) {
      Layout();
      // A showing box keeps fitting its content.
      if (container_->HasLayouter() && &container_->Layouter() == this) container_->AdjustSize(bounds_);
    }
  }
}

std::vector<TRichItem*> TRichListLayouter::Candidates() {
  std::vector<TRichItem*> result;
  TRichList& source = Source();
  const int count = static_cast<int>(source.Count());
  // Example: 5 items with lastIndex_ -1 or 10 give last 4. A negative firstIndex_ starts at 0. An
  // empty list gives last -1, so the loop never runs.
  const int last = lastIndex_ < 0 ? count - 1 : std::min(lastIndex_, count - 1);
  for (int i = std::max(firstIndex_, 0); i <= last; ++i) {
    TRichItem& item = source[static_cast<size_t>(i)];
    item.Control();  // every candidate has its control
    if (item.Visible()) result.push_back(&item);
  }
  return result;
}

// The container is set before the bounds, so the rectangle is taken relative to that container's
// window.
void TRichListLayouter::Place(TRichItem& item, const TRichRect& rect) {
  TRichControl& control = item.Control();
  control.SetContainer(container_);
  control.SetBounds(rect);
  control.SetShown(true);
}

// With nothing shown, all four stats are 0. Otherwise the first item seeds min and max: widths 40,
// 60, 50 give minWidth 40 and maxWidth 60.
TRichListLayouter::TSizeStats TRichListLayouter::SizeStats() const {
  TSizeStats stats;
  bool first = true;
  for (TRichItem* item : visible_) {
    const TRichSize size = item->PreferredSize();
    if (first) {
      stats = {size.cx, size.cx, size.cy, size.cy};
      first = false;
      continue;
    }
    stats.minWidth = std::min(stats.minWidth, size.cx);
    stats.maxWidth = std::max(stats.maxWidth, size.cx);
    stats.minHeight = std::min(stats.minHeight, size.cy);
    stats.maxHeight = std::max(stats.maxHeight, size.cy);
  }
  return stats;
}

int TRichListLayouter::IndexOfVisible(const TRichItem& item) const {
  auto found = std::find(visible_.begin(), visible_.end(), &item);
  return found == visible_.end() ? -1 : static_cast<int>(found - visible_.begin());
}

// Only source items after the highest shown source index are hidden. If shown items sit at indexes
// 0, 2 and 3, items 4 onward are hidden and item 1 is left as it is.
void TRichListLayouter::FinishLayout() {
  if (!source_) return;
  TRichList& source = *source_;
  int lastShown = -1;
  for (TRichItem* item : visible_) lastShown = std::max(lastShown, source.IndexOf(*item));
  for (size_t i = static_cast<size_t>(lastShown + 1); i < source.Count(); ++i) {
    TRichItem& item = source[i];
    item.SetInLayout(false);
    if (item.HasControl()) item.Control().SetShown(false);
  }
}

void TRichListLayouter::NotifyItems(int value) {
  // Loops over a copy, so a handler that changes visible_ cannot invalidate the loop's iterators.
  for (TRichItem* item : std::vector<TRichItem*>(visible_))
    if (item->OnLayout) item->OnLayout(*item, value);
}

TRichItem* TRichListLayouter::First() const { return visible_.empty() ? nullptr : visible_.front(); }

TRichItem* TRichListLayouter::Last() const { return visible_.empty() ? nullptr : visible_.back(); }

TRichItem* TRichListLayouter::Prev(const TRichItem& item) const {
  const int index = IndexOfVisible(item);
  // An item that is not shown has index -1, so it has no previous item.
  return index > 0 ? visible_[static_cast<size_t>(index - 1)] : nullptr;
}

TRichItem* TRichListLayouter::Next(const TRichItem& item) const {
  const int index = IndexOfVisible(item);
  return index >= 0 && static_cast<size_t>(index + 1) < visible_.size() ? visible_[static_cast<size_t>(index + 1)]
                                                                         : nullptr;
}

int TRichListLayouter::AvailableWidth() const {
  // A nonzero width_ wins, even a negative one; with no container the result is width_, which is
  // then 0.
  if (width_ != 0 || !container_) return width_;
  TRichContainerWindow* window = container_->Control();
  return window ? window->ClientSize().cx : 0;
}

TRichItem* TRichListLayouter::Navigate(TRichItem* item, TRichDirection direction, bool wrap) {
  // An item that is not shown counts as no item, so it is handled as navigating from nowhere.
  TRichItem* current = item && IndexOfVisible(*item) >= 0 ? item : nullptr;
  TRichItem* result = nullptr;
  switch (direction) {
    case TRichDirection::Previous:
      result = current ? Prev(*current) : nullptr;
      if (!result && wrap) result = Last();
      return result;
    case TRichDirection::Next:
      result = current ? Next(*current) : nullptr;
      if (!result && wrap) result = First();
      return result;
    case TRichDirection::First:
      result = First();
      return !result && wrap ? Last() : result;
    case TRichDirection::Last:
      result = Last();
      return !result && wrap ? First() : result;
    case TRichDirection::Up:
      // From nowhere, Up enters at the last item and Down at the first. From a shown item the base
      // has no vertical neighbour and leaves that to subclasses.
      return current ? nullptr : Last();
    case TRichDirection::Down:
      return current ? nullptr : First();
    case TRichDirection::Left:
    case TRichDirection::Right:
      return nullptr;
  }
  return nullptr;
}

TRichItem* TRichListLayouter::ItemAt(TRichPoint client) {
  // Walks backwards, so where controls overlap the one placed later wins.
  for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
    TRichItem* item = *it;
    if (item->HasControl() && item->Control().Shown() && item->Control().Bounds().Contains(client)) return item;
  }
  return nullptr;
}

unsigned TRichListLayouter::EdgeFlags(TRichItem&) { return 0; }

bool TRichListLayouter::Contains(const TRichItem& item) const { return IndexOfVisible(item) >= 0; }

TRichItem* TRichListLayouter::ItemOfWindow(TRichWindowId window, const IRichWindowTree& tree) {
  for (auto it = visible_.rbegin(); it != visible_.rend(); ++it) {
    const TRichWindowId own = (*it)->WindowHandle();
    if (own == 0) continue;
    // Climbs from the given window through its ancestors until 0, so a focused child window deep
    // inside an item's control still finds that item.
    for (TRichWindowId w = window; w != 0; w = tree.ParentWindow(w))
      if (w == own) return *it;
  }
  return nullptr;
}

// ---- auto-expand ----

TRichListLayouterAutoExpand::TRichListLayouterAutoExpand() = default;

TRichListLayouterAutoExpand::~TRichListLayouterAutoExpand() = default;

TRichMenuItem& TRichListLayouterAutoExpand::MoreItem() {
  // Made once, then reused by every layout.
  if (!more_) more_ = CreateMoreItem();
  return *more_;
}

std::unique_ptr<TRichMenuItem> TRichListLayouterAutoExpand::CreateMoreItem() {
  auto more = std::make_unique<TRichMenuItem>();
  more->SetCaption(u"More");
  more->SetDescription(u"Show more items");
  more->SetShowArrow(true);
  more->SetHasSubList(true);
  more->MakeSubList(false);
  return more;
}

void TRichListLayouterAutoExpand::BeginLayout() {
  // Hides the previous layout's "More" before new candidates are taken; Expand shows it again only
  // if it is needed.
  if (more_ && more_->HasControl()) more_->Control().SetShown(false);
  moreShown_ = false;
}

void TRichListLayouterAutoExpand::Expand(int capacity) {
  TRichMenuItem& more = MoreItem();
  // Cleared each time so the overflow list holds only this layout's leftovers, not those of
  // earlier layouts.
  TRichList& overflow = more.MakeSubList(false);
  overflow.Clear();
  const std::vector<TRichItem*> candidates = visible_;
  visible_.clear();
  // Example: capacity 3 with 5 candidates shows c0, c1, "More", and the overflow gets c2, c3, c4.
  // With 3 candidates all show and there is no "More". A capacity of 0 or less shows nothing.
  if (capacity > 0) {
    const size_t n = static_cast<size_t>(capacity);
    if (candidates.size() > n) {
      visible_.assign(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(n));
      visible_[n - 1] = &more;
      for (size_t i = n - 1; i < candidates.size(); ++i) overflow.AddRef(*candidates[i]);
      more.SetInLayout(true);
      moreShown_ = true;
    } else {
      visible_ = candidates;
    }
  }
  if (!moreShown_) {
    more.SetInLayout(false);
    if (more.HasControl()) more.Control().SetShown(false);
  }
  // Runs before DoLayout places anything, so trailing source items are hidden first.
  FinishLayout();
}

void TRichListLayouterAutoExpand::FinishLayout() {
  TRichListLayouter::FinishLayout();
  if (!more_) return;
  if (!Enabled()) {
    moreShown_ = false;
    more_->SetInLayout(false);
    if (more_->HasControl()) more_->Control().SetShown(false);
  }
  // Unless "More" is in this layout, its control leaves the container window.
  if (!moreShown_ && more_->HasControl()) more_->Control().SetContainer(nullptr);
}

// ---- grid ----

TRichListLayouterGrid::TRichListLayouterGrid() : hGap_(RichScaled(8)), vGap_(RichScaled(8)) {}

// Each generated setter ignores an unchanged value and otherwise requests a new layout.
#define QV_GRID_SETTER(Name, member)              \
  void TRichListLayouterGrid::Set##Name(int value) { \
    if (value == member) return;                  \
    member = value;                               \
    RequestLayout(true);                          \
  }
QV_GRID_SETTER(Columns, columns_)
QV_GRID_SETTER(Rows, rows_)
QV_GRID_SETTER(CellWidth, cellWidth_)
QV_GRID_SETTER(CellHeight, cellHeight_)
QV_GRID_SETTER(HorizontalGap, hGap_)
QV_GRID_SETTER(VerticalGap, vGap_)
QV_GRID_SETTER(Order, order_)
#undef QV_GRID_SETTER

void TRichListLayouterGrid::DoLayout() {
  // With rows or columns at 0 or less the capacity is 0, Expand empties visible_, and the return
  // below skips placement.
  const int capacity = rows_ > 0 && columns_ > 0 ? rows_ * columns_ : 0;
  Expand(capacity);
  if (visible_.empty()) return;
  NotifyItems(1);
  const TSizeStats stats = SizeStats();
  // Example: with cellWidth_ 0 and preferred widths 40 and 60, every cell is 60 wide.
  cell_ = {cellWidth_ != 0 ? cellWidth_ : stats.maxWidth, cellHeight_ != 0 ? cellHeight_ : stats.maxHeight};
  const TRichPoint origin = EffectiveOrigin();
  int lastRow = 0, lastColumn = 0;
  for (size_t i = 0; i < visible_.size(); ++i) {
    const int index = static_cast<int>(i);
    // Reached only when rows_ and columns_ are positive, so the divisions are defined. Order 0 is
    // row-major: index 5 with 3 columns is row 1, column 2. Any other order is column-major: index
    // 12 with 10 rows is row 2, column 1.
    const int row = order_ == 0 ? index / columns_ : index % rows_;
    const int column = order_ == 0 ? index % columns_ : index / rows_;
    lastRow = std::max(lastRow, row);
    lastColumn = std::max(lastColumn, column);
    // Example: column 2, cell width 60, hGap_ 8 gives x = origin.x + 136.
    Place(*visible_[i], TRichRect::At({origin.x + column * (cell_.cx + hGap_), origin.y + row * (cell_.cy + vGap_)}, cell_));
  }
  // Covers the cells actually used: last column 2 gives 3*60 + 2*8 = 196 past origin.x.
  bounds_.right = origin.x + (lastColumn + 1) * cell_.cx + lastColumn * hGap_;
  bounds_.bottom = origin.y + (lastRow + 1) * cell_.cy + lastRow * vGap_;
}

TRichItem* TRichListLayouterGrid::Navigate(TRichItem* item, TRichDirection direction, bool wrap) {
  // The base handles Previous, Next, First and Last, and entry from nowhere; only a null result
  // falls through to the arrow logic.
  if (TRichItem* result = TRichListLayouter::Navigate(item, direction, wrap)) return result;
  const int shown = static_cast<int>(visible_.size());
  const int index = item ? IndexOfVisible(*item) : -1;
  // Any direction whose integer value is above 3 returns null here.
  if (shown == 0 || index < 0 || static_cast<int>(direction) > 3 || columns_ <= 0 || rows_ <= 0) return nullptr;
  int row = order_ == 0 ? index / columns_ : index % rows_;
  int column = order_ == 0 ? index % columns_ : index / rows_;
  // The limits are one past the cells in use.
  const int rowLimit = order_ == 0 ? shown / columns_ + 1 : std::min(rows_, shown) + 1;
  const int columnLimit = order_ == 0 ? std::min(columns_, shown) + 1 : shown / rows_ + 1;
  // coordinate points at the row or column the arrow moves, so the edge check below works for all
  // four arrows.
  int* coordinate = nullptr;
  int limit = 0;
  switch (direction) {
    case TRichDirection::Left: coordinate = &column, limit = columnLimit, --column; break;
    case TRichDirection::Right: coordinate = &column, limit = columnLimit, ++column; break;
    case TRichDirection::Up: coordinate = &row, limit = rowLimit, --row; break;
    case TRichDirection::Down: coordinate = &row, limit = rowLimit, ++row; break;
    default: return nullptr;
  }
  // Stepping off an edge gives null unless wrap is set; wrap jumps to the far end, limit - 1 or 0.
  if (*coordinate < 0) {
    if (!wrap) return nullptr;
    *coordinate = limit - 1;
  } else if (*coordinate >= limit) {
    if (!wrap) return nullptr;
    *coordinate = 0;
  }
  const int target = order_ == 0 ? row * columns_ + column : column * rows_ + row;
  // A target beyond the shown items, such as an empty trailing cell, gives null.
  return target >= 0 && target < shown ? visible_[static_cast<size_t>(target)] : nullptr;
}

unsigned TRichListLayouterGrid::EdgeFlags(TRichItem& item) {
  const int index = IndexOfVisible(item);
  // Edges are judged against the configured rows_ and columns_, not against how many cells are
  // filled.
  if (index < 0 || columns_ <= 0 || rows_ <= 0) return 0;
  const int row = order_ == 0 ? index / columns_ : index % rows_;
  const int column = order_ == 0 ? index % columns_ : index / rows_;
  unsigned flags = 0;
  if (column == 0) flags |= EdgeBit(TRichDirection::Left);
  if (row == 0) flags |= EdgeBit(TRichDirection::Up);
  if (column == columns_ - 1) flags |= EdgeBit(TRichDirection::Right);
  if (row == rows_ - 1) flags |= EdgeBit(TRichDirection::Down);
  return flags;
}

// ---- flow ----

TRichListLayouterFlow::TRichListLayouterFlow() : gap_(RichScaled(8)) {}

void TRichListLayouterFlow::SetGap(int value) {
  if (value == gap_) return;
  gap_ = value;
  RequestLayout(true);
}

std::unique_ptr<TRichMenuItem> TRichListLayouterFlow::CreateMoreItem() {
  auto more = TRichListLayouterAutoExpand::CreateMoreItem();
  more->SetShowDescription(false);
  return more;
}

void TRichListLayouterFlow::DoLayout() {
  // Runs before any preferred width is read below.
  NotifyItems(1);
  // Room for "More" is always held back. Example: width 300, "More" 40 gives 260. Widths of 100
  // with gap 8 sum to 108, then 216, then 324, which breaks with count 2. Expand(3) then shows all
  // of 3 items, or c0, c1, "More" for 4 or more.
  const int available = AvailableWidth() - MoreItem().PreferredSize().cx;
  int sum = 0;
  int count = 0;
  for (TRichItem* item : visible_) {
    sum += item->PreferredSize().cx + gap_;
    if (sum > available) break;
    ++count;
  }
  Expand(count + 1);
  // Every control gets the height of the tallest shown item, "More" included.
  const int height = SizeStats().maxHeight;
  const TRichPoint origin = EffectiveOrigin();
  int left = origin.x;
  for (TRichItem* item : visible_) {
    const int width = item->PreferredSize().cx;
    Place(*item, TRichRect::At({left, origin.y}, {width, height}));
    left += width + gap_;
  }
  // left has already moved past a trailing gap, so the bounds include one gap after the last item.
  bounds_.right = left;
  bounds_.bottom = origin.y + height;
}

TRichItem* TRichListLayouterFlow::Navigate(TRichItem* item, TRichDirection direction, bool wrap) {
  // A single row, so the arrows become sequential moves: Right and Down go to the next item, Left
  // and Up to the previous.
  switch (direction) {
    case TRichDirection::Right:
    case TRichDirection::Down:
      return TRichListLayouter::Navigate(item, TRichDirection::Next, wrap);
    case TRichDirection::Left:
    case TRichDirection::Up:
      return TRichListLayouter::Navigate(item, TRichDirection::Previous, wrap);
    default:
      return TRichListLayouter::Navigate(item, direction, wrap);
  }
}

unsigned TRichListLayouterFlow::EdgeFlags(TRichItem& item) {
  const int index = IndexOfVisible(item);
  if (index < 0) return 0;
  // Up and Down are always edges in one row; Left is an edge only at the first item and Right only
  // at the last.
  unsigned flags = EdgeBit(TRichDirection::Up) | EdgeBit(TRichDirection::Down);
  if (index == 0) flags |= EdgeBit(TRichDirection::Left);
  if (static_cast<size_t>(index) + 1 == visible_.size()) flags |= EdgeBit(TRichDirection::Right);
  return flags;
}

// ---- compound ----

TRichListCompoundLayouter::TRichListCompoundLayouter() = default;

TRichListCompoundLayouter::~TRichListCompoundLayouter() = default;

void TRichListCompoundLayouter::AddChild(std::unique_ptr<TRichListLayouter> child) {
  // A child without a source takes the compound's list, which creates the compound's owned list if
  // needed.
  if (!child->HasSource()) child->SetSource(&Source());
  if (!child->Container()) child->SetContainer(Container());
  children_.push_back(std::move(child));
  RequestLayout(true);
}

void TRichListCompoundLayouter::SetContainer(TRichListContainer* container) {
  TRichListContainer* previous = Container();
  // Children that followed the compound's container, or had none, move to the new one; the rest
  // keep their own.
  for (auto& child : children_)
    if (!child->Container() || child->Container() == previous) child->SetContainer(container);
  TRichListLayouter::SetContainer(container);
}

void TRichListCompoundLayouter::DoLayout() {
  std::vector<TRichItem*> shown;
  TRichRect bounds;
  bool first = true;
  for (auto& child : children_) {
    // Only children in the compound's window get its origin as their offset; the others place in
    // their own window's coordinates.
    if (child->Container() == Container()) child->SetPlacementOffset(EffectiveOrigin());
    // If the window shows, the request already lays the child out and the Layout() call finds
    // nothing pending; otherwise Layout() does the work.
    child->RequestLayout(true);
    child->Layout();
    // Disabled children are still laid out, which hides their items, but add nothing to the bounds
    // or the shown list.
    if (!child->Enabled()) continue;
    bounds = first ? child->Bounds() : UnionRect(bounds, child->Bounds());
    first = false;
    shown.insert(shown.end(), child->Visible().begin(), child->Visible().end());
  }
  // With no enabled child, bounds_ keeps the empty rectangle at the origin that Layout set.
  if (!first) bounds_ = bounds;
  visible_ = std::move(shown);
}

void TRichListCompoundLayouter::FinishLayout() {
  // Replaces the base version, so trailing source items are not hidden here. When the compound is
  // disabled, each child's last shown items are hidden.
  if (!Enabled())
    for (auto& child : children_)
      for (TRichItem* item : child->Visible())
        if (item->HasControl()) item->Control().SetShown(false);
}

TRichListLayouter* TRichListCompoundLayouter::ChildOf(const TRichItem& item) const {
  // The first enabled child in order that shows the item wins.
  for (auto& child : children_)
    if (child->Enabled() && child->Contains(item)) return child.get();
  return nullptr;
}

namespace {

// The gap between the facing sides of two rectangles, going from one in a direction.
int FacingGap(const TRichRect& from, const TRichRect& to, TRichDirection direction) {
  // Negative when the rectangles overlap or the target lies behind. Example: from.right 100 and
  // to.left 120 give a Right gap of 20.
  switch (direction) {
    case TRichDirection::Left: return from.left - to.right;
    case TRichDirection::Right: return to.left - from.right;
    case TRichDirection::Up: return from.top - to.bottom;
    case TRichDirection::Down: return to.top - from.bottom;
    default: return -1;
  }
}

// Overlap across the direction; touching edges count.
bool OverlapsAcross(const TRichRect& a, const TRichRect& b, TRichDirection direction) {
  // Checks the axis crossing the movement: horizontal spans for Up and Down, vertical spans for
  // Left and Right.
  if (direction == TRichDirection::Up || direction == TRichDirection::Down)
    return a.left <= b.right && b.left <= a.right;
  return a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

TRichItem* TRichListCompoundLayouter::Navigate(TRichItem* item, TRichDirection direction, bool wrap) {
  // Non-arrow moves, and moves from nowhere, run over the merged visible_ list, which holds the
  // children's items in child order.
  if (static_cast<int>(direction) > 3 || !item) return TRichListLayouter::Navigate(item, direction, wrap);
  TRichListLayouter* child = ChildOf(*item);
  if (!child) return nullptr;
  // Only an item on its child's edge in that direction can cross to another child; any other item
  // moves within its child.
  if (child->EdgeFlags(*item) & EdgeBit(direction)) {
    TRichListLayouter* nearest = nullptr;
    int nearestGap = std::numeric_limits<int>::max();
    for (auto& other : children_) {
      if (other.get() == child || !other->Enabled() || other->Visible().empty()) continue;
      const int gap = FacingGap(child->Bounds(), other->Bounds(), direction);
      // A negative gap means the other child overlaps or lies behind, so it is skipped; the
      // smallest gap at or above 0 wins.
      if (gap >= 0 && gap < nearestGap) {
        nearest = other.get();
        nearestGap = gap;
      }
    }
    if (nearest) {
      const TRichRect from = item->Control().Bounds();
      // The first item in the nearest child's order that overlaps across is taken, not the closest
      // one. If none overlaps, the move stays in the current child.
      for (TRichItem* candidate : nearest->Visible())
        if (candidate->HasControl() && OverlapsAcross(from, candidate->Control().Bounds(), direction)) return candidate;
    }
  }
  return child->Navigate(item, direction, wrap);
}

TRichItem* TRichListCompoundLayouter::ItemAt(TRichPoint client) {
  // The last enabled child with a hit wins, so later children act as if on top.
  TRichItem* found = nullptr;
  for (auto& child : children_)
    if (child->Enabled())
      if (TRichItem* item = child->ItemAt(client)) found = item;
  return found;
}

unsigned TRichListCompoundLayouter::EdgeFlags(TRichItem& item) {
  TRichListLayouter* child = ChildOf(item);
  return child ? child->EdgeFlags(item) : 0;
}

bool TRichListCompoundLayouter::Contains(const TRichItem& item) const { return ChildOf(item) != nullptr; }

TRichItem* TRichListCompoundLayouter::ItemOfWindow(TRichWindowId window, const IRichWindowTree& tree) {
  // Unlike ItemAt, the first enabled child in order that has a match wins.
  for (auto& child : children_)
    if (child->Enabled())
      if (TRichItem* item = child->ItemOfWindow(window, tree)) return item;
  return nullptr;
}

void TRichListCompoundLayouter::NotifyItems(int value) {
  // Each item is reached through the enabled child that shows it, not through the compound's
  // merged list.
  for (auto& child : children_)
    if (child->Enabled()) child->NotifyItems(value);
}

}  // namespace quillora
