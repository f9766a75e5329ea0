/*
 * Wraps the tree-view control with a selection set of its own. A window subclass sends clicks,
 * drags and Ctrl+Space to TreeMessage, and Notify handles the control's notifications: caret
 * moves, lazy expansion, deletions and custom draw. Each change to the set goes through Changed,
 * which repaints and, when events_ agrees, posts a deferred call to the form; Deferred then raises
 * OnSelectionChanged. The control's own caret is moved only through MoveFocus, whose flag tells
 * Notify to ignore the caret change it causes.
 */
#include "ui/tree_view_win.h"

#include "framework/win/wide_view.h"
#include "framework/scope_guard.h"
#include "ui/form_win.h"

namespace quillora {
namespace {

constexpr UINT_PTR kSubclassId = 0x5154;  // one subclass of ours per tree

// GetKeyState sets the high bit, so the value is negative, when the key is down as of the message
// being handled.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

TTreeView::TTreeView()
    : TControl({WC_TREEVIEWW, WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                WS_EX_CLIENTEDGE}),
      selection_([this] {
        // The selection gets the shown items, top to bottom, as its keys; the header ties Shift
        // ranges to this order.
        std::vector<TSelectableItem> shown;
        for (const HTREEITEM item : ShownItems()) shown.push_back(reinterpret_cast<TSelectableItem>(item));
        return shown;
      }) {}

TTreeView::~TTreeView() {
  // Removed only while the window still exists; SubclassProc also removes itself at WM_NCDESTROY.
  if (Handle() && IsWindow(Handle())) RemoveWindowSubclass(Handle(), &TTreeView::SubclassProc, kSubclassId);
}

void TTreeView::Created() {
  SetWindowSubclass(Handle(), &TTreeView::SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

HTREEITEM TTreeView::AddItem(HTREEITEM parent, const WideString& text, LPARAM data) {
  // A non-const copy, so pszText can point into it.
  WideString caption = text;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = AsWin(caption);
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

HTREEITEM TTreeView::AddLazyItem(HTREEITEM parent, const WideString& text, LPARAM data) {
  WideString caption = text;
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = AsWin(caption);
  insert.item.lParam = data;
  // cChildren = 1 shows the expand button with no children yet; TVN_ITEMEXPANDINGW later fills the
  // item or takes the button away.
  insert.item.cChildren = 1;
  return reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

TTreeView::TFillScope::TFillScope(TTreeView& tree) : tree_(tree) {
  // Painting stays off until the scope ends.
  SendMessageW(tree_.Handle(), WM_SETREDRAW, FALSE, 0);
}

TTreeView::TFillScope::~TFillScope() {
  SendMessageW(tree_.Handle(), WM_SETREDRAW, TRUE, 0);
  // Turning redraw back on does not repaint by itself, so the whole control is invalidated.
  InvalidateRect(tree_.Handle(), nullptr, TRUE);
}

void TTreeView::Expand(HTREEITEM item, bool expand) {
  SendMessageW(Handle(), TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(item));
}

WideString TTreeView::ItemText(HTREEITEM item) const {
  // Texts longer than 255 characters come back cut.
  wchar_t buffer[256] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = buffer;
  data.cchTextMax = 256;
  SendMessageW(Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
  return FromWin(buffer);
}

std::vector<HTREEITEM> TTreeView::ShownItems() const {
  std::vector<HTREEITEM> items;
  // TVGN_NEXTVISIBLE skips the children of collapsed branches, so the walk lists only what is
  // shown.
  auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0));
  for (; item; item = reinterpret_cast<HTREEITEM>(
                   SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_NEXTVISIBLE, reinterpret_cast<LPARAM>(item))))
    items.push_back(item);
  return items;
}

std::vector<HTREEITEM> TTreeView::Selected() const {
  std::vector<HTREEITEM> items;
  for (const TSelectableItem item : selection_.Selected()) items.push_back(reinterpret_cast<HTREEITEM>(item));
  return items;
}

void TTreeView::SelectOnly(const std::vector<HTREEITEM>& items) {
  std::vector<TSelectableItem> keys;
  for (const HTREEITEM item : items) keys.push_back(reinterpret_cast<TSelectableItem>(item));
  // The guard wraps both the caret move and the set change, so this selection is not reported, as
  // the header says.
  const TSelectionEvents::TGuard guard(events_);
  if (!items.empty()) MoveFocus(items.front());
  if (selection_.SelectOnly(keys)) InvalidateRect(Handle(), nullptr, TRUE);
}

void TTreeView::MoveFocus(HTREEITEM item) {
  // While the flag is set, Notify ignores the TVN_SELCHANGEDW this message raises, so moving the
  // caret leaves the set alone.
  const TFlagScope moving(movingFocus_);
  SendMessageW(Handle(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

void TTreeView::Changed(bool changed) {
  if (!changed) return;
  InvalidateRect(Handle(), nullptr, TRUE);
  // The event is raised later from Deferred, through the form, not inside the message that changed
  // the set.
  if (events_.Notified()) Form().PostDeferred(*this);
}

void TTreeView::Deferred() {
  if (events_.Deliver()) Raise(OnSelectionChanged);
}

bool TTreeView::TreeMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    TVHITTESTINFO hit{};
    // The casts to short keep negative coordinates negative.
    hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    // The expand buttons and the space beside the items keep the control's own handling.
    if (!item || !(hit.flags & TVHT_ONITEM)) return false;
    // The click is swallowed below, so the focus the control would take itself is set here.
    SetFocus(Handle());
    dragStart_ = hit.pt;
    MoveFocus(item);
    // The modifiers as the click had them (a posted click carries them too).
    Changed(selection_.Click(reinterpret_cast<TSelectableItem>(item),
                             {(wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0}));
    // True keeps the press from the control, so its own single selection does not replace the set.
    return true;
  }
  if (message == WM_LBUTTONUP) dragStart_.reset();
  if (message == WM_MOUSEMOVE && dragStart_) {
    // The left button released or the right one pressed cancels the pending drag.
    if (!(wParam & MK_LBUTTON) || (wParam & MK_RBUTTON)) {
      dragStart_.reset();
      return false;
    }
    const int dx = static_cast<short>(LOWORD(lParam)) - dragStart_->x;
    const int dy = static_cast<short>(HIWORD(lParam)) - dragStart_->y;
    // Squared distance above 17: dx 4 and dy 1 give 17, no drag; dx 3 and dy 3 give 18, a drag.
    if (dx * dx + dy * dy > 17) {
      dragStart_.reset();
      Raise(OnBeginDrag);
      return true;
    }
    return false;
  }
  if (message == WM_KEYDOWN && wParam == VK_SPACE && KeyDown(VK_CONTROL)) {
    const auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (caret) Changed(selection_.Toggle(reinterpret_cast<TSelectableItem>(caret)));
    return true;
  }
  // The character from the same Ctrl+Space is swallowed too, so the space never reaches the
  // control.
  if (message == WM_CHAR && wParam == L' ' && KeyDown(VK_CONTROL)) return true;
  return false;
}

LRESULT CALLBACK TTreeView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                         DWORD_PTR self) {
  auto* tree = reinterpret_cast<TTreeView*>(self);
  bool handled = false;
  // If TreeMessage throws, handled stays false and the message goes on to the control.
  GuardedHandling([&]() -> LRESULT {
    handled = tree->TreeMessage(message, wParam, lParam);
    return 0;
  }, 0);
  if (handled) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, &TTreeView::SubclassProc, id);
  return DefSubclassProc(window, message, wParam, lParam);
}

LRESULT TTreeView::Notify(NMHDR& header) {
  switch (header.code) {
    case TVN_SELCHANGEDW: {
      const auto& change = reinterpret_cast<NMTREEVIEWW&>(header);
      // Caret moves made through MoveFocus, and a change to no item, leave the set alone.
      if (movingFocus_ || !change.itemNew.hItem) return 0;
      // The arrows and the other keys move the focus; the selection follows (Ctrl: not).
      Changed(selection_.KeyMove(reinterpret_cast<TSelectableItem>(change.itemNew.hItem),
                                 {KeyDown(VK_CONTROL), KeyDown(VK_SHIFT)}));
      return 0;
    }
    case NM_DBLCLK:
      Raise(OnDoubleClick);
      return 0;
    case TVN_ITEMEXPANDINGW: {
      const auto& change = reinterpret_cast<NMTREEVIEWW&>(header);
      const HTREEITEM item = change.itemNew.hItem;
      // Children are added once: a lazy item has none yet.
      if (change.action == TVE_EXPAND && OnExpanding && item &&
          !SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))) {
        Raise(OnExpanding, item, change.itemNew.lParam);
        // OnExpanding added nothing, so cChildren 0 removes the button the lazy item showed.
        if (!SendMessageW(Handle(), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))) {
          // Nothing inside after all: the expand button goes.
          TVITEMW data{};
          data.mask = TVIF_CHILDREN;
          data.hItem = item;
          data.cChildren = 0;
          SendMessageW(Handle(), TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&data));
        }
      }
      return 0;
    }
    case TVN_DELETEITEMW: {
      const auto& change = reinterpret_cast<NMTREEVIEWW&>(header);
      // The deleted handle is dropped from the set before it can be reused.
      Changed(selection_.Forget(reinterpret_cast<TSelectableItem>(change.itemOld.hItem)));
      return 0;
    }
    case NM_CUSTOMDRAW: {
      auto& draw = reinterpret_cast<NMTVCUSTOMDRAW&>(header);
      // Asks for a notification per item, so each one can be colored by the set.
      if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
      if (draw.nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
        // The set is drawn as selected; the control's own selection is only the focus.
        const bool selected = selection_.IsSelected(static_cast<TSelectableItem>(draw.nmcd.dwItemSpec));
        // Clearing the control's own selected state keeps it from painting its highlight over
        // these colors; CDRF_NEWFONT makes the changed colors apply.
        draw.nmcd.uItemState &= ~CDIS_SELECTED;
        draw.clrText = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        draw.clrTextBk = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return 0;
  }
}

}  // namespace quillora
