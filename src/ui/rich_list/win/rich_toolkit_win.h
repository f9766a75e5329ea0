#pragma once
// The Windows side of the rich list popups: the popup box window, the menu entry drawn in it
// (icon, bold caption, two-line description, arrow, highlight), the quick input box's edit
// control, and the DPI they are scaled to.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/wide_string.h"
#include "framework/win/hidden_owner_win.h"
#include "framework/win/window_win.h"
#include "framework/win/worker_thread_win.h"
#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"
#include "ui/rich_list/rich_toolkit.h"

namespace quillora {

class TRichMenuControlWin;

// A text the box draws itself (the selector's title and section labels), in client pixels.
struct TRichBoxLabel {
  enum class TStyle { Title, Section };
  TStyle Style = TStyle::Section;
  WideString Text;
  TRichRect Bounds;
};

// The popup box: borderless, topmost, a tool window owned by a hidden window (no task-bar button),
// painted double-buffered with its border and the entries placed in it.
class TRichBoxWindowWin : public TRichContainerWindow, public TWindow {
 public:
  static constexpr wchar_t kClassName[] = L"TFormRichiListPopup";
  static constexpr COLORREF kBackground = RGB(241, 241, 243);
  static constexpr COLORREF kBorder = RGB(0, 51, 119);
  static constexpr COLORREF kTopBorder = RGB(0, 0, 255);

  explicit TRichBoxWindowWin(TRichListContainer& container);
  ~TRichBoxWindowWin() override;

  void Show() override;
  void Hide() override;
  void SetTopOfStack(bool top) override;
  void Repaint() override;
  TRichWindowId Handle() const override { return reinterpret_cast<TRichWindowId>(TWindow::Handle()); }
  bool TopOfStack() const { return top_; }

  void SetLabels(std::vector<TRichBoxLabel> labels);
  // Runs once the messages of the moment the box hid are served (an entry clicked while the
  // boxes close has run its click by then).
  std::function<void()> OnHidden;
  // Tooltips of the entries that ask for them (the description), rebuilt on the next paint.
  void Attach(TRichMenuControlWin& control);
  void Detach(TRichMenuControlWin& control);
  void InvalidateClient(const TRichRect& rect);

 protected:
  void Apply() override;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void MoveToBounds();
  void Paint(HDC dc, const RECT& client);
  void UpdateTips();

  // Keeps the box off the task bar; made before the box, which goes first.
  THiddenOwnerWindow owner_;
  std::vector<TRichMenuControlWin*> controls_;
  std::vector<TRichBoxLabel> labels_;
  TOwnedWindow tips_;
  bool tipsDirty_ = true;
  bool top_ = false;
};

// A menu entry, drawn by the box that holds it.
class TRichMenuControlWin : public TRichControl {
 public:
  static constexpr COLORREF kCaptionColour = RGB(0, 15, 99);
  static constexpr COLORREF kDescriptionColour = RGB(97, 15, 125);
  static constexpr COLORREF kHighlight = RGB(153, 152, 190);
  static constexpr COLORREF kFrame = RGB(0, 0, 128);

  explicit TRichMenuControlWin(TRichMenuItem& item);
  ~TRichMenuControlWin() override;
  TRichMenuItem& MenuItem() const { return menuItem_; }
  TRichSize PreferredSize() const override;
  void SetHighlighted(bool on) override;
  void ContentChanged() override;
  void Draw(HDC dc) const;
  // The box that drew the entry is destroyed.
  void BoxGone() { box_ = nullptr; }

 protected:
  void Apply() override;

 private:
  TRichMenuItem& menuItem_;
  TRichBoxWindowWin* box_ = nullptr;
  TRichRect drawn_;
};

// The quick input box: a single-line edit in the box window.
class TRichEditControlWin : public TRichEditControl {
 public:
  explicit TRichEditControlWin(TRichEditBoxItem& item);
  ~TRichEditControlWin() override;
  WideString Text() const override;
  void SetText(const WideString& text) override;
  TRichSize PreferredSize() const override;
  void TakeFocus() override;
  TRichWindowId WindowHandle() const override { return reinterpret_cast<TRichWindowId>(edit_.Get()); }

 protected:
  void Apply() override;

 private:
  TOwnedWindow edit_;
  WideString pendingText_;
};

// The toolkit the program installs at start-up.
class TRichWinToolkit : public TRichPlainToolkit {
 public:
  TRichWinToolkit();
  std::unique_ptr<TRichControl> CreateMenuControl(TRichMenuItem& item) override;
  std::unique_ptr<TRichEditControl> CreateEditControl(TRichEditBoxItem& item) override;
  std::unique_ptr<TRichContainerWindow> CreateBoxWindow(TRichListContainer& container) override;
  int Dpi() const override { return dpi_; }

 private:
  int dpi_;
};

// The size of a label's text at the system DPI (section labels and the title).
TRichSize MeasureRichLabel(TRichBoxLabel::TStyle style, const WideString& text);

}  // namespace quillora
