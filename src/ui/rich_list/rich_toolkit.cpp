/*
 * Keeps one process-wide pointer to the installed toolkit, which TRichToolkitScope sets and later
 * puts back, and falls back to a plain toolkit at 96 DPI while none is installed.
 */
#include "ui/rich_list/rich_toolkit.h"

#include "ui/rich_list/rich_container.h"
#include "ui/rich_list/rich_item.h"

namespace quillora {
namespace {

// A function-local static, so the pointer is null-initialised before any scope or caller can reach
// it, whatever the order of static initialisation.
IRichToolkit*& Installed() {
  static IRichToolkit* installed = nullptr;
  return installed;
}

}  // namespace

IRichToolkit& RichToolkit() {
  static TRichPlainToolkit plain;
  IRichToolkit* installed = Installed();
  return installed ? *installed : plain;
}

int RichScaled(int pixelsAt96) { return Scaled(pixelsAt96, RichToolkit().Dpi()); }

// Scopes nest: each keeps the toolkit it replaced and its destructor reinstates it, so they have
// to end in the reverse order of their creation.
TRichToolkitScope::TRichToolkitScope(IRichToolkit& toolkit) : previous_(Installed()) { Installed() = &toolkit; }

TRichToolkitScope::~TRichToolkitScope() { Installed() = previous_; }

std::unique_ptr<TRichControl> TRichPlainToolkit::CreateControl(TRichItem& item) {
  return std::make_unique<TRichControl>(item);
}

std::unique_ptr<TRichControl> TRichPlainToolkit::CreateMenuControl(TRichMenuItem& item) {
  return std::make_unique<TRichControl>(item);
}

std::unique_ptr<TRichEditControl> TRichPlainToolkit::CreateEditControl(TRichEditBoxItem& item) {
  return std::make_unique<TRichEditControl>(item);
}

std::unique_ptr<TRichContainerWindow> TRichPlainToolkit::CreateBoxWindow(TRichListContainer& container) {
  return std::make_unique<TRichContainerWindow>(container);
}

}  // namespace quillora
