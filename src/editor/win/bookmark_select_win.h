#pragma once
// The favorites dialog of the website page: the user's favorites (the shell's favorites
// folder, read when the dialog opens) in a tree of folders; OK, Enter or a double click on a
// favorite chooses it.
#include <windows.h>

#include <optional>

#include "editor/browser_bookmarks.h"
#include "ui/form_win.h"
#include "ui/tree_view_win.h"

namespace quillora {

struct TChosenFavorite {
  WideString Url;
  WideString Title;
};

class TFormQABookmarkSelect : public TForm {
 public:
  TFormQABookmarkSelect(HWND owner, const WideString& favoritesFolder);

  TLabel* LabelFolder = nullptr;
  TTreeView* TreeView = nullptr;
  TButton* BtnOK = nullptr;
  TButton* BtnCancel = nullptr;
  const TFavoriteChoice& Choice() const { return choice_; }

 private:
  void AddLevel(HTREEITEM parent, const TStringTreeNode& node);
  void SelectionChanged();

  TStringTree favorites_;
  TFavoriteChoice choice_;
};

// The user's favorites folder; empty when the system has none.
WideString UserFavoritesFolder();
// The favorites on the system, listed and read through the file system.
TFavoritesSource SystemFavoritesSource();
// Shows the dialog over the owner: the chosen favorite, none after Cancel.
std::optional<TChosenFavorite> ChooseFavorite(HWND owner);

}  // namespace quillora
