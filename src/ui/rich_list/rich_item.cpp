/*
 * Implements item controls, items and the lists that hold them. A control keeps its bounds, shown
 * state and container. An item makes its control through the toolkit and its sub-list on first
 * request, and Activate either shows the sub-list's box beside the item or fires the click
 * handlers. A list keeps its order in items_ and, when owning, the items themselves in owned_. A
 * list that does not own records itself in each item's refLists_ so that a dying item can leave
 * it, and every change asks the observing layouters for a new layout.
 */
#include "ui/rich_list/rich_item.h"

#include <algorithm>

#include "framework/exception.h"
#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_layouter.h"
#include "ui/rich_list/rich_toolkit.h"

namespace quillora {

// Equal bounds return early, so placing a control where it already is costs the toolkit nothing;
// SetShown and SetContainer do the same.
void TRichControl::SetBounds(const TRichRect& bounds) {
  if (bounds == bounds_) return;
  bounds_ = bounds;
  Apply();
}

void TRichControl::SetShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  Apply();
}

void TRichControl::SetContainer(TRichListContainer* container) {
  if (container == container_) return;
  container_ = container;
  Apply();
}

// Before SetPreferredSize and any layout the bounds are all zero, so the answer is 0 by 0.
TRichSize TRichControl::PreferredSize() const { return preferred_ ? *preferred_ : bounds_.Size(); }

TRichItem::TRichItem() = default;

TRichItem::~TRichItem() {
  // The sub-list's box closes (it may select this item on closing) before the manager forgets it.
  subList_.reset();
  // Lists that only refer to the item must not keep a dangling entry.
  // Lists are emptied from the back (see Clear), so the item is usually the last entry there.
  for (TRichList* list : std::vector<TRichList*>(refLists_)) {
    // Checking the back first makes the usual case one pop; otherwise std::erase scans the list
    // and drops every entry for this item.
    if (!list->items_.empty() && list->items_.back() == this)
      list->items_.pop_back();
    else
      std::erase(list->items_, this);
  }
  if (TRichBoxManager* manager = TRichBoxManager::Current()) manager->Forget(*this);
}

// The owning flag counts only on creation: after MakeSubList(false) this returns that non-owning
// list.
TRichList& TRichItem::SubList() { return MakeSubList(true); }

TRichList& TRichItem::MakeSubList(bool owning) {
  if (!subList_) subList_ = std::make_unique<TRichList>(owning, this);
  return *subList_;
}

void TRichItem::SetHasSubList(bool value) {
  hasSubList_ = value;
  if (control_) control_->ContentChanged();
}

bool TRichItem::OpensSubList() const { return hasSubList_ || (subList_ && !subList_->Empty()); }

// Only the owning list is told, so layouters observing a list that merely refers to the item get
// no new layout.
void TRichItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (list_) list_->Changed();
}

TRichControl& TRichItem::Control() {
  if (!control_) control_ = CreateControl();
  return *control_;
}

std::unique_ptr<TRichControl> TRichItem::CreateControl() { return RichToolkit().CreateControl(*this); }

void TRichItem::SetSelected(bool value) { selected_ = value; }

void TRichItem::SetFocused(bool value) { focused_ = value; }

void TRichItem::Click() {
  if (OnClick) OnClick(*this);
}

bool TRichItem::HandleKey(unsigned, TRichShift) { return false; }

TRichSize TRichItem::PreferredSize() { return Control().PreferredSize(); }

TRichWindowId TRichItem::WindowHandle() { return 0; }

void TRichItem::Activate() {
  if (OpensSubList())
    OpenSubList();
  else
    Click();
}

void TRichItem::OpenSubList() {
  TRichListPopupContainer& box = SubList().PopupContainer();
  if (box.Showing()) return;
  TRichListContainer* container = Control().Container();
  if (!container) return;  // not shown anywhere: nothing to open beside
  // The rectangle is taken before OnOpenSubList, and ShowNextTo lays the box out after it, so
  // items the handler adds are shown.
  const TRichRect parent = container->ScreenRectOf(*this);
  if (OnOpenSubList) OnOpenSubList(*this);
  box.ShowNextTo(parent);
}

TRichWindowId TRichWinControlItem::WindowHandle() { return Control().WindowHandle(); }

void TRichWinControlItem::SetFocused(bool value) {
  TRichItem::SetFocused(value);
  if (value) Control().TakeFocus();
}

TRichEditBoxItem::TRichEditBoxItem() { SetActivationKeys(kRichActivateByEnter); }

// Assumes the control came from CreateEditControl, as this class's CreateControl makes it; a
// subclass making another kind of control breaks this cast.
TRichEditControl& TRichEditBoxItem::EditControl() { return static_cast<TRichEditControl&>(Control()); }

WideString TRichEditBoxItem::Text() { return EditControl().Text(); }

void TRichEditBoxItem::SetText(const WideString& text) { EditControl().SetText(text); }

// OnClick runs first, then OnTextEntered gets the text as it stands after OnClick.
void TRichEditBoxItem::Click() {
  TRichWinControlItem::Click();
  if (OnTextEntered) OnTextEntered(Text());
}

std::unique_ptr<TRichControl> TRichEditBoxItem::CreateControl() { return RichToolkit().CreateEditControl(*this); }

void TRichMenuItem::SetCaption(const WideString& text) {
  caption_ = text;
  Changed();
}

void TRichMenuItem::SetDescription(const WideString& text) {
  description_ = text;
  Changed();
}

void TRichMenuItem::SetShowDescription(bool value) {
  showDescription_ = value;
  Changed();
}

void TRichMenuItem::SetIcons(int large, int small) {
  largeIcon_ = large;
  smallIcon_ = small;
  Changed();
}

void TRichMenuItem::SetShowArrow(bool value) {
  showArrow_ = value;
  Changed();
}

void TRichMenuItem::SetSelected(bool value) {
  TRichItem::SetSelected(value);
  if (HasControl()) Control().SetHighlighted(value);
}

std::unique_ptr<TRichControl> TRichMenuItem::CreateControl() { return RichToolkit().CreateMenuControl(*this); }

// Only repaints an existing control; the list's Changed is not called, so no new layout follows.
void TRichMenuItem::Changed() {
  if (HasControl()) Control().ContentChanged();
}

TRichList::TRichList(bool owning, TRichItem* parentItem) : owning_(owning), parentItem_(parentItem) {}

TRichList::~TRichList() {
  // The box goes while the items it shows still exist; then layouters lose this source and items
  // drop this list from refLists_ before owned items are freed.
  popup_.reset();
  for (TRichListLayouter* observer : std::vector<TRichListLayouter*>(observers_))
    if (&observer->Source() == this) observer->SetSource(nullptr);
  for (TRichItem* item : items_) std::erase(item->refLists_, this);
  items_.clear();
  DestroyOwned();
}

void TRichList::DestroyOwned() {
  // Last first: an item leaves the lists that refer to it (a "More" list holds the tail of
  // this one in the same order) from their back, so thousands of items go in linear time.
  while (!owned_.empty()) owned_.pop_back();
}

int TRichList::IndexOf(const TRichItem& item) const {
  auto found = std::find(items_.begin(), items_.end(), &item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void TRichList::AddOwned(std::unique_ptr<TRichItem> item) {
  if (!owning_) throw Exception("A rich list that does not own its items was given one to own.");
  item->list_ = this;
  items_.push_back(item.get());
  owned_.push_back(std::move(item));
  Changed();
}

void TRichList::AddRef(TRichItem& item) { InsertRef(items_.size(), item); }

void TRichList::InsertRef(size_t index, TRichItem& item) {
  if (owning_) {
    // An owning list takes back only an item it parked while reshuffling.
    const bool parked = std::any_of(owned_.begin(), owned_.end(), [&](const auto& p) { return p.get() == &item; });
    // Parked means still in owned_ but gone from items_, as Remove leaves an item while
    // reshuffling; anything else is refused.
    if (!parked || IndexOf(item) >= 0)
      throw Exception("A rich list that owns its items was given one it cannot own.");
    item.list_ = this;
  } else {
    item.refLists_.push_back(this);
  }
  // The index is clamped: inserting at 10 into three items appends as the fourth.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(std::min(index, items_.size())), &item);
  Changed();
}

void TRichList::Remove(TRichItem& item) {
  const int index = IndexOf(item);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  if (owning_) {
    // Outside a reshuffle this frees the item, so item must not be used after this line.
    if (reshuffle_ == 0) std::erase_if(owned_, [&](const auto& p) { return p.get() == &item; });
  } else {
    std::erase(item.refLists_, this);
  }
  Changed();
}

void TRichList::Clear() {
  if (items_.empty()) return;
  if (owning_) {
    if (reshuffle_ == 0) {
      items_.clear();
      DestroyOwned();
    } else {
      items_.clear();
    }
  } else {
    for (TRichItem* item : items_) std::erase(item->refLists_, this);
    items_.clear();
  }
  Changed();
}

void TRichList::Move(size_t from, size_t to) {
  if (from >= items_.size() || to >= items_.size() || from == to) return;
  TRichItem* item = items_[from];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
  // Erase then insert makes to the final index: Move(0, 2) on A B C gives B C A.
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), item);
  Changed();
}

void TRichList::BeginReshuffle() { ++reshuffle_; }

void TRichList::EndReshuffle() {
  // An EndReshuffle without a matching begin is ignored; the last one frees every owned item not
  // placed back in items_.
  if (reshuffle_ == 0) return;
  if (--reshuffle_ == 0 && owning_)
    std::erase_if(owned_, [&](const auto& p) { return IndexOf(*p) < 0; });
}

TRichListPopupContainer& TRichList::PopupContainer() {
  // The factory is read only when the box is first made; setting it later leaves an existing box
  // in place.
  if (!popup_) popup_ = containerFactory_ ? containerFactory_(*this) : std::make_unique<TRichListDefaultPopupContainer>(*this);
  return *popup_;
}

void TRichList::AddObserver(TRichListLayouter& layouter) {
  if (std::find(observers_.begin(), observers_.end(), &layouter) == observers_.end()) observers_.push_back(&layouter);
}

void TRichList::RemoveObserver(TRichListLayouter& layouter) { std::erase(observers_, &layouter); }

void TRichList::Changed() {
  // Iterates a copy so a layouter may add or remove observers while handling RequestLayout.
  for (TRichListLayouter* observer : std::vector<TRichListLayouter*>(observers_)) observer->RequestLayout(true);
}

}  // namespace quillora
