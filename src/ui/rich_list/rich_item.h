#pragma once
// Items of the rich list popups and the lists that hold them. The visual part of an item is a
// TRichControl: the framework places and shows it in plain rectangles, the windowing side
// (a toolkit, see rich_toolkit.h) makes the real control and draws it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "framework/wide_string.h"
#include "ui/rich_list/rich_geometry.h"

namespace quillora {

class TRichItem;
class TRichList;
class TRichListContainer;
class TRichListLayouter;
class TRichListPopupContainer;

// The visual part of an item. The base only remembers where it is; a toolkit's control
// overrides Apply to move and show the real one and PreferredSize to measure it.
class TRichControl {
 public:
  explicit TRichControl(TRichItem& item) : item_(item) {}
  virtual ~TRichControl() = default;
  TRichControl(const TRichControl&) = delete;
  TRichControl& operator=(const TRichControl&) = delete;

  TRichItem& Item() const { return item_; }
  // In the client area of the container's window.
  const TRichRect& Bounds() const { return bounds_; }
  // Placed and shown by a layout (an item's own visibility is TRichItem::Visible).
  bool Shown() const { return shown_; }
  // The container whose window holds the control; none while detached.
  TRichListContainer* Container() const { return container_; }
  void SetBounds(const TRichRect& bounds);
  void SetShown(bool shown);
  void SetContainer(TRichListContainer* container);

  // The size the item would like: what SetPreferredSize stored, else the current size.
  virtual TRichSize PreferredSize() const;
  void SetPreferredSize(TRichSize size) { preferred_ = size; }

  virtual void SetHighlighted(bool) {}
  // Gives the keyboard focus to the control's window (window controls only).
  virtual void TakeFocus() {}
  virtual TRichWindowId WindowHandle() const { return 0; }
  // Caption, description, icons or arrow changed: repaint.
  virtual void ContentChanged() {}

 protected:
  // Bounds, shown state or container changed.
  virtual void Apply() {}

 private:
  TRichItem& item_;
  TRichRect bounds_;
  bool shown_ = false;
  TRichListContainer* container_ = nullptr;
  std::optional<TRichSize> preferred_;
};

// The control of an edit box item: its text is kept by the windowing side.
class TRichEditControl : public TRichControl {
 public:
  using TRichControl::TRichControl;
  virtual WideString Text() const { return text_; }
  virtual void SetText(const WideString& text) { text_ = text; }

 private:
  WideString text_;
};

// Which inputs activate an item.
constexpr uint8_t kRichActivateByEnter = 0x01;
constexpr uint8_t kRichActivateBySpace = 0x02;
constexpr uint8_t kRichActivateByClick = 0x04;

class TRichItem {
 public:
  TRichItem();
  virtual ~TRichItem();
  TRichItem(const TRichItem&) = delete;
  TRichItem& operator=(const TRichItem&) = delete;

  // The owning list that holds the item; none while in no owning list.
  TRichList* List() const { return list_; }
  // Child items, created (owning) on first request; their ParentItem is this item.
  TRichList& SubList();
  // The sub-list, made on first request owning its items or not.
  TRichList& MakeSubList(bool owning);
  TRichList* ExistingSubList() const { return subList_.get(); }
  // Whether the item counts as opening a sub-list even while its sub-list is empty.
  bool HasSubList() const { return hasSubList_; }
  void SetHasSubList(bool value);
  // HasSubList set or the sub-list holds items.
  bool OpensSubList() const;

  bool Selected() const { return selected_; }
  bool Focused() const { return focused_; }
  bool InLayout() const { return inLayout_; }
  void SetInLayout(bool value) { inLayout_ = value; }
  uint8_t ActivationKeys() const { return activationKeys_; }
  void SetActivationKeys(uint8_t keys) { activationKeys_ = keys; }
  // The item's own visibility: a hidden item is left out of layouts.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The visual control, made by the toolkit on first request.
  TRichControl& Control();
  bool HasControl() const { return control_ != nullptr; }

  virtual void SetSelected(bool value);
  virtual void SetFocused(bool value);
  // Fires OnClick.
  virtual void Click();
  // Lets the item take a key before navigation and activation; false: not taken.
  virtual bool HandleKey(unsigned key, TRichShift shift);
  virtual TRichSize PreferredSize();
  virtual TRichWindowId WindowHandle();

  // Opens the sub-list when the item opens one, otherwise Click.
  void Activate();
  // Shows the sub-list's box beside the item (nothing when it is already showing).
  void OpenSubList();

  std::function<void(TRichItem&)> OnClick;
  std::function<void(TRichItem&, int)> OnLayout;
  std::function<void(TRichItem&)> OnOpenSubList;

 protected:
  virtual std::unique_ptr<TRichControl> CreateControl();

 private:
  friend class TRichList;
  TRichList* list_ = nullptr;
  std::vector<TRichList*> refLists_;  // lists that hold the item without owning it
  std::unique_ptr<TRichList> subList_;
  std::unique_ptr<TRichControl> control_;
  bool hasSubList_ = false;
  bool selected_ = false;
  bool focused_ = false;
  bool inLayout_ = false;
  bool visible_ = true;
  uint8_t activationKeys_ = kRichActivateByEnter | kRichActivateBySpace | kRichActivateByClick;
};

// An item whose control is a window of its own.
class TRichWinControlItem : public TRichItem {
 public:
  TRichWindowId WindowHandle() override;
  // Focused also gives the control the keyboard focus.
  void SetFocused(bool value) override;
};

// A single-line edit box; Enter (and only Enter) activates it, which reports the text.
class TRichEditBoxItem : public TRichWinControlItem {
 public:
  TRichEditBoxItem();
  TRichEditControl& EditControl();
  WideString Text();
  void SetText(const WideString& text);
  // Click reports the entered text here (after OnClick).
  std::function<void(const WideString&)> OnTextEntered;
  void Click() override;

 protected:
  std::unique_ptr<TRichControl> CreateControl() override;
};

// A menu entry: icon, bold caption, a description of up to two lines, an arrow when it opens
// a sub-list. An index below 0 means no icon.
class TRichMenuItem : public TRichItem {
 public:
  const WideString& Caption() const { return caption_; }
  void SetCaption(const WideString& text);
  const WideString& Description() const { return description_; }
  void SetDescription(const WideString& text);
  bool ShowDescription() const { return showDescription_; }
  void SetShowDescription(bool value);
  // The control's tooltip is the description.
  bool ShowTip() const { return showTip_; }
  void SetShowTip(bool value) { showTip_ = value; }
  int LargeIcon() const { return largeIcon_; }
  int SmallIcon() const { return smallIcon_; }
  void SetIcons(int large, int small);
  // An opaque reference the windowing side uses to find the image lists (e.g. an action).
  const void* IconSource() const { return iconSource_; }
  void SetIconSource(const void* source) { iconSource_ = source; }
  // The arrow is drawn while the entry opens a sub-list, or when forced.
  bool ShowsArrow() const { return showArrow_ || OpensSubList(); }
  void SetShowArrow(bool value);
  // Also switches the control's highlight.
  void SetSelected(bool value) override;
  // An opaque value the owner keeps with the item (e.g. the action it stands for).
  const void* Data() const { return data_; }
  void SetData(const void* data) { data_ = data; }

 protected:
  std::unique_ptr<TRichControl> CreateControl() override;

 private:
  void Changed();
  WideString caption_;
  WideString description_;
  bool showDescription_ = true;
  bool showTip_ = false;
  bool showArrow_ = false;
  int largeIcon_ = -1;
  int smallIcon_ = -1;
  const void* iconSource_ = nullptr;
  const void* data_ = nullptr;
};

// A list of items, owning unless made otherwise. While reshuffling (BeginReshuffle ..
// EndReshuffle) an owning list frees nothing it removes: a removed item is kept until it is
// added again or the last EndReshuffle.
class TRichList {
 public:
  explicit TRichList(bool owning = true, TRichItem* parentItem = nullptr);
  ~TRichList();
  TRichList(const TRichList&) = delete;
  TRichList& operator=(const TRichList&) = delete;

  TRichItem* ParentItem() const { return parentItem_; }
  bool Owning() const { return owning_; }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TRichItem& operator[](size_t index) const { return *items_[index]; }
  int IndexOf(const TRichItem& item) const;
  const std::vector<TRichItem*>& Items() const { return items_; }

  // Adds an item the list takes over (an owning list only).
  template <class T>
  T& Add(std::unique_ptr<T> item) {
    T& added = *item;
    AddOwned(std::unique_ptr<TRichItem>(std::move(item)));
    return added;
  }
  // Adds an item the list does not own (a list that does not own, or one reshuffling).
  void AddRef(TRichItem& item);
  void InsertRef(size_t index, TRichItem& item);
  // Removes an item; an owning list frees it unless reshuffling.
  void Remove(TRichItem& item);
  void Clear();
  void Move(size_t from, size_t to);

  void BeginReshuffle();
  void EndReshuffle();

  // The box that shows the list, made on first request by the factory (by default a
  // TRichListDefaultPopupContainer).
  TRichListPopupContainer& PopupContainer();
  TRichListPopupContainer* ExistingPopupContainer() const { return popup_.get(); }
  using TContainerFactory = std::function<std::unique_ptr<TRichListPopupContainer>(TRichList&)>;
  void SetPopupContainerFactory(TContainerFactory factory) { containerFactory_ = std::move(factory); }

  // Layouters told to lay out again whenever the list changes.
  void AddObserver(TRichListLayouter& layouter);
  void RemoveObserver(TRichListLayouter& layouter);

 private:
  friend class TRichItem;
  void AddOwned(std::unique_ptr<TRichItem> item);
  void Changed();
  std::unique_ptr<TRichItem> TakeOwned(TRichItem& item);
  void DestroyOwned();
  bool owning_;
  TRichItem* parentItem_;
  std::vector<TRichItem*> items_;
  std::vector<std::unique_ptr<TRichItem>> owned_;
  int reshuffle_ = 0;
  std::vector<TRichListLayouter*> observers_;
  TContainerFactory containerFactory_;
  std::unique_ptr<TRichListPopupContainer> popup_;
};

}  // namespace quillora
