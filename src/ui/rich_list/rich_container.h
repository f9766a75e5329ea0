#pragma once
// Containers: a window plus the layouter that places a list's items in it. Popup containers
// are the boxes of the cascade; other containers (a panel in a window) register with the box
// manager so that its keys and mouse reach them too.
#include <memory>

#include "ui/rich_list/rich_geometry.h"

namespace quillora {

class TRichItem;
class TRichList;
class TRichListLayouter;
class TRichListContainer;

// A container's window as the framework sees it. The base remembers its state; the
// windowing side overrides Apply and the operations that touch the real window.
class TRichContainerWindow {
 public:
  explicit TRichContainerWindow(TRichListContainer& container) : container_(container) {}
  virtual ~TRichContainerWindow() = default;
  TRichContainerWindow(const TRichContainerWindow&) = delete;
  TRichContainerWindow& operator=(const TRichContainerWindow&) = delete;

  TRichListContainer& Container() const { return container_; }
  // The window's rectangle on the screen; a box has no caption or frame of the system, so its
  // client area is the whole window.
  const TRichRect& ScreenBounds() const { return bounds_; }
  TRichSize ClientSize() const { return bounds_.Size(); }
  // The screen position of the client area's (0, 0).
  virtual TRichPoint ClientOrigin() const { return bounds_.TopLeft(); }
  bool Showing() const { return showing_; }
  bool Enabled() const { return enabled_; }

  void SetClientSize(TRichSize size);
  void MoveTo(TRichPoint screen);
  void SetEnabled(bool enabled);
  // Shows the window without activating it (the manager brings it to the front).
  virtual void Show();
  // Hides the window; a box hides while the thread's other windows are disabled, so that
  // nothing else is activated, and re-enables exactly those it disabled.
  virtual void Hide();
  // The box is (or is no more) the top of the popup stack: its border changes colour.
  virtual void SetTopOfStack(bool) {}
  virtual void Repaint() {}
  virtual TRichWindowId Handle() const { return 0; }

 protected:
  // Bounds or enabled state changed.
  virtual void Apply() {}

 private:
  TRichListContainer& container_;
  TRichRect bounds_;
  bool showing_ = false;
  bool enabled_ = true;
};

class TRichListContainer {
 public:
  // A container that is not a popup registers with the box manager for its lifetime.
  explicit TRichListContainer(TRichList& list);
  virtual ~TRichListContainer();
  TRichListContainer(const TRichListContainer&) = delete;
  TRichListContainer& operator=(const TRichListContainer&) = delete;

  TRichList& List() const { return list_; }
  // Made on first request by CreateLayouter; its Source is the list and its Container this.
  virtual TRichListLayouter& Layouter();
  // A layouter given from outside (not owned), or owned when handed over.
  virtual void SetLayouter(TRichListLayouter& layouter);
  void SetLayouter(std::unique_ptr<TRichListLayouter> layouter);
  bool HasLayouter() const { return layouter_ != nullptr; }
  // Made on first request by CreateControl; none when the container makes none.
  virtual TRichContainerWindow* Control();
  virtual void SetControl(TRichContainerWindow& window);
  void SetControl(std::unique_ptr<TRichContainerWindow> window);
  // Sizes the window to hold the content rectangle the layout covered.
  virtual void AdjustSize(const TRichRect&) {}
  virtual void Refresh();
  // The item under a point of the window's client area.
  virtual TRichItem* ItemAt(TRichPoint client);
  virtual bool IsPopup() const { return false; }
  virtual void BeforeShow() {}
  // The item's control's rectangle on the screen.
  TRichRect ScreenRectOf(TRichItem& item);

 protected:
  struct TPopupTag {};
  TRichListContainer(TRichList& list, TPopupTag);
  // None in the base.
  virtual std::unique_ptr<TRichContainerWindow> CreateControl();
  virtual std::unique_ptr<TRichListLayouter> CreateLayouter();

 private:
  TRichList& list_;
  bool registered_ = false;
  TRichListLayouter* layouter_ = nullptr;
  std::unique_ptr<TRichListLayouter> ownedLayouter_;
  TRichContainerWindow* control_ = nullptr;
  std::unique_ptr<TRichContainerWindow> ownedControl_;
};

// A box of the cascade.
class TRichListPopupContainer : public TRichListContainer {
 public:
  explicit TRichListPopupContainer(TRichList& list);
  ~TRichListPopupContainer() override;
  bool IsPopup() const override { return true; }
  // Enables the window and lets the manager close the boxes this one replaces.
  void BeforeShow() override;
  // A top-level box at a screen point, kept inside the work area of the monitor holding it.
  void ShowAt(TRichPoint screen);
  // A sub-list's box beside its parent item's rectangle (screen coordinates): right of it
  // overlapping by one pixel, else left of it.
  void ShowNextTo(const TRichRect& parent);
  void Hide();
  bool Showing();

 private:
  void ShowPlaced(TRichPoint preferred, TRichPoint fallbackEdge);
};

// The box every list gets unless told otherwise: a grid in a window with a border of 1 and a
// margin of 2 (at 96 DPI), at least 75 by 12 inside.
class TRichListDefaultPopupContainer : public TRichListPopupContainer {
 public:
  using TRichListPopupContainer::TRichListPopupContainer;
  using TRichListPopupContainer::SetLayouter;
  // Every layouter of the box starts at the border and margin.
  void SetLayouter(TRichListLayouter& layouter) override;
  static constexpr int kBorder = 1, kMargin = 2, kMinContentWidth = 75, kMinContentHeight = 12;
  void AdjustSize(const TRichRect& content) override;
  // Border + margin at the toolkit's DPI.
  static int Inset();

 protected:
  std::unique_ptr<TRichContainerWindow> CreateControl() override;
  std::unique_ptr<TRichListLayouter> CreateLayouter() override;
};

}  // namespace quillora
