/*
 * Implements the clip model: name checks for clip data files, content-type detection, captions,
 * the system clock, and TMultiClipboard itself. A capture fills a fresh clip through its owner
 * list's store: filter, time, formats and digest, then content type and caption. After that the
 * clip is loaded and the cache is told. DataFileName then picks a name free in the store folder.
 * Formats go to a fast-compressed tree file through SaveDataTo and come back through LoadData, and
 * UnloadData writes a modified clip before dropping its formats. Header pairs go to and from the
 * store's index, and file names read from it pass IsBareClipFileName before use.
 */
#include "clipboard/clip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "clipboard/clip_category.h"
#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"
#include "persistence/single_zip_tree.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"

namespace quillora {

namespace {

constexpr WideStringView kClipFileExtension = u".clipdata";
constexpr size_t kMaxFileNameLength = 255;
constexpr size_t kCaptionTextScan = 500;
constexpr size_t kCaptionTextLength = 30;
// The header's node of the formats a capture left out.
constexpr char kLeftOutNode[] = "lof_";

// Milliseconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeMs = 11644473600000LL;

bool IsDeviceName(WideStringView stem) {
  static constexpr WideStringView kDevices[] = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$", u"CLOCK$"};
  // The stem is upper-cased first, so "nul" and "Con" match as well as "NUL".
  const WideString upper = ToUpperText(stem);
  if (std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) return true;
  // COM0-9 and LPT0-9, the superscript digits included.
  if (upper.size() == 4 && (upper.starts_with(u"COM") || upper.starts_with(u"LPT"))) {
    const char16_t digit = upper[3];
    return (digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
  }
  return false;
}

// Drops characters below 33 at both ends.
WideStringView TrimBlanks(WideStringView text) {
  while (!text.empty() && text.front() < 33) text.remove_prefix(1);
  while (!text.empty() && text.back() < 33) text.remove_suffix(1);
  return text;
}

// At most count units, never ending inside a surrogate pair.
WideStringView CutTo(WideStringView text, size_t count) {
  if (text.size() <= count) return text;
  text = text.substr(0, count);
  // Example: a cut at 30 that would end on a high surrogate (0xD800 to 0xDBFF) drops that unit as
  // well, giving 29 units, so a caption never holds half a pair.
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.remove_suffix(1);
  return text;
}

// The first non-blank line of a text, short enough for a caption.
WideString CaptionText(WideStringView text) {
  // The clipboard block may hold bytes after the text's terminating zero.
  text = text.substr(0, text.find(u'\0'));
  // Only the first 500 units are scanned, so a huge text costs little. Blanks are trimmed before
  // the line break is sought, so leading empty lines are skipped: "\r\n  Hello world\r\nmore"
  // gives "Hello world".
  text = TrimBlanks(CutTo(text, kCaptionTextScan));
  text = text.substr(0, text.find_first_of(u"\r\n"));
  return WideString(CutTo(TrimBlanks(text), kCaptionTextLength));
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The title element of an HTML document inside a head element, as text; empty when absent.
WideString HtmlTitle(const std::vector<uint8_t>& bytes) {
  // Tags are sought in a copy lowered only from A to Z, which keeps its length, so offsets found
  // there cut the title text from the raw bytes with its case intact.
  const std::string raw(bytes.begin(), bytes.end());
  const std::string lower = LowerAscii(raw);
  const size_t head = lower.find("<head");
  if (head == std::string::npos) return {};
  // A head element must both open and close, else no title is taken.
  if (lower.find("</head", head) == std::string::npos) return {};
  const size_t title = lower.find("<title", head);
  if (title == std::string::npos) return {};
  const size_t titleEnd = lower.find("</title", title + 1);
  if (titleEnd == std::string::npos) return {};
  // The text starts after the opening tag's closing bracket.
  size_t start = title + 6;
  const size_t bracket = lower.find('>', start);
  if (bracket != std::string::npos && bracket < titleEnd) start = bracket + 1;
  WideString text = Utf8ToWide(std::string_view(raw).substr(start, titleEnd - start));
  // Control characters such as tabs and line breaks become blanks, so the title stays on one line
  // before it is trimmed.
  for (char16_t& c : text)
    if (c < 32) c = u' ';
  return WideString(TrimBlanks(text));
}

const TClipboardFormatBinary* BinaryFormat(const TClipboardFormatList& formats, int32_t formatId) {
  const int index = formats.IndexOf(formatId);
  // Null when the id is absent or its entry is not a binary format.
  return index < 0 ? nullptr : dynamic_cast<const TClipboardFormatBinary*>(&formats.Item(static_cast<size_t>(index)));
}

class TSystemClipClock final : public IClipClock {
 public:
  TClipFileTime NowUtc() const override {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // System time since 1970 in milliseconds, shifted to the 1601 epoch and scaled to 100-ns
    // ticks, so the value keeps millisecond precision.
    return (ms + kUnixEpochInFileTimeMs) * kFileTimeTicksPerMillisecond;
  }

  TClipLocalTime ToLocalTime(TClipFileTime utc) const override {
    const std::time_t seconds =
        static_cast<std::time_t>(utc / kFileTimeTicksPerMillisecond / 1000 - kUnixEpochInFileTimeMs / 1000);
    std::tm local{};
#ifdef _WIN32
    if (localtime_s(&local, &seconds) != 0) throw Exception("The local time of a clip can't be computed.");
#else
    if (!localtime_r(&seconds, &local)) throw Exception("The local time of a clip can't be computed.");
#endif
    // The tm fields count years from 1900 and months from 0, hence the corrections.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }
};

}  // namespace

// --- Content types

std::string ContentTypeDisplayName(uint8_t contentType) {
  switch (contentType) {
    case kContentOthers: return "Others";
    case kContentHtml: return "HTML";
    case kContentRtf: return "Rich Text Format";
    case kContentText: return "Text";
    case kContentImage: return "Image";
    case kContentFiles: return "Files";
    default: return {};
  }
}

std::string ContentTypeFilePrefix(uint8_t contentType) {
  switch (contentType) {
    case kContentHtml: return "HTML";
    case kContentRtf: return "RTF";
    case kContentText: return "Text";
    case kContentImage: return "Image";
    case kContentFiles: return "Files";
    default: return "unknow";
  }
}

uint8_t DetectContentTypeOfClasses(const std::vector<std::type_index>& formatClasses) {
  // Rich text wins over HTML, HTML over plain text, text over images, images over files.
  static const std::pair<std::type_index, uint8_t> kOrder[] = {
      {typeid(TClipboardFormatRTF), kContentRtf},          {typeid(TClipboardFormatHTML), kContentHtml},
      {typeid(TClipboardFormatText), kContentText},        {typeid(TClipboardFormatUnicodeText), kContentText},
      {typeid(TClipboardFormatDIB), kContentImage},        {typeid(TClipboardFormatHDrop), kContentFiles}};
  // The first entry of the order found decides, so classes {DIB, UnicodeText} give kContentText,
  // and a set with none of them gives kContentOthers.
  for (const auto& [type, contentType] : kOrder)
    if (std::find(formatClasses.begin(), formatClasses.end(), type) != formatClasses.end()) return contentType;
  return kContentOthers;
}

uint8_t DetectContentTypeOfFormatIds(const std::vector<int32_t>& formatIds) {
  const TClipboardFormatClassManager& manager = TClipboardFormatClassManager::Instance();
  std::vector<std::type_index> classes;
  // Ids the class manager doesn't know are skipped, so a clipboard holding only such formats gives
  // kContentOthers.
  for (const int32_t id : formatIds)
    if (const TClipboardFormatClass* formatClass = manager.ClassForFormat(id)) classes.push_back(formatClass->Type);
  return DetectContentTypeOfClasses(classes);
}

bool IsBareClipFileName(WideStringView name) {
  // The name must be longer than the extension alone, so ".clipdata" by itself fails.
  if (name.size() <= kClipFileExtension.size() || name.size() > kMaxFileNameLength) return false;
  // The extension is compared lower-cased, so "X.CLIPDATA" passes.
  if (ToLowerText(name.substr(name.size() - kClipFileExtension.size())) != kClipFileExtension) return false;
  // A leading dot or blank makes "..", hidden or look-alike names; no generated name has one.
  if (name.front() == u'.' || name.front() == u' ') return false;
  for (const char16_t c : name) {
    if (c < 32) return false;
    if (WideStringView(u"<>:\"/\\|?*").find(c) != WideStringView::npos) return false;
  }
  // The index keeps the name in the system code page: it must come back the same.
  if (!WideToAnsiExact(name)) return false;
  // Windows takes "NUL.clipdata" and "NUL .x.clipdata" for the device.
  WideStringView stem = name.substr(0, name.find(u'.'));
  while (!stem.empty() && stem.back() == u' ') stem.remove_suffix(1);
  return !IsDeviceName(stem);
}

const IClipClock& SystemClipClock() {
  // One instance for the program, built on first use.
  static const TSystemClipClock clock;
  return clock;
}

// --- TClipFiles

bool TClipFiles::Exists(const WideString& path) const { return FileExists(path); }

std::optional<uint64_t> TClipFiles::Size(const WideString& path) const {
  // Existence is checked first, so a missing file gives none without opening anything.
  if (!FileExists(path)) return std::nullopt;
  try {
    return TFileStream::OpenRead(path)->Size();
  } catch (const EFileError&) {
    // Held open by another program: the size is unknown for now, which callers take as 0.
    return std::nullopt;
  }
}

void TClipFiles::Delete(const WideString& path) { DeleteFileIfPresent(path); }

void TClipFiles::SaveTree(INameValueTree& tree, const WideString& path) { tree.SaveToFile(path); }

INameValueTreePtr TClipFiles::OpenTree(const WideString& path) { return OpenNameValueTree(path); }

// --- TMultiClipboard

const TGuid& TMultiClipboard::StaticClassId() {
  static const TGuid id = TGuid::FromString("{A9D06AAD-9323-4F62-945B-04B2F65FBCF1}");
  return id;
}

TMultiClipboard::TMultiClipboard(TDataCacheManager& cache) : cache_(cache) { cache_.Register(*this); }

TMultiClipboard::~TMultiClipboard() { cache_.Unregister(*this); }

bool FilterAcceptsFormat(const TClipFormatFilter& filter, int32_t formatId) {
  if (!filter) return true;
  const TFormatDisplayName name = FormatDisplayName(formatId);
  // The filter always sees the display name. A format that is not predefined is passed 0 as its
  // id, so the filter decides on the name alone.
  return filter(name.Name, name.Predefined ? formatId : 0);
}

bool TMultiClipboard::AcceptFormat(int32_t formatId) const { return FilterAcceptsFormat(formatFilter_, formatId); }

IClipStore* TMultiClipboard::Store() const { return ownerList_ ? ownerList_->Store() : nullptr; }

WideString TMultiClipboard::StoreFolder() const {
  const IClipStore* store = Store();
  return store ? store->StoreFolder() : WideString();
}

void TMultiClipboard::Capture(const TMultiClipboardInfo& info) {
  IClipStore* store = Store();
  if (!store) throw Exception("A clip can only be captured into a list of a clip store.");
  // The filter is set before the read, because the store's ReadClipboard asks AcceptFormat about
  // each format. The content type is then detected from the formats that were actually taken.
  formatFilter_ = store->FormatFilterFor(info.OwnerFile);
  captureTime_ = store->Clock().NowUtc();
  ownerFile_ = info.OwnerFile;
  ReadFromClipboard();
  contentType_ = DetectContentType();
  GetCaption();
  loaded_ = true;
  // The read marked the formats modified, so a later unload by the cache writes them to the data
  // file before dropping them.
  cache_.NotifyLoaded(*this);
}

void TMultiClipboard::ReadFromClipboard() {
  IClipStore* store = Store();
  if (!store) throw Exception("A clip can only read the clipboard through a clip store.");
  store->ReadClipboard(*this);
  modified_ = true;
  // The digest is taken after the read, so it covers exactly the formats the filter let in.
  digest_ = store->ComputeDigest(*this);
}

uint8_t TMultiClipboard::DetectContentType() const {
  std::vector<std::type_index> classes;
  // Typeid of each format object gives its own class, which DetectContentTypeOfClasses matches
  // exactly.
  for (size_t i = 0; i < Formats().Count(); ++i) classes.emplace_back(typeid(Formats().Item(i)));
  return DetectContentTypeOfClasses(classes);
}

WideString TMultiClipboard::MakeCaption() const {
  const TClipboardFormatList& formats = Formats();
  WideString result = u"Unknown";
  WideString prefix = u"Text: ";
  // RTF is checked before HTML, so a clip holding both gets the "RTF: " prefix and no HTML title.
  if (formats.IndexOf(RtfFormatId()) >= 0) {
    prefix = u"RTF: ";
    result = u"RTF";
  } else if (const TClipboardFormatBinary* html = BinaryFormat(formats, HtmlFormatId())) {
    prefix = u"HTML: ";
    const WideString title = HtmlTitle(html->Data());
    // A non-empty title returns at once, ahead of any text: a title "News" gives "HTML: News".
    if (!title.empty()) return u"HTML: " + title;
    result = u"HTML";
  }

  const int unicode = formats.IndexOf(kFormatUnicodeText);
  const int ansi = formats.IndexOf(kFormatText);
  if (unicode >= 0 || ansi >= 0) {
    WideString text;
    // Unicode text is preferred over ANSI text. When the entry is not of the expected class, the
    // text stays empty and the caption is the prefix alone, such as "Text: ".
    if (unicode >= 0) {
      if (const auto* format = dynamic_cast<const TClipboardFormatUnicodeText*>(&formats.Item(unicode)))
        text = format->GetText();
    } else if (const auto* format = dynamic_cast<const TClipboardFormatText*>(&formats.Item(ansi))) {
      text = AnsiToWide(format->GetText());
    }
    return prefix + CaptionText(text);
  }

  // Reached only without text. An image or a file drop here replaces even the "RTF" or "HTML"
  // result, which is kept only when neither is present.
  if (formats.IndexOf(kFormatDib) >= 0) return u"Image";
  const int drop = formats.IndexOf(kFormatHDrop);
  if (drop >= 0) {
    if (const auto* files = dynamic_cast<const TClipboardFormatHDrop*>(&formats.Item(drop))) {
      // One file gives its path; three files give "Files: 3 files".
      if (files->Files().size() == 1) return u"File: " + files->Files().front();
      return u"Files: " + Utf8ToWide(std::to_string(files->Files().size())) + u" files";
    }
  }
  return result;
}

const WideString& TMultiClipboard::GetCaption() {
  // Built once. An empty caption is rebuilt from the formats and also kept as the summary, while a
  // caption set by SetCaption or read from a header is returned as it stands.
  if (caption_.empty()) {
    summary_ = MakeCaption();
    caption_ = summary_;
  }
  return caption_;
}

std::string TMultiClipboard::ContentTypeName() const { return ContentTypeDisplayName(contentType_); }

const WideString& TMultiClipboard::DataFileName() {
  // A name once chosen or loaded is kept. Categories, and clips without a store or store folder,
  // get an empty name.
  if (IsCategory() || !dataFileName_.empty()) return dataFileName_;
  IClipStore* store = Store();
  const WideString folder = StoreFolder();
  if (!store || folder.empty()) return dataFileName_;

  // The stamp is the local time now, not the capture time, and has second precision, so two clips
  // named in the same second need the counter below.
  const TClipLocalTime now = store->Clock().ToLocalTime(store->Clock().NowUtc());
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%d%.2d%.2d%.2d%.2d%.2d", now.Year, now.Month, now.Day, now.Hour, now.Minute,
                now.Second);
  const WideString base = Utf8ToWide(ContentTypeFilePrefix(contentType_) + "_" + stamp);
  // Example: a text clip first tries "Text_<stamp>.clipdata", then "Text_<stamp>_1.clipdata", "_2"
  // and so on, until no file, other clip of the store or reserved name holds it.
  WideString name = base + WideString(kClipFileExtension);
  // Another clip of the store may hold a name whose file is not written yet (copies).
  for (int n = 1; store->Files().Exists(folder + name) || StoreHoldsDataFileName(*this, name) ||
                  store->DataFileNameReserved(name);
       ++n)
    name = base + u"_" + Utf8ToWide(std::to_string(n)) + WideString(kClipFileExtension);
  dataFileName_ = std::move(name);
  return dataFileName_;
}

void TMultiClipboard::SetDataFileName(WideString name) {
  // An empty name is allowed; it clears the name, so DataFileName generates a new one when next
  // asked.
  if (!name.empty() && !IsBareClipFileName(name))
    throw Exception(u"\"" + name + u"\" is not the name of a clip file.");
  dataFileName_ = std::move(name);
}

WideString TMultiClipboard::DataFilePath() {
  const WideString folder = StoreFolder();
  if (folder.empty()) return {};
  const WideString& name = DataFileName();
  // The name is checked again, so a name that fails IsBareClipFileName gives an empty path rather
  // than a path outside the folder.
  return IsBareClipFileName(name) ? folder + name : WideString();
}

WideString TMultiClipboard::ExistingDataFilePath() const {
  const WideString folder = StoreFolder();
  // Uses only the stored name and never generates one, so loading and deleting never invent a
  // file.
  if (folder.empty() || !IsBareClipFileName(dataFileName_)) return {};
  return folder + dataFileName_;
}

void TMultiClipboard::LoadData() {
  if (IsCategory()) return;
  const WideString path = ExistingDataFilePath();
  if (path.empty()) return;
  IClipFiles& files = Store()->Files();
  // A missing file leaves the clip as it was, unloaded, with no error.
  if (!files.Exists(path)) return;
  const INameValueTreePtr tree = files.OpenTree(path);
  // The tree is opened before the formats are cleared, so a file that can't be opened leaves the
  // formats in memory untouched.
  Formats().Clear();
  TSystemClipboard::LoadFromNode(*tree, tree->GetRoot());
  // A size that can't be read is noted as 0, which purging by disk usage counts as nothing.
  dataFileSize_ = files.Size(path).value_or(0);
  loaded_ = true;
  modified_ = false;
  cache_.NotifyLoaded(*this);
}

void TMultiClipboard::SaveData() {
  if (IsCategory()) return;
  const WideString path = DataFilePath();
  if (path.empty()) throw Exception("The clip has no store folder to keep its data in.");
  IClipFiles& files = Store()->Files();
  // Without this, a clip whose formats were unloaded would write an empty format list over its
  // existing file.
  if (!loaded_ && files.Exists(path)) LoadData();
  SaveDataTo(files, path);
}

void TMultiClipboard::SaveDataTo(IClipFiles& files, const WideString& path) {
  // Written while a capture is under way: the fast level (the same file format) costs a
  // fraction of the normal one, which for a large copy was most of the capture.
  const auto tree = std::make_shared<TSingleZipNameValueTree>();
  tree->SetCompression(TZipCompression::Fast);
  TSystemClipboard::SaveToNode(*tree, tree->GetRoot());
  files.SaveTree(*tree, path);
  // The size is read back from the file as written, and is 0 when the file can't be opened.
  dataFileSize_ = files.Size(path).value_or(0);
  modified_ = false;
}

void TMultiClipboard::UnloadData() {
  // Changed data with nowhere to go stays in memory rather than being lost.
  if (loaded_ && modified_ && StoreFolder().empty()) return;
  // An unmodified clip just drops its formats, since its file already holds them.
  if (loaded_ && modified_) SaveData();
  loaded_ = false;
  Formats().Clear();
  cache_.NotifyUnloaded(*this);
}

void TMultiClipboard::EnsureDataLoaded() {
  if (!loaded_) LoadData();
}

void TMultiClipboard::DeleteData() {
  const WideString path = ExistingDataFilePath();
  if (path.empty()) return;
  // The size goes back to 0, so purging by disk usage stops counting the deleted file.
  Store()->Files().Delete(path);
  dataFileSize_ = 0;
}

void TMultiClipboard::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  PutWideString(tree, node, "ofnW_", ownerFile_);
  // DataFileName may generate the name here, which fixes a new clip's file name at its first
  // header save. The name is stored narrow, in the system code page.
  PutString(tree, node, "dfn_", WideToAnsi(DataFileName()));
  PutWideString(tree, node, "cap_", GetCaption());
  PutInt64(tree, node, "tm_", captureTime_);
  PutInt(tree, node, "ct_", contentType_);
  // The digest is written as its raw 16 bytes, which LoadHeader reads back only at exactly that
  // length.
  PutData(tree, node, "md5_", digest_.data(), digest_.size());
  if (leftOut_.empty()) return;
  // A node, not pairs: the clip's other keys stay as they were, and the format list, which
  // shares the node in copies, takes only children with a class id.
  INameValueNodePtr notes = tree.CreateNode();
  notes->SetName(kLeftOutNode);
  node->AddNode(notes);
  for (const TClipLeftOutFormat& format : leftOut_) {
    INameValueNodePtr entry = tree.CreateNode();
    notes->AddNode(entry);
    PutString(tree, entry, "fmt_", format.FormatName);
    PutInt(tree, entry, "why_", static_cast<int32_t>(format.Reason));
    // Sizes are clamped to INT64_MAX for the signed pair, and a size of 0 (unknown) writes no
    // "sz_" pair at all.
    if (format.Size) PutInt64(tree, entry, "sz_", static_cast<int64_t>(std::min<uint64_t>(format.Size, INT64_MAX)));
  }
}

void TMultiClipboard::LoadHeader(INameValueTree& /*tree*/, const INameValueNodePtr& node) {
  ownerFile_ = ReadWideString(node->FindPair("ofnW_"), {});
  // The narrow "ofn_" pair is read only when "ofnW_" is absent or empty.
  if (ownerFile_.empty()) ownerFile_ = AnsiToWide(ReadString(node->FindPair("ofn_"), {}));
  const WideString fileName = AnsiToWide(ReadString(node->FindPair("dfn_"), {}));
  // Anything but a bare clip file name could lead purging or saving out of the store folder.
  dataFileName_ = IsBareClipFileName(fileName) ? fileName : WideString();
  caption_ = ReadWideString(node->FindPair("cap_"), {});
  captureTime_ = ReadInt64(node->FindPair("tm_"), 0);
  contentType_ = static_cast<uint8_t>(ReadInt(node->FindPair("ct_"), 0));
  const INameValuePairPtr digest = node->FindPair("md5_");
  // A digest pair of any other length is ignored, and the digest keeps its former value.
  if (digest && digest->GetSize() == digest_.size()) digest->GetData(digest_.data());
  leftOut_.clear();
  if (const INameValueNodePtr notes = node->FindNode(kLeftOutNode)) {
    for (size_t i = 0; i < notes->NodeCount(); ++i) {
      const INameValueNodePtr entry = notes->GetNode(i);
      TClipLeftOutFormat format;
      format.FormatName = ReadString(entry->FindPair("fmt_"), {});
      // A note that names no format says nothing.
      if (format.FormatName.empty()) continue;
      // A missing "why_" reads as 0.
      format.Reason = static_cast<TLeftOutReason>(ReadInt(entry->FindPair("why_"), 0));
      // A missing or negative stored size becomes 0, meaning unknown.
      format.Size = static_cast<uint64_t>(std::max<int64_t>(ReadInt64(entry->FindPair("sz_"), 0), 0));
      leftOut_.push_back(std::move(format));
    }
  }
}

void TMultiClipboard::SaveHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool /*withChildren*/) {
  SaveHeader(tree, node);
}

void TMultiClipboard::LoadHeaderTree(INameValueTree& tree, const INameValueNodePtr& node, bool /*withChildren*/) {
  LoadHeader(tree, node);
}

void TMultiClipboard::SaveWithFormats(INameValueTree& tree, const INameValueNodePtr& node) {
  // The formats are loaded from disk first, so an unloaded clip is not saved with an empty format
  // list. Formats and header then share the one node.
  EnsureDataLoaded();
  TSystemClipboard::SaveToNode(tree, node);
  SaveHeaderTree(tree, node, false);
}

void TMultiClipboard::LoadWithFormats(INameValueTree& tree, const INameValueNodePtr& node) {
  Formats().Clear();
  TSystemClipboard::LoadFromNode(tree, node);
  LoadHeaderTree(tree, node, false);
  // A copy never shares the original's data file.
  dataFileName_.clear();
  dataFileSize_ = 0;
  // Categories are left neither loaded nor modified, and the cache is not told about them.
  if (IsCategory()) return;
  // Marked modified, so the first save or unload writes the copy's formats to a data file of its
  // own under a newly generated name.
  modified_ = true;
  loaded_ = true;
  cache_.NotifyLoaded(*this);
}

uint32_t TMultiClipboard::BodySize() const {
  // A total above UINT32_MAX bytes is clamped to that value to fit the cache's 32-bit size.
  return static_cast<uint32_t>(std::min<size_t>(Formats().TotalDataSize(), UINT32_MAX));
}

}  // namespace quillora
