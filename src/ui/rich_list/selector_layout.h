#pragma once
// The layout of the action selector's box: a title line over up to three sections (the quick
// input box, the most recently used actions, the action grid), fitted to the work area of the
// monitor it opens on. Platform-free: the windowing side measures the labels and a sample
// item at the system DPI, makes the items' controls and shows the box.
#include <array>
#include <optional>

#include "framework/wide_string.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_geometry.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/rich_layouter.h"

namespace quillora {

// Sections and the bits that select them.
constexpr unsigned kSelectorInputSection = 1;
constexpr unsigned kSelectorMostUsedSection = 2;
constexpr unsigned kSelectorActionSection = 4;

constexpr char16_t kSelectorTitle[] = u"Please select an action";
// The section labels, in section order (input, most used, actions).
constexpr std::array<const char16_t*, 3> kSelectorLabels = {u"quick input box:", u"most recently used:", u"actions"};

// Figures at 96 DPI.
constexpr int kSelectorTitleHeight = 14;
constexpr int kSelectorInputWidth = 200;
constexpr int kSelectorLabelLeft = 4;
constexpr int kSelectorSectionGap = 8;

// The preferences the selector follows.
struct TSelectorSettings {
  bool inputBoxVisible = false;
  bool mostUsedVisible = false;
  bool showDescription = true;
  bool showTip = false;
  int columnCount = 2;
  int rowCount = 8;
};

// Counts brought into range: columns 1-10, rows 1-50.
int ClampSelectorColumns(int columns);
int ClampSelectorRows(int rows);
// The sections shown: candidates given drop the input box and the most used actions.
unsigned SelectorSections(const TSelectorSettings& settings, bool candidatesGiven);
// The action grid's cell width at 96 DPI: 300 for one column, 200 up to 3, 150 from 4.
int SelectorCellWidth(int columnCount);

// What the windowing side measured, in device pixels.
struct TSelectorMeasures {
  // A sample action item (caption and a two-line description, or the caption alone).
  int cellHeight = 0;
  // The section labels (sized to their text), in section order.
  std::array<TRichSize, 3> labels{};
};

// Where things go; rectangles in the box's client coordinates.
struct TSelectorPlacement {
  unsigned sections = 0;  // as shown: the most used section is left out while it is empty
  TRichRect title;
  std::array<std::optional<TRichRect>, 3> labels;  // in section order; none: hidden
  int columns = 0;
  int rows = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  TRichSize clientSize;
  // Where the box goes on the screen (ShowAt then keeps it inside the work area).
  TRichPoint position;
};

class TSelectorLayout {
 public:
  TSelectorLayout();
  ~TSelectorLayout();
  TSelectorLayout(const TSelectorLayout&) = delete;
  TSelectorLayout& operator=(const TSelectorLayout&) = delete;

  // The box that shows the selector; its layouter is the compound below.
  TRichListPopupContainer& Box();
  // Three children in this order: the input grid (1 x 1), the most used flow, the action grid.
  TRichListCompoundLayouter& Layouter() { return *compound_; }
  TRichListLayouterGrid& InputGrid() { return *inputGrid_; }
  TRichListLayouterFlow& MostUsedFlow() { return *mostUsedFlow_; }
  TRichListLayouterGrid& ActionGrid() { return *actionGrid_; }
  TRichEditBoxItem& InputItem() { return *inputItem_; }
  // The items of the sections (owned by their layouters): fill before Arrange.
  TRichList& MostUsedItems();
  TRichList& ActionItems();

  // Sets the sections up and places everything for a box on the given work area, at a point
  // (opened from the monitor window: the cursor) or centred.
  TSelectorPlacement Arrange(const TSelectorSettings& settings, bool candidatesGiven,
                             const TSelectorMeasures& measures, const TRichRect& workArea,
                             std::optional<TRichPoint> at = std::nullopt);

 private:
  // The compound outlives the box, whose container refers to it.
  std::unique_ptr<TRichListCompoundLayouter> compound_;
  TRichList boxList_;
  TRichListLayouterGrid* inputGrid_;
  TRichListLayouterFlow* mostUsedFlow_;
  TRichListLayouterGrid* actionGrid_;
  TRichEditBoxItem* inputItem_;
};

}  // namespace quillora
