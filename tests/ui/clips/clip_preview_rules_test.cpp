// The preview's rules: the view for each format class, the format a clip is shown by, a
// category's description, the HTML document and its text, pictures checked against their
// block (hostile headers refused) and fitted to their area, and the remembered subject.
#include <gtest/gtest.h>

#include <cstring>

#include "../../clipboard/clip_test_support.h"
#include "format_names_test_support.h"
#include "ui/clips/clip_preview_content.h"
#include "ui/clips/clip_preview_rules.h"

namespace quillora {
namespace {

using namespace testing_clips;
using testing_formats::InstallFormatNames;

// A picture block: a 40-byte header, colours, pixels; fields patched by the cases.
std::vector<uint8_t> MakeDib(int32_t width, int32_t height, uint16_t bits, uint32_t colors = 0, uint32_t compression = 0,
                             int64_t pixelBytes = -1, uint32_t headerSize = 40) {
  // Rows are padded to whole 4-byte words. For example, 3 pixels at 24 bits make 72 bits, and (72
  // + 31) / 32 × 4 gives 12 bytes. A width of zero or less is sized as 1 so that the block stays
  // finite.
  const uint64_t stride = (static_cast<uint64_t>(width > 0 ? width : 1) * bits + 31) / 32 * 4;
  // The height is negated through int64, so a top-down height of INT32_MIN still yields a row
  // count without overflowing.
  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  // At 8 bits or fewer, a zero colour count means a full table of 2^bits entries of 4 bytes, for
  // example 256 × 4 at 8 bits. Deeper pictures carry only the colours they name.
  const uint64_t table = bits <= 8 ? (colors ? colors : (1u << bits)) * 4 : colors * 4;
  // Bit-field compression with the 40-byte header adds three 4-byte masks after the header.
  const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  // An explicit pixelBytes of 0 builds a block whose header claims more pixels than it holds.
  const uint64_t pixels = pixelBytes >= 0 ? static_cast<uint64_t>(pixelBytes) : stride * rows;
  // The table is capped at 4096 bytes and the pixels at 1 MiB. Hostile header values such as a
  // width of 0x7FFFFFFF therefore only claim sizes and never allocate them.
  std::vector<uint8_t> dib(headerSize + masks + std::min<uint64_t>(table, 4096) + std::min<uint64_t>(pixels, 1 << 20));
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(dib.data() + at, &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(dib.data() + at, &v, 2); };
  // The fields are written at the usual bitmap info header offsets: size, width, height, planes,
  // bit count, compression, and colours used at 32. Any other field stays zero.
  put32(0, headerSize);
  put32(4, static_cast<uint32_t>(width));
  put32(8, static_cast<uint32_t>(height));
  put16(12, 1);
  put16(14, bits);
  put32(16, compression);
  put32(32, colors);
  return dib;
}

TEST(ClipPreviewRulesTest, EachFormatClassHasItsView) {
  InstallFormatNames();
  struct TCase {
    std::unique_ptr<TClipboardFormat> format;
    TFormatViewKind kind;
  };
  TCase cases[] = {{AnsiText("a"), TFormatViewKind::Text},        {UnicodeText(u"a"), TFormatViewKind::UnicodeText},
                   {Rtf("{\\rtf1}"), TFormatViewKind::Rtf},        {Html("<html>"), TFormatViewKind::Html},
                   {Dib(64, 1), TFormatViewKind::Picture},         {Drop({u"C:\\a.txt"}), TFormatViewKind::FileList},
                   {Unknown(0xC0FE, "x"), TFormatViewKind::Unknown}};
  // The format class alone picks the view, and an unrecognised format id falls to the Unknown
  // view.
  for (const TCase& c : cases) EXPECT_EQ(FormatViewKindOf(*c.format), c.kind);
}

TEST(ClipPreviewRulesTest, AClipIsShownByTheFormatOfItsContentType) {
  InstallFormatNames();
  TMultiClipboard text;
  text.Formats().Add(Unknown(0xC0FE, "bin"));
  text.Formats().Add(UnicodeText(u"wide"));
  text.Formats().Add(AnsiText("narrow"));
  text.SetContentType(kContentText);
  // For a text clip, the Unicode text at index 1 is chosen over both the unknown format before it
  // and the narrow text after it.
  EXPECT_EQ(PreferredFormatIndex(text), 1);
  TMultiClipboard others;
  others.Formats().Add(Unknown(0xC0FE, "bin"));
  others.Formats().Add(AnsiText("narrow"));
  others.SetContentType(kContentOthers);
  // A clip whose content type is Others shows its first format, and one with no formats returns
  // -1.
  EXPECT_EQ(PreferredFormatIndex(others), 0);
  TMultiClipboard html;
  html.Formats().Add(AnsiText("t"));
  html.Formats().Add(Html("<html>"));
  html.SetContentType(kContentHtml);
  EXPECT_EQ(PreferredFormatIndex(html), 1);
  TMultiClipboard empty;
  EXPECT_EQ(PreferredFormatIndex(empty), -1);
}

TEST(ClipPreviewRulesTest, ACategoryIsDescribedByItsOptionsAndPurgeRule) {
  struct TCase {
    uint32_t options;
    TClipPurgeType type;
    int32_t value;
    const char16_t* text;
  };
  const TCase cases[] = {
      {kListAutoCapture, TClipPurgeType::ByAge, 2880, u"Category\r\n\r\nAuto Capture Clipboard\r\nPurging by age (2 days).\r\n"},
      {0, TClipPurgeType::ByAge, 120, u"Category\r\n\r\nPurging by age (2 hours).\r\n"},
      {kListAllowDuplicates, TClipPurgeType::ByAge, 90, u"Category\r\n\r\nAllow Duplicates\r\nPurging by age (90 minutes).\r\n"},
      {kListAutoCapture | kListAllowDuplicates, TClipPurgeType::ByCount, 7,
       u"Category\r\n\r\nAuto Capture Clipboard\r\nAllow Duplicates\r\nPurging by count (7).\r\n"},
      {0, TClipPurgeType::None, 0, u"Category\r\n\r\nPurging is disabled.\r\n"},
      {0, TClipPurgeType::ByDiskUsage, 5, u"Category\r\n\r\n"},
  };
  for (const TCase& c : cases) {
    TMultiClipboardList list;
    list.SetOptions(c.options);
    list.SetPurgeType(c.type);
    // Only the rule being tested gets a value. The other limits keep their defaults and must not
    // show in the text.
    if (c.type == TClipPurgeType::ByAge) list.SetMaxAgeMinutes(c.value);
    if (c.type == TClipPurgeType::ByCount) list.SetMaxCount(c.value);
    EXPECT_EQ(CategoryDescription(list), c.text);
  }
}

TEST(ClipPreviewRulesTest, HtmlGetsABaseReferenceAndIsCutAtItsHtmlTag) {
  const std::string header = "Version:0.9\r\nStartHTML:100\r\nSourceURL:http://example.org/a/\r\n";
  struct TCase {
    std::string bytes;
    std::string expected;  // of HtmlWithBaseReference
  };
  const TCase cases[] = {
      {header + "<HTML><HEAD><title>t</title></HEAD><body>x</body></HTML>",
       header + "<HTML><HEAD><title>t</title><BASE HREF=\"http://example.org/a/\"/></HEAD><body>x</body></HTML>"},
      // The head has a base already.
      {header + "<html><head><base href=\"x\"></head></html>", header + "<html><head><base href=\"x\"></head></html>"},
      // No source named.
      {"Version:0.9\r\n<html><head></head></html>", "Version:0.9\r\n<html><head></head></html>"},
      // An empty source.
      {"SourceURL:\r\n<html><head></head></html>", "SourceURL:\r\n<html><head></head></html>"},
      // No head.
      {header + "<html><body>x</body></html>", header + "<html><body>x</body></html>"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlWithBaseReference(c.bytes), c.expected);
  // The document starts at the first html tag, matched whatever its case, with the header before
  // it dropped. It is prefixed by the three-byte UTF-8 byte order mark, and it is empty when no
  // html tag is found.
  EXPECT_EQ(HtmlDocument("Version:0.9\r\n<Html><body>x</body></Html>"), std::optional<std::string>("\xEF\xBB\xBF<Html><body>x</body></Html>"));
  EXPECT_EQ(HtmlDocument("Version:0.9\r\n<body>x</body>"), std::nullopt);
}

TEST(ClipPreviewRulesTest, HtmlShowsAsItsText) {
  struct TCase {
    std::string html;
    const char16_t* text;
  };
  const TCase cases[] = {
      {"Version:0.9\r\nStartHTML:0\r\n<html><body><!--StartFragment--><b>Hello</b>  &amp; <i>world</i><!--EndFragment--></body></html>",
       u"Hello & world"},
      {"<html><head><title>T</title><style>p{color:red}</style><script>alert(1)</script></head>"
       "<body><p>One</p><p>Two &lt;3&gt;</p>caf&#233; &#x20AC;</body></html>",
       u"T\r\nOne\r\nTwo <3>\r\ncaf\u00e9 \u20ac"},
      {"no tags at all", u"no tags at all"},
      {"<html><body>unterminated <b", u"unterminated"},
      {"<html><body>&bogus; &#xZZ; &</body></html>", u"&bogus; &#xZZ; &"},
  };
  for (const TCase& c : cases) EXPECT_EQ(HtmlPlainText(c.html), c.text) << c.html;
}

TEST(ClipPreviewRulesTest, APictureBecomesABitmapFileWithItsHeader) {
  const std::vector<uint8_t> dib = MakeDib(3, 2, 24);
  const auto file = DibToBitmapFile(dib);
  ASSERT_TRUE(file);
  // A 3 × 2 picture at 24 bits has 12-byte rows, so 40 + 24 = 64 bytes of DIB and 78 bytes of file
  // once the 14-byte file header is added.
  ASSERT_EQ(file->size(), 14 + dib.size());
  EXPECT_EQ((*file)[0], 'B');
  EXPECT_EQ((*file)[1], 'M');
  uint32_t size = 0, offset = 0;
  std::memcpy(&size, file->data() + 2, 4);
  std::memcpy(&offset, file->data() + 10, 4);
  EXPECT_EQ(size, file->size());
  // The pixel offset comes after the file header and the 40-byte header, and no colour table lies
  // between them.
  EXPECT_EQ(offset, 14u + 40u);
  // An 8-bit picture's colour table comes before its pixels; bit fields add three masks.
  std::memcpy(&offset, DibToBitmapFile(MakeDib(4, 4, 8))->data() + 10, 4);
  EXPECT_EQ(offset, 14u + 40u + 256u * 4u);
  std::memcpy(&offset, DibToBitmapFile(MakeDib(4, 4, 8, 16))->data() + 10, 4);
  EXPECT_EQ(offset, 14u + 40u + 16u * 4u);
  std::memcpy(&offset, DibToBitmapFile(MakeDib(4, 4, 32, 0, 3))->data() + 10, 4);
  EXPECT_EQ(offset, 14u + 40u + 12u);
  // A negative height marks a top-down picture, and its size is reported as positive.
  EXPECT_EQ(DibPictureSize(MakeDib(300, -200, 32)), (TPictureSize{300, 200}));
}

TEST(ClipPreviewRulesTest, AHostilePictureHeaderIsRefused) {
  struct TCase {
    const char* what;
    std::vector<uint8_t> dib;
  };
  std::vector<uint8_t> truncated = MakeDib(100, 100, 24);
  truncated.resize(truncated.size() - 1);
  std::vector<uint8_t> hugeHeader = MakeDib(2, 2, 24);
  // The low two bytes of the header-size field become 0xFF, so the header claims to be longer than
  // the block.
  hugeHeader[0] = 0xFF;
  hugeHeader[1] = 0xFF;
  std::vector<uint8_t> planes = MakeDib(2, 2, 24);
  planes[12] = 2;
  const TCase cases[] = {
      {"too short for a header", std::vector<uint8_t>(39, 0)},
      {"a header larger than the block", hugeHeader},
      {"an unknown header size", MakeDib(2, 2, 24, 0, 0, -1, 64)},
      {"pixels beyond the block", truncated},
      {"a width of zero", MakeDib(0, 2, 24)},
      {"a negative width", MakeDib(-5, 2, 24)},
      {"a height of zero", MakeDib(2, 0, 24)},
      {"the most negative height", MakeDib(2, INT32_MIN, 24, 0, 0, 0)},
      {"a width whose rows overflow", MakeDib(0x7FFFFFFF, 1, 32, 0, 0, 0)},
      {"a height past the limit", MakeDib(1, 40000, 8, 0, 0, 0)},
      {"two planes", planes},
      {"seven bits per pixel", MakeDib(2, 2, 7)},
      {"more colours than the depth has", MakeDib(2, 2, 8, 257)},
      {"a colour count past the block", MakeDib(2, 2, 24, 0x40000000, 0, 0)},
      {"run-length compression", MakeDib(2, 2, 8, 0, 1)},
      {"bit fields on 24 bits", MakeDib(2, 2, 24, 0, 3)},
  };
  // Both the bitmap file and the size query refuse each case, so the preview never paints or
  // measures a header that fails its check.
  for (const TCase& c : cases) {
    EXPECT_EQ(DibToBitmapFile(c.dib), std::nullopt) << c.what;
    EXPECT_EQ(DibPictureSize(c.dib), std::nullopt) << c.what;
  }
}

TEST(ClipPreviewRulesTest, APictureShrinksToItsAreaAndIsCentred) {
  struct TCase {
    int w, h, cw, ch;
    TPicturePlace place;
  };
  // A picture too big for the area shrinks by the smaller of the two ratios and is centred. For
  // example, 800 × 600 in 400 × 400 scales by a half to 400 × 300 with a top margin of 50, and
  // 1000 × 100 in 500 × 20 scales by 0.2 to 200 × 20 at x 150. A smaller picture keeps its size
  // and is only centred.
  for (const TCase& c : {TCase{800, 600, 400, 400, {0, 50, 400, 300}}, TCase{100, 50, 400, 400, {150, 175, 100, 50}},
                         TCase{600, 800, 400, 400, {50, 0, 300, 400}}, TCase{400, 400, 400, 400, {0, 0, 400, 400}},
                         TCase{1000, 100, 500, 20, {150, 0, 200, 20}}, TCase{10, 10, 5, 5, {0, 0, 5, 5}}})
    EXPECT_EQ(FitPicture(c.w, c.h, c.cw, c.ch), c.place) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
}

TEST(ClipPreviewRulesTest, TheSameSubjectTwiceDoesNoWorkButAForgottenOneIsShownAfresh) {
  TMultiClipboardCategory category;
  TMultiClipboard& inside = category.List().Add(std::make_unique<TMultiClipboard>());
  TMultiClipboard other;
  TPreviewSubject subject;
  // Remember returns true only when the subject changes, which tells the caller that the preview
  // needs refreshing.
  EXPECT_TRUE(subject.Remember(&inside));
  EXPECT_FALSE(subject.Remember(&inside));
  // Deleting it: a new clip may be made at the same address and must be shown.
  subject.Forget(inside);
  EXPECT_TRUE(subject.Remember(&inside));
  // Freeing a category forgets what was shown from inside it; another object does not.
  subject.Forget(other);
  // Forgetting an unrelated object leaves the remembered clip in place, so the same pointer again
  // means nothing new to show.
  EXPECT_FALSE(subject.Remember(&inside));
  subject.Forget(category);
  EXPECT_TRUE(subject.Remember(&inside));
  // A null subject counts as a change from a clip, and as no change from itself.
  EXPECT_TRUE(subject.Remember(nullptr));
  EXPECT_FALSE(subject.Remember(nullptr));
}

}  // namespace
}  // namespace quillora

namespace quillora {
namespace {

using namespace testing_clips;

// Strips the CR, LF and space characters that end the preview text, so the expected strings in the
// table need not spell them out.
WideString WithoutLineEnds(WideString text) {
  while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r' || text.back() == u' ')) text.pop_back();
  return text;
}

// A clip's data file as a capture writes it: its formats in a tree file.
void WriteDataFile(TFakeClipFiles& files, const WideString& path, TSystemClipboard& data) {
  // The formats are saved into a name-value tree of the given kind and written through the fake
  // file store. This matches what LoadPreviewContent expects to read back.
  const INameValueTreePtr tree = CreateNameValueTree("singlezip");
  data.SaveToNode(*tree, tree->GetRoot());
  files.SaveTree(*tree, path);
}

TEST(ClipPreviewContentTest, ABigClipsPreviewIsMadeFromItsDataFileAlone) {
  testing_formats::InstallFormatNames();
  TFakeClipFiles files;
  TSystemClipboard text;
  Fill(text, Unknown(0xC0FE, "bin"), UnicodeText(u"wide words"));
  WriteDataFile(files, u"C:\\Store\\Text_1.clipdata", text);
  TSystemClipboard html;
  Fill(html, AnsiText("t"), Html("<html><body><p>Bold <b>words</b></p><script>x()</script></body></html>"));
  WriteDataFile(files, u"C:\\Store\\Html_1.clipdata", html);
  TSystemClipboard picture;
  // Forty zero bytes give a header whose size field is zero, so it fails the picture check.
  Fill(picture, Bytes8<TClipboardFormatDIB>(std::string(40, '\0')));
  WriteDataFile(files, u"C:\\Store\\Image_1.clipdata", picture);

  struct TCase {
    const char16_t* path;
    uint8_t contentType;
    TFormatViewKind kind;
    const char16_t* text;
  };
  for (const TCase& c : {TCase{u"C:\\Store\\Text_1.clipdata", kContentText, TFormatViewKind::UnicodeText, u"wide words"},
                         TCase{u"C:\\Store\\Html_1.clipdata", kContentHtml, TFormatViewKind::Html, u"Bold words"},
                         // A header that fails its check is never painted.
                         TCase{u"C:\\Store\\Image_1.clipdata", kContentImage, TFormatViewKind::Unknown, u"Unknown format"},
                         TCase{u"C:\\Store\\Gone.clipdata", kContentText, TFormatViewKind::Unknown, u"No clips"}}) {
    const TPreviewContent content = LoadPreviewContent(files, c.path, c.contentType);
    EXPECT_EQ(content.Kind, c.kind) << WideToUtf8(c.path);
    EXPECT_EQ(WithoutLineEnds(content.Text), c.text) << WideToUtf8(c.path);
  }
  // These few bytes do not make a readable tree file, so loading must throw. A missing file is
  // different: it yields the "No clips" content.
  files.files[u"C:\\Store\\Bad.clipdata"] = {'P', 'K', 3, 4, 0xFF};
  EXPECT_ANY_THROW(LoadPreviewContent(files, u"C:\\Store\\Bad.clipdata", kContentText));
}

TEST(ClipPreviewContentTest, ThePicturesBitmapFileIsMadeBeforeItReachesTheView) {
  testing_formats::InstallFormatNames();
  TSystemClipboard data;
  // The DIB is a 40-byte header followed by 2 × 2 pixels at 4 bytes each. The header's width and
  // height are 2, with one plane at 32 bits.
  std::vector<uint8_t> dib(40 + 4 * 2 * 2);
  const uint32_t header[] = {40, 2, 2};
  std::memcpy(dib.data(), header, sizeof header);
  dib[12] = 1;   // planes
  dib[14] = 32;  // bits
  Fill(data, Bytes8<TClipboardFormatDIB>(std::string(dib.begin(), dib.end())));
  const TPreviewContent content = PreviewContentOf(data.Formats(), kContentImage);
  EXPECT_EQ(content.Kind, TFormatViewKind::Picture);
  // The content already carries the finished bitmap file, the same bytes that DibToBitmapFile
  // produces. The view only has to display it.
  EXPECT_EQ(content.Bitmap, DibToBitmapFile(dib).value());
  TSystemClipboard none;
  // With no formats at all, the content gives the "No clips" text.
  EXPECT_EQ(PreviewContentOf(none.Formats(), kContentText).Text, u"No clips");
}

TEST(ClipPreviewContentTest, TheNewestLoadWinsAndADroppedOneNeverShows) {
  TPreviewLoads loads;
  const uint64_t first = loads.Ask({nullptr, u"first", kContentText});
  const uint64_t second = loads.Ask({nullptr, u"second", kContentText});
  // The worker gets only the newest of those asked for meanwhile.
  const auto next = loads.Next(0);
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->first, second);
  EXPECT_EQ(next->second.Path, u"second");
  EXPECT_FALSE(loads.IsLatest(first));
  EXPECT_TRUE(loads.IsLatest(second));
  EXPECT_FALSE(loads.Next(0).has_value()) << "the first was replaced, not queued";
  // Another object shown meanwhile: the load under way no longer counts.
  loads.Drop();
  EXPECT_FALSE(loads.IsLatest(second));
  const uint64_t third = loads.Ask({nullptr, u"third", kContentText});
  EXPECT_TRUE(loads.IsLatest(third));
  loads.Close();
  // After Close, Next returns empty straight away, even when asked to wait, so a worker thread can
  // end.
  EXPECT_FALSE(loads.Next(10000).has_value()) << "closed: no more loads, at once";
}

}  // namespace
}  // namespace quillora
