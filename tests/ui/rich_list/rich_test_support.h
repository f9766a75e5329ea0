/*
 * Test doubles for the rich list popups. TFakeToolkit makes controls of a settable preferred size
 * and box windows with ids from one counter. Each TFakeBoxWindow writes its show and hide into the
 * shared Calls log and keeps itself in the toolkit's lists of showing and living windows.
 * TFakeHost answers the box manager's questions from public fields the test sets (clock, cursor,
 * focus, work areas, parents), logs the calls that have effects, and finds windows by hit-testing
 * the toolkit's showing list. The toolkit must outlive its windows, because each window's
 * destructor edits the toolkit's lists.
 */
#pragma once
// Stand-ins for the windowing side of the rich list popups: a toolkit whose controls have a
// fixed preferred size and whose box windows write down what happens to them, and a host that
// writes down every call the box manager makes, in order, with a clock the test moves.
#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/rich_layouter.h"
#include "ui/rich_list/rich_toolkit.h"

namespace quillora {

// Readable failures.
inline void PrintTo(const TRichRect& r, std::ostream* os) {
  *os << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
// GoogleTest finds these printers by argument-dependent lookup, so they have to be in the
// namespace of the types they print.
inline void PrintTo(const TRichPoint& p, std::ostream* os) { *os << "(" << p.x << "," << p.y << ")"; }
inline void PrintTo(const TRichSize& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }

}  // namespace quillora

namespace quillora::rich_test {

using Calls = std::vector<std::string>;

// Declared early because the box window keeps a reference to the toolkit, whose class needs the
// window type complete; the window's methods are therefore defined after the toolkit.
class TFakeToolkit;

// A box window named after the item whose sub-list it shows ("root" for a top-level box).
class TFakeBoxWindow : public TRichContainerWindow {
 public:
  // Adds itself to the toolkit's list of living windows and takes its name from the caption of the
  // item that owns the shown list.
  TFakeBoxWindow(TRichListContainer& container, TFakeToolkit& toolkit, TRichWindowId id);
  ~TFakeBoxWindow() override;
  std::string Name() const;
  void Show() override;
  void Hide() override;
  TRichWindowId Handle() const override { return id_; }

 private:
  // Bound for the window's whole life: the destructor removes the window from this toolkit's
  // lists.
  TFakeToolkit& toolkit_;
  TRichWindowId id_;
  std::string name_;  // taken when made: the item may be going away when the box closes
};

class TFakeToolkit : public IRichToolkit {
 public:
  // The log is shared with the host, so one vector holds the toolkit's and the host's calls in the
  // order they happened.
  explicit TFakeToolkit(Calls& calls, int dpi = 96) : calls_(calls), dpi_(dpi) {}
  // The size comes from itemSize as it is at creation, so changing itemSize affects only later
  // controls.
  std::unique_ptr<TRichControl> CreateControl(TRichItem& item) override { return Sized(std::make_unique<TRichControl>(item)); }
  std::unique_ptr<TRichControl> CreateMenuControl(TRichMenuItem& item) override {
    return Sized(std::make_unique<TRichControl>(item));
  }
  // An edit control is a window of its own.
  class TFakeEditControl : public TRichEditControl {
   public:
    TFakeEditControl(TRichItem& item, TRichWindowId id) : TRichEditControl(item), id_(id) {}
    TRichWindowId WindowHandle() const override { return id_; }

   private:
    TRichWindowId id_;
  };
  // Edit controls ignore itemSize: they are 200 x 21 at 96 DPI, scaled to the toolkit's DPI. They
  // also take an id, because each one is its own window.
  std::unique_ptr<TRichEditControl> CreateEditControl(TRichEditBoxItem& item) override {
    auto control = std::make_unique<TFakeEditControl>(item, nextId_++);
    control->SetPreferredSize({Scaled(200, dpi_), Scaled(21, dpi_)});
    return control;
  }
  // Boxes and edit controls draw ids from the same counter, so no two windows share a handle, and
  // none is 0, the host's "no window".
  std::unique_ptr<TRichContainerWindow> CreateBoxWindow(TRichListContainer& container) override {
    return std::make_unique<TFakeBoxWindow>(container, *this, nextId_++);
  }
  int Dpi() const override { return dpi_; }

  // Preferred size of the controls made from now on.
  TRichSize itemSize{100, 30};
  // Public so that TFakeBoxWindow can append to the log through its toolkit reference.
  Calls& calls_;
  // Showing windows, the latest shown last (the topmost).
  std::vector<TFakeBoxWindow*> showing;
  // Every living box, shown or not, in creation order; ForceForeground searches it to turn a
  // handle into a name.
  std::vector<TFakeBoxWindow*> all;

 private:
  template <class T>
  std::unique_ptr<T> Sized(std::unique_ptr<T> control) {
    control->SetPreferredSize(itemSize);
    return control;
  }
  int dpi_;
  // Starts at 100 and only grows, so handles stay well away from 0.
  TRichWindowId nextId_ = 100;
};

inline TFakeBoxWindow::TFakeBoxWindow(TRichListContainer& container, TFakeToolkit& toolkit, TRichWindowId id)
    : TRichContainerWindow(container), toolkit_(toolkit), id_(id) {
  toolkit_.all.push_back(this);
  // A top-level list has no parent item; the dynamic_cast of that null gives null, and so does a
  // parent that is not a menu item, and both cases give the name "root".
  TRichItem* parent = Container().List().ParentItem();
  auto* menu = dynamic_cast<TRichMenuItem*>(parent);
  name_ = menu ? WideToUtf8(menu->Caption()) : "root";
}

// Removing the pointer from both lists keeps the host from hit-testing or naming a destroyed
// window.
inline TFakeBoxWindow::~TFakeBoxWindow() {
  std::erase(toolkit_.showing, this);
  std::erase(toolkit_.all, this);
}

inline std::string TFakeBoxWindow::Name() const { return name_; }

// The base Show runs first so that ScreenBounds gives the final placement; a box shown at 305,135
// with size 414 x 497 logs "show root 305,135 414x497".
inline void TFakeBoxWindow::Show() {
  TRichContainerWindow::Show();
  toolkit_.showing.push_back(this);
  const TRichRect& b = ScreenBounds();
  toolkit_.calls_.push_back("show " + Name() + " " + std::to_string(b.left) + "," + std::to_string(b.top) + " " +
                            std::to_string(b.Width()) + "x" + std::to_string(b.Height()));
}

inline void TFakeBoxWindow::Hide() {
  TRichContainerWindow::Hide();
  std::erase(toolkit_.showing, this);
  toolkit_.calls_.push_back("hide " + Name());
}

class TFakeHost : public IRichBoxHost {
 public:
  TFakeHost(Calls& calls, TFakeToolkit& toolkit) : calls_(calls), toolkit_(toolkit) {}
  // Child-to-parent lookup in the parents map; an unknown window reports 0.
  TRichWindowId ParentWindow(TRichWindowId window) const override {
    auto found = parents.find(window);
    return found == parents.end() ? 0 : found->second;
  }
  uint64_t NowMs() override { return now; }
  // Gives the first work area that contains the point, or else the first area, so the list must
  // never be empty.
  TRichRect WorkAreaAt(TRichPoint screen) override {
    for (const TRichRect& area : workAreas)
      if (area.Contains(screen)) return area;
    return workAreas.front();
  }
  TRichPoint CursorPos() override { return cursor; }
  // Walks from the latest shown box back to the earliest, so where boxes overlap the topmost one
  // wins.
  TRichWindowId OwnWindowAt(TRichPoint screen) override {
    for (auto it = toolkit_.showing.rbegin(); it != toolkit_.showing.rend(); ++it)
      if ((*it)->ScreenBounds().Contains(screen)) return (*it)->Handle();
    return 0;
  }
  TRichWindowId FocusedWindow() override { return focus; }
  void RemoveKeyboardFocus() override {}
  void SaveInputState() override { calls_.push_back("save input"); }
  void RestoreInputState() override { calls_.push_back("restore input"); }
  // Logs one line for each living box with this handle; a handle that belongs to no box logs
  // nothing.
  void ForceForeground(TRichWindowId window) override {
    for (TFakeBoxWindow* w : toolkit_.all)
      if (w->Handle() == window) calls_.push_back("foreground " + w->Name());
  }
  void SetEventHooks(bool installed) override { calls_.push_back(installed ? "hooks on" : "hooks off"); }
  void SetRichHints(bool) override {}
  void YieldThread() override { calls_.push_back("yield"); }

  // The clock stands still unless a test changes this value.
  uint64_t now = 10000;
  std::vector<TRichRect> workAreas{{0, 0, 1024, 768}};
  TRichPoint cursor;
  TRichWindowId focus = 0;
  std::map<TRichWindowId, TRichWindowId> parents;

 private:
  Calls& calls_;
  TFakeToolkit& toolkit_;
};

// Menu items captioned "1", "2", ... (or as given) added to a list.
inline std::vector<TRichMenuItem*> AddItems(TRichList& list, int count, const std::string& prefix = "") {
  std::vector<TRichMenuItem*> added;
  for (int i = 1; i <= count; ++i) {
    auto& item = list.Add(std::make_unique<TRichMenuItem>());
    item.SetCaption(Utf8ToWide(prefix + std::to_string(i)));
    added.push_back(&item);
  }
  return added;
}

// Checks for null before it uses the cast: null gives "none", a non-menu item gives "item", a menu
// item gives its caption.
inline std::string CaptionOf(const TRichItem* item) {
  auto* menu = dynamic_cast<const TRichMenuItem*>(item);
  return !item ? "none" : menu ? WideToUtf8(menu->Caption()) : "item";
}

inline std::string Captions(const std::vector<TRichItem*>& items) {
  std::string text;
  // Adds a space before each caption except the first, so an empty list gives an empty string.
  for (const TRichItem* item : items) text += (text.empty() ? "" : " ") + CaptionOf(item);
  return text;
}

}  // namespace quillora::rich_test
