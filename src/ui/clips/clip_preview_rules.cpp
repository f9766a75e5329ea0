/*
 * Decides what the clip preview shows, with no window involved. It picks a view for a format by
 * comparing the format's exact class, picks the format a clip is shown by, and describes a
 * category's rules. It also prepares clipboard HTML (adding a base reference, cutting out the
 * document, reducing it to plain text), checks a bitmap block before wrapping it as a bitmap file,
 * fits a picture into an area, and tracks the object the preview shows. The HTML functions share
 * the ASCII-only, case-blind FindNoCase search. DibToBitmapFile and DibPictureSize both rest on
 * CheckDib, so a block that fails the check gives neither a file nor a size. Only TPreviewSubject
 * keeps state between calls.
 */
#include "ui/clips/clip_preview_rules.h"

#include <algorithm>
#include <limits>
#include <typeindex>

namespace quillora {
namespace {

// Only the ASCII letters A to Z change, so bytes of UTF-8 sequences compare unchanged in the
// case-blind searches.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first place of the needle at or after from, ignoring the case of ASCII letters.
size_t FindNoCase(std::string_view text, std::string_view needle, size_t from = 0) {
  // An empty needle, or a start past the end, finds nothing rather than matching at the start; a
  // start equal to the size searches an empty range and gives npos too.
  if (needle.empty() || from > text.size()) return std::string_view::npos;
  const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                                 needle.end(), [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
  return found == text.end() ? std::string_view::npos : static_cast<size_t>(found - text.begin());
}

// Little-endian. The caller guarantees four bytes at the position; CheckDib's first size check of
// 40 covers every header field it reads, the last ending at byte 35.
uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t Read16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
// Stores the value little-endian into bytes that must already exist; the vector is not grown.
void Write32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// The result of a passed check: the picture's size, with the height as a positive row count, and
// where the pixel rows begin.
struct TCheckedDib {
  TPictureSize Size;
  size_t BitsOffset = 0;  // from the start of the block
};

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
constexpr int kMaxSide = 32767;

// Each field is checked before any later field depends on it, and all sums use 64 bits. Worked
// case: a 40-byte header, 8 bits per pixel, zero colours used and width 10 give 256 colours,
// pixels at 40+1024=1064, and a row of (80+31)/32*4=12 bytes. A height of -3 then needs 36 pixel
// bytes, so the block must hold at least 1100 bytes.
std::optional<TCheckedDib> CheckDib(const std::vector<uint8_t>& dib) {
  if (dib.size() < 40) return std::nullopt;
  const uint32_t headerSize = Read32(dib, 0);
  if (headerSize != 40 && headerSize != 108 && headerSize != 124) return std::nullopt;
  // The 108- and 124-byte headers must lie wholly inside the block.
  if (headerSize > dib.size()) return std::nullopt;
  const auto width = static_cast<int32_t>(Read32(dib, 4));
  const auto height = static_cast<int32_t>(Read32(dib, 8));
  const uint16_t planes = Read16(dib, 12);
  const uint16_t bitCount = Read16(dib, 14);
  const uint32_t compression = Read32(dib, 16);
  const uint32_t colorsUsed = Read32(dib, 32);
  // A negative height marks rows stored top-down; a zero height, a width below one or a side
  // beyond 32767 fails.
  if (width <= 0 || width > kMaxSide || height == 0 || height > kMaxSide || height < -kMaxSide) return std::nullopt;
  if (planes != 1) return std::nullopt;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
    return std::nullopt;
  uint64_t masks = 0;
  if (compression == kBiBitFields) {
    if (bitCount != 16 && bitCount != 32) return std::nullopt;
    // With the 40-byte header the three 4-byte colour masks follow it, adding 12 bytes before the
    // colour table.
    if (headerSize == 40) masks = 12;  // the larger headers hold their masks
  } else if (compression != kBiRgb) {
    return std::nullopt;
  }
  uint64_t colors = colorsUsed;
  // At 8 bits or fewer a zero colour count means the full table of 2^bits entries; more entries
  // than that fail. Deeper pictures may carry up to 256 entries.
  if (bitCount <= 8) {
    const uint64_t most = uint64_t{1} << bitCount;
    if (colors > most) return std::nullopt;
    if (colors == 0) colors = most;
  } else if (colors > 256) {
    return std::nullopt;
  }
  const uint64_t bitsOffset = headerSize + masks + colors * 4;
  // Each row is padded up to a multiple of 4 bytes: 24 bits by 3 pixels is 72 bits, rounded up to
  // 96 bits, or 12 bytes.
  const uint64_t stride = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  // The offset is checked first, so the subtraction cannot wrap around.
  if (bitsOffset > dib.size() || stride * rows > dib.size() - bitsOffset) return std::nullopt;
  return TCheckedDib{{width, static_cast<int>(rows)}, static_cast<size_t>(bitsOffset)};
}

// Each run of blanks becomes a single space, written only before the next non-blank and never at
// the start or just after a line break. pendingBlank carries across calls, so blanks split between
// two text pieces still merge: "a  " then "\n b" gives "a b".
void AppendCollapsed(std::string& out, std::string_view text, bool& pendingBlank) {
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
      pendingBlank = true;
      continue;
    }
    if (pendingBlank && !out.empty() && out.back() != '\n') out += ' ';
    pendingBlank = false;
    out += c;
  }
}

void AppendCodePoint(std::string& out, uint32_t code) {
  // NUL, values past U+10FFFF and surrogate halves become U+FFFD, so the output is always valid
  // UTF-8.
  if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Text with its entities decoded (unknown ones stay as written).
std::string DecodeEntities(std::string_view text) {
  // nbsp decodes to an ordinary space, which AppendCollapsed then treats as a collapsible blank.
  // Named entities match case-sensitively.
  static const std::pair<std::string_view, uint32_t> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}, {"copy", 0xA9},
      {"reg", 0xAE}, {"euro", 0x20AC}};
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
    // An entity is an '&' with its ';' at most 10 bytes further on; otherwise only the '&' is
    // copied, and scanning goes on from the next byte.
    if (end == std::string_view::npos || end - i > 10) {
      out += text[i];
      continue;
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    std::optional<uint32_t> code;
    if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x' || name[1] == 'X';
      uint32_t value = 0;
      // A numeric entity needs at least one digit after "#" or "#x".
      bool digits = name.size() > (hex ? 2u : 1u);
      for (size_t k = hex ? 2 : 1; k < name.size() && digits; ++k) {
        const char c = AsciiLower(name[k]);
        const int digit = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        // The range test comes before each multiply, so the value cannot overflow. A value past
        // U+10FFFF before a further digit leaves the entity as written; one that passes the range
        // only on its last digit becomes U+FFFD.
        if (digit < 0 || value > 0x10FFFF) digits = false;
        else value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      }
      if (digits) code = value;
    } else {
      for (const auto& [entity, value] : kNamed)
        if (name == entity) code = value;
    }
    if (!code) {
      out += text[i];
      continue;
    }
    AppendCodePoint(out, *code);
    // The loop's increment then steps past the ';'.
    i = end;
  }
  return out;
}

// Expects the name already lower-cased, as HtmlPlainText makes it.
bool IsBlockTag(std::string_view name) {
  static const std::string_view kBlocks[] = {"p", "div", "br", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6",
                                              "table", "ul", "ol", "pre", "blockquote", "hr", "title"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

}  // namespace

TFormatViewKind FormatViewKindOf(const TClipboardFormat& format) {
  // A class derived from one of these compares unequal to it and gets Unknown.
  const std::type_index type = typeid(format);
  if (type == typeid(TClipboardFormatText)) return TFormatViewKind::Text;
  if (type == typeid(TClipboardFormatUnicodeText)) return TFormatViewKind::UnicodeText;
  if (type == typeid(TClipboardFormatRTF)) return TFormatViewKind::Rtf;
  if (type == typeid(TClipboardFormatHTML)) return TFormatViewKind::Html;
  if (type == typeid(TClipboardFormatDIB)) return TFormatViewKind::Picture;
  if (type == typeid(TClipboardFormatHDrop)) return TFormatViewKind::FileList;
  return TFormatViewKind::Unknown;
}

int PreferredFormatIndex(const TMultiClipboard& clip) { return PreferredFormatIndex(clip.Formats(), clip.ContentType()); }

int PreferredFormatIndex(const TClipboardFormatList& formats, uint8_t contentType) {
  if (formats.Count() == 0) return -1;
  for (size_t i = 0; i < formats.Count(); ++i) {
    const TClipboardFormat& format = formats.Item(i);
    // A class counts when the detection maps it to the clip's content type.
    if (DetectContentTypeOfClasses({typeid(format)}) == contentType && contentType != kContentOthers)
      return static_cast<int>(i);
  }
  return 0;
}

WideString CategoryDescription(const TMultiClipboardList& list) {
  WideString text = u"Category\r\n\r\n";
  if (list.AutoCapture()) text += u"Auto Capture Clipboard\r\n";
  if (list.AllowDuplicates()) text += u"Allow Duplicates\r\n";
  switch (list.PurgeType()) {
    case TClipPurgeType::None: text += u"Purging is disabled.\r\n"; break;
    case TClipPurgeType::ByCount:
      text += u"Purging by count (" + Utf8ToWide(std::to_string(list.MaxCount())) + u").\r\n";
      break;
    case TClipPurgeType::ByAge: {
      const int32_t age = list.MaxAgeMinutes();
      std::string told;
      // The age is in minutes: 2880 gives "2 days", 120 gives "2 hours" and 90 gives "90 minutes";
      // 0 gives "0 days". The disk-usage rule adds no line.
      if (age % 1440 == 0) told = std::to_string(age / 1440) + " days";
      else if (age % 60 != 0) told = std::to_string(age) + " minutes";
      else told = std::to_string(age / 60) + " hours";
      text += u"Purging by age (" + Utf8ToWide(told) + u").\r\n";
      break;
    }
    case TClipPurgeType::ByDiskUsage: break;
  }
  return text;
}

std::string HtmlWithBaseReference(std::string_view bytes) {
  const size_t head = FindNoCase(bytes, "<head");
  if (head == std::string_view::npos) return std::string(bytes);
  const size_t headEnd = FindNoCase(bytes, "</head", head);
  if (headEnd == std::string_view::npos) return std::string(bytes);
  const size_t base = FindNoCase(bytes, "<base", head);
  // An existing base element counts only inside the head; one after "</head" does not stop the
  // insertion.
  if (base != std::string_view::npos && base < headEnd) return std::string(bytes);
  const std::string_view header = bytes.substr(0, head);
  // The source URL is looked for only in the description header before "<head".
  const size_t source = FindNoCase(header, "SourceURL:");
  if (source == std::string_view::npos) return std::string(bytes);
  // 10 is the length of "SourceURL:". The URL runs to the next carriage return, or to where the
  // header ends.
  const size_t urlStart = source + 10;
  const size_t urlEnd = std::min(header.find('\r', urlStart), header.size());
  const std::string_view url = header.substr(urlStart, urlEnd - urlStart);
  if (url.empty()) return std::string(bytes);
  // The base element is inserted just before "</head", so it ends up inside the head.
  std::string result(bytes.substr(0, headEnd));
  result += "<BASE HREF=\"";
  result += url;
  result += "\"/>";
  result += bytes.substr(headEnd);
  return result;
}

std::optional<std::string> HtmlDocument(std::string_view bytes) {
  const std::string withBase = HtmlWithBaseReference(bytes);
  const size_t html = FindNoCase(withBase, "<html");
  if (html == std::string::npos) return std::nullopt;
  // The description header before "<html" is dropped, and the UTF-8 byte-order mark goes before
  // the rest.
  return "\xEF\xBB\xBF" + withBase.substr(html);
}

WideString HtmlPlainText(std::string_view bytes) {
  // The fragment when the description header marks one, else the document (or all of it).
  std::string_view html = bytes;
  // Anything after the first NUL byte is ignored.
  if (const size_t zero = html.find('\0'); zero != std::string_view::npos) html = html.substr(0, zero);
  const size_t fragment = FindNoCase(html, "<!--StartFragment-->");
  const size_t fragmentEnd = fragment == std::string_view::npos ? fragment : FindNoCase(html, "<!--EndFragment-->", fragment);
  if (fragment != std::string_view::npos && fragmentEnd != std::string_view::npos) {
    // 20 is the length of "<!--StartFragment-->". Without both markers the text starts at "<html";
    // with neither, all the bytes are used.
    html = html.substr(fragment + 20, fragmentEnd - fragment - 20);
  } else if (const size_t start = FindNoCase(html, "<html"); start != std::string_view::npos) {
    html = html.substr(start);
  }
  std::string out;
  bool pendingBlank = false;
  size_t i = 0;
  while (i < html.size()) {
    const size_t tag = html.find('<', i);
    const size_t textEnd = tag == std::string_view::npos ? html.size() : tag;
    // The text before each tag is decoded, then blank-collapsed into the output.
    AppendCollapsed(out, DecodeEntities(html.substr(i, textEnd - i)), pendingBlank);
    if (tag == std::string_view::npos) break;
    // A comment is skipped up to its "-->"; an unterminated comment hides all that follows.
    if (html.substr(tag, 4) == "<!--") {
      const size_t close = html.find("-->", tag + 4);
      i = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const size_t close = html.find('>', tag);
    // A '<' with no closing '>' ends the text; whatever follows it is dropped.
    if (close == std::string_view::npos) break;
    size_t nameStart = tag + 1;
    // Closing tags yield the same name, so "</p>" and "<p>" both count as block tags.
    if (nameStart < close && html[nameStart] == '/') ++nameStart;
    size_t nameEnd = nameStart;
    while (nameEnd < close && ((html[nameEnd] >= 'a' && html[nameEnd] <= 'z') ||
                               (html[nameEnd] >= 'A' && html[nameEnd] <= 'Z') ||
                               (html[nameEnd] >= '0' && html[nameEnd] <= '9')))
      ++nameEnd;
    std::string name;
    for (size_t k = nameStart; k < nameEnd; ++k) name += AsciiLower(html[k]);
    i = close + 1;
    // The contents of an opening script or style element are skipped up to the matching "</name";
    // that closing tag is then read as an ordinary tag on the next turn.
    if ((name == "script" || name == "style") && html[tag + 1] != '/') {
      const size_t end = FindNoCase(html, "</" + name, i);
      i = end == std::string_view::npos ? html.size() : end;
      continue;
    }
    // A block tag, opening or closing, ends the current line: trailing spaces go, at most one line
    // break is added, and a pending blank is dropped so the next line does not start with a space.
    if (IsBlockTag(name)) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      if (!out.empty() && out.back() != '\n') out += '\n';
      pendingBlank = false;
    }
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  // Line breaks as the edit controls show them.
  std::string crlf;
  // Each LF becomes CR LF.
  for (const char c : out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return Utf8ToWide(crlf);
}

// Builds the 14-byte file header: "BM", the file size at offset 2, zero reserved bytes, and at
// offset 10 the pixel offset counted from the file start. A 1100-byte block with pixels at 1064
// gives a 1114-byte file with offset 1078.
std::optional<std::vector<uint8_t>> DibToBitmapFile(const std::vector<uint8_t>& dib) {
  const std::optional<TCheckedDib> checked = CheckDib(dib);
  if (!checked) return std::nullopt;
  // The file size must fit the header's 32-bit field.
  if (dib.size() > std::numeric_limits<uint32_t>::max() - 14) return std::nullopt;
  std::vector<uint8_t> file(14 + dib.size());
  file[0] = 'B';
  file[1] = 'M';
  Write32(file, 2, static_cast<uint32_t>(file.size()));
  Write32(file, 10, static_cast<uint32_t>(14 + checked->BitsOffset));
  std::copy(dib.begin(), dib.end(), file.begin() + 14);
  return file;
}

std::optional<TPictureSize> DibPictureSize(const std::vector<uint8_t>& dib) {
  const std::optional<TCheckedDib> checked = CheckDib(dib);
  if (!checked) return std::nullopt;
  return checked->Size;
}

// Shrinks to fit the width first, then the height, in 64 bits so the products cannot overflow. An
// 800x600 picture in a 400x400 area becomes 400x300 and is placed at left 0, top 50; a smaller
// picture keeps its size and is only centred.
TPicturePlace FitPicture(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight) {
  int64_t width = pictureWidth, height = pictureHeight;
  if (clientWidth < width && width > 0) {
    height = height * clientWidth / width;
    width = clientWidth;
  }
  if (clientHeight < height && height > 0) {
    width = width * clientHeight / height;
    height = clientHeight;
  }
  return {static_cast<int>((clientWidth - width) / 2), static_cast<int>((clientHeight - height) / 2),
          static_cast<int>(width), static_cast<int>(height)};
}

bool TPreviewSubject::Remember(const TMultiClipboard* object) {
  // known_ separates a remembered null from nothing remembered: the first Remember(nullptr)
  // returns true and a second one returns false.
  if (known_ && object == object_) return false;
  object_ = object;
  known_ = true;
  return true;
}

void TPreviewSubject::Forget(const TMultiClipboard& object) {
  if (!known_ || !object_) return;
  // The remembered object, or one inside the category being freed.
  for (const TMultiClipboard* item = object_; item;) {
    if (item == &object) {
      Reset();
      return;
    }
    const TMultiClipboardList* list = item->OwnerList();
    item = list ? list->OwnerCategory() : nullptr;
  }
}

}  // namespace quillora
