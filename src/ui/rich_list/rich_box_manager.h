#pragma once
// The box manager: the stack of open boxes, the selected, pressed and hovered items, and the
// keys and mouse while boxes are open. It decides what happens and when; its host does the
// Windows work (foreground, input state, hooks, the cursor) and gives it the time.
#include <cstdint>
#include <vector>

#include "ui/rich_list/rich_geometry.h"
#include "ui/rich_list/rich_layouter.h"

namespace quillora {

class TRichItem;
class TRichListContainer;
class TRichListPopupContainer;

// The Windows side of the manager.
class IRichBoxHost : public IRichWindowTree {
 public:
  // Milliseconds of a steady clock.
  virtual uint64_t NowMs() = 0;
  // The work area of the monitor that holds the point (the nearest one when none does).
  virtual TRichRect WorkAreaAt(TRichPoint screen) = 0;
  virtual TRichPoint CursorPos() = 0;
  // The window under a screen point; 0 when it is not one of this process.
  virtual TRichWindowId OwnWindowAt(TRichPoint screen) = 0;
  // The window with the keyboard focus in this thread; 0 when none.
  virtual TRichWindowId FocusedWindow() = 0;
  // Takes the keyboard focus from every window of the thread.
  virtual void RemoveKeyboardFocus() = 0;
  // The foreground program's focus, capture, foreground and active window, kept while boxes
  // are open and given back (capture, foreground, active, focus) when the last one closes.
  virtual void SaveInputState() = 0;
  virtual void RestoreInputState() = 0;
  // Brings a box's window to the foreground, also against another process's foreground.
  virtual void ForceForeground(TRichWindowId window) = 0;
  // The application's message, idle and deactivation hooks; on while a box is open or a
  // container is registered.
  virtual void SetEventHooks(bool installed) = 0;
  // The program's tooltips without an owner window while boxes are open.
  virtual void SetRichHints(bool on) = 0;
  // Lets other threads run once (the mouse moved fast over a box below the top).
  virtual void YieldThread() = 0;
};

enum class TRichMouseEvent { NonClientDown, LeftDown, LeftUp, Move };

class TRichBoxManager {
 public:
  static constexpr uint64_t kHoverDelayMs = 300;
  static constexpr uint64_t kFastMoveMs = 300;

  explicit TRichBoxManager(IRichBoxHost& host);
  ~TRichBoxManager();
  TRichBoxManager(const TRichBoxManager&) = delete;
  TRichBoxManager& operator=(const TRichBoxManager&) = delete;

  // The manager of the process (the latest made and not yet destroyed); none before.
  static TRichBoxManager* Current();
  IRichBoxHost& Host() const { return host_; }

  // Open boxes, bottom first.
  const std::vector<TRichListPopupContainer*>& Stack() const { return stack_; }
  TRichListPopupContainer* Top() const { return stack_.empty() ? nullptr : stack_.back(); }
  bool AnyOpen() const { return !stack_.empty(); }
  const std::vector<TRichListContainer*>& Registered() const { return registered_; }
  TRichItem* Selected() const { return selected_; }
  TRichItem* Pressed() const { return pressed_; }
  TRichItem* Hovered() const { return hover_; }

  void CloseAll();
  void CloseAbove(TRichListPopupContainer& box);
  void Select(TRichItem* item);
  void ClearSelection();
  // Activating an item that opens no sub-list closes all boxes and then clicks it.
  void ActivateItem(TRichItem& item);

  // An item or a box going away: the manager forgets it.
  void Forget(const TRichItem& item);
  void Forget(const TRichListContainer& container);

  // From the containers.
  void Register(TRichListContainer& container);
  void Unregister(TRichListContainer& container);
  void BeforeShow(TRichListPopupContainer& box);
  void PopupShown(TRichListPopupContainer& box);
  void PopupClosed(TRichListPopupContainer& box);
  // The container (open box or registered) whose window is the given one or an ancestor of it.
  TRichListContainer* ContainerOfWindow(TRichWindowId window) const;
  // The container that shows an item (open boxes first, then registered containers).
  TRichListContainer* ContainerOfItem(const TRichItem& item) const;

  // Key-down (systemKey: WM_SYSKEYDOWN) and key-up messages; true when handled (the message
  // goes no further).
  bool KeyDown(unsigned key, TRichShift shift, bool systemKey);
  bool KeyUp(unsigned key, TRichShift shift, bool systemKey);
  // Mouse messages at a screen point. True only when the message must go no further: a press
  // or a release that ran on a drawn entry (one without a window of its own). Moves and presses
  // elsewhere go on to their windows (tooltips, edit boxes and the program's other windows
  // need them), after the boxes closed when they had to.
  bool Mouse(TRichMouseEvent event, TRichPoint screen);
  // Idle time of the thread (also a timer while boxes are open, so hovering opens sub-lists).
  void Idle();
  // The program lost the activation; otherProcess: to a window of another process.
  void Deactivated(bool otherProcess);

 private:
  void Navigate(TRichDirection direction);
  TRichListContainer* NavigationContainer();
  TRichItem* ItemUnder(TRichPoint screen, TRichListContainer** container);
  void DropInvisibleItems();
  void UpdateHooks();
  bool BoxHolds(TRichListPopupContainer& box, const TRichItem& item) const;

  IRichBoxHost& host_;
  TRichBoxManager* previous_;
  std::vector<TRichListPopupContainer*> stack_;
  std::vector<TRichListContainer*> registered_;
  TRichItem* selected_ = nullptr;
  TRichItem* pressed_ = nullptr;
  TRichItem* hover_ = nullptr;
  uint64_t hoverSince_ = 0;
  bool hoverOpened_ = false;
  TRichPoint lastMouse_{-1000000, -1000000};
  uint64_t lastMoveMs_ = 0;
  TRichWindowId lastFocus_ = 0;
  bool altPressed_ = false;
  bool hooks_ = false;
  bool closingAbove_ = false;
  bool closingAll_ = false;
  TRichPoint savedCursor_;
};

}  // namespace quillora
