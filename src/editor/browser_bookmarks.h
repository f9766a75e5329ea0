#pragma once
// The user's favorites (saved web addresses) as the website page offers them: the favorites
// folder read into a tree (a sub-folder is a folder node, every other file a favorite named
// after the file, its address the "URL" value of the file's name=value lines), and what the
// chooser lets the user confirm. The system's side (listing folders, reading files) is
// handed in, so the rules build and are tested natively.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/string_tree.h"
#include "framework/wide_string.h"

namespace quillora {

class TBrowserBookmarkNode : public TStringTreeNode {
 public:
  TBrowserBookmarkNode(WideString caption, bool isFolder, WideString url)
      : TStringTreeNode(std::move(caption)), IsFolder(isFolder), Url(std::move(url)) {}
  bool IsFolder;
  WideString Url;  // empty for a folder, or a file without an address
};

struct TFavoritesFolderEntry {
  WideString Name;
  bool IsFolder = false;
};

// What the reader asks of the system.
struct TFavoritesSource {
  // The entries of a folder ("." and ".." left out), in any order.
  std::function<std::vector<TFavoritesFolderEntry>(const WideString& folder)> List;
  // A file's bytes; none when it can not be read.
  std::function<std::optional<std::string>(const WideString& file)> Read;
};

// Sub-folders deeper than this are left out (a folder link pointing back up ends there).
inline constexpr int kFavoritesMaxDepth = 16;

// The "URL" value (the name compared ignoring case; the first one counts) of a favorite
// file's lines; the file is UTF-16 or UTF-8 with its byte-order mark, else in the system code
// page. Empty when there is none.
WideString FavoriteUrlOf(std::string_view content);

// Adds the favorites of the folder under the node: folders first, then files, each sorted by
// name ignoring case; a folder's own favorites under its node.
void ReadFavorites(const WideString& folder, const TFavoritesSource& source, TStringTreeNode& into);

// The chooser's state: the favorite selected, whether OK can be pressed, what it gives.
class TFavoriteChoice {
 public:
  void Select(const TStringTreeNode* node) { selected_ = dynamic_cast<const TBrowserBookmarkNode*>(node); }
  // A favorite (no folder) with an address is selected.
  bool CanConfirm() const { return selected_ && !selected_->IsFolder && !selected_->Url.empty(); }
  // After OK: its address and its title (the favorite's name).
  const WideString& Url() const { return selected_->Url; }
  const WideString& Title() const { return selected_->Name; }

 private:
  const TBrowserBookmarkNode* selected_ = nullptr;
};

}  // namespace quillora
