/*
 * Keeps the stack of open popup boxes and the list of registered containers, tracks the selected,
 * pressed and hovered items, and turns key, mouse, idle and deactivation events into selecting,
 * navigating, opening and closing. Creating a manager makes it the current one, and destroying it
 * gives that role back to the one before. Containers report through BeforeShow, PopupShown and
 * PopupClosed. Hiding a box normally calls PopupClosed back, so CloseAbove and CloseAll re-enter
 * it under the closingAbove_ and closingAll_ flags. The host's event hooks stay on while any box
 * is open or any container is registered.
 */
#include "ui/rich_list/rich_box_manager.h"

#include <algorithm>
#include <optional>

#include "framework/scope_guard.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"

namespace quillora {
namespace {

TRichBoxManager*& CurrentManager() {
  static TRichBoxManager* current = nullptr;
  return current;
}

TRichWindowId HandleOf(TRichListContainer& container) {
  TRichContainerWindow* window = container.Control();
  return window ? window->Handle() : 0;
}

}  // namespace

// The previous current manager is kept so that the destructor can restore it.
TRichBoxManager::TRichBoxManager(IRichBoxHost& host) : host_(host), previous_(CurrentManager()) {
  CurrentManager() = this;
}

TRichBoxManager::~TRichBoxManager() {
  // When a newer manager is current, it stays current.
  if (CurrentManager() == this) CurrentManager() = previous_;
}

TRichBoxManager* TRichBoxManager::Current() { return CurrentManager(); }

void TRichBoxManager::Forget(const TRichItem& item) {
  if (selected_ == &item) selected_ = nullptr;
  if (pressed_ == &item) pressed_ = nullptr;
  if (hover_ == &item) hover_ = nullptr;
}

void TRichBoxManager::Forget(const TRichListContainer& container) {
  std::erase(stack_, &container);
  std::erase(registered_, &container);
}

void TRichBoxManager::Register(TRichListContainer& container) {
  // Registering a container twice keeps one entry.
  if (std::find(registered_.begin(), registered_.end(), &container) == registered_.end())
    registered_.push_back(&container);
  UpdateHooks();
}

void TRichBoxManager::Unregister(TRichListContainer& container) {
  std::erase(registered_, &container);
  UpdateHooks();
}

void TRichBoxManager::UpdateHooks() {
  const bool wanted = !stack_.empty() || !registered_.empty();
  // The host is called only when the wanted state changes; a second registration while the hooks
  // are on makes no call.
  if (wanted == hooks_) return;
  hooks_ = wanted;
  host_.SetEventHooks(wanted);
}

bool TRichBoxManager::BoxHolds(TRichListPopupContainer& box, const TRichItem& item) const {
  return box.HasLayouter() && box.Layouter().Contains(item);
}

TRichListContainer* TRichBoxManager::ContainerOfItem(const TRichItem& item) const {
  // The open boxes are searched from the top down, so the innermost box that shows the item wins,
  // and registered containers come after them.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (BoxHolds(**it, item)) return *it;
  for (TRichListContainer* container : registered_)
    if (container->HasLayouter() && container->Layouter().Contains(item)) return container;
  return nullptr;
}

TRichListContainer* TRichBoxManager::ContainerOfWindow(TRichWindowId window) const {
  // Walks from the window up through its parents, so a child control inside a box finds that box;
  // at each level open boxes are checked top first.
  for (TRichWindowId w = window; w != 0; w = host_.ParentWindow(w)) {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
      if (HandleOf(**it) == w) return *it;
    for (TRichListContainer* container : registered_)
      if (HandleOf(*container) == w) return container;
  }
  return nullptr;
}

void TRichBoxManager::BeforeShow(TRichListPopupContainer& box) {
  // A box whose parent item sits in an open box closes the boxes above that one, so the new box
  // stacks on it. A box without a parent item closes every open box.
  if (!stack_.empty()) {
    if (TRichItem* parent = box.List().ParentItem()) {
      for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
        if (BoxHolds(**it, *parent)) {
          if (*it != Top()) CloseAbove(**it);
          break;
        }
    } else {
      CloseAll();
    }
  }
  // Input state and cursor are saved only when the first box opens.
  if (stack_.empty()) {
    host_.SaveInputState();
    savedCursor_ = host_.CursorPos();
  }
}

void TRichBoxManager::PopupShown(TRichListPopupContainer& box) {
  host_.SetRichHints(true);
  TRichListPopupContainer* below = Top();
  if (std::find(stack_.begin(), stack_.end(), &box) == stack_.end()) stack_.push_back(&box);
  UpdateHooks();
  host_.ForceForeground(HandleOf(box));
  if (below && below != &box)
    if (TRichContainerWindow* window = below->Control()) {
      window->SetTopOfStack(false);
      window->Repaint();
    }
  if (TRichContainerWindow* window = box.Control()) window->SetTopOfStack(true);
  // With the time at 0, the next move never counts as fast.
  lastMoveMs_ = 0;
}

void TRichBoxManager::PopupClosed(TRichListPopupContainer& box) {
  // A box that is not on the stack, such as one already reported closed, is ignored.
  if (std::find(stack_.begin(), stack_.end(), &box) == stack_.end()) return;
  CloseAbove(box);
  if (Top() == &box) stack_.pop_back();
  if (TRichContainerWindow* window = box.Control()) window->SetTopOfStack(false);
  if (stack_.empty()) {
    ClearSelection();
  } else if (!closingAll_ && !closingAbove_) {
    TRichListPopupContainer& top = *Top();
    host_.ForceForeground(HandleOf(top));
    if (TRichContainerWindow* window = top.Control()) {
      window->SetTopOfStack(true);
      window->Repaint();
    }
    // When nothing is selected, or the selection was inside the closed box, the item that opened
    // the box becomes selected again.
    if (!selected_ || BoxHolds(box, *selected_))
      if (TRichItem* parent = box.List().ParentItem()) Select(parent);
  }
  // A selected or pressed item that no open box or registered container shows any more is dropped.
  DropInvisibleItems();
  if (stack_.empty()) {
    host_.RestoreInputState();
    host_.SetRichHints(false);
  } else {
    // The focus stays only with the selected item of the boxes left.
    host_.RemoveKeyboardFocus();
    if (selected_) selected_->SetFocused(true);
  }
  UpdateHooks();
}

void TRichBoxManager::DropInvisibleItems() {
  if (selected_ && !ContainerOfItem(*selected_)) {
    TRichItem* dropped = std::exchange(selected_, nullptr);
    dropped->SetSelected(false);
    dropped->SetFocused(false);
  }
  if (pressed_ && !ContainerOfItem(*pressed_)) pressed_ = nullptr;
}

void TRichBoxManager::CloseAbove(TRichListPopupContainer& box) {
  // Re-entry from PopupClosed during this loop, a box that is not open, and a box that is already
  // the top all return at once.
  if (closingAbove_ || std::find(stack_.begin(), stack_.end(), &box) == stack_.end()) return;
  if (Top() == &box) return;
  {
    TFlagScope closing(closingAbove_);
    while (Top() && Top() != &box) {
      TRichListPopupContainer* top = Top();
      top->Hide();
      // Hiding normally pops the box through PopupClosed; popping here keeps the loop from running
      // forever when that call does not come.
      if (Top() == top) stack_.pop_back();  // a box whose hiding did not report back
    }
  }
  if (!closingAll_ && Top() == &box) {
    host_.ForceForeground(HandleOf(box));
    if (TRichContainerWindow* window = box.Control()) {
      window->SetTopOfStack(true);
      window->Repaint();
    }
  }
}

void TRichBoxManager::CloseAll() {
  if (stack_.empty() || closingAll_) return;
  TFlagScope closing(closingAll_);
  // Hiding the bottom box normally reaches PopupClosed, which closes everything above it through
  // CloseAbove.
  TRichListPopupContainer* bottom = stack_.front();
  bottom->Hide();
  if (!stack_.empty() && stack_.front() == bottom) PopupClosed(*bottom);
}

void TRichBoxManager::Select(TRichItem* item) {
  if (item) {
    // The box holding the item becomes the top.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
      if (BoxHolds(**it, *item)) {
        // Even when the item is already selected, the box that holds it becomes the top.
        if (*it != Top()) CloseAbove(**it);
        break;
      }
  }
  TRichItem* old = selected_;
  if (old == item) return;
  if (old) {
    old->SetSelected(false);
    old->SetFocused(false);
  }
  selected_ = item;
  if (item) {
    // Keyboard focus is taken from every window, so only the selected item shows focus.
    host_.RemoveKeyboardFocus();
    item->SetSelected(true);
    item->SetFocused(true);
  }
}

void TRichBoxManager::ClearSelection() { Select(nullptr); }

void TRichBoxManager::ActivateItem(TRichItem& item) {
  if (item.OpensSubList()) {
    item.OpenSubList();
    return;
  }
  // Boxes close before the click, so the click runs with no box open.
  CloseAll();
  item.Click();
}

TRichListContainer* TRichBoxManager::NavigationContainer() {
  if (TRichListPopupContainer* top = Top()) {
    // While boxes are open, navigation happens in the top box, and a selection outside it is
    // cleared so navigation starts afresh there.
    if (selected_ && !BoxHolds(*top, *selected_)) ClearSelection();
    return top;
  }
  return selected_ ? ContainerOfItem(*selected_) : nullptr;
}

void TRichBoxManager::Navigate(TRichDirection direction) {
  TRichListContainer* container = NavigationContainer();
  if (!container || !container->HasLayouter()) return;
  // Left wraps only in the first box (in a sub-box it is the way back to the parent).
  const bool wrap = direction != TRichDirection::Left || !container->IsPopup() ||
                    (!stack_.empty() && container == stack_.front());
  TRichItem* result = container->Layouter().Navigate(selected_, direction, wrap);
  if (result && result != selected_) Select(result);
}

bool TRichBoxManager::KeyDown(unsigned key, TRichShift shift, bool) {
  using namespace rich_keys;
  if (key == kMenu) {
    // A lone Alt is remembered for KeyUp, and any other key down forgets it, so Alt+X does not
    // close or clear.
    altPressed_ = true;
    return false;
  }
  altPressed_ = false;
  if (key == kLWin || key == kRWin || key == kApps) {
    CloseAll();
    return true;
  }
  // The selected item gets the first chance at every key, so an item can take the keys listed
  // below.
  if (selected_ && selected_->HandleKey(key, shift)) return true;
  const bool alt = Has(shift, TRichShift::Alt);
  const bool plain = shift == TRichShift::None;
  const bool ctrlOnly = shift == TRichShift::Ctrl;
  switch (key) {
    case kEscape:
      if (!plain) return false;
      if (TRichListPopupContainer* top = Top())
        top->Hide();
      else
        ClearSelection();
      return true;
    case kReturn:
    case kSpace: {
      if (alt) return false;
      const uint8_t bit = key == kReturn ? kRichActivateByEnter : kRichActivateBySpace;
      if (selected_ && (selected_->ActivationKeys() & bit)) {
        ActivateItem(*selected_);
        return true;
      }
      // A key that activates nothing is still swallowed while boxes are open.
      return AnyOpen();
    }
    default:
      break;
  }
  std::optional<TRichDirection> direction;
  if (plain || ctrlOnly) {
    switch (key) {
      case kLeft: direction = TRichDirection::Left; break;
      case kUp: direction = TRichDirection::Up; break;
      case kRight: direction = TRichDirection::Right; break;
      case kDown: direction = TRichDirection::Down; break;
      default: break;
    }
  }
  if (ctrlOnly) {
    switch (key) {
      // Ctrl+J, I, L and K are a second set of arrows; for example Ctrl+K moves down.
      case kJ: direction = TRichDirection::Left; break;
      case kI: direction = TRichDirection::Up; break;
      case kL: direction = TRichDirection::Right; break;
      case kK: direction = TRichDirection::Down; break;
      default: break;
    }
  }
  if (key == kTab && plain) direction = TRichDirection::Next;
  if (key == kTab && shift == TRichShift::Shift) direction = TRichDirection::Previous;
  if (key == kHome && plain) direction = TRichDirection::First;
  if (key == kEnd && plain) direction = TRichDirection::Last;
  if (!direction) return false;
  // Navigation keys are taken only when a box is open or an item is selected.
  if (!AnyOpen() && !selected_) return false;
  Navigate(*direction);
  return true;
}

bool TRichBoxManager::KeyUp(unsigned key, TRichShift, bool systemKey) {
  using namespace rich_keys;
  // Alt pressed and released with no key in between closes the boxes, or clears the selection when
  // none is open.
  if (key == kMenu && altPressed_) {
    altPressed_ = false;
    if (AnyOpen())
      CloseAll();
    else
      ClearSelection();
    return true;
  }
  if (key == kF10 && systemKey) {
    CloseAll();
    return true;
  }
  return false;
}

TRichItem* TRichBoxManager::ItemUnder(TRichPoint screen, TRichListContainer** container) {
  TRichListContainer* found = ContainerOfWindow(host_.OwnWindowAt(screen));
  if (container) *container = found;
  if (!found) return nullptr;
  TRichContainerWindow* window = found->Control();
  if (!window) return nullptr;
  const TRichPoint origin = window->ClientOrigin();
  // Example: screen point (500, 300) with client origin (420, 250) gives the item at (80, 50).
  return found->ItemAt({screen.x - origin.x, screen.y - origin.y});
}

bool TRichBoxManager::Mouse(TRichMouseEvent event, TRichPoint screen) {
  TRichListContainer* container = nullptr;
  TRichItem* item = ItemUnder(screen, &container);
  switch (event) {
    case TRichMouseEvent::NonClientDown:
      // A press on a title bar or border outside the boxes closes them, and the message still goes
      // on.
      if (AnyOpen() && !(container && container->IsPopup())) CloseAll();
      return false;
    case TRichMouseEvent::LeftDown:
      if (!container) {
        CloseAll();
        return false;
      }
      pressed_ = item;
      Select(item);
      // A press on an empty spot of a box closes the boxes above it.
      if (!item && container->IsPopup()) CloseAbove(static_cast<TRichListPopupContainer&>(*container));
      return item && item->WindowHandle() == 0;
    case TRichMouseEvent::LeftUp: {
      TRichItem* pressed = std::exchange(pressed_, nullptr);
      if (pressed && item == pressed && (pressed->ActivationKeys() & kRichActivateByClick)) {
        // drawn is read before activation, because activating can close the boxes.
        const bool drawn = pressed->WindowHandle() == 0;
        ActivateItem(*pressed);
        return drawn;
      }
      return false;
    }
    case TRichMouseEvent::Move: {
      // A repeated move to the same point does nothing, so the hover timer keeps running.
      if (screen == lastMouse_) return false;
      lastMouse_ = screen;
      const uint64_t now = host_.NowMs();
      if (item != hover_) {
        hover_ = item;
        hoverSince_ = now;
        hoverOpened_ = false;
      }
      // Example: two moves 120 ms apart over a box below the top yield the thread once.
      if (container && now - lastMoveMs_ < kFastMoveMs && container != Top()) host_.YieldThread();
      lastMoveMs_ = now;
      if (item && item != selected_) Select(item);
      return false;
    }
  }
  return false;
}

void TRichBoxManager::Idle() {
  const TRichWindowId focus = host_.FocusedWindow();
  if (focus != lastFocus_) {
    lastFocus_ = focus;
    if (TRichListContainer* container = ContainerOfWindow(focus)) {
      if (container->HasLayouter())
        if (TRichItem* owner = container->Layouter().ItemOfWindow(focus, host_); owner && owner != selected_)
          Select(owner);
    } else if (selected_) {
      TRichListContainer* holder = ContainerOfItem(*selected_);
      // Focus outside every container clears a selection held by a registered container, but not
      // one held by an open box.
      if (holder && !holder->IsPopup()) ClearSelection();
    }
  }
  // Example: hovering since 1000 ms, at 1301 ms the sub-list opens once, and only if the cursor is
  // still over the item.
  if (hover_ && !hoverOpened_ && host_.NowMs() - hoverSince_ > kHoverDelayMs && hover_->OpensSubList()) {
    if (ItemUnder(host_.CursorPos(), nullptr) == hover_) {
      hoverOpened_ = true;
      hover_->OpenSubList();
    }
  }
}

void TRichBoxManager::Deactivated(bool otherProcess) {
  // Losing the activation to a window of this process keeps the boxes open.
  if (otherProcess) CloseAll();
}

}  // namespace quillora
