#pragma once
// What the windowing side gives the platform-free rich list framework: the real controls of
// items, the windows of boxes and the system DPI. Without one installed, a plain toolkit is
// used whose controls and windows only remember where they are (at 96 DPI).
#include <memory>

#include "ui/rich_list/rich_geometry.h"

namespace quillora {

class TRichItem;
class TRichControl;
class TRichEditControl;
class TRichMenuItem;
class TRichEditBoxItem;
class TRichListContainer;
class TRichContainerWindow;

class IRichToolkit {
 public:
  virtual ~IRichToolkit() = default;
  virtual std::unique_ptr<TRichControl> CreateControl(TRichItem& item) = 0;
  virtual std::unique_ptr<TRichControl> CreateMenuControl(TRichMenuItem& item) = 0;
  virtual std::unique_ptr<TRichEditControl> CreateEditControl(TRichEditBoxItem& item) = 0;
  // The window of a popup box (a borderless, topmost tool window without an owner).
  virtual std::unique_ptr<TRichContainerWindow> CreateBoxWindow(TRichListContainer& container) = 0;
  // The system DPI the figures given at 96 DPI are scaled to.
  virtual int Dpi() const = 0;
};

// The toolkit in use: the installed one, else the plain one.
IRichToolkit& RichToolkit();
int RichScaled(int pixelsAt96);

// Installs a toolkit for its lifetime (the windowing side at start-up, tests in a fixture).
class TRichToolkitScope {
 public:
  explicit TRichToolkitScope(IRichToolkit& toolkit);
  ~TRichToolkitScope();
  TRichToolkitScope(const TRichToolkitScope&) = delete;
  TRichToolkitScope& operator=(const TRichToolkitScope&) = delete;

 private:
  IRichToolkit* previous_;
};

// The plain toolkit's parts, also the bases of a windowing side's own.
class TRichPlainToolkit : public IRichToolkit {
 public:
  explicit TRichPlainToolkit(int dpi = 96) : dpi_(dpi) {}
  std::unique_ptr<TRichControl> CreateControl(TRichItem& item) override;
  std::unique_ptr<TRichControl> CreateMenuControl(TRichMenuItem& item) override;
  std::unique_ptr<TRichEditControl> CreateEditControl(TRichEditBoxItem& item) override;
  std::unique_ptr<TRichContainerWindow> CreateBoxWindow(TRichListContainer& container) override;
  int Dpi() const override { return dpi_; }

 private:
  int dpi_;
};

}  // namespace quillora
