#pragma once
// A page of the preferences dialog on Windows: a frame in the dialog's page area that is
// also a page of the controller.
#include "shell/config/config_dialog_win.h"
#include "ui/frame_win.h"

namespace quillora {

class TConfigPageWin : public TConfigPage, public TFrame {
 public:
  TConfigPageWin(WideString caption, TForm& host)
      : TConfigPage(std::move(caption)),
        TFrame(host, {TFormListedConfig::kPageLeft, TFormListedConfig::kPageTop, TFormListedConfig::kPageWidth,
                      TFormListedConfig::kPageHeight}) {}
  void ShowPage(bool shown) override { SetVisible(shown); }

 protected:
  // Up and down arrows at the right of a number edit of the page, stepping within the
  // field's range; they share its hint.
  TUpDown& NumberArrows(TEdit& edit, TNumberRange range) {
    static constexpr int kArrowsWidth = 17;
    const TLayoutRect& at = edit.Layout();
    TUpDown& arrows = Add<TUpDown>({at.Left - Place().Left + at.Width, at.Top - Place().Top, kArrowsWidth, at.Height},
                                   u"", edit, range.Min, range.Max);
    arrows.Hint = edit.Hint;
    return arrows;
  }
};

// The pages, each made on the dialog with what it edits.
std::unique_ptr<TConfigPageWin> MakeGeneralPage(TForm& host, const TConfigTargets& targets);
std::unique_ptr<TConfigPageWin> MakeMonitorPage(TForm& host);
std::unique_ptr<TConfigPageWin> MakeSelectorPage(TForm& host);
std::unique_ptr<TConfigPageWin> MakeProfilesPage(TForm& host, const TConfigTargets& targets);
std::unique_ptr<TConfigPageWin> MakeFormatsPage(TForm& host, const TConfigTargets& targets);
std::unique_ptr<TConfigPageWin> MakeAutoCorrectPage(TForm& host, const TConfigTargets& targets);

}  // namespace quillora
