/*
 * Models clipboard formats as objects that load from and save to byte streams and name-value tree
 * nodes, and that feed a digest. Binary-backed kinds keep raw bytes; the file-drop kind parses and
 * writes a drop-file block. A registry maps format ids, C++ types and class GUIDs to factories,
 * and later registrations win. TSystemClipboard saves each format under a ClassID tag and rebuilds
 * it through that registry, which also gives copying. Its digest does not depend on the order in
 * which formats were offered.
 */
#include "clipboard/clipboard_formats.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "framework/exception.h"
#include "framework/text_case.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

template <class T>
int32_t ResolveFormatId(int32_t formatId) {
  // A zero id asks the class manager for the id recorded by the last registration of T; with none,
  // the id stays 0.
  return formatId != 0 ? formatId : TClipboardFormatClassManager::Instance().FormatIdOf(typeid(T));
}

std::vector<uint8_t> WholeContent(TStream& stream) {
  // Seeks to the start first, so the result is the whole stream whatever the current position.
  stream.Seek(0);
  return stream.ReadRest(std::numeric_limits<size_t>::max());
}

void WriteInt32(std::vector<uint8_t>& out, int32_t value) {
  // Little-endian: -1 becomes FF FF FF FF, and 20 becomes 14 00 00 00.
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}

// The caller must make sure four bytes are readable at p.
uint32_t ReadUInt32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void FeedWide(IDigest& digest, WideStringView text) {
  // Feeds the text as UTF-16 little-endian; empty text feeds nothing.
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  if (!bytes.empty()) digest.Update(bytes.data(), bytes.size());
}

}  // namespace

// --- TClipboardFormat

const std::string& TClipboardFormat::GetFormatName() const {
  // The name is looked up lazily and cached; an empty cache means not yet looked up, so the
  // methods that change the id clear it.
  if (formatName_.empty()) formatName_ = FormatDisplayName(formatId_).Name;
  return formatName_;
}

void TClipboardFormat::RegisterByName(const std::string& name) {
  formatId_ = RegisterFormatName(name);
  formatName_.clear();
}

void TClipboardFormat::IdentifyByName(const std::string& name) {
  // Example: "Unicode Text" becomes id 13, but "Bitmap Picture" (id 2, a handle format) is
  // registered as a name instead.
  const std::optional<int32_t> predefined = PredefinedFormatIdOf(name);
  // Bytes never stand for a bitmap's or metafile's handle: such a name stays a name.
  if (predefined && !FormatHeldAsHandle(*predefined)) {
    formatId_ = *predefined;
    formatName_.clear();
    return;
  }
  RegisterByName(name);
}

void TClipboardFormat::LoadFromMemory(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Goes through LoadFromStream, so a kind that only overrides the stream methods also loads from
  // memory.
  TMemoryStream stream(std::vector<uint8_t>(bytes, bytes + size));
  LoadFromStream(stream);
}

void TClipboardFormat::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) {
  // Properties first, then the stream's bytes as the node's data; LoadFromNode reads them in the
  // same order.
  SaveProperties(*this, tree, node);
  TMemoryStream stream;
  SaveToStream(stream);
  node->SetData(stream.Bytes().data(), stream.Bytes().size());
}

void TClipboardFormat::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadProperties(*this, tree, node);
  TMemoryStream stream(DataOf(*node));
  LoadFromStream(stream);
}

const TPropertyTable& TClipboardFormat::PublishedProperties() const {
  // The base kind publishes no properties.
  static const TPropertyTable none;
  return none;
}

// --- TClipboardFormatBinary

void TClipboardFormatBinary::LoadFromStream(TStream& stream) { data_ = WholeContent(stream); }

void TClipboardFormatBinary::SaveToStream(TStream& stream) const {
  if (!data_.empty()) stream.Write(data_.data(), data_.size());
}

void TClipboardFormatBinary::UpdateDigest(IDigest& digest) const {
  if (!data_.empty()) digest.Update(data_.data(), data_.size());
}

// Writes data_ straight to the node, skipping the stream copy made by the base.
void TClipboardFormatBinary::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) {
  SaveProperties(*this, tree, node);
  node->SetData(data_.data(), data_.size());
}

void TClipboardFormatBinary::LoadFromMemory(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  data_.assign(bytes, bytes + size);
}

// --- Text kinds

const TGuid& TClipboardFormatText::StaticClassId() {
  // Each kind's class id is what TSystemClipboard::SaveToNode writes as ClassID and LoadFromNode
  // looks up, so it must stay fixed for saved clips to load.
  static const TGuid id = TGuid::FromString("{875E2216-33D0-46BE-B062-376F2AE09E81}");
  return id;
}

const TGuid& TClipboardFormatUnicodeText::StaticClassId() {
  static const TGuid id = TGuid::FromString("{CB9DA390-A7B2-4096-A2D1-8180539CE65C}");
  return id;
}

const TGuid& TClipboardFormatHTML::StaticClassId() {
  static const TGuid id = TGuid::FromString("{8F8AD0D8-E766-47BB-A2D8-E2174F1C6027}");
  return id;
}

const TGuid& TClipboardFormatDIB::StaticClassId() {
  static const TGuid id = TGuid::FromString("{1A8B6E61-280D-4F5B-80BA-163146EC42D3}");
  return id;
}

const TGuid& TClipboardFormatHDrop::StaticClassId() {
  static const TGuid id = TGuid::FromString("{D54272AF-5E7C-48C9-86C3-772F1E1C57B5}");
  return id;
}

const TGuid& TClipboardFormatRTF::StaticClassId() {
  static const TGuid id = TGuid::FromString("{20DDEEB3-7B3B-4935-A18B-4BDF6CDDA0C7}");
  return id;
}

const TGuid& TClipboardFormatUnknow::StaticClassId() {
  static const TGuid id = TGuid::FromString("{B8661F6D-D5EA-432F-854E-CD7D26E12760}");
  return id;
}

// A zero id becomes the id this class was registered under.
TClipboardFormatText::TClipboardFormatText(int32_t formatId)
    : TClipboardFormatBinary(ResolveFormatId<TClipboardFormatText>(formatId)) {}

// The bytes as they are, including any terminating zero.
std::string TClipboardFormatText::GetText() const { return std::string(Data().begin(), Data().end()); }

TClipboardFormatUnicodeText::TClipboardFormatUnicodeText(int32_t formatId)
    : TClipboardFormatBinary(ResolveFormatId<TClipboardFormatUnicodeText>(formatId)) {}

WideString TClipboardFormatUnicodeText::GetText() const {
  const std::vector<uint8_t>& data = Data();
  // The last UTF-16 unit is taken as the terminator and dropped: 6 bytes give 2 characters, and an
  // odd size of 5 gives 1.
  if (data.size() < 2) return {};
  WideString text(data.size() / 2 - 1, u'\0');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  return text;
}

TClipboardFormatHTML::TClipboardFormatHTML(int32_t formatId)
    : TClipboardFormatText(ResolveFormatId<TClipboardFormatHTML>(formatId)) {}

TClipboardFormatRTF::TClipboardFormatRTF(int32_t formatId)
    : TClipboardFormatText(ResolveFormatId<TClipboardFormatRTF>(formatId)) {}

TClipboardFormatDIB::TClipboardFormatDIB(int32_t formatId)
    : TClipboardFormatBinary(ResolveFormatId<TClipboardFormatDIB>(formatId)) {}

// --- TClipboardFormatHDrop

TClipboardFormatHDrop::TClipboardFormatHDrop(int32_t formatId)
    : TClipboardFormat(ResolveFormatId<TClipboardFormatHDrop>(formatId)) {}

WideString TClipboardFormatHDrop::ListText(const std::vector<WideString>& files) {
  WideString text;
  // Every name, the last included, is followed by CRLF; an empty list gives an empty string.
  for (const WideString& file : files) text.append(file).append(u"\r\n");
  return text;
}

void TClipboardFormatHDrop::SaveToStream(TStream& stream) const {
  std::vector<uint8_t> block;
  // Five 32-bit fields: the offset of the names (the header's size), the drop point, a non-client
  // flag, and a nonzero wide flag.
  WriteInt32(block, static_cast<int32_t>(kHeaderSize));
  WriteInt32(block, 0);   // drop point x
  WriteInt32(block, 0);   // drop point y
  WriteInt32(block, 0);   // non-client area
  WriteInt32(block, -1);  // wide names
  for (const WideString& file : files_) {
    // Each name is written as UTF-16LE with a zero terminator, and an extra zero ends the list.
    // For example, one file "a" adds 61 00 00 00 00 00.
    for (char16_t c : file) block.push_back(static_cast<uint8_t>(c)), block.push_back(static_cast<uint8_t>(c >> 8));
    block.push_back(0), block.push_back(0);
  }
  block.push_back(0), block.push_back(0);
  stream.Write(block.data(), block.size());
}

void TClipboardFormatHDrop::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> block = WholeContent(stream);
  LoadFromMemory(block.data(), block.size());
}

// The block comes from other programs: every read stays inside it, and a name that runs
// into the end of the block is dropped as cut off.
void TClipboardFormatHDrop::LoadFromMemory(const void* data, size_t size) {
  // Cleared first, so a block shorter than the header gives an empty list.
  files_.clear();
  if (size < kHeaderSize) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // The wide flag is the fifth field, at byte 16. The start offset comes from the data itself and
  // may point anywhere, hence the bounds checks below.
  const bool wide = ReadUInt32(bytes + 16) != 0;
  size_t pos = ReadUInt32(bytes);
  if (wide) {
    // Stops as soon as the offset lies past the end or fewer than two bytes remain.
    while (pos <= size && size - pos >= 2) {
      WideString name;
      bool ended = false;
      for (; size - pos >= 2; pos += 2) {
        const auto c = static_cast<char16_t>(bytes[pos] | bytes[pos + 1] << 8);
        if (c == 0) {
          ended = true;
          pos += 2;
          break;
        }
        name.push_back(c);
      }
      // An empty name is the list's closing zero, so it ends the list; a name that reaches the end
      // without a terminator is dropped.
      if (!ended || name.empty()) return;
      files_.push_back(std::move(name));
    }
  } else {
    while (pos < size) {
      const auto* start = bytes + pos;
      // memchr looks only within the bytes left. A missing terminator ends the list, as does a
      // zero right at the start, which is the end-of-list mark.
      const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, size - pos));
      if (end == nullptr || end == start) return;
      files_.push_back(
          AnsiToWide(std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start))));
      pos += static_cast<size_t>(end - start) + 1;
    }
  }
}

// The same files in any order and letter case give the same digest.
void TClipboardFormatHDrop::UpdateDigest(IDigest& digest) const {
  std::vector<WideString> sorted = files_;
  // Sorted case-insensitively through ToUpperText, then joined with CRLF, converted to ANSI, with
  // ASCII letters lowered and the result fed as UTF-16.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const WideString& a, const WideString& b) { return ToUpperText(a) < ToUpperText(b); });
  std::string ansi = WideToAnsi(ListText(sorted));
  for (char& c : ansi)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  FeedWide(digest, AnsiToWide(ansi));
}

// --- TClipboardFormatUnknow

TClipboardFormatUnknow::TClipboardFormatUnknow(int32_t formatId)
    : TClipboardFormatBinary(ResolveFormatId<TClipboardFormatUnknow>(formatId)) {
  // Keeps the format's name in fmtName_ so it is saved as FmtName. An id of 0, as when loading
  // from a node, leaves it empty until LoadFromNode.
  if (FormatId() != 0) fmtName_ = GetFormatName();
}

const TPropertyTable& TClipboardFormatUnknow::Properties() {
  static const TPropertyTable table =
      TPropertyTable::Of<TClipboardFormatUnknow>().String("FmtName", &TClipboardFormatUnknow::fmtName_);
  return table;
}

const TPropertyTable& TClipboardFormatUnknow::PublishedProperties() const { return Properties(); }

void TClipboardFormatUnknow::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  // The base load fills fmtName_ and the data; the id is then set from that name.
  TClipboardFormatBinary::LoadFromNode(tree, node);
  // Registering a predefined format's name would make a new format that no program reads.
  IdentifyByName(fmtName_);
}

// --- TClipboardFormatClassManager

TClipboardFormatClassManager& TClipboardFormatClassManager::Instance() {
  // Built once. Every lookup searches from the last registration, so a later Register for the same
  // id, type or class id overrides these. Unknow is registered with id 0.
  static TClipboardFormatClassManager manager = [] {
    TClipboardFormatClassManager builtIn;
    builtIn.Register<TClipboardFormatText>(kFormatText);
    builtIn.Register<TClipboardFormatUnicodeText>(kFormatUnicodeText);
    builtIn.Register<TClipboardFormatHTML>(HtmlFormatId());
    builtIn.Register<TClipboardFormatDIB>(kFormatDib);
    builtIn.Register<TClipboardFormatHDrop>(kFormatHDrop);
    builtIn.Register<TClipboardFormatRTF>(RtfFormatId());
    builtIn.Register<TClipboardFormatUnknow>(0);
    return builtIn;
  }();
  return manager;
}

void TClipboardFormatClassManager::Register(TClipboardFormatClass formatClass) {
  // A class without a factory is refused up front, because CreateForFormat and LoadFromNode call
  // it without checking.
  if (!formatClass.Create) throw Exception("A clipboard format class needs a constructor");
  classes_.push_back(std::move(formatClass));
}

const TClipboardFormatClass* TClipboardFormatClassManager::ClassForFormat(int32_t formatId) const {
  // An id with no registration gives null.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if (it->FormatId == formatId) return &*it;
  return nullptr;
}

std::unique_ptr<TClipboardFormat> TClipboardFormatClassManager::CreateForFormat(int32_t formatId) const {
  const TClipboardFormatClass* formatClass = ClassForFormat(formatId);
  return formatClass ? formatClass->Create(formatId) : nullptr;
}

int32_t TClipboardFormatClassManager::FormatIdOf(std::type_index type) const {
  // 0 when the type was never registered.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if (it->Type == type) return it->FormatId;
  return 0;
}

const TClipboardFormatClass* TClipboardFormatClassManager::ClassForClassId(const TGuid& classId) const {
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if (it->ClassId == classId) return &*it;
  return nullptr;
}

// --- TClipboardFormatList

TClipboardFormat& TClipboardFormatList::Add(std::unique_ptr<TClipboardFormat> format) {
  // Returns the stored object, which the list now owns.
  if (!format) throw Exception("No clipboard format to add");
  formats_.push_back(std::move(format));
  return *formats_.back();
}

void TClipboardFormatList::Delete(size_t index) {
  if (index >= formats_.size()) throw Exception("Clipboard format index out of range");
  formats_.erase(formats_.begin() + static_cast<std::ptrdiff_t>(index));
}

int TClipboardFormatList::IndexOf(int32_t formatId) const {
  // Searches from the end, so with duplicate ids the last one is found; -1 when none.
  for (size_t i = formats_.size(); i-- > 0;)
    if (formats_[i]->FormatId() == formatId) return static_cast<int>(i);
  return -1;
}

size_t TClipboardFormatList::TotalDataSize() const {
  size_t total = 0;
  for (const auto& format : formats_) total += format->GetDataSize();
  return total;
}

// --- TSystemClipboard

bool TSystemClipboard::AcceptFormat(int32_t /*formatId*/) const { return true; }

void TSystemClipboard::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  // One child per format, tagged with the raw bytes of its class id before the format saves itself
  // into it.
  for (size_t i = 0; i < formats_.Count(); ++i) {
    TClipboardFormat& format = formats_.Item(i);
    INameValueNodePtr child = tree.CreateNode();
    node->AddNode(child);
    const TGuid classId = format.ClassID();
    PutData(tree, child, "ClassID", classId.Bytes.data(), classId.Bytes.size());
    format.SaveToNode(tree, child);
  }
}

void TSystemClipboard::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  const TClipboardFormatClassManager& manager = TClipboardFormatClassManager::Instance();
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    const INameValueNodePtr child = node->GetNode(i);
    const INameValuePairPtr classPair = child->FindPair("ClassID");
    // A child with no ClassID, or with one of the wrong size, is skipped, as is one whose class
    // isn't registered.
    if (!classPair || classPair->GetSize() != sizeof(TGuid::Bytes)) continue;
    TGuid classId;
    classPair->GetData(classId.Bytes.data());
    const TClipboardFormatClass* formatClass = manager.ClassForClassId(classId);
    if (!formatClass) continue;
    // Created with id 0, so the class's registered id applies, or for Unknow the id found from its
    // saved name.
    std::unique_ptr<TClipboardFormat> format = formatClass->Create(0);
    format->LoadFromNode(tree, child);
    // Appended: loading doesn't clear formats already in the list.
    formats_.Add(std::move(format));
  }
}

void TSystemClipboard::AssignTo(TSystemClipboard& target) const {
  // Returning early for the same object matters: clearing the target first would otherwise wipe
  // the source before it is saved.
  if (&target == this) return;
  TBinaryNameValueTree tree;
  target.formats_.Clear();
  SaveToNode(tree, tree.GetRoot());
  // The round trip through a binary tree gives the target its own format objects, rebuilt by class
  // id.
  target.LoadFromNode(tree, tree.GetRoot());
}

void TSystemClipboard::UpdateDigest(IDigest& digest) const {
  // Sorted by name, so the order in which a program offered its formats doesn't matter.
  std::vector<std::pair<std::string, const TClipboardFormat*>> sorted;
  sorted.reserve(formats_.Count());
  for (size_t i = 0; i < formats_.Count(); ++i) {
    // Only ASCII letters are lowered. For example, "Unicode Text" and "HTML Format" are fed in the
    // order "html format", then "unicode text".
    std::string name = formats_.Item(i).GetFormatName();
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    sorted.emplace_back(std::move(name), &formats_.Item(i));
  }
  // Stable, so formats sharing a name keep their list order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : sorted) entry.second->UpdateDigest(digest);
}

}  // namespace quillora
