#pragma once
// What the clip preview shows, platform-free: the view for a format, the format of a clip
// that is shown, a category's description, the HTML document (with its base reference) and
// its plain text for where no HTML engine exists, a clipboard picture checked and wrapped as
// a bitmap file, and how a picture fits its area.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "clipboard/clip.h"
#include "clipboard/clip_category.h"
#include "framework/wide_string.h"

namespace quillora {

enum class TFormatViewKind { Text, UnicodeText, Rtf, Html, Picture, FileList, Unknown };

// By the format object's exact class; binary and unknown formats get Unknown.
TFormatViewKind FormatViewKindOf(const TClipboardFormat& format);

// The format a clip is shown by: the first whose exact class is one its content type is
// detected from, else the first; -1 when the clip holds no formats.
int PreferredFormatIndex(const TMultiClipboard& clip);
int PreferredFormatIndex(const TClipboardFormatList& formats, uint8_t contentType);

// "Category\r\n\r\n", the options and the purge rule, as the preview tells them.
WideString CategoryDescription(const TMultiClipboardList& list);

// The clipboard HTML's bytes with a base element ("<BASE HREF="..."/>") inserted before
// "</head" when the head has none and the description header names a "SourceURL:"; else
// unchanged. Searches ignore the case of ASCII letters.
std::string HtmlWithBaseReference(std::string_view bytes);
// The document to load: a UTF-8 byte-order mark and the bytes from "<html" on (after the
// base reference is added); none without "<html".
std::optional<std::string> HtmlDocument(std::string_view bytes);
// What a reader sees of the HTML, for a preview without an HTML engine: the text between
// the tags of the fragment (or of the document), scripts and styles left out, the common
// entities decoded, blanks collapsed, block ends as line breaks. UTF-8 in, UTF-16 out.
WideString HtmlPlainText(std::string_view bytes);

// A clipboard picture (a device-independent bitmap: header, masks, colours, pixels) as a
// bitmap file ("BM" header before it), after its header is checked against the block: a
// known header size, width and height above zero and at most 32767 (height may be negative
// for top-down pictures), one plane, 1/4/8/16/24/32 bits per pixel, uncompressed or bit
// fields, a colour count within what the depth allows, and masks, colours and pixel rows all
// inside the block. None for anything else: the caller shows "Unknown format".
std::optional<std::vector<uint8_t>> DibToBitmapFile(const std::vector<uint8_t>& dib);
// Width and height of a checked picture.
struct TPictureSize {
  int Width = 0, Height = 0;
  bool operator==(const TPictureSize&) const = default;
};
std::optional<TPictureSize> DibPictureSize(const std::vector<uint8_t>& dib);

// A picture fitted into an area: shrunk in proportion (never enlarged) and centred.
struct TPicturePlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TPicturePlace&) const = default;
};
TPicturePlace FitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight);

// The object the preview shows and whether showing another needs work: showing the one it
// shows already does nothing, and an object deleted meanwhile is forgotten, so a new object
// at the same address is shown afresh.
class TPreviewSubject {
 public:
  // True when the object differs from the remembered one (which it then becomes).
  bool Remember(const TMultiClipboard* object);
  // When the object, or a category holding the remembered object, is about to be freed.
  void Forget(const TMultiClipboard& object);
  void Reset() { object_ = nullptr; known_ = false; }
  const TMultiClipboard* Object() const { return object_; }

 private:
  const TMultiClipboard* object_ = nullptr;
  bool known_ = false;
};

}  // namespace quillora
