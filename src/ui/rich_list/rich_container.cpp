#include "ui/rich_list/rich_container.h"

#include <algorithm>

#include "framework/exception.h"
#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/rich_layouter.h"
#include "ui/rich_list/rich_toolkit.h"

namespace quillora {
namespace {

TRichBoxManager& Manager() {
  TRichBoxManager* manager = TRichBoxManager::Current();
  if (!manager) throw Exception("A rich list box was shown before the box manager was made.");
  return *manager;
}

// One coordinate of a box: the preferred place, else the fallback, else centred; then kept
// inside the work area (a box larger than the work area starts at its near edge).
int PlaceAxis(int preferred, int fallback, int size, int low, int high) {
  int at = preferred;
  if (at + size > high) {
    at = fallback;
    if (at < low) at = low + (high - low - size) / 2;
  }
  at = std::min(at, high - size);
  return std::max(at, low);
}

}  // namespace

void TRichContainerWindow::SetClientSize(TRichSize size) {
  const TRichRect bounds = TRichRect::At(bounds_.TopLeft(), size);
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Apply();
}

void TRichContainerWindow::MoveTo(TRichPoint screen) {
  const TRichRect bounds = TRichRect::At(screen, bounds_.Size());
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Apply();
}

void TRichContainerWindow::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Apply();
}

void TRichContainerWindow::Show() { showing_ = true; }

void TRichContainerWindow::Hide() { showing_ = false; }

TRichListContainer::TRichListContainer(TRichList& list) : list_(list) {
  if (TRichBoxManager* manager = TRichBoxManager::Current()) {
    manager->Register(*this);
    registered_ = true;
  }
}

TRichListContainer::TRichListContainer(TRichList& list, TPopupTag) : list_(list) {}

TRichListContainer::~TRichListContainer() {
  if (TRichBoxManager* manager = TRichBoxManager::Current()) {
    if (registered_) manager->Unregister(*this);
    manager->Forget(*this);
  }
  // Controls must not point at a window that goes away: the list's items, and what a layouter
  // given from outside places (it lets go of its items when it loses its container).
  for (TRichItem* item : list_.Items())
    if (item->HasControl() && item->Control().Container() == this) item->Control().SetContainer(nullptr);
  if (layouter_ && layouter_->Container() == this) layouter_->SetContainer(nullptr);
}

TRichListLayouter& TRichListContainer::Layouter() {
  if (!layouter_) {
    std::unique_ptr<TRichListLayouter> created = CreateLayouter();
    if (!created) throw Exception("A rich list container has no layouter.");
    SetLayouter(std::move(created));
  }
  return *layouter_;
}

void TRichListContainer::SetLayouter(TRichListLayouter& layouter) {
  if (layouter_ && layouter_ != &layouter && layouter_->Container() == this) layouter_->SetContainer(nullptr);
  if (ownedLayouter_.get() != &layouter) ownedLayouter_.reset();
  layouter_ = &layouter;
  if (!layouter.HasSource()) layouter.SetSource(&list_);
  layouter.SetContainer(this);
}

void TRichListContainer::SetLayouter(std::unique_ptr<TRichListLayouter> layouter) {
  TRichListLayouter& given = *layouter;
  SetLayouter(given);
  ownedLayouter_ = std::move(layouter);
}

TRichContainerWindow* TRichListContainer::Control() {
  if (!control_) {
    ownedControl_ = CreateControl();
    control_ = ownedControl_.get();
  }
  return control_;
}

void TRichListContainer::SetControl(TRichContainerWindow& window) {
  if (ownedControl_.get() != &window) ownedControl_.reset();
  control_ = &window;
}

void TRichListContainer::SetControl(std::unique_ptr<TRichContainerWindow> window) {
  TRichContainerWindow& given = *window;
  SetControl(given);
  ownedControl_ = std::move(window);
}

void TRichListContainer::Refresh() {
  if (control_) control_->Repaint();
}

TRichItem* TRichListContainer::ItemAt(TRichPoint client) { return layouter_ ? layouter_->ItemAt(client) : nullptr; }

TRichRect TRichListContainer::ScreenRectOf(TRichItem& item) {
  const TRichRect bounds = item.Control().Bounds();
  TRichContainerWindow* window = Control();
  if (!window) return bounds;
  const TRichPoint origin = window->ClientOrigin();
  return bounds.Offset(origin.x, origin.y);
}

std::unique_ptr<TRichContainerWindow> TRichListContainer::CreateControl() { return nullptr; }

std::unique_ptr<TRichListLayouter> TRichListContainer::CreateLayouter() { return nullptr; }

TRichListPopupContainer::TRichListPopupContainer(TRichList& list) : TRichListContainer(list, TPopupTag{}) {}

TRichListPopupContainer::~TRichListPopupContainer() {
  // A box that goes away while open closes first, so that the input state comes back.
  TRichBoxManager* manager = TRichBoxManager::Current();
  if (manager && std::find(manager->Stack().begin(), manager->Stack().end(), this) != manager->Stack().end()) Hide();
}

void TRichListPopupContainer::BeforeShow() {
  if (TRichContainerWindow* window = Control()) window->SetEnabled(true);
  Manager().BeforeShow(*this);
}

void TRichListPopupContainer::ShowAt(TRichPoint screen) {
  ShowPlaced(screen, screen);
}

void TRichListPopupContainer::ShowNextTo(const TRichRect& parent) {
  ShowPlaced({parent.right - 1, parent.top}, {parent.left + 1, parent.bottom + 1});
}

void TRichListPopupContainer::ShowPlaced(TRichPoint preferred, TRichPoint fallbackEdge) {
  TRichBoxManager& manager = Manager();
  TRichContainerWindow* window = Control();
  if (!window) throw Exception("A rich list box has no window to show.");
  BeforeShow();
  TRichListLayouter& layouter = Layouter();
  layouter.RequestLayout(true);
  layouter.Layout();
  AdjustSize(layouter.Bounds());
  const TRichSize size = window->ClientSize();
  // ShowAt falls back to ending at its point, ShowNextTo to ending at the parent item's other
  // side (overlapping it by one pixel).
  const TRichPoint fallback{fallbackEdge.x - size.cx, fallbackEdge.y - size.cy};
  const TRichRect work = manager.Host().WorkAreaAt(preferred);
  window->MoveTo({PlaceAxis(preferred.x, fallback.x, size.cx, work.left, work.right),
                  PlaceAxis(preferred.y, fallback.y, size.cy, work.top, work.bottom)});
  layouter.NotifyItems(1);
  window->Show();
  manager.PopupShown(*this);
}

void TRichListPopupContainer::Hide() {
  TRichBoxManager* manager = TRichBoxManager::Current();
  TRichContainerWindow* window = Control();
  if (manager) {
    // The boxes opened from this one go first, top down.
    manager->CloseAbove(*this);
    // The box below becomes the foreground window first, so that hiding activates nothing else.
    const auto& stack = manager->Stack();
    auto at = std::find(stack.begin(), stack.end(), this);
    if (at != stack.end() && at != stack.begin())
      if (TRichContainerWindow* below = (*(at - 1))->Control()) manager->Host().ForceForeground(below->Handle());
  }
  if (window && window->Showing()) window->Hide();
  if (manager) manager->PopupClosed(*this);
}

bool TRichListPopupContainer::Showing() {
  TRichContainerWindow* window = Control();
  return window && window->Showing();
}

void TRichListDefaultPopupContainer::SetLayouter(TRichListLayouter& layouter) {
  layouter.SetOrigin({Inset(), Inset()});
  TRichListPopupContainer::SetLayouter(layouter);
}

void TRichListDefaultPopupContainer::AdjustSize(const TRichRect& content) {
  TRichContainerWindow* window = Control();
  if (!window) return;
  const int inset = Inset();
  // The content starts at the inset (or below a title the owner puts above it): the window
  // reaches past its far edges by the inset.
  window->SetClientSize({std::max(content.right, inset + RichScaled(kMinContentWidth)) + inset,
                         std::max(content.bottom, inset + RichScaled(kMinContentHeight)) + inset});
}

int TRichListDefaultPopupContainer::Inset() { return RichScaled(kBorder + kMargin); }

std::unique_ptr<TRichContainerWindow> TRichListDefaultPopupContainer::CreateControl() {
  return RichToolkit().CreateBoxWindow(*this);
}

std::unique_ptr<TRichListLayouter> TRichListDefaultPopupContainer::CreateLayouter() {
  return std::make_unique<TRichListLayouterGrid>();
}

}  // namespace quillora
