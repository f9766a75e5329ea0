#pragma once
// Layouters: exchangeable strategies that pick the items of a list to show (FirstIndex ..
// LastIndex, only visible items), place their controls in the container's window and
// navigate among them. Auto-expanding layouters put a "More" item in the last place when not
// all items fit, holding the rest in its sub-list.
#include <memory>
#include <vector>

#include "ui/rich_list/rich_geometry.h"

namespace quillora {

class TRichItem;
class TRichList;
class TRichMenuItem;
class TRichListContainer;

// The window tree, for finding the item that owns a focused child window.
class IRichWindowTree {
 public:
  virtual ~IRichWindowTree() = default;
  // The parent (or owner) of a window; 0 at the top.
  virtual TRichWindowId ParentWindow(TRichWindowId window) const = 0;
};

class TRichListLayouter {
 public:
  TRichListLayouter();
  virtual ~TRichListLayouter();
  TRichListLayouter(const TRichListLayouter&) = delete;
  TRichListLayouter& operator=(const TRichListLayouter&) = delete;

  // The items to show: given from outside (not owned), or made (owned) on first request.
  TRichList& Source();
  void SetSource(TRichList* source);
  bool HasSource() const { return source_ != nullptr; }
  // The items shown by the last layout, in order (not owned).
  const std::vector<TRichItem*>& Visible() const { return visible_; }
  TRichListContainer* Container() const { return container_; }
  virtual void SetContainer(TRichListContainer* container);
  int FirstIndex() const { return firstIndex_; }
  void SetFirstIndex(int index);
  // -1: to the end of Source.
  int LastIndex() const { return lastIndex_; }
  void SetLastIndex(int index);
  TRichPoint Origin() const { return origin_; }
  void SetOrigin(TRichPoint origin);
  // 0: the container window's client width.
  int Width() const { return width_; }
  void SetWidth(int width);
  // The rectangle the last layout covered.
  const TRichRect& Bounds() const { return bounds_; }
  bool Pending() const { return pending_; }
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  // Performs a requested layout now (when the container has a window).
  void Layout();
  // Marks a layout as requested and performs it at once while the container's window shows.
  virtual void RequestLayout(bool value);

  // The item in a direction from the given one (none: from nowhere), or none.
  virtual TRichItem* Navigate(TRichItem* item, TRichDirection direction, bool wrap);
  // The last shown item whose control contains the point (client coordinates).
  virtual TRichItem* ItemAt(TRichPoint client);
  virtual unsigned EdgeFlags(TRichItem& item);
  virtual bool Contains(const TRichItem& item) const;
  // The last shown item whose window is the given one or one of its ancestors.
  virtual TRichItem* ItemOfWindow(TRichWindowId window, const IRichWindowTree& tree);
  // Hides the controls of the Source items after the last shown one.
  virtual void FinishLayout();
  // Calls each shown item's OnLayout with the value.
  virtual void NotifyItems(int value);

  TRichItem* First() const;
  TRichItem* Last() const;
  TRichItem* Prev(const TRichItem& item) const;
  TRichItem* Next(const TRichItem& item) const;

  // The client width available: Width, or the container window's client width.
  int AvailableWidth() const;

  // Set by a compound while it lays out a child sharing its container.
  void SetPlacementOffset(TRichPoint offset) { offset_ = offset; }

 protected:
  virtual void DoLayout() {}
  virtual void BeginLayout() {}
  virtual void EndLayout() {}
  // Source items FirstIndex..LastIndex that are visible, in order.
  std::vector<TRichItem*> Candidates();
  // Places an item's control in the container's window at a rectangle relative to the window.
  void Place(TRichItem& item, const TRichRect& rect);
  struct TSizeStats {
    int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
  };
  TSizeStats SizeStats() const;
  // Origin plus the offset a compound gives: where placing starts in the window.
  TRichPoint EffectiveOrigin() const { return {origin_.x + offset_.x, origin_.y + offset_.y}; }
  int IndexOfVisible(const TRichItem& item) const;

  std::vector<TRichItem*> visible_;
  TRichRect bounds_;

 private:
  TRichList* source_ = nullptr;
  std::unique_ptr<TRichList> ownedSource_;
  TRichListContainer* container_ = nullptr;
  int firstIndex_ = 0;
  int lastIndex_ = -1;
  TRichPoint origin_;
  TRichPoint offset_;
  int width_ = 0;
  bool pending_ = false;
  bool enabled_ = true;
  bool laying_ = false;
};

// Adds the "More" item when not all items fit.
class TRichListLayouterAutoExpand : public TRichListLayouter {
 public:
  TRichListLayouterAutoExpand();
  ~TRichListLayouterAutoExpand() override;
  // Made on first need by CreateMoreItem: caption "More", description "Show more items", the
  // arrow shown, a sub-list that does not own its items.
  TRichMenuItem& MoreItem();
  bool HasMoreItem() const { return more_ != nullptr; }
  bool MoreShown() const { return moreShown_; }
  void FinishLayout() override;

 protected:
  virtual std::unique_ptr<TRichMenuItem> CreateMoreItem();
  void BeginLayout() override;
  // Shows at most capacity items; when more exist, the last place goes to "More" whose
  // sub-list gets the item it replaced and all that follow.
  void Expand(int capacity);

 private:
  std::unique_ptr<TRichMenuItem> more_;
  bool moreShown_ = false;
};

// Items in cells of a grid, row by row (Order 0) or column by column (Order 1).
class TRichListLayouterGrid : public TRichListLayouterAutoExpand {
 public:
  TRichListLayouterGrid();
  int Columns() const { return columns_; }
  void SetColumns(int value);
  int Rows() const { return rows_; }
  void SetRows(int value);
  // 0: the largest control's size.
  int CellWidth() const { return cellWidth_; }
  void SetCellWidth(int value);
  int CellHeight() const { return cellHeight_; }
  void SetCellHeight(int value);
  int HorizontalGap() const { return hGap_; }
  void SetHorizontalGap(int value);
  int VerticalGap() const { return vGap_; }
  void SetVerticalGap(int value);
  int Order() const { return order_; }
  void SetOrder(int value);
  // The cell size the last layout used.
  TRichSize CellSize() const { return cell_; }

  TRichItem* Navigate(TRichItem* item, TRichDirection direction, bool wrap) override;
  unsigned EdgeFlags(TRichItem& item) override;

 protected:
  void DoLayout() override;

 private:
  int columns_ = 1;
  int rows_ = 10;
  int cellWidth_ = 0;
  int cellHeight_ = 0;
  int hGap_;
  int vGap_;
  int order_ = 1;
  TRichSize cell_;
};

// Items left to right on one line, as many as fit the width; the rest go to "More".
class TRichListLayouterFlow : public TRichListLayouterAutoExpand {
 public:
  TRichListLayouterFlow();
  int Gap() const { return gap_; }
  void SetGap(int value);
  TRichItem* Navigate(TRichItem* item, TRichDirection direction, bool wrap) override;
  unsigned EdgeFlags(TRichItem& item) override;

 protected:
  void DoLayout() override;
  std::unique_ptr<TRichMenuItem> CreateMoreItem() override;

 private:
  int gap_;
};

// Child layouters laid out in order, navigated as one: arrows cross from a child's edge to
// the nearest child on that side.
class TRichListCompoundLayouter : public TRichListLayouter {
 public:
  TRichListCompoundLayouter();
  ~TRichListCompoundLayouter() override;
  // Adds an owned child; it shares the compound's Source unless it has its own, and its
  // container unless it has one.
  template <class T>
  T& Add(std::unique_ptr<T> child) {
    T& added = *child;
    AddChild(std::unique_ptr<TRichListLayouter>(std::move(child)));
    return added;
  }
  size_t ChildCount() const { return children_.size(); }
  TRichListLayouter& Child(size_t index) const { return *children_[index]; }

  void SetContainer(TRichListContainer* container) override;
  TRichItem* Navigate(TRichItem* item, TRichDirection direction, bool wrap) override;
  TRichItem* ItemAt(TRichPoint client) override;
  unsigned EdgeFlags(TRichItem& item) override;
  bool Contains(const TRichItem& item) const override;
  TRichItem* ItemOfWindow(TRichWindowId window, const IRichWindowTree& tree) override;
  void NotifyItems(int value) override;
  void FinishLayout() override;
  // The enabled child showing the item.
  TRichListLayouter* ChildOf(const TRichItem& item) const;

 protected:
  void DoLayout() override;

 private:
  void AddChild(std::unique_ptr<TRichListLayouter> child);
  std::vector<std::unique_ptr<TRichListLayouter>> children_;
};

}  // namespace quillora
