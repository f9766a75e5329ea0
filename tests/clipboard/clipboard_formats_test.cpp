// Clipboard formats as data: names, byte forms, sizes, digests, storage in tree nodes.
#include "clipboard/clipboard_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies each character as one byte with no terminator, so BytesOf("new") is three bytes.
Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Gives the bytes SaveToStream writes into a fresh memory stream. The tests use this as the byte
// form when they compare formats with each other or with literal blocks.
Bytes StreamBytes(const TClipboardFormat& format) {
  TMemoryStream stream;
  format.SaveToStream(stream);
  return stream.Bytes();
}

// Writes each UTF-16 unit low byte first, so u"a" gives {0x61, 0x00}. The comma puts both pushes
// in one loop statement. Zero units are kept when the view is built with an explicit length.
Bytes WideBytes(WideStringView text) {
  Bytes bytes;
  for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
  return bytes;
}

// Writes the value little-endian: 20 becomes {0x14, 0, 0, 0}.
void AppendInt32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A DROPFILES header with the given list offset and wide flag.
Bytes DropHeader(uint32_t offset, uint32_t wide) {
  // Five 32-bit fields make a 20-byte header. An offset of 20 therefore starts the name list right
  // after the header.
  Bytes block;
  AppendInt32(block, offset);
  AppendInt32(block, 0);
  AppendInt32(block, 0);
  AppendInt32(block, 0);
  AppendInt32(block, wide);
  return block;
}

// Keeps every byte it is fed, in order, instead of hashing. Tests can then check exactly what a
// format feeds to a digest.
class TRecordingDigest final : public IDigest {
 public:
  void Update(const void* data, size_t count) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    fed_.insert(fed_.end(), bytes, bytes + count);
  }
  const Bytes& Fed() const { return fed_; }

 private:
  Bytes fed_;
};

// Installs a name source and registrar for one test and restores the built-in ones after.
class TNamingScope {
 public:
  // The hooks are global. Every test that needs its own naming behaviour must hold a scope for its
  // whole body.
  TNamingScope(TFormatNameSource source, TFormatRegistrar registrar) {
    SetFormatNameSource(std::move(source));
    SetFormatRegistrar(std::move(registrar));
  }
  // Resets both hooks to empty rather than to what was installed before, so when a scope ends both
  // built-in hooks are back.
  ~TNamingScope() {
    SetFormatNameSource({});
    SetFormatRegistrar({});
  }
};

// The built-in registrar's names answered back, as the system does for registered formats.
std::optional<std::string> RegisteredNameOf(int32_t formatId, const std::vector<std::string>& names) {
  // The built-in registrar returns the same id for a name it already holds. Registering each
  // candidate again therefore finds the name behind an id. A nullopt result acts like a source
  // that does not know the id.
  for (const std::string& name : names)
    if (RegisterFormatName(name) == formatId) return name;
  return std::nullopt;
}

// --- Names

TEST(ClipboardFormatNames, PredefinedIdsHaveTheirTableNames) {
  // The predefined ids have gaps: nothing between 18 and 127, and nothing between 132 and 141.
  const std::map<int32_t, std::string> table = {{1, "ANSI Text"},
                                                {2, "Bitmap Picture"},
                                                {3, "Meta File Picture"},
                                                {4, "Symbol Link"},
                                                {5, "Data Interchange Format"},
                                                {6, "Tagged Image File Format (TIFF)"},
                                                {7, "OEM Text"},
                                                {8, "Device Independent Bitmap (DIB)"},
                                                {9, "Palette"},
                                                {10, "Pen Data"},
                                                {11, "Resource Interchange File Format (RIFF)"},
                                                {12, "Wave Audio"},
                                                {13, "Unicode Text"},
                                                {14, "Enhanced Metafile"},
                                                {15, "File Drop"},
                                                {16, "Local"},
                                                {17, "CF_DIBV5"},
                                                {128, "CF_OWNERDISPLAY"},
                                                {129, "CF_DSPTEXT"},
                                                {130, "CF_DSPBITMAP"},
                                                {131, "CF_DSPMETAFILEPICT"},
                                                {142, "CF_DSPENHMETAFILE"}};
  // The source is not asked for predefined ids.
  TNamingScope scope([](int32_t) { return std::optional<std::string>("from source"); }, {});
  // The source answers "from source" for every id, so any name taken from it would fail the
  // comparison.
  for (const auto& [id, name] : table) {
    const TFormatDisplayName displayName = FormatDisplayName(id);
    EXPECT_EQ(displayName.Name, name) << id;
    EXPECT_TRUE(displayName.Predefined) << id;
  }
}

TEST(ClipboardFormatNames, OtherIdsAskTheSourceAndFallBackToUnknown) {
  // These ids lie just outside the predefined ranges, plus two in the registered range. With no
  // source installed, each falls back to "Unknown" and is not marked predefined.
  for (int32_t id : {0, 18, 127, 132, 141, 143, 0xC000, 0xC123}) {
    const TFormatDisplayName withoutSource = FormatDisplayName(id);
    EXPECT_EQ(withoutSource.Name, "Unknown") << id;
    EXPECT_FALSE(withoutSource.Predefined) << id;
  }
  // The source answers only 0xC123. Its nullopt for 0xC124 falls back to "Unknown" just as having
  // no source does.
  TNamingScope scope(
      [](int32_t id) { return id == 0xC123 ? std::optional<std::string>("Custom Thing") : std::nullopt; }, {});
  EXPECT_EQ(FormatDisplayName(0xC123).Name, "Custom Thing");
  EXPECT_FALSE(FormatDisplayName(0xC123).Predefined);
  EXPECT_EQ(FormatDisplayName(0xC124).Name, "Unknown");
}

TEST(ClipboardFormatNames, BuiltInRegistrarGivesOneStableIdPerName) {
  // No registrar is installed, so the built-in one answers.
  const int32_t first = RegisterFormatName("Quillora Names A");
  const int32_t second = RegisterFormatName("Quillora Names B");
  EXPECT_GE(first, kFirstRegisteredFormat);
  EXPECT_GE(second, kFirstRegisteredFormat);
  EXPECT_NE(first, second);
  // Registering a name again gives back its first id rather than a new one.
  EXPECT_EQ(RegisterFormatName("Quillora Names A"), first);
  EXPECT_NE(HtmlFormatId(), RtfFormatId());
  EXPECT_GE(HtmlFormatId(), kFirstRegisteredFormat);
  // The HTML and RTF ids are the ids the registrar gives those two names.
  EXPECT_EQ(RegisterFormatName("HTML Format"), HtmlFormatId());
  EXPECT_EQ(RegisterFormatName("Rich Text Format"), RtfFormatId());
}

// Names come from clip files and other programs' data: the table stops where the system's
// range of registered formats ends, refusing new names (with the name in the error) while
// the names it holds keep their ids.
TEST(ClipboardFormatNames, TheBuiltInTableStopsAtTheEndOfTheRegisteredRange) {
  // A table of its own, so filling it to capacity leaves the global registrar untouched.
  TFormatNameTable table;
  // The range is inclusive at both ends. The names run "Format 0" to "Format 16383", and the last
  // one is shown to get kLastRegisteredFormat.
  const size_t capacity = static_cast<size_t>(kLastRegisteredFormat - kFirstRegisteredFormat) + 1;
  std::vector<int32_t> ids;
  for (size_t i = 0; i < capacity; ++i) ids.push_back(table.Register("Format " + std::to_string(i)));
  EXPECT_EQ(ids.front(), kFirstRegisteredFormat);
  EXPECT_EQ(ids.back(), kLastRegisteredFormat);
  // Every id in the range is handed out exactly once.
  EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), capacity);
  // When the table is full, each new name is refused, the empty name among them. "Format 16384" is
  // the first name past the range.
  for (const char* name : {"One too many", "Format 16384", ""}) {
    try {
      const int32_t id = table.Register(name);
      ADD_FAILURE() << "\"" << name << "\" got " << id;
    } catch (const Exception& error) {
      // The error message must contain the name in quotes followed by "failed".
      EXPECT_NE(WideToUtf8(error.Message()).find(std::string("\"") + name + "\" failed"), std::string::npos)
          << WideToUtf8(error.Message());
    }
  }
  // Refused names are not stored.
  EXPECT_EQ(table.Count(), capacity);
  // Names already held still resolve to their ids when the table is full.
  EXPECT_EQ(table.Register("Format 0"), kFirstRegisteredFormat);
  EXPECT_EQ(table.Register("Format 16383"), kLastRegisteredFormat);
}

TEST(ClipboardFormatNames, InjectedRegistrarIsUsed) {
  std::vector<std::string> asked;
  // The injected registrar returns 0xC400 plus its call count, so its first answer is 0xC401.
  TNamingScope scope({}, [&asked](const std::string& name) {
    asked.push_back(name);
    return 0xC400 + static_cast<int32_t>(asked.size());
  });
  // Built with id 5, then RegisterByName replaces the id with the registrar's answer.
  TClipboardFormatUnknow format(5);
  format.RegisterByName("Injected");
  EXPECT_EQ(format.FormatId(), 0xC401);
  EXPECT_EQ(asked, std::vector<std::string>{"Injected"});
}

TEST(ClipboardFormat, FormatNameIsComputedOnceAndReset) {
  std::string answer = "First";
  TNamingScope scope([&answer](int32_t) { return std::optional<std::string>(answer); }, {});
  // The name comes from the source on the first call and is cached. FmtName returns the same
  // cached value.
  TClipboardFormatUnknow format(0xC555);
  EXPECT_EQ(format.GetFormatName(), "First");
  EXPECT_EQ(format.FmtName(), "First");
  answer = "Second";
  EXPECT_EQ(format.GetFormatName(), "First");
  // Changing the id drops the cached name, so the changed source answer shows up.
  format.RegisterByName("Other");  // a new id asks again
  EXPECT_EQ(format.GetFormatName(), "Second");
  // Predefined ids take the table name whatever the source would say.
  EXPECT_EQ(TClipboardFormatText().GetFormatName(), "ANSI Text");
}

// --- Kinds

struct TKindCase {
  // Builds a default-constructed instance, that is, one with id zero.
  std::unique_ptr<TClipboardFormat> (*Make)();
  // A function rather than a value, so the HTML and RTF ids are looked up from the registrar when
  // the test runs.
  int32_t (*ExpectedId)();
  std::string Description;
  // The class id expected from ClassID and from the class manager.
  TGuid ClassId;
};

// The order must match the order in which the class manager holds its classes.
// HoldsTheSevenClassesInOrder compares the two entry by entry.
std::vector<TKindCase> KindCases() {
  return {
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatText>(); },
       [] { return int32_t{1}; }, "ANSI Text", TGuid::FromString("{875E2216-33D0-46BE-B062-376F2AE09E81}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatUnicodeText>(); },
       [] { return int32_t{13}; }, "Unicode Text", TGuid::FromString("{CB9DA390-A7B2-4096-A2D1-8180539CE65C}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatHTML>(); },
       [] { return HtmlFormatId(); }, "ANSI Text", TGuid::FromString("{8F8AD0D8-E766-47BB-A2D8-E2174F1C6027}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatDIB>(); },
       [] { return int32_t{8}; }, "Device-Independent Bitmap ",
       TGuid::FromString("{1A8B6E61-280D-4F5B-80BA-163146EC42D3}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatHDrop>(); },
       [] { return int32_t{15}; }, "Files", TGuid::FromString("{D54272AF-5E7C-48C9-86C3-772F1E1C57B5}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatRTF>(); },
       [] { return RtfFormatId(); }, "Rich Text Format", TGuid::FromString("{20DDEEB3-7B3B-4935-A18B-4BDF6CDDA0C7}")},
      {[]() -> std::unique_ptr<TClipboardFormat> { return std::make_unique<TClipboardFormatUnknow>(); },
       [] { return int32_t{0}; }, "", TGuid::FromString("{B8661F6D-D5EA-432F-854E-CD7D26E12760}")},
  };
}

// A zero id stands for the id registered for the class. An explicit non-zero id, as in the last
// check, is kept.
TEST(ClipboardFormat, IdZeroTakesTheClassRegisteredId) {
  for (const TKindCase& kind : KindCases()) {
    const auto format = kind.Make();
    EXPECT_EQ(format->FormatId(), kind.ExpectedId()) << kind.Description;
    EXPECT_EQ(format->GetDescription(), kind.Description);
    EXPECT_EQ(format->ClassID(), kind.ClassId) << kind.Description;
  }
  EXPECT_EQ(TClipboardFormatText(7).FormatId(), 7);
}

TEST(ClipboardFormat, ClassIdsKeepTheInMemoryGuidLayout) {
  // Compares the raw 16 class-id bytes with a fixed block. The first three groups of the string
  // form appear byte-reversed: 875E2216 is stored as 16 22 5E 87. The last eight bytes are stored
  // as written.
  const Bytes expected = {0x16, 0x22, 0x5E, 0x87, 0xD0, 0x33, 0xBE, 0x46,
                          0xB0, 0x62, 0x37, 0x6F, 0x2A, 0xE0, 0x9E, 0x81};
  EXPECT_EQ(
      Bytes(TClipboardFormatText::StaticClassId().Bytes.begin(), TClipboardFormatText::StaticClassId().Bytes.end()),
      expected);
}

TEST(ClipboardFormatText, GetTextKeepsEveryByte) {
  // Every stored byte comes back, trailing and embedded zeros included. The data size is the
  // stored size plus 16, so "ab\0" gives 19.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"a", "a"},
      {std::string("ab\0", 3), std::string("ab\0", 3)},
      {std::string("ab\0xy", 5), std::string("ab\0xy", 5)},
  };
  for (const auto& [stored, text] : cases) {
    TClipboardFormatText format;
    format.LoadFromMemory(stored.data(), stored.size());
    EXPECT_EQ(format.GetText(), text);
    EXPECT_EQ(format.GetDataSize(), text.size() + 16);
    // RTF text keeps every byte in the same way.
    TClipboardFormatRTF rtf;
    rtf.LoadFromMemory(stored.data(), stored.size());
    EXPECT_EQ(rtf.GetText(), text);
  }
}

TEST(ClipboardFormatUnicodeText, GetTextDropsTheLastUnit) {
  // Stored bytes are read as 16-bit units, an odd last byte is ignored, and the last whole unit is
  // dropped. For {41 00 42 00 00}, the units are A and B, and dropping B leaves "A". The data size
  // is twice the text length plus 12, so "AB" gives 16.
  const std::vector<std::pair<Bytes, WideString>> cases = {
      {{}, u""},
      {{0x41}, u""},
      {{0x41, 0x00}, u""},
      {{0x41, 0x00, 0x42}, u""},
      {{0x41, 0x00, 0x42, 0x00, 0x00, 0x00}, u"AB"},
      {{0x41, 0x00, 0x42, 0x00, 0x00}, u"A"},
      {{0x41, 0x00, 0x00, 0x00, 0x78, 0x00, 0x00, 0x00}, WideString(u"A\0x", 3)},
      {{0xAC, 0x20, 0x00, 0x00}, u"\u20AC"},
  };
  for (const auto& [stored, text] : cases) {
    TClipboardFormatUnicodeText format;
    format.LoadFromMemory(stored.data(), stored.size());
    EXPECT_EQ(format.GetText(), text) << stored.size();
    EXPECT_EQ(format.GetDataSize(), text.size() * 2 + 12);
  }
}

TEST(ClipboardFormat, DataSizeOfEachKind) {
  // Traced: "abc" plus its terminator is 4+16=20. The HTML block is 9+16=25. u"AB" (6 bytes) gives
  // text "AB", so 2*2+12=16. DIB and unknown take their raw size. A drop counts each name's length
  // plus 2, plus 12.
  const Bytes seven = {1, 2, 3, 4, 5, 6, 7};
  TClipboardFormatText text;
  text.LoadFromMemory("abc", 4);
  EXPECT_EQ(text.GetDataSize(), 20u);
  TClipboardFormatHTML html;
  html.LoadFromMemory("<b>x</b>", 9);
  EXPECT_EQ(html.GetDataSize(), 25u);
  TClipboardFormatUnicodeText unicode;
  unicode.LoadFromMemory(u"AB", 6);
  EXPECT_EQ(unicode.GetDataSize(), 16u);
  TClipboardFormatDIB dib;
  dib.LoadFromMemory(seven.data(), seven.size());
  EXPECT_EQ(dib.GetDataSize(), 7u);
  TClipboardFormatUnknow unknown;
  unknown.LoadFromMemory(seven.data(), 5);
  EXPECT_EQ(unknown.GetDataSize(), 5u);
  TClipboardFormatHDrop drop;
  drop.AddFile(u"a");
  drop.AddFile(u"bc");
  EXPECT_EQ(drop.GetDataSize(), (1u + 2) + (2 + 2) + 12);
  drop.Clear();
  EXPECT_EQ(drop.GetDataSize(), 12u);
  dib.Clear();
  EXPECT_EQ(dib.GetDataSize(), 0u);
}

TEST(ClipboardFormatBinary, StreamsReplaceAndWriteTheWholeContent) {
  // LoadFromStream replaces the old content with the stream's whole content. It reads from the
  // start, not from the current position. Saving and digesting both give the raw bytes back
  // unchanged.
  TClipboardFormatDIB dib;
  dib.LoadFromMemory("old data", 8);
  TMemoryStream source(BytesOf("new"));
  source.Seek(2);  // the whole content, wherever the stream stands
  dib.LoadFromStream(source);
  EXPECT_EQ(dib.Data(), BytesOf("new"));
  EXPECT_EQ(StreamBytes(dib), BytesOf("new"));
  TRecordingDigest digest;
  dib.UpdateDigest(digest);
  EXPECT_EQ(digest.Fed(), BytesOf("new"));
}

// --- File drops

TEST(ClipboardFormatHDrop, WritesTheDropFilesBlock) {
  // Expected block: offset 0x14 (20), three zero fields, a wide flag of all ones, then each name
  // in UTF-16 with a zero unit, then one more zero unit to end the list.
  TClipboardFormatHDrop drop;
  drop.AddFile(u"C:\\a");
  drop.AddFile(u"\u00E9");
  Bytes expected = {0x14, 0,    0,   0, 0,   0, 0,    0, 0,   0, 0, 0, 0,    0, 0, 0, 0xFF, 0xFF,
                    0xFF, 0xFF, 'C', 0, ':', 0, '\\', 0, 'a', 0, 0, 0, 0xE9, 0, 0, 0, 0,    0};
  const Bytes written = StreamBytes(drop);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(written.size(), 22u + (2 * 4 + 2) + (2 * 1 + 2));
  // With no files, the block is the same 20-byte header plus the closing zero unit.
  Bytes emptyList(expected.begin(), expected.begin() + 20);
  emptyList.push_back(0), emptyList.push_back(0);
  EXPECT_EQ(StreamBytes(TClipboardFormatHDrop()), emptyList);
}

TEST(ClipboardFormatHDrop, ReadsWideAndAnsiLists) {
  // What one drop writes, another reads back as the same file list.
  TClipboardFormatHDrop written;
  written.AddFile(u"C:\\x.txt");
  written.AddFile(u"D:\\caf\u00E9 \u20AC");
  TClipboardFormatHDrop read;
  const Bytes block = StreamBytes(written);
  read.LoadFromMemory(block.data(), block.size());
  EXPECT_EQ(read.Files(), written.Files());

  // Any non-zero flag means wide names; the list starts at the stored offset.
  Bytes flagged = DropHeader(24, 1);
  // The stored offset is 24, so these four bytes between the header and the list are skipped.
  AppendInt32(flagged, 0xDEADBEEF);
  // Two names, each ending in a zero unit, then a second zero unit that ends the list.
  const Bytes names = WideBytes(WideStringView(u"a\0b\0\0", 5));
  flagged.insert(flagged.end(), names.begin(), names.end());
  read.LoadFromMemory(flagged.data(), flagged.size());
  EXPECT_EQ(read.Files(), (std::vector<WideString>{u"a", u"b"}));

  // Offset 22 with the flag zero: two filler bytes, then one byte per character. Here the byte
  // 0xE9 comes back as U+00E9.
  Bytes ansi = DropHeader(22, 0);
  ansi.push_back(0x77), ansi.push_back(0x77);
  const std::string ansiNames("C:\\x.txt\0caf\xE9\0\0", 15);
  ansi.insert(ansi.end(), ansiNames.begin(), ansiNames.end());
  // Reading from a stream gives the same result as reading from memory.
  TMemoryStream stream(ansi);
  read.LoadFromStream(stream);
  EXPECT_EQ(read.Files(), (std::vector<WideString>{u"C:\\x.txt", u"caf\u00E9"}));
}

TEST(ClipboardFormatHDrop, HostileBlocksAreReadSafely) {
  struct TCase {
    const char* What;
    Bytes Block;
    std::vector<WideString> Files;
  };
  // Joins a header and a tail into one block.
  auto with = [](Bytes header, const Bytes& tail) {
    header.insert(header.end(), tail.begin(), tail.end());
    return header;
  };
  const Bytes a0 = WideBytes(WideStringView(u"a\0", 2));
  const Bytes header = DropHeader(20, 1);
  // Traced outcomes: a list start at or past the block's end yields no names, and huge offsets do
  // not wrap around. A name missing its terminator is dropped, but earlier names are kept. A
  // trailing odd byte is ignored, and a list may end at the block's end without the final zero.
  // Offset 21 reads units unaligned: 61 00, then 00 00 gives "a". Offset 4 reads zero header bytes
  // first, so the list is empty.
  const std::vector<TCase> cases = {
      {"empty", {}, {}},
      {"shorter than the header", Bytes(header.begin(), header.begin() + 19), {}},
      {"header only", DropHeader(20, 1), {}},
      {"offset past the end", with(DropHeader(400, 1), a0), {}},
      {"offset at the end", with(DropHeader(24, 1), a0), {}},
      {"huge offset", with(DropHeader(0xFFFFFFFF, 1), a0), {}},
      {"huge offset ansi", with(DropHeader(0xFFFFFFFE, 0), BytesOf("a")), {}},
      {"wide name without terminator", with(DropHeader(20, 1), WideBytes(u"abc")), {}},
      {"second wide name cut off", with(DropHeader(20, 1), with(a0, WideBytes(u"bc"))), {u"a"}},
      {"odd size", with(DropHeader(20, 1), with(a0, {0x62})), {u"a"}},
      {"odd offset", with(DropHeader(21, 1), {0x00, 0x61, 0x00, 0x00, 0x00}), {u"a"}},
      {"no final zero", with(DropHeader(20, 1), with(a0, WideBytes(WideStringView(u"b\0", 2)))), {u"a", u"b"}},
      {"ansi name without terminator", with(DropHeader(20, 0), BytesOf("abc")), {}},
      {"second ansi name cut off", with(DropHeader(20, 0), BytesOf(std::string_view("a\0bc", 4))), {u"a"}},
      {"offset into the header", DropHeader(4, 1), {}},
  };
  for (const TCase& testCase : cases) {
    TClipboardFormatHDrop drop;
    // The stale name shows that each load replaces the list, even when the block yields nothing.
    drop.AddFile(u"stale");
    drop.LoadFromMemory(testCase.Block.data(), testCase.Block.size());
    EXPECT_EQ(drop.Files(), testCase.Files) << testCase.What;
  }
}

TEST(ClipboardFormatHDrop, DigestIgnoresOrderAndLetterCase) {
  // Records exactly what a drop with these names feeds to a digest.
  auto digestOf = [](std::initializer_list<const char16_t*> files) {
    TClipboardFormatHDrop drop;
    for (const char16_t* file : files) drop.AddFile(file);
    TRecordingDigest digest;
    drop.UpdateDigest(digest);
    return digest.Fed();
  };
  const Bytes canonical = digestOf({u"C:\\B.txt", u"c:\\a.TXT"});
  // Canonical form: ASCII letters lowered, names sorted, each followed by CR LF, fed as UTF-16 low
  // byte first.
  EXPECT_EQ(canonical, WideBytes(u"c:\\a.txt\r\nc:\\b.txt\r\n"));
  EXPECT_EQ(digestOf({u"c:\\A.txt", u"C:\\b.TXT"}), canonical);
  EXPECT_EQ(digestOf({u"c:\\b.txt", u"c:\\a.txt"}), canonical);
  // A different set of names, or fewer names, feeds different bytes.
  EXPECT_NE(digestOf({u"c:\\a.txt", u"c:\\c.txt"}), canonical);
  EXPECT_NE(digestOf({u"c:\\a.txt"}), canonical);
  // Only ASCII letters are lowered.
  EXPECT_EQ(digestOf({u"\u00C9T\u00C9"}), WideBytes(u"\u00C9t\u00C9\r\n"));
}

// --- Class manager

TEST(ClipboardFormatClassManager, HoldsTheSevenClassesInOrder) {
  // The shared instance, filled with the built-in classes.
  const TClipboardFormatClassManager& manager = TClipboardFormatClassManager::Instance();
  const std::vector<TKindCase> kinds = KindCases();
  ASSERT_EQ(manager.Count(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i) {
    // Entries appear in the same order as KindCases.
    EXPECT_EQ(manager.Item(i).ClassId, kinds[i].ClassId) << i;
    EXPECT_EQ(manager.Item(i).FormatId, kinds[i].ExpectedId()) << i;
    const TClipboardFormatClass* byClassId = manager.ClassForClassId(kinds[i].ClassId);
    ASSERT_NE(byClassId, nullptr);
    // Both lookups return the stored entry itself, so the addresses match Item(i).
    EXPECT_EQ(byClassId, &manager.Item(i));
    EXPECT_EQ(manager.ClassForFormat(kinds[i].ExpectedId()), &manager.Item(i)) << i;
  }
  // FormatIdOf looks a class up by its runtime type. The base binary class has no entry and gives
  // 0.
  EXPECT_EQ(manager.FormatIdOf(typeid(TClipboardFormatHTML)), HtmlFormatId());
  EXPECT_EQ(manager.FormatIdOf(typeid(TClipboardFormatBinary)), 0);
  EXPECT_EQ(manager.ClassForFormat(0x7777), nullptr);
  EXPECT_EQ(manager.CreateForFormat(0x7777), nullptr);
  EXPECT_EQ(manager.ClassForClassId(TGuid{}), nullptr);
  // Creates an instance of the class registered for the id, carrying that id.
  const auto unicode = manager.CreateForFormat(13);
  ASSERT_NE(unicode, nullptr);
  EXPECT_NE(dynamic_cast<TClipboardFormatUnicodeText*>(unicode.get()), nullptr);
  EXPECT_EQ(unicode->FormatId(), 13);
}

// Shares the text class id and takes id 1 by default, so registering it collides with the text
// class on both keys.
class TOtherText final : public TClipboardFormatText {
 public:
  static const TGuid& StaticClassId() { return TClipboardFormatText::StaticClassId(); }
  explicit TOtherText(int32_t formatId = 0) : TClipboardFormatText(formatId == 0 ? 1 : formatId) {}
};

TEST(ClipboardFormatClassManager, LaterRegistrationsWin) {
  // A fresh manager, so the shared instance is left as it is.
  TClipboardFormatClassManager manager;
  manager.Register<TClipboardFormatText>(1);
  manager.Register<TClipboardFormatDIB>(8);
  manager.Register<TOtherText>(1);
  manager.Register<TClipboardFormatDIB>(99);
  // Later registrations win: id 1 and the text class id both resolve to the third entry,
  // TOtherText.
  EXPECT_EQ(manager.ClassForFormat(1), &manager.Item(2));
  EXPECT_EQ(manager.ClassForClassId(TClipboardFormatText::StaticClassId()), &manager.Item(2));
  // Registering DIB again under 99 changes what FormatIdOf reports, while id 8 still finds the
  // earlier DIB entry.
  EXPECT_EQ(manager.FormatIdOf(typeid(TClipboardFormatDIB)), 99);
  EXPECT_EQ(manager.ClassForFormat(8), &manager.Item(1));
  const auto created = manager.CreateForFormat(1);
  EXPECT_NE(dynamic_cast<TOtherText*>(created.get()), nullptr);
  EXPECT_EQ(manager.ClassForFormat(13), nullptr);
}

// --- Lists and snapshots

TEST(ClipboardFormatList, IndexOfScansFromTheEndAndSizesAdd) {
  TClipboardFormatList list;
  EXPECT_EQ(list.IndexOf(1), -1);
  // IndexOf scans from the end, so with two text formats it returns the later one, at index 2.
  list.Add(std::make_unique<TClipboardFormatText>()).LoadFromMemory("ab", 3);    // 3 + 16
  list.Add(std::make_unique<TClipboardFormatDIB>()).LoadFromMemory("12345", 5);  // 5
  list.Add(std::make_unique<TClipboardFormatText>()).LoadFromMemory("x", 1);     // 1 + 16
  EXPECT_EQ(list.IndexOf(1), 2);
  EXPECT_EQ(list.IndexOf(8), 1);
  EXPECT_EQ(list.IndexOf(13), -1);
  EXPECT_EQ(list.TotalDataSize(), 19u + 5 + 17);
  // Deleting the later text leaves the first at index 0, and the total drops to 19+5=24.
  list.Delete(2);
  EXPECT_EQ(list.IndexOf(1), 0);
  EXPECT_EQ(list.TotalDataSize(), 24u);
  // Deleting an index past the end throws.
  EXPECT_THROW(list.Delete(5), Exception);
}

// The one registered name used by the snapshot tests. RegisteredNameOf answers names from it.
const std::vector<std::string> kSnapshotNames = {"Quillora Snapshot Format"};

// One format of every kind.
void FillSnapshot(TSystemClipboard& clipboard) {
  // Adds one format per class, in the manager's order. The last one is an unknown format whose id
  // comes from registering the snapshot name.
  TClipboardFormatList& formats = clipboard.Formats();
  formats.Add(std::make_unique<TClipboardFormatText>()).LoadFromMemory("plain", 6);
  // Six characters plus a terminator are 7 units, that is 14 bytes.
  formats.Add(std::make_unique<TClipboardFormatUnicodeText>()).LoadFromMemory(u"wide \u20AC", 14);
  formats.Add(std::make_unique<TClipboardFormatHTML>()).LoadFromMemory("<p>x</p>", 9);
  formats.Add(std::make_unique<TClipboardFormatDIB>()).LoadFromMemory("\x28\0\0\0bitmap", 10);
  auto drop = std::make_unique<TClipboardFormatHDrop>();
  drop->AddFile(u"C:\\one.txt");
  drop->AddFile(u"C:\\T\u00E9st\\two");
  formats.Add(std::move(drop));
  formats.Add(std::make_unique<TClipboardFormatRTF>()).LoadFromMemory("{\\rtf1 x}", 10);
  formats.Add(std::make_unique<TClipboardFormatUnknow>(RegisterFormatName(kSnapshotNames[0])))
      .LoadFromMemory("\x01\x00\x02", 3);
}

// Formats are compared by position: class id, format id and saved bytes must all match.
void ExpectSameFormats(const TSystemClipboard& actual, const TSystemClipboard& expected) {
  ASSERT_EQ(actual.Formats().Count(), expected.Formats().Count());
  for (size_t i = 0; i < expected.Formats().Count(); ++i) {
    const TClipboardFormat& a = actual.Formats().Item(i);
    const TClipboardFormat& e = expected.Formats().Item(i);
    EXPECT_EQ(a.ClassID(), e.ClassID()) << i;
    EXPECT_EQ(a.FormatId(), e.FormatId()) << i;
    EXPECT_EQ(StreamBytes(a), StreamBytes(e)) << i;
  }
}

TEST(SystemClipboard, SnapshotRoundTripsThroughABinaryTreeFile) {
  // Lets the unknown format's id be named, so its name can be stored and looked up again.
  TNamingScope scope([](int32_t id) { return RegisteredNameOf(id, kSnapshotNames); }, {});
  TSystemClipboard source;
  FillSnapshot(source);
  const auto& unknown = dynamic_cast<const TClipboardFormatUnknow&>(source.Formats().Item(6));
  EXPECT_EQ(unknown.FmtName(), kSnapshotNames[0]);

  // Saves to a tree, writes the tree to a stream and reads it into a second tree, so the stored
  // file form is what gets loaded.
  TBinaryNameValueTree tree;
  source.SaveToNode(tree, tree.GetRoot());
  TMemoryStream file;
  tree.SaveToStream(file);
  file.Seek(0);
  TBinaryNameValueTree loadedTree;
  loadedTree.LoadFromStream(file);

  // The stored layout: one unnamed child per format with its class id, properties and bytes.
  const INameValueNodePtr root = loadedTree.GetRoot();
  // One child per format, seven in all.
  ASSERT_EQ(root->NodeCount(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const INameValueNodePtr child = root->GetNode(i);
    EXPECT_EQ(child->GetName(), "");
    const TGuid classId = source.Formats().Item(i).ClassID();
    EXPECT_EQ(DataOf(*child->FindPair("ClassID")), Bytes(classId.Bytes.begin(), classId.Bytes.end())) << i;
    EXPECT_EQ(DataOf(*child), StreamBytes(source.Formats().Item(i))) << i;
    // Only the unknown format's node has a second pair, its FmtName.
    EXPECT_EQ(child->PairCount(), i == 6 ? 2u : 1u) << i;
  }
  EXPECT_EQ(ReadString(root->GetNode(6)->FindPair("FmtName"), ""), kSnapshotNames[0]);

  TSystemClipboard loaded;
  // Loads the formats back from the read-back tree, then compares them with the source.
  loaded.LoadFromNode(loadedTree, root);
  ExpectSameFormats(loaded, source);
  EXPECT_EQ(dynamic_cast<const TClipboardFormatUnknow&>(loaded.Formats().Item(6)).FmtName(), kSnapshotNames[0]);
  EXPECT_EQ(dynamic_cast<const TClipboardFormatHDrop&>(loaded.Formats().Item(4)).Files().size(), 2u);

  // Loading adds to what is there.
  loaded.LoadFromNode(loadedTree, root);
  // The second load appends another seven formats to the seven already there.
  EXPECT_EQ(loaded.Formats().Count(), 14u);
}

TEST(SystemClipboard, UnknownFormatComesBackByName) {
  TBinaryNameValueTree tree;
  {
    // In the first session, the source and the registrar both use 0xC0DE, so "Vendor Data" is the
    // name that gets saved.
    TNamingScope session(
        {[](int32_t id) { return id == 0xC0DE ? std::optional<std::string>("Vendor Data") : std::nullopt; }},
        [](const std::string&) { return 0xC0DE; });
    TSystemClipboard clipboard;
    clipboard.Formats().Add(std::make_unique<TClipboardFormatUnknow>(0xC0DE)).LoadFromMemory("vd", 2);
    clipboard.SaveToNode(tree, tree.GetRoot());
  }
  // A later session registers the same name under another id.
  std::vector<std::string> asked;
  // Opened after the first scope has ended. The registrar now answers 0xC321, so the format must
  // be found by its stored name, not its old id.
  TNamingScope nextSession({}, [&asked](const std::string& name) {
    asked.push_back(name);
    return 0xC321;
  });
  TSystemClipboard loaded;
  loaded.LoadFromNode(tree, tree.GetRoot());
  ASSERT_EQ(loaded.Formats().Count(), 1u);
  EXPECT_EQ(loaded.Formats().Item(0).FormatId(), 0xC321);
  // The registrar was asked exactly once, with the stored name.
  EXPECT_EQ(asked, std::vector<std::string>{"Vendor Data"});
  EXPECT_EQ(StreamBytes(loaded.Formats().Item(0)), BytesOf("vd"));
}

// The predefined formats that have no class of their own, as the clipboard holds them.
const std::vector<std::pair<int32_t, std::string>> kPredefinedWithoutClass = {
    {4, "Symbol Link"},
    {5, "Data Interchange Format"},
    {6, "Tagged Image File Format (TIFF)"},
    {7, "OEM Text"},
    {10, "Pen Data"},
    {11, "Resource Interchange File Format (RIFF)"},
    {12, "Wave Audio"},
    {16, "Local"},
    {17, "CF_DIBV5"},
    {129, "CF_DSPTEXT"},
};

// A registrar that writes down what it is asked, as a later session's system would answer.
class TRecordingRegistrar {
 public:
  // asked_ is declared before scope_, so it exists before the registrar that captures this is
  // installed. It is also destroyed only after the scope has reset the hooks. The ids start at
  // 0xC701.
  TRecordingRegistrar()
      : scope_({}, [this](const std::string& name) {
          asked_.push_back(name);
          return 0xC700 + static_cast<int32_t>(asked_.size());
        }) {}
  const std::vector<std::string>& Asked() const { return asked_; }

 private:
  std::vector<std::string> asked_;
  TNamingScope scope_;
};

TEST(SystemClipboard, PredefinedFormatsComeBackUnderTheirOwnIds) {
  TBinaryNameValueTree tree;
  TSystemClipboard source;
  // Each format stores its table name followed by " data".
  for (const auto& [id, name] : kPredefinedWithoutClass) {
    const std::string bytes = name + " data";
    source.Formats().Add(std::make_unique<TClipboardFormatUnknow>(id)).LoadFromMemory(bytes.data(), bytes.size());
  }
  source.SaveToNode(tree, tree.GetRoot());
  // Stored by display name, as ever: files of earlier versions hold the same.
  for (size_t i = 0; i < kPredefinedWithoutClass.size(); ++i)
    EXPECT_EQ(ReadString(tree.GetRoot()->GetNode(i)->FindPair("FmtName"), ""), kPredefinedWithoutClass[i].second);

  // Any format re-registered during loading would show up in Asked.
  TRecordingRegistrar nextSession;
  TSystemClipboard loaded;
  loaded.LoadFromNode(tree, tree.GetRoot());
  TSystemClipboard copy;
  // The copy made by AssignTo must also keep the predefined ids and bytes.
  loaded.AssignTo(copy);
  for (const TSystemClipboard* snapshot : {&loaded, &copy}) {
    ASSERT_EQ(snapshot->Formats().Count(), kPredefinedWithoutClass.size());
    for (size_t i = 0; i < kPredefinedWithoutClass.size(); ++i) {
      const auto& [id, name] = kPredefinedWithoutClass[i];
      const TClipboardFormat& format = snapshot->Formats().Item(i);
      EXPECT_EQ(format.FormatId(), id) << name;
      // The name comes from the predefined table, not from any source.
      EXPECT_EQ(format.GetFormatName(), name);
      EXPECT_EQ(StreamBytes(format), BytesOf(name + " data")) << name;
    }
  }
  // None of them became a registered format.
  EXPECT_EQ(nextSession.Asked(), std::vector<std::string>{});
}

TEST(SystemClipboard, StoredNamesOfPredefinedFormatsMapToTheirIdsOthersAreRegistered) {
  // Format nodes as files already on disk hold them: the class of formats without one, the
  // display name, the bytes.
  struct TCase {
    // The name stored in the node.
    std::string FmtName;
    // The id the name must map to, or empty when it must be registered.
    std::optional<int32_t> PredefinedId;
  };
  const std::vector<TCase> cases = {
      {"Wave Audio", 12},
      {"CF_DIBV5", 17},
      {"Local", 16},
      {"OEM Text", 7},
      {"Vendor Data", {}},
      {"wave audio", {}},      // names compare exactly
      {"Bitmap Picture", {}},  // bytes never stand for a bitmap's handle
      {"Pen Data", 10},
  };
  TBinaryNameValueTree tree;
  const TGuid unknown = TClipboardFormatUnknow::StaticClassId();
  for (const TCase& testCase : cases) {
    // Builds each node as stored on disk: the unknown class id, the FmtName pair, and the name's
    // own bytes as data.
    INameValueNodePtr child = tree.CreateNode();
    tree.GetRoot()->AddNode(child);
    PutData(tree, child, "ClassID", unknown.Bytes.data(), unknown.Bytes.size());
    PutString(tree, child, "FmtName", testCase.FmtName);
    child->SetData(testCase.FmtName.data(), testCase.FmtName.size());
  }
  TRecordingRegistrar session;
  TSystemClipboard loaded;
  loaded.LoadFromNode(tree, tree.GetRoot());
  ASSERT_EQ(loaded.Formats().Count(), cases.size());
  std::vector<std::string> registered;
  for (size_t i = 0; i < cases.size(); ++i) {
    const TClipboardFormat& format = loaded.Formats().Item(i);
    // Predefined names map straight to their ids. Every other name goes through the registrar,
    // whose ids start at 0xC701.
    if (cases[i].PredefinedId) {
      EXPECT_EQ(format.FormatId(), *cases[i].PredefinedId) << cases[i].FmtName;
    } else {
      EXPECT_GE(format.FormatId(), 0xC700) << cases[i].FmtName;
      registered.push_back(cases[i].FmtName);
    }
    EXPECT_EQ(StreamBytes(format), BytesOf(cases[i].FmtName));
  }
  // The registrar is asked only for names that are not predefined, in node order.
  EXPECT_EQ(session.Asked(), registered);
}

TEST(SystemClipboard, NodesWithoutAKnownClassIdAreSkipped) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr root = tree.GetRoot();
  // A null class id leaves the ClassID pair out of the node.
  auto addChild = [&tree, &root](const Bytes* classId, std::string_view data) {
    INameValueNodePtr child = tree.CreateNode();
    root->AddNode(child);
    if (classId) PutData(tree, child, "ClassID", classId->data(), classId->size());
    child->SetData(data.data(), data.size());
  };
  const TGuid text = TClipboardFormatText::StaticClassId();
  const Bytes good(text.Bytes.begin(), text.Bytes.end());
  // A class id one byte short, one byte long, or with its first byte flipped matches no class, so
  // those nodes are skipped.
  const Bytes shortId(good.begin(), good.end() - 1);
  Bytes longId = good;
  longId.push_back(0);
  Bytes unknownId = good;
  unknownId[0] ^= 0xFF;
  addChild(nullptr, "missing");
  addChild(&shortId, "short");
  addChild(&longId, "long");
  addChild(&unknownId, "unknown");
  addChild(&good, "kept");
  TSystemClipboard loaded;
  loaded.LoadFromNode(tree, root);
  ASSERT_EQ(loaded.Formats().Count(), 1u);
  // Only the node with an exact, known class id is loaded.
  EXPECT_EQ(dynamic_cast<const TClipboardFormatText&>(loaded.Formats().Item(0)).GetText(), "kept");
}

TEST(SystemClipboard, AssignToReplacesTheTargetWithACopy) {
  TNamingScope scope([](int32_t id) { return RegisteredNameOf(id, kSnapshotNames); }, {});
  TSystemClipboard source;
  FillSnapshot(source);
  TSystemClipboard target;
  // This old content must be gone after AssignTo.
  target.Formats().Add(std::make_unique<TClipboardFormatDIB>()).LoadFromMemory("old", 3);
  source.AssignTo(target);
  ExpectSameFormats(target, source);
  EXPECT_EQ(source.Formats().Count(), 7u);
  // The target holds new objects, not the source's.
  EXPECT_NE(&target.Formats().Item(0), &source.Formats().Item(0));
  // AcceptFormat reports true for 0x1234, an id that no format in the list carries.
  EXPECT_TRUE(target.AcceptFormat(0x1234));

  // The copy feeds the same digest bytes as the source, and the source feeds some bytes.
  TRecordingDigest fromSource, fromTarget;
  source.UpdateDigest(fromSource);
  target.UpdateDigest(fromTarget);
  EXPECT_FALSE(fromSource.Fed().empty());
  EXPECT_EQ(fromTarget.Fed(), fromSource.Fed());
}

TEST(SystemClipboard, DigestDoesNotDependOnTheOrderOfTheFormats) {
  TSystemClipboard forward, backward, changed;
  const std::vector<std::pair<int32_t, std::string>> formats = {
      {kFormatUnicodeText, std::string("t\0e\0x\0t\0\0\0", 10)}, {kFormatText, "text"}, {kFormatDib, "bits"}};
  for (const auto& [id, bytes] : formats) {
    // Each format is created by the manager's class for its id.
    forward.Formats().Add(TClipboardFormatClassManager::Instance().CreateForFormat(id)).LoadFromMemory(bytes.data(), bytes.size());
    changed.Formats().Add(TClipboardFormatClassManager::Instance().CreateForFormat(id)).LoadFromMemory(bytes.data(), bytes.size());
  }
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    backward.Formats().Add(TClipboardFormatClassManager::Instance().CreateForFormat(it->first)).LoadFromMemory(it->second.data(), it->second.size());
  // Only the DIB bytes differ from forward, which has the DIB at index 2.
  changed.Formats().Item(2).LoadFromMemory("BITS", 4);

  TRecordingDigest a, b, c;
  forward.UpdateDigest(a);
  backward.UpdateDigest(b);
  changed.UpdateDigest(c);
  // The same formats added in reverse order feed identical bytes, while changed content feeds
  // different ones.
  EXPECT_EQ(a.Fed(), b.Fed());
  EXPECT_NE(a.Fed(), c.Fed());
}

}  // namespace
}  // namespace quillora
