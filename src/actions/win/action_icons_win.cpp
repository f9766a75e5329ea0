/*
 * Resolves each action's small and large icons to image-list entries, either from the program's
 * own lists or from the system image lists via SHGetFileInfoW. TProgramImageLists builds the
 * program's lists from icon resources and publishes them through a process-wide slot.
 * ResolveActionIcons takes the source that IconSourceOf names, and any size still unresolved falls
 * back to the generic entry of the program's lists. CachedIcons keeps fully resolved answers for a
 * few fixed kinds in a static map.
 */
#include "actions/win/action_icons_win.h"

#include <shellapi.h>

#include <map>
#include <optional>

#include "framework/win/owners.h"
#include "framework/win/window_win.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

struct TProgramLists {
  HIMAGELIST Small = nullptr;
  HIMAGELIST Large = nullptr;
};

// Handles only, not owned here: TProgramImageLists creates and destroys the lists and stores them
// here through SetProgramImageLists.
TProgramLists& ProgramLists() {
  static TProgramLists lists;
  return lists;
}

// A zero return from SHGetFileInfoW gives the empty entry (no list, index -1), which Resolved
// rejects. Otherwise the handle is the system image list of that size and iIcon is the file's
// place in it. With useAttributes the file is not touched; only its name and FILE_ATTRIBUTE_NORMAL
// count.
TIconEntry SystemIcon(const WideString& path, bool useAttributes, UINT sizeFlag) {
  SHFILEINFOW info{};
  UINT flags = SHGFI_SYSICONINDEX | sizeFlag;
  if (useAttributes) flags |= SHGFI_USEFILEATTRIBUTES;
  const auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(AsWin(path), useAttributes ? FILE_ATTRIBUTE_NORMAL : 0, &info, sizeof info, flags));
  if (!list) return {};
  return {list, info.iIcon};
}

// Both sizes use the same index. Before the lists exist both handles are null, so these entries
// stay unresolved.
TActionIcons OwnIcons(int index) { return {{ProgramLists().Small, index}, {ProgramLists().Large, index}}; }

bool Resolved(const TIconEntry& entry) { return entry.List && entry.Index >= 0; }

// The program's icon resources by their index in its lists; the other indices show the generic one.
constexpr struct {
  int Index;
  const wchar_t* Name;
} kProgramIcons[] = {
    {7, L"ActionCategoryIcon"},         {8, L"ActionTypeTextIcon"},
    {kGenericActionIcon, L"ActionGenericIcon"}, {11, L"ActionClipboardIcon"},
    {12, L"ActionMultipleClipboardIcon"}, {13, L"ActionAutoCorrectIcon"},
};
// The lists have slots 0 to 13; each slot that kProgramIcons doesn't name holds the generic icon.
constexpr int kProgramIconCount = 14;

struct TImageListTraits {
  using THandle = HIMAGELIST;
  static HIMAGELIST None() { return nullptr; }
  static void Close(HIMAGELIST list) { ImageList_Destroy(list); }
};
using TOwnedImageList = TUniqueHandle<TImageListTraits>;

// A list of the program's icons at one size; none when one of them is missing.
TOwnedImageList MakeProgramList(int size) {
  const HMODULE module = GetModuleHandleW(nullptr);
  const auto load = [&](const wchar_t* name) {
    return TOwnedIcon(static_cast<HICON>(LoadImageW(module, name, IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
  };
  const TOwnedIcon generic = load(L"ActionGenericIcon");
  if (!generic) return {};
  TOwnedImageList list(ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, kProgramIconCount, 0));
  if (!list) return {};
  // Every slot is filled first so that ImageList_ReplaceIcon finds an existing slot at each index
  // of kProgramIcons. The list keeps its own image, so each loaded icon is destroyed when it goes
  // out of scope.
  for (int index = 0; index < kProgramIconCount; ++index) ImageList_AddIcon(list.Get(), generic.Get());
  for (const auto& icon : kProgramIcons) {
    const TOwnedIcon loaded = load(icon.Name);
    // One missing or failed icon drops the whole list, and the owned handle destroys it.
    if (!loaded || ImageList_ReplaceIcon(list.Get(), icon.Index, loaded.Get()) < 0) return {};
  }
  return list;
}

}  // namespace

TProgramImageLists::TProgramImageLists() {
  const int dpi = SystemDpi();
  // Sizes are scaled from 96 DPI: at 144 DPI, 16 becomes 24 pixels and 32 becomes 48.
  TOwnedImageList small = MakeProgramList(MulDiv(16, dpi, 96));
  TOwnedImageList large = MakeProgramList(MulDiv(32, dpi, 96));
  // Both lists or neither: on failure the one that was built is destroyed on return, small_ stays
  // null and nothing is published.
  if (!small || !large) return;
  small_ = small.Release();
  large_ = large.Release();
  SetProgramImageLists(small_, large_);
}

TProgramImageLists::~TProgramImageLists() {
  if (!small_) return;
  // The lists are unpublished before they are destroyed, so ProgramSmallImageList no longer
  // returns handles that are about to be freed.
  SetProgramImageLists(nullptr, nullptr);
  ImageList_Destroy(small_);
  ImageList_Destroy(large_);
}

void SetProgramImageLists(HIMAGELIST small, HIMAGELIST large) { ProgramLists() = {small, large}; }

HIMAGELIST ProgramSmallImageList() { return ProgramLists().Small; }

TActionIcons ShellIcons(const WideString& path, bool useAttributes) {
  if (path.empty()) return {};
  return {SystemIcon(path, useAttributes, SHGFI_SMALLICON), SystemIcon(path, useAttributes, SHGFI_LARGEICON)};
}

TActionIcons CachedIcons(int32_t kind, IActionRuntime* runtime) {
  static std::map<int32_t, TActionIcons> cache;
  if (auto found = cache.find(kind); found != cache.end()) return found->second;
  TActionIcons icons;
  switch (kind) {
    case kCachedIconHtml:
      // The file need not exist: with useAttributes only the ".html" extension decides the icon.
      icons = ShellIcons(u"page.html", true);
      break;
    case kCachedIconMail:
      icons = ShellIcons(u"message.eml", true);
      break;
    case kCachedIconInternetExplorer:
    case kCachedIconFirefox:
      if (runtime) {
        const auto browser = runtime->BrowserPath(kind == kCachedIconFirefox ? TBrowserKind::Firefox
                                                                             : TBrowserKind::InternetExplorer);
        // Here useAttributes is false, so the browser's executable must exist for its icon to be
        // found.
        if (browser) icons = ShellIcons(*browser, false);
      }
      break;
    // Any other kind gets no icons and, being unresolved, is never cached.
    default:
      break;
  }
  // Only a complete answer is kept: a later lookup may succeed where this one did not.
  if (Resolved(icons.Small) && Resolved(icons.Large)) cache[kind] = icons;
  return icons;
}

TActionIcons ResolveActionIcons(TAction& action, IActionRuntime* runtime) {
  const TActionIconSource source = IconSourceOf(action, runtime);
  TActionIcons icons;
  switch (source.kind) {
    case TActionIconSource::Kind::Own:
      icons = OwnIcons(source.index);
      break;
    case TActionIconSource::Kind::Shell:
      icons = ShellIcons(source.path, source.useAttributes);
      break;
    case TActionIconSource::Kind::Cached:
      icons = CachedIcons(source.index, runtime);
      break;
    case TActionIconSource::Kind::Default:
      break;
  }
  // Each size falls back separately, so a shell answer for only one size is kept for that size.
  if (!Resolved(icons.Small)) icons.Small = OwnIcons(kGenericActionIcon).Small;
  if (!Resolved(icons.Large)) icons.Large = OwnIcons(kGenericActionIcon).Large;
  return icons;
}

}  // namespace quillora
