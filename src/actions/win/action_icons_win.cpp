#include "actions/win/action_icons_win.h"

#include <shellapi.h>

#include <map>
#include <optional>

#include "framework/win/wide_view.h"

namespace quillora {
namespace {

struct TProgramLists {
  HIMAGELIST Small = nullptr;
  HIMAGELIST Large = nullptr;
};

TProgramLists& ProgramLists() {
  static TProgramLists lists;
  return lists;
}

TIconEntry SystemIcon(const WideString& path, bool useAttributes, UINT sizeFlag) {
  SHFILEINFOW info{};
  UINT flags = SHGFI_SYSICONINDEX | sizeFlag;
  if (useAttributes) flags |= SHGFI_USEFILEATTRIBUTES;
  const auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(AsWin(path), useAttributes ? FILE_ATTRIBUTE_NORMAL : 0, &info, sizeof info, flags));
  if (!list) return {};
  return {list, info.iIcon};
}

TActionIcons OwnIcons(int index) { return {{ProgramLists().Small, index}, {ProgramLists().Large, index}}; }

bool Resolved(const TIconEntry& entry) { return entry.List && entry.Index >= 0; }

}  // namespace

void SetProgramImageLists(HIMAGELIST small, HIMAGELIST large) { ProgramLists() = {small, large}; }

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
        if (browser) icons = ShellIcons(*browser, false);
      }
      break;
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
  if (!Resolved(icons.Small)) icons.Small = OwnIcons(kGenericActionIcon).Small;
  if (!Resolved(icons.Large)) icons.Large = OwnIcons(kGenericActionIcon).Large;
  return icons;
}

}  // namespace quillora
