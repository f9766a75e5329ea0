/*
 * Builds the favorites dialog. The constructor reads the favorites folder once, through
 * SystemFavoritesSource, into a string tree. It then mirrors that tree into the tree view, with
 * each item's lParam pointing at its node. Every selection change hands the single selected node,
 * or none, to the choice, and the choice's CanConfirm rule enables the OK command. ChooseFavorite
 * opens the dialog on the user's favorites folder and takes the URL and title from the choice only
 * after OK.
 */
#include "editor/win/bookmark_select_win.h"

#include <shlobj.h>

#include <memory>

#include "framework/win/owners.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

// Command id shared by the OK button, the tree's double click and the command list entry whose
// rule enables them.
constexpr int kCommandOk = 1;
constexpr int kWidth = 360;
constexpr int kHeight = 372;

// Tells TUniqueHandle that INVALID_HANDLE_VALUE is the empty value and that FindClose releases a
// find handle.
struct TFindTraits {
  using THandle = HANDLE;
  static HANDLE None() { return INVALID_HANDLE_VALUE; }
  static void Close(HANDLE handle) { FindClose(handle); }
};

// Lists a folder's direct entries, skipping the . and .. entries and anything hidden or system. A
// folder that cannot be opened yields an empty list.
std::vector<TFavoritesFolderEntry> ListFolder(const WideString& folder) {
  std::vector<TFavoritesFolderEntry> entries;
  WIN32_FIND_DATAW found{};
  // The pattern folder\* matches every entry. A valid handle already carries the first entry in
  // found, hence the do-while.
  const TUniqueHandle<TFindTraits> find(FindFirstFileW(AsWin(folder + u"\\*"), &found));
  if (!find) return entries;
  do {
    const WideString name = FromWin(found.cFileName);
    if (name == u"." || name == u"..") continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;  // desktop.ini and the like
    entries.push_back({name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find.Get(), &found));
  return entries;
}

// Reads a whole file as bytes. It gives none when the file cannot be opened, its size cannot be
// read or it exceeds 64 KiB.
std::optional<std::string> ReadSmallFile(const WideString& path) {
  // A favorite is a few lines; anything larger is no favorite and is not read.
  constexpr LONGLONG kLargest = 64 * 1024;
  const TOwnedFileHandle file(CreateFileW(AsWin(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > kLargest) return std::nullopt;
  std::string content(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  // An empty file skips ReadFile and yields an empty string. resize(read) trims the buffer if
  // ReadFile delivers fewer bytes than the size said.
  if (!content.empty() && !ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr))
    return std::nullopt;
  content.resize(read);
  return content;
}

// Recovers the tree node that AddLevel stored in the item's lParam. It gives null for no item or
// when the item query fails.
const TStringTreeNode* NodeOf(const TTreeView& tree, HTREEITEM item) {
  if (!item) return nullptr;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  if (!SendMessageW(tree.Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data))) return nullptr;
  return reinterpret_cast<const TStringTreeNode*>(data.lParam);
}

}  // namespace

// The returned path is freed with CoTaskMemFree whether or not the call succeeded. A failure gives
// an empty string, which the dialog shows as no favorites folder.
WideString UserFavoritesFolder() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_Favorites, KF_FLAG_DEFAULT, nullptr, &path);
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, &CoTaskMemFree);
  return SUCCEEDED(result) && path ? FromWin(path) : WideString();
}

TFavoritesSource SystemFavoritesSource() { return {.List = ListFolder, .Read = ReadSmallFile}; }

TFormQABookmarkSelect::TFormQABookmarkSelect(HWND owner, const WideString& favoritesFolder)
    : TForm({u"Select a favorite", kWidth, kHeight}) {
  CreateForm(owner);
  // An empty folder name skips reading, so the root keeps no children and the dialog reports no
  // favorites.
  if (!favoritesFolder.empty()) ReadFavorites(favoritesFolder, SystemFavoritesSource(), favorites_.Root());
  const bool none = favorites_.Root().Children().Count() == 0;
  LabelFolder = &Add<TLabel>({8, 8, kWidth - 16, 16},
                             (none ? u"No &favorites in " : u"&Favorites in ") +
                                 (favoritesFolder.empty() ? WideString(u"(no favorites folder)") : favoritesFolder));
  TreeView = &Add<TTreeView>({8, 28, kWidth - 16, kHeight - 72}, u"");
  TreeView->Hint = u"Select a favorite url";
  {
    const TTreeView::TFillScope fill(*TreeView);
    AddLevel(TVI_ROOT, favorites_.Root());
  }
  TreeView->OnSelectionChanged = [this] { SelectionChanged(); };
  // On a favorite as OK; on a folder the branch opens or closes as usual.
  TreeView->OnDoubleClick = [this] { Commands().Execute(kCommandOk); };
  BtnOK = &Add<TButton>({kWidth - 164, kHeight - 34, 75, 24}, u"OK", TButton::TRole::Default);
  BtnOK->CommandId = kCommandOk;
  BtnCancel = &Add<TButton>({kWidth - 83, kHeight - 34, 75, 24}, u"Cancel", TButton::TRole::Cancel, mrCancel);
  Commands().Add({.Id = kCommandOk,
                  .Caption = u"OK",
                  .Hint = u"Takes the selected favorite's address",
                  .Execute = [this] { Close(mrOk); },
                  .EnabledRule = [this] { return choice_.CanConfirm(); }});
  // With at least one favorite, the first root item is selected so OK works without a click.
  // SelectionChanged is then called directly so the choice and OK's state match the initial
  // selection, including when nothing is selected.
  if (!none) TreeView->SelectOnly({reinterpret_cast<HTREEITEM>(SendMessageW(TreeView->Handle(), TVM_GETNEXTITEM, TVGN_ROOT, 0))});
  SelectionChanged();
}

// Adds the node's children under parent, depth first, and stores each child's address as the
// item's data. Those pointers rely on favorites_ staying as filled before this runs.
void TFormQABookmarkSelect::AddLevel(HTREEITEM parent, const TStringTreeNode& node) {
  for (size_t i = 0; i < node.Children().Count(); ++i) {
    const TStringTreeNode& child = node.Children().Items(i);
    const HTREEITEM item = TreeView->AddItem(parent, child.Name, reinterpret_cast<LPARAM>(&child));
    AddLevel(item, child);
  }
}

// Zero or several selected items give no choice, which disables OK; exactly one passes its node.
// UpdateCommands then re-evaluates the enabled rules.
void TFormQABookmarkSelect::SelectionChanged() {
  const std::vector<HTREEITEM> selected = TreeView->Selected();
  choice_.Select(selected.size() == 1 ? NodeOf(*TreeView, selected.front()) : nullptr);
  UpdateCommands();
}

std::optional<TChosenFavorite> ChooseFavorite(HWND owner) {
  TFormQABookmarkSelect form(owner, UserFavoritesFolder());
  // Only OK with a confirmable choice yields a favorite; Cancel or closing the window gives none.
  if (form.ShowModal() != mrOk || !form.Choice().CanConfirm()) return std::nullopt;
  return TChosenFavorite{form.Choice().Url(), form.Choice().Title()};
}

}  // namespace quillora
