// The favorites the website page offers: the address read from a favorite file, the folder
// read into a tree, what the chooser lets the user confirm, and what choosing one fills in.
#include <gtest/gtest.h>

#include <map>

#include "actions/action_types.h"
#include "editor/action_editor_session.h"
#include "editor/browser_bookmarks.h"

namespace quillora {
namespace {

// Tests the website page's favorites: reading the address out of a favorite file's bytes, walking
// a favorites folder into a tree, bounding that walk's depth, deciding which selected node can be
// confirmed, and feeding a chosen favorite into an editor session. The folder walk reads only
// through a TFavoritesSource. TFakeFavorites builds one from two maps and counts listings, and
// Dump flattens the tree into indented lines for a single comparison. The last test uses the
// editor session as its website page would.
constexpr char kUtf16Bytes[] = "\xFF\xFEU\0R\0L\0=\0h\0:\0/\0/\0\xAC\x20\r\0\n\0";

TEST(BrowserBookmarksTest, TheAddressIsTheFirstUrlValueOfTheFilesLines) {
  // Passing a length keeps the embedded zero bytes a char pointer would stop at, and sizeof - 1
  // drops the literal's closing zero.
  const std::string kUtf16(kUtf16Bytes, sizeof kUtf16Bytes - 1);
  // The first line whose key is exactly URL, in any case and any section, gives the address;
  // BASEURL does not count, and the value keeps everything after the first '='. No such line, or
  // no content, gives an empty address.
  const struct {
    std::string content;
    WideString url;
  } cases[] = {
      {"[InternetShortcut]\r\nURL=http://example.com/\r\n", u"http://example.com/"},
      {"[DEFAULT]\r\nBASEURL=http://base.org/\r\n[InternetShortcut]\r\nIDList=\r\nURL=http://x.net/a?b=c\r\n",
       u"http://x.net/a?b=c"},  // another name ending in URL is not it; "=" inside the value stays
      {"[InternetShortcut]\nurl=http://lower.case/\nURL=http://second/\n", u"http://lower.case/"},
      {"[InternetShortcut]\r\nIconIndex=0\r\n", u""},
      {"", u""},
      {"\xEF\xBB\xBFURL=http://caf\xC3\xA9.fr/\r\n", u"http://caf\u00e9.fr/"},
      {kUtf16, u"h://\u20ac"},
  };
  for (const auto& c : cases) EXPECT_EQ(FavoriteUrlOf(c.content), c.url) << c.content;
}

// A favorites folder made of a map: each folder's entries, each file's bytes (none: unreadable).
struct TFakeFavorites {
  // Entries of each folder, keyed by full path; a folder not in the map lists as empty.
  std::map<WideString, std::vector<TFavoritesFolderEntry>> folders;
  // std::nullopt stands for a file that cannot be read; at() throws for a path never put in the
  // map.
  std::map<WideString, std::optional<std::string>> files;
  // Counts List calls so the depth test can see how far the walk went.
  int listed = 0;
  TFavoritesSource Source() {
    return {.List = [this](const WideString& folder) {
              ++listed;
              const auto found = folders.find(folder);
              return found == folders.end() ? std::vector<TFavoritesFolderEntry>() : found->second;
            },
            .Read = [this](const WideString& file) { return files.at(file); }};
  }
};

// Every child is cast to TBrowserBookmarkNode, so this works only on trees ReadFavorites filled.
// Folders end in "/", favorites show " -> " and their address, two spaces per level.
std::string Dump(const TStringTreeNode& node, int depth = 0) {
  std::string text;
  for (size_t i = 0; i < node.Children().Count(); ++i) {
    const auto& child = static_cast<const TBrowserBookmarkNode&>(node.Children().Items(i));
    text += std::string(static_cast<size_t>(depth) * 2, ' ') + WideToUtf8(child.Name) +
            (child.IsFolder ? "/" : " -> " + WideToUtf8(child.Url)) + "\n";
    text += Dump(child, depth + 1);
  }
  return text;
}

TEST(BrowserBookmarksTest, TheFolderBecomesATreeWithFoldersFirstEachSortedIgnoringCase) {
  TFakeFavorites fake;
  // Entries are given unsorted. The expected tree has the folders links and News first, then the
  // files, each group ordered without case; children are looked up as parent + "\\" + name.
  fake.folders[u"F"] = {{u"zeta.url", false}, {u"News", true}, {u"Alpha.url", false}, {u"links", true}};
  fake.folders[u"F\\News"] = {{u"Daily.url", false}, {u"broken.url", false}};
  fake.files[u"F\\zeta.url"] = "URL=http://zeta/";
  fake.files[u"F\\Alpha.url"] = "URL=http://alpha/";
  fake.files[u"F\\News\\Daily.url"] = "[InternetShortcut]\r\nURL=http://daily/\r\n";
  // An unreadable favorite still appears, with an empty address.
  fake.files[u"F\\News\\broken.url"] = std::nullopt;
  TStringTree tree;
  ReadFavorites(u"F", fake.Source(), tree.Root());
  EXPECT_EQ(Dump(tree.Root()),
            "links/\n"
            "News/\n"
            "  broken.url -> \n"
            "  Daily.url -> http://daily/\n"
            "Alpha.url -> http://alpha/\n"
            "zeta.url -> http://zeta/\n");
}

TEST(BrowserBookmarksTest, AFolderLinkPointingBackUpEndsAtTheDepthLimit) {
  TFakeFavorites fake;
  // Every folder holds itself again, as a link to its parent would.
  fake.folders[u"F"] = {{u"loop", true}};
  // The chain of folders goes deeper than the limit, so the walk stops at the limit, not at a
  // missing folder.
  for (WideString folder = u"F\\loop"; folder.size() < 400; folder += u"\\loop") fake.folders[folder] = {{u"loop", true}};
  TStringTree tree;
  ReadFavorites(u"F", fake.Source(), tree.Root());
  // The walk lists the start folder and one folder per level, kFavoritesMaxDepth + 1 listings in
  // all.
  EXPECT_EQ(fake.listed, kFavoritesMaxDepth + 1);
  int depth = 0;
  // Follows the first child down and counts the levels that have children.
  for (const TStringTreeNode* node = &tree.Root(); node->Children().Count() > 0; node = &node->Children().Items(0))
    ++depth;
  EXPECT_EQ(depth, kFavoritesMaxDepth);
}

TEST(BrowserBookmarksTest, OnlyAFavoriteWithAnAddressCanBeConfirmed) {
  const TBrowserBookmarkNode folder(u"News", true, u"");
  const TBrowserBookmarkNode unread(u"broken.url", false, u"");
  const TBrowserBookmarkNode favorite(u"Daily.url", false, u"http://daily/");
  const TStringTreeNode plain(u"not a favorite");
  TFavoriteChoice choice;
  EXPECT_FALSE(choice.CanConfirm()) << "nothing selected";
  const struct {
    const TStringTreeNode* node;
    bool confirms;
  } cases[] = {{&folder, false}, {&unread, false}, {&plain, false}, {&favorite, true}, {nullptr, false}};
  for (const auto& c : cases) {
    choice.Select(c.node);
    EXPECT_EQ(choice.CanConfirm(), c.confirms) << (c.node ? WideToUtf8(c.node->Name) : "none");
  }
  choice.Select(&favorite);
  EXPECT_EQ(choice.Url(), u"http://daily/");
  // The title is the favorite's file name, extension kept.
  EXPECT_EQ(choice.Title(), u"Daily.url");
}

TEST(BrowserBookmarksTest, AChosenFavoriteGivesTheAddressAndItsTitleAsTheDescription) {
  // Registers the action types before the session is asked to build one.
  RegisterActionTypes();
  TActionList tree(nullptr, true);
  TActionEditorSession session({.Tree = [&] { return &tree; },
                                .Expand = [](const WideString& text) { return text; },
                                .CreateFolders = [](const WideString&) { return true; }});
  session.BeginNewAction();
  const auto& items = ActionEditorItems();
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Type == TEditorType::Website) session.SetTypeIndex(static_cast<int>(i));
  session.Values().Url = u"http://typed.com/";
  session.UrlChanged();
  // Choosing a favorite replaces both the typed address and the description proposed from it, the
  // description with the title.
  session.FavoriteChosen(u"http://www.Daily-News.com/", u"Daily.url");
  EXPECT_EQ(session.Values().Url, u"http://www.Daily-News.com/");
  EXPECT_EQ(session.Values().Description, u"Daily.url");
  // Next to the option page keeps the title; the command follows the address.
  session.LeaveItemPage();
  session.EnterOptionPage();
  EXPECT_EQ(session.Values().Description, u"Daily.url");
  EXPECT_EQ(session.Values().Command, u"daily-news");
  std::unique_ptr<TAction> made = session.ConfirmNew();
  EXPECT_EQ(made->Description(), u"Daily.url");
  EXPECT_EQ(static_cast<TActionBrowseWebsite&>(*made).URL(), u"http://www.Daily-News.com/");
}

}  // namespace
}  // namespace quillora
