/*
 * Wraps a list view in report, owner-data mode: the list view keeps only an item count and asks
 * Notify for each cell's text and each row's image as it draws them, which come from OnGetText and
 * OnGetImage. Selection and focus notifications go through events_, which folds a burst into one
 * deferred OnSelectionChanged. SetItemCount and Select work under Guard, so their changes are not
 * reported.
 */
#include "ui/report_list_win.h"

#include <algorithm>

#include "framework/win/wide_view.h"
#include "ui/form_win.h"

namespace quillora {

TReportList::TReportList()
    : TControl({WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE}) {}

void TReportList::Created() {
  // Full-row select lets a click anywhere in a row select it, not only on the first column's text.
  SendMessageW(Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
}

void TReportList::AddColumn(const WideString& caption, int width) {
  WideString text = caption;
  LVCOLUMNW column{};
  column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
  column.pszText = AsWin(text);
  column.cx = Form().Scale(width);
  // columns_ counts the columns added so far, so each new column goes at the end with its own
  // subitem index.
  column.iSubItem = columns_;
  SendMessageW(Handle(), LVM_INSERTCOLUMNW, static_cast<WPARAM>(columns_), reinterpret_cast<LPARAM>(&column));
  ++columns_;
}

void TReportList::SetItemCount(int count) {
  const auto guard = Guard();
  SendMessageW(Handle(), LVM_SETITEMCOUNT, static_cast<WPARAM>(count), 0);
}

std::vector<int> TReportList::Selected() const {
  std::vector<int> items;
  // Starting at -1 searches from the first item, and each call resumes after the last item found;
  // -1 back ends the loop.
  for (int item = -1;;) {
    item = static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(item), LVNI_SELECTED));
    if (item < 0) break;
    items.push_back(item);
  }
  return items;
}

int TReportList::FocusedItem() const {
  return static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

void TReportList::Select(const std::vector<int>& items, std::optional<int> focus) {
  const auto guard = Guard();
  LVITEMW state{};
  state.stateMask = LVIS_SELECTED;
  state.state = 0;
  // Index -1 applies the state to every item, so this clears the whole selection before the listed
  // items are set.
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&state));
  state.state = LVIS_SELECTED;
  for (const int item : items)
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&state));
  if (focus) {
    // Only the focus bit is in the mask, so the selection just made stays; FALSE asks for the item
    // to be scrolled fully into view.
    state.stateMask = state.state = LVIS_FOCUSED;
    SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(*focus), reinterpret_cast<LPARAM>(&state));
    SendMessageW(Handle(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(*focus), FALSE);
  }
}

void TReportList::SelectionNotified() {
  if (events_.Notified()) Form().PostDeferred(*this);
}

void TReportList::Deferred() {
  if (events_.Deliver()) Raise(OnSelectionChanged);
}

LRESULT TReportList::Notify(NMHDR& header) {
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      LVITEMW& item = reinterpret_cast<NMLVDISPINFOW&>(header).item;
      if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
        textBuffer_ = OnGetText ? OnGetText(item.iItem, item.iSubItem) : WideString();
        // A text longer than the buffer is cut: with cchTextMax 5 and a 7-character text, 4
        // characters and the terminator are copied.
        const size_t count = std::min<size_t>(textBuffer_.size(), static_cast<size_t>(item.cchTextMax - 1));
        std::copy_n(AsWin(textBuffer_), count, item.pszText);
        item.pszText[count] = L'\0';
      }
      // Images are given only for the first column, and -1 when no callback is set.
      if ((item.mask & LVIF_IMAGE) && item.iSubItem == 0) item.iImage = OnGetImage ? OnGetImage(item.iItem) : -1;
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto& change = reinterpret_cast<NMLISTVIEW&>(header);
      // XOR leaves only the bits that changed, so a change to other state bits, such as the cut
      // highlight, is not reported.
      if ((change.uChanged & LVIF_STATE) && ((change.uOldState ^ change.uNewState) & (LVIS_SELECTED | LVIS_FOCUSED)))
        SelectionNotified();
      return 0;
    }
    case LVN_ODSTATECHANGED: {
      const auto& change = reinterpret_cast<NMLVODSTATECHANGE&>(header);
      if ((change.uOldState ^ change.uNewState) & (LVIS_SELECTED | LVIS_FOCUSED)) SelectionNotified();
      return 0;
    }
    case LVN_BEGINDRAG:
      Raise(OnBeginDrag);
      return 0;
    case NM_DBLCLK:
      Raise(OnDoubleClick);
      return 0;
    case LVN_KEYDOWN:
      Raise(OnKeyDown, reinterpret_cast<NMLVKEYDOWN&>(header).wVKey);
      return 0;
    default:
      return 0;
  }
}

}  // namespace quillora
