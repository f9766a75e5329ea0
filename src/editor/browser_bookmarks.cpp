/*
 * Turns a browser's favorites folder into a tree of bookmark nodes and pulls each favorite file's
 * address out of its text. ReadFavorites starts ReadLevel at depth zero; each level lists its
 * folder through the handed-in source, sorts the entries, and either recurses into a sub-folder
 * node or reads a file and passes its bytes to FavoriteUrlOf. FavoriteUrlOf first decodes the
 * bytes by their byte-order mark, then scans the lines for the first name=value pair named "url".
 */
#include "editor/browser_bookmarks.h"

#include <algorithm>
#include <memory>

#include "framework/text_case.h"

namespace quillora {
namespace {

WideString DecodeFavoriteFile(std::string_view content) {
  // Two bytes FF FE mark UTF-16 little-endian: each following pair becomes one character, low byte
  // first, and an odd trailing byte is dropped.
  if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
      static_cast<unsigned char>(content[1]) == 0xFE) {
    WideString text;
    for (size_t i = 2; i + 1 < content.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(content[i]) |
                                           static_cast<unsigned char>(content[i + 1]) << 8));
    return text;
  }
  // The three-byte UTF-8 byte-order mark is cut off before conversion; anything without a mark is
  // read in the system code page.
  if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF") return Utf8ToWide(content.substr(3));
  return AnsiToWide(content);
}

// Folders can be nested at most kFavoritesMaxDepth levels: a sub-folder met while listing at depth
// 16 is skipped entirely, so neither its node nor its contents appear.
void ReadLevel(const WideString& folder, const TFavoritesSource& source, TStringTreeNode& into, int depth) {
  std::vector<TFavoritesFolderEntry> entries = source.List(folder);
  // Folders sort before files, and names compare lower-cased; for example "b.url", folder "Docs"
  // and "A.url" come out as Docs, A.url, b.url.
  std::stable_sort(entries.begin(), entries.end(), [](const TFavoritesFolderEntry& a, const TFavoritesFolderEntry& b) {
    if (a.IsFolder != b.IsFolder) return a.IsFolder;
    return ToLowerText(a.Name) < ToLowerText(b.Name);
  });
  for (const TFavoritesFolderEntry& entry : entries) {
    const WideString path = folder + u"\\" + entry.Name;
    if (entry.IsFolder) {
      if (depth >= kFavoritesMaxDepth) continue;
      TStringTreeNode& node = into.Children().Add(std::make_unique<TBrowserBookmarkNode>(entry.Name, true, u""));
      ReadLevel(path, source, node, depth + 1);
    } else {
      // An unreadable file still gets a node, but its address is empty, so the chooser cannot
      // confirm it.
      const std::optional<std::string> content = source.Read(path);
      into.Children().Add(
          std::make_unique<TBrowserBookmarkNode>(entry.Name, false, content ? FavoriteUrlOf(*content) : u""));
    }
  }
}

}  // namespace

WideString FavoriteUrlOf(std::string_view content) {
  const WideString text = DecodeFavoriteFile(content);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == WideString::npos) end = text.size();
    // A "\r\n" pair produces an empty line between the two characters, which has no '=' and is
    // passed over; for example "[x]\r\nURL=abc" skips "[x]" and the empty line, then returns
    // "abc".
    const WideStringView line(text.data() + start, end - start);
    // Only the name before the first '=' is compared, so a value containing '=' is returned whole;
    // a name with spaces, such as "URL ", does not match.
    if (const size_t equals = line.find(u'='); equals != WideStringView::npos &&
                                                ToLowerText(line.substr(0, equals)) == u"url")
      return WideString(line.substr(equals + 1));
    start = end + 1;
  }
  return {};
}

void ReadFavorites(const WideString& folder, const TFavoritesSource& source, TStringTreeNode& into) {
  ReadLevel(folder, source, into, 0);
}

}  // namespace quillora
