#pragma once
// The clip selector's and the clip explorer's layouts between runs: the windows keep them in
// memory while the program runs; the preferences hold them from one run to the next.
#include "shell/preferences.h"
#include "ui/clips/clip_windows_win.h"

namespace quillora {

void LoadClipLayout(const TMultiClipbrdUIStateKeeper& keeper, TMultiClipbrdUIState& state);
void KeepClipLayout(const TMultiClipbrdUIState& state, TMultiClipbrdUIStateKeeper& keeper);

// Both windows' layouts from the preferences (after they are loaded) and back into them
// (before they are saved).
void LoadClipLayouts(const TPreferences& preferences);
void KeepClipLayouts(TPreferences& preferences);

}  // namespace quillora
