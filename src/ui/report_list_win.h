#pragma once
// A virtual report list: a list view in owner-data mode that asks for each cell's text and
// each row's image when it draws them. Every notification the list view sends about the
// selection (an item's state changed, a range's state changed, the focus moved) becomes one
// OnSelectionChanged once the burst is over; changes the program makes under a guard (or
// through Select) are not reported.
#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <optional>
#include <vector>

#include "ui/controls_win.h"
#include "ui/selection_events.h"

namespace quillora {

class TReportList : public TControl {
 public:
  TReportList();

  void AddColumn(const WideString& caption, int width);  // width at 96 DPI
  void SetItemCount(int count);
  int ItemCount() const { return static_cast<int>(SendMessageW(Handle(), LVM_GETITEMCOUNT, 0, 0)); }
  // Not owned.
  void SetImageList(HIMAGELIST images) { SendMessageW(Handle(), LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images)); }

  std::vector<int> Selected() const;
  // -1 for none.
  int FocusedItem() const;
  // Selects exactly these items and puts the focus on one of them; not reported.
  void Select(const std::vector<int>& items, std::optional<int> focus = std::nullopt);

  // Mutes OnSelectionChanged while it lives.
  [[nodiscard]] TSelectionEvents::TGuard Guard() { return TSelectionEvents::TGuard(events_); }

  std::function<WideString(int item, int column)> OnGetText;
  std::function<int(int item)> OnGetImage;
  std::function<void()> OnSelectionChanged;
  // The user starts dragging items with the left button; a double click on an item.
  std::function<void()> OnBeginDrag;
  std::function<void()> OnDoubleClick;
  // A key pressed while the list has the focus (its virtual-key code).
  std::function<void(WORD key)> OnKeyDown;

 protected:
  void Created() override;
  LRESULT Notify(NMHDR& header) override;
  void Deferred() override;

 private:
  void SelectionNotified();

  int columns_ = 0;
  TSelectionEvents events_;
  WideString textBuffer_;
};

}  // namespace quillora
