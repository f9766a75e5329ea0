/*
 * Builds the selector's compound layouter of three children (a 1 x 1 grid holding the quick input
 * edit item, a flow of most used items and the action grid) and places them in the popup box.
 * Arrange first fixes the action grid's column count from the work area's width. It then lays the
 * optional sections out from the top under the title, each behind its label, fits the action rows
 * into the height that is left and lays the whole compound out again. The returned placement gives
 * labels, title, cell figures, client size and a screen position, centred on the work area unless
 * a point is given.
 */
#include "ui/rich_list/selector_layout.h"

#include <algorithm>

#include "ui/rich_list/rich_toolkit.h"

namespace quillora {

int ClampSelectorColumns(int columns) { return std::clamp(columns, 1, 10); }

int ClampSelectorRows(int rows) { return std::clamp(rows, 1, 50); }

// The action section is always present; candidates given suppress both optional sections whatever
// the settings say. Example: input and most used both visible gives 4 | 1 | 2 = 7 without
// candidates and only 4 with them.
unsigned SelectorSections(const TSelectorSettings& settings, bool candidatesGiven) {
  unsigned sections = kSelectorActionSection;
  if (!candidatesGiven) {
    if (settings.inputBoxVisible) sections |= kSelectorInputSection;
    if (settings.mostUsedVisible) sections |= kSelectorMostUsedSection;
  }
  return sections;
}

// Clamped first, so 0 counts as one column (300) and 20 as ten (150).
int SelectorCellWidth(int columnCount) {
  const int columns = ClampSelectorColumns(columnCount);
  if (columns == 1) return 300;
  return columns <= 3 ? 200 : 150;
}

TSelectorLayout::TSelectorLayout() : compound_(std::make_unique<TRichListCompoundLayouter>()) {
  auto input = std::make_unique<TRichListLayouterGrid>();
  input->SetColumns(1);
  input->SetRows(1);
  inputItem_ = &input->Source().Add(std::make_unique<TRichEditBoxItem>());
  auto mostUsed = std::make_unique<TRichListLayouterFlow>();
  mostUsed->Source();
  auto actions = std::make_unique<TRichListLayouterGrid>();
  actions->SetCellWidth(RichScaled(150));
  // A cell height of 0 holds until Arrange sets the measured height.
  actions->SetCellHeight(0);
  actions->Source();
  inputGrid_ = &compound_->Add(std::move(input));
  mostUsedFlow_ = &compound_->Add(std::move(mostUsed));
  actionGrid_ = &compound_->Add(std::move(actions));
}

TSelectorLayout::~TSelectorLayout() = default;

TRichListPopupContainer& TSelectorLayout::Box() {
  TRichListPopupContainer& box = boxList_.PopupContainer();
  // The layouter is set only when the box has none or a different one, so repeated calls leave an
  // installed compound alone.
  if (!box.HasLayouter() || &box.Layouter() != compound_.get()) box.SetLayouter(*compound_);
  return box;
}

TRichList& TSelectorLayout::MostUsedItems() { return mostUsedFlow_->Source(); }

TRichList& TSelectorLayout::ActionItems() { return actionGrid_->Source(); }

namespace {

void LayOut(TRichListLayouter& layouter) {
  layouter.RequestLayout(true);
  layouter.Layout();
}

}  // namespace

TSelectorPlacement TSelectorLayout::Arrange(const TSelectorSettings& settings, bool candidatesGiven,
                                            const TSelectorMeasures& measures, const TRichRect& workArea,
                                            std::optional<TRichPoint> at) {
  TRichListPopupContainer& box = Box();
  box.Control();  // the window the layouts measure in
  TSelectorPlacement placement;
  placement.sections = SelectorSections(settings, candidatesGiven);
  // Even when the settings enable it, the most used section is dropped while it has no items,
  // which also leaves its label unset.
  if (MostUsedItems().Empty()) placement.sections &= ~kSelectorMostUsedSection;
  const bool input = placement.sections & kSelectorInputSection;
  const bool mostUsed = placement.sections & kSelectorMostUsedSection;

  // Item style: descriptions and tips on the action items; the most used show captions only.
  for (TRichItem* item : ActionItems().Items())
    if (auto* menu = dynamic_cast<TRichMenuItem*>(item)) {
      menu->SetShowDescription(settings.showDescription);
      menu->SetShowTip(settings.showTip);
    }
  for (TRichItem* item : MostUsedItems().Items())
    if (auto* menu = dynamic_cast<TRichMenuItem*>(item)) {
      menu->SetShowDescription(false);
      menu->SetShowTip(false);
    }

  const int inset = TRichListDefaultPopupContainer::Inset();
  const int columns = ClampSelectorColumns(settings.columnCount);
  const int rows = ClampSelectorRows(settings.rowCount);
  placement.cellWidth = RichScaled(SelectorCellWidth(columns));
  placement.cellHeight = measures.cellHeight;
  actionGrid_->SetCellWidth(placement.cellWidth);
  actionGrid_->SetCellHeight(placement.cellHeight);
  // Columns fit the work area's width whatever is above; rows are fitted below.
  placement.columns = std::clamp(workArea.Width() / (placement.cellWidth + actionGrid_->HorizontalGap()), 1, columns);
  actionGrid_->SetColumns(placement.columns);
  actionGrid_->SetRows(rows);
  inputGrid_->SetEnabled(input);
  mostUsedFlow_->SetEnabled(mostUsed);

  // The children's origins are relative to the box's border and margin (the compound's
  // origin); y runs in the box. They are laid out one by one before the compound is.
  for (size_t i = 0; i < compound_->ChildCount(); ++i) compound_->Child(i).SetPlacementOffset(compound_->Origin());
  // Subtracting the inset turns a y counted in the box into the children's origin coordinates.
  auto placeChild = [&](TRichListLayouter& child, int y) { child.SetOrigin({0, y - inset}); };
  // A first layout with the provisional row count, only to learn the grid's width, which the upper
  // sections then take on.
  LayOut(*actionGrid_);
  int gridWidth = actionGrid_->Bounds().Width();

  int y = RichScaled(kSelectorTitleHeight) + 1;
  // Places a label at the scaled left margin and returns its bottom less one pixel, so the section
  // below starts on the label's last row.
  auto placeLabel = [&](int section, int top) {
    placement.labels[static_cast<size_t>(section)] =
        TRichRect::At({RichScaled(kSelectorLabelLeft), top}, measures.labels[static_cast<size_t>(section)]);
    return top + measures.labels[static_cast<size_t>(section)].cy - 1;
  };
  if (input) {
    y = placeLabel(0, y);
    placeChild(*inputGrid_, y);
    inputGrid_->SetCellWidth(gridWidth);
    LayOut(*inputGrid_);
    y = inputGrid_->Bounds().bottom + RichScaled(kSelectorSectionGap);
  }
  if (mostUsed) {
    y = placeLabel(1, y);
    placeChild(*mostUsedFlow_, y);
    mostUsedFlow_->SetWidth(gridWidth);
    LayOut(*mostUsedFlow_);
    y = mostUsedFlow_->Bounds().bottom + RichScaled(kSelectorSectionGap);
  }
  y = placeLabel(2, y);
  // Rows fill what is left under the actions label. Example: height 800, y 200, cells 40 high with
  // a gap of 4 gives 600 / 44 = 13, clamped to a setting of 8.
  placement.rows = std::clamp((workArea.Height() - y) / (placement.cellHeight + actionGrid_->VerticalGap()), 1, rows);
  actionGrid_->SetRows(placement.rows);
  placeChild(*actionGrid_, y);
  LayOut(*actionGrid_);
  // The width is read again after the final layout and handed to the upper sections, so all three
  // sections share one width.
  gridWidth = actionGrid_->Bounds().Width();
  inputGrid_->SetCellWidth(gridWidth);
  mostUsedFlow_->SetWidth(gridWidth);

  // The compound is laid out last, after its children, and its bounds size the box.
  LayOut(*compound_);
  box.AdjustSize(compound_->Bounds());
  // A box without a window gives a zero size, which also makes the centring below use the work
  // area's middle.
  placement.clientSize = box.Control() ? box.Control()->ClientSize() : TRichSize{};
  // Example: a work area from 0 to 1920 and a client 400 wide gives a left edge of (1920 - 400) /
  // 2 = 760.
  placement.position = at ? *at
                          : TRichPoint{workArea.left + (workArea.Width() - placement.clientSize.cx) / 2,
                                       workArea.top + (workArea.Height() - placement.clientSize.cy) / 2};
  for (auto& label : placement.labels)
    if (label) *label = TRichRect::At({(placement.clientSize.cx - label->Width()) / 2, label->top}, label->Size());
  placement.title = {0, 0, placement.clientSize.cx, RichScaled(kSelectorTitleHeight)};
  return placement;
}

}  // namespace quillora
