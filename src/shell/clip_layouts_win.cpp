/*
 * Copies the clip selector's and clip explorer's layouts field by field between the windows'
 * in-memory state and the keepers in the preferences. The keeper holds a position plus a width and
 * height, while the state holds a RECT; each direction converts between the two.
 */
#include "shell/clip_layouts_win.h"

namespace quillora {

// Left 100, Top 50, Width 600, Height 400 become the RECT {100, 50, 700, 450}.
void LoadClipLayout(const TMultiClipbrdUIStateKeeper& keeper, TMultiClipbrdUIState& state) {
  state.EnablePreview = keeper.EnablePreview;
  state.BottomHeight = keeper.BottomHeight;
  state.ActivePageIndex = keeper.ActivePageIndex;
  state.LeftWidth = keeper.LeftWidth;
  state.ViewToolbar = keeper.ViewToolbar;
  state.ColumnWidth = keeper.ColumnWidth;
  // A width of -1 (or any size too small to be a window) is "nothing stored": centred at the
  // default size.
  state.Bounds = keeper.Width > 0 && keeper.Height > 0
                     ? RECT{keeper.Left, keeper.Top, keeper.Left + keeper.Width, keeper.Top + keeper.Height}
                     : RECT{};
}

void KeepClipLayout(const TMultiClipbrdUIState& state, TMultiClipbrdUIStateKeeper& keeper) {
  keeper.EnablePreview = state.EnablePreview;
  keeper.BottomHeight = state.BottomHeight;
  keeper.ActivePageIndex = state.ActivePageIndex;
  keeper.LeftWidth = state.LeftWidth;
  keeper.ViewToolbar = state.ViewToolbar;
  keeper.ColumnWidth = state.ColumnWidth;
  // An empty or inverted RECT leaves the keeper's stored position and size as they were, so a
  // window that was never placed doesn't erase them.
  if (state.Bounds.right > state.Bounds.left && state.Bounds.bottom > state.Bounds.top) {
    keeper.Left = state.Bounds.left;
    keeper.Top = state.Bounds.top;
    keeper.Width = state.Bounds.right - state.Bounds.left;
    keeper.Height = state.Bounds.bottom - state.Bounds.top;
  }
}

void LoadClipLayouts(const TPreferences& preferences) {
  // The state accessors bind to a non-const reference, so they must return the window's own kept
  // state, which is written in place.
  LoadClipLayout(preferences.MultiClipbrdSelectorStateKeeper, SelectorUIState());
  LoadClipLayout(preferences.MultiClipbrdEditorStateKeeper, ExplorerUIState());
}

void KeepClipLayouts(TPreferences& preferences) {
  KeepClipLayout(SelectorUIState(), preferences.MultiClipbrdSelectorStateKeeper);
  KeepClipLayout(ExplorerUIState(), preferences.MultiClipbrdEditorStateKeeper);
}

}  // namespace quillora
