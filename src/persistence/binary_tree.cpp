/*
 * Reads and writes a name-value tree as length-prefixed binary records. A document is a 32-bit
 * magic value and a reserved word, followed by a meta node and a root node. Each node holds its
 * name, its value, a count and its pair records, and a count and its child node records.
 * TBinaryRecordReader walks a shared copy of the loaded bytes and checks every length and count
 * against the bytes left. Writing sizes the whole record with RecordSize, then fills a buffer of
 * exactly that size through AppendRecord. Loading fills fresh nodes and moves their content into
 * the live ones only after the whole read has succeeded.
 */
#include "persistence/binary_tree.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "framework/exception.h"
#include "persistence/value_encoding.h"

namespace quillora {

namespace ve = value_encoding;

// ---- typed values ----

template <class I>
bool TBinaryItem<I>::GetBool(bool defaultValue) const {
  // Each getter hands the stored bytes and the caller's default to value_encoding, so the decoding
  // rules live there.
  return ve::ToBool(value_.data(), value_.size(), defaultValue);
}
template <class I>
int32_t TBinaryItem<I>::GetInt(int32_t defaultValue) const {
  return ve::ToInt32(value_.data(), value_.size(), defaultValue);
}
template <class I>
int64_t TBinaryItem<I>::GetInt64(int64_t defaultValue) const {
  return ve::ToInt64(value_.data(), value_.size(), defaultValue);
}
template <class I>
std::string TBinaryItem<I>::GetString(const std::string& defaultValue) const {
  return ve::ToString(value_.data(), value_.size(), defaultValue);
}
template <class I>
WideString TBinaryItem<I>::GetWideString(const WideString& defaultValue) const {
  return ve::ToWide(value_.data(), value_.size(), defaultValue);
}
template <class I>
void TBinaryItem<I>::GetData(void* buffer) const {
  // The buffer must hold as many bytes as the value has; nothing is copied for an empty value.
  if (!value_.empty()) std::memcpy(buffer, value_.data(), value_.size());
}
template <class I>
void TBinaryItem<I>::SetInt(int32_t value) {
  value_.assign(ve::FromInt32(value));
}
template <class I>
void TBinaryItem<I>::SetInt64(int64_t value) {
  value_.assign(ve::FromInt64(value));
}
template <class I>
void TBinaryItem<I>::SetWideString(const WideString& value) {
  value_.assign(ve::FromWide(value));
}
template <class I>
void TBinaryItem<I>::SetData(const void* bytes, size_t count) {
  value_.assign(static_cast<const uint8_t*>(bytes), count);
}

// Both interfaces are instantiated here because the member templates are defined only in this
// file.
template class TBinaryItem<INameValuePair>;
template class TBinaryItem<INameValueNode>;

// ---- reading records ----

// The pairs of one loaded node live together in one block, and their larger values stay in
// the loaded document, which the block keeps: loading makes no allocation per pair. Each
// pair handed out shares the ownership of its block.
struct TBinaryPairBlock {
  // Keeps the loaded bytes alive for as long as any borrowed pair value points into them.
  std::shared_ptr<const std::vector<uint8_t>> document;
  // Reserved to the full pair count before filling, so the pair addresses handed to the node never
  // move while the vector grows.
  std::vector<TBinaryNameValuePair> pairs;
};

class TBinaryRecordReader {
 public:
  // next_ starts at the first byte, and each read advances it past the field it consumed.
  explicit TBinaryRecordReader(std::shared_ptr<const std::vector<uint8_t>> document)
      : document_(std::move(document)),
        begin_(document_->data()),
        next_(begin_),
        end_(begin_ + document_->size()) {}

  // Tells the stream readers where the record ended, so they can reposition the stream just after
  // it.
  size_t Consumed() const { return static_cast<size_t>(next_ - begin_); }

  // Every field read goes through here, so a document cut short fails with its byte offset instead
  // of reading past the end.
  int32_t ReadInt32() {
    if (Remaining() < 4) Fail("the data ends inside a record");
    const int32_t value = ve::ToInt32(next_, 4, 0);
    next_ += 4;
    return value;
  }

  std::string_view ReadName() {
    const size_t length = ReadLength("a name has a negative length");
    // The view points into the document and is valid only while the document lives; ReadPair and
    // ReadNode assign it into the item.
    const std::string_view name(reinterpret_cast<const char*>(next_), length);
    next_ += length;
    return name;
  }

  std::pair<const uint8_t*, size_t> ReadValue() {
    const size_t size = ReadLength("a value has a negative size");
    const uint8_t* value = next_;
    // ReadLength has already checked that size fits in the remaining bytes, so next_ never passes
    // end_.
    next_ += size;
    return {value, size};
  }

  void ReadPair(TBinaryNameValuePair& pair) {
    pair.name_.assign(ReadName());
    const auto [value, size] = ReadValue();
    pair.value_.assign(value, size);
  }

  void ReadNode(TBinaryNameValueNode& node, int depth) {
    // Each child read recurses one level deeper, so this limit bounds the stack used by a deeply
    // nested document.
    if (depth > kMaxBinaryNodeDepth) Fail("nodes are nested too deeply");
    node.name_.assign(ReadName());
    const auto [value, size] = ReadValue();
    node.value_.assign(value, size);
    ReadPairs(node);
    // The count is bounded by what the remaining bytes could hold: with 100 bytes left, at most 6
    // children of 16 bytes each.
    const size_t nodeCount = ReadCount(kMinNodeRecord);
    node.nodes_.reserve(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i) {
      auto child = std::make_shared<TBinaryNameValueNode>();
      ReadNode(*child, depth + 1);
      node.nodes_.push_back(std::move(child));
    }
  }

 private:
  // A pair with an empty name and an empty value still takes two 4-byte lengths.
  static constexpr size_t kMinPairRecord = 8;   // name length, value size
  // The two lengths plus the pair count and the node count.
  static constexpr size_t kMinNodeRecord = 16;  // and the two counts
  // Up to this many pairs, a linear search finds duplicate names faster than a hash table.
  static constexpr size_t kLinearDuplicateSearch = 16;
  // Pair indexes can't reach this value, because a count is bounded by the int32 range.
  static constexpr uint32_t kEmptySlot = UINT32_MAX;

  size_t Remaining() const { return static_cast<size_t>(end_ - next_); }

  // The message carries the byte offset reached, counted from the start of the loaded bytes.
  [[noreturn]] void Fail(const char* detail) const {
    throw Exception("Bad binary tree format: " + std::string(detail) + " (at byte " + std::to_string(Consumed()) +
                    ").");
  }

  size_t ReadLength(const char* negativeMessage) {
    const int32_t length = ReadInt32();
    if (length < 0) Fail(negativeMessage);
    // Checked before the pointer moves, so a huge length fails here instead of wrapping the
    // pointer.
    if (static_cast<size_t>(length) > Remaining()) Fail("a record is longer than the data left");
    return static_cast<size_t>(length);
  }

  // A count can't exceed what the remaining bytes could hold, which bounds every allocation.
  size_t ReadCount(size_t minRecordSize) {
    const int32_t count = ReadInt32();
    if (count < 0) Fail("a count is negative");
    // Dividing the remaining bytes avoids the overflow that multiplying the count by the record
    // size could cause.
    if (static_cast<size_t>(count) > Remaining() / minRecordSize) Fail("a count is larger than the data left");
    return static_cast<size_t>(count);
  }

  // Of pairs with the same name, the first read wins. Large nodes find duplicates through
  // an open-addressing table of pair indexes, kept between nodes to spare allocations.
  void ReadPairs(TBinaryNameValueNode& node) {
    const size_t pairCount = ReadCount(kMinPairRecord);
    // A node without pairs gets no block, so empty nodes allocate nothing here.
    if (pairCount == 0) return;
    auto block = std::make_shared<TBinaryPairBlock>();
    block->document = document_;
    block->pairs.reserve(pairCount);
    node.pairs_.reserve(pairCount);
    // At 16 pairs or fewer the linear search over the kept pairs is used instead.
    const bool hashed = pairCount > kLinearDuplicateSearch;
    size_t mask = 0;
    if (hashed) {
      // The table size is a power of two, at least 64 and at least twice the pair count. For
      // example, 40 pairs give 128 slots and mask 127. The table is therefore at most half full,
      // which keeps probe runs short and guarantees an empty slot.
      size_t slots = 64;
      while (slots < pairCount * 2) slots *= 2;
      // Cleared for each node, because the stored indexes refer to this block's pairs only.
      slots_.assign(slots, kEmptySlot);
      mask = slots - 1;
    }
    for (size_t i = 0; i < pairCount; ++i) {
      const std::string_view name = ReadName();
      const auto [value, size] = ReadValue();
      bool duplicate = false;
      size_t slot = 0;
      if (hashed) {
        // Linear probing wraps through the mask and stops at the first empty slot, which is where
        // a new name is stored.
        for (slot = std::hash<std::string_view>()(name) & mask; slots_[slot] != kEmptySlot; slot = (slot + 1) & mask)
          if (block->pairs[slots_[slot]].Name() == name) {
            duplicate = true;
            break;
          }
      } else {
        for (const auto& present : block->pairs)
          if (present.Name() == name) duplicate = true;
      }
      // The duplicate's name and value have already been read, so the reader stays aligned on the
      // next record.
      if (duplicate) continue;
      // slot is the empty slot where the probe stopped, and it receives the index the pair is
      // about to get.
      if (hashed) slots_[slot] = static_cast<uint32_t>(block->pairs.size());
      TBinaryNameValuePair& pair = block->pairs.emplace_back();
      pair.name_.assign(name);
      // The value points into the document, which the block keeps alive, instead of getting its
      // own allocation.
      pair.value_.borrow(value, size);
      // The pointer handed out is built from the block and the pair's address, so holding the pair
      // keeps the block alive.
      node.pairs_.emplace_back(block, &pair);
    }
  }

  std::shared_ptr<const std::vector<uint8_t>> document_;
  std::vector<uint32_t> slots_;
  const uint8_t* begin_;
  const uint8_t* next_;
  const uint8_t* end_;
};

// ---- writing records ----

namespace {

size_t CountedSize(size_t size) {
  // Lengths are written as signed 32-bit integers, so anything larger can't be written.
  if (size > static_cast<size_t>(INT32_MAX)) throw Exception(u"A name or value is too large for a tree document.");
  // A 4-byte length followed by the bytes themselves.
  return 4 + size;
}

}  // namespace

namespace {

// Reads one record from the stream's position through the reader, leaving the stream after it.
template <class Read>
void ReadRecordFromStream(TStream& stream, Read read) {
  // ReadRest loads up to kMaxTreeFileBytes from here, though the record may use only part of them.
  const uint64_t start = stream.Position();
  TBinaryRecordReader reader(std::make_shared<const std::vector<uint8_t>>(stream.ReadRest(kMaxTreeFileBytes)));
  try {
    read(reader);
  } catch (...) {
    // On any failure the stream goes back to where the record started, as if nothing had been
    // read.
    stream.Seek(start);
    throw;
  }
  // Only the bytes the record used are skipped, leaving the rest for later reads.
  stream.Seek(start + reader.Consumed());
}

template <class Item>
void WriteRecordToStream(const Item& item, TStream& stream) {
  // RecordSize and AppendRecord must agree exactly, since the writer fills this buffer without
  // growing it.
  std::vector<uint8_t> record(item.RecordSize());
  TBinaryRecordWriter writer(record.data());
  item.AppendRecord(writer);
  stream.Write(record.data(), record.size());
}

}  // namespace

size_t TBinaryNameValuePair::RecordSize() const { return CountedSize(name_.size()) + CountedSize(value_.size()); }

size_t TBinaryNameValueNode::RecordSize() const {
  // The 8 bytes hold the pair count and the node count.
  size_t size = CountedSize(name_.size()) + CountedSize(value_.size()) + 8;
  // The counts are written as int32, so larger lists are refused before anything is written.
  if (pairs_.size() > INT32_MAX || nodes_.size() > INT32_MAX) throw Exception(u"A node is too large for a tree document.");
  for (const auto& pair : pairs_) size += pair->RecordSize();
  for (const auto& node : nodes_) size += node->RecordSize();
  return size;
}

void TBinaryNameValuePair::AppendRecord(TBinaryRecordWriter& writer) const {
  writer.Counted(name_.data(), name_.size());
  writer.Counted(value_.data(), value_.size());
}

void TBinaryNameValueNode::AppendRecord(TBinaryRecordWriter& writer) const {
  writer.Counted(name_.data(), name_.size());
  writer.Counted(value_.data(), value_.size());
  writer.Int32(static_cast<int32_t>(pairs_.size()));
  for (const auto& pair : pairs_) pair->AppendRecord(writer);
  writer.Int32(static_cast<int32_t>(nodes_.size()));
  for (const auto& node : nodes_) node->AppendRecord(writer);
}

// ---- pairs and nodes ----

void TBinaryNameValuePair::ReadFromStream(TStream& stream) {
  // The pair is read into a fresh object, so this pair stays unchanged if reading fails.
  TBinaryNameValuePair fresh;
  ReadRecordFromStream(stream, [&](TBinaryRecordReader& reader) { reader.ReadPair(fresh); });
  name_ = std::move(fresh.name_);
  value_ = std::move(fresh.value_);
}

void TBinaryNameValuePair::WriteToStream(TStream& stream) const { WriteRecordToStream(*this, stream); }

void TBinaryNameValueNode::ReadFromStream(TStream& stream) {
  TBinaryNameValueNode fresh;
  ReadRecordFromStream(stream, [&](TBinaryRecordReader& reader) { reader.ReadNode(fresh, 0); });
  // Moved in only after the whole node has been read, so a failed read leaves this node as it was.
  TakeContentOf(fresh);
}

void TBinaryNameValueNode::WriteToStream(TStream& stream) const { WriteRecordToStream(*this, stream); }

void TBinaryNameValueNode::TakeContentOf(TBinaryNameValueNode& other) {
  name_ = std::move(other.name_);
  value_ = std::move(other.value_);
  pairs_ = std::move(other.pairs_);
  nodes_ = std::move(other.nodes_);
}

namespace {

// The first item of a node's list with exactly that name.
template <class List>
auto FirstNamed(const List& items, const std::string& name) {
  // Linear search that returns the first match; later items with the same name are never found by
  // name.
  return std::find_if(items.begin(), items.end(), [&](const auto& item) { return item->Name() == name; });
}

template <class List>
void EraseAt(List& items, size_t index) {
  // An index out of range is ignored instead of throwing.
  if (index < items.size()) items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

INameValueNodePtr TBinaryNameValueNode::FindNode(const std::string& name) const {
  const auto found = FirstNamed(nodes_, name);
  return found != nodes_.end() ? *found : nullptr;
}

INameValueNodePtr TBinaryNameValueNode::GetNode(size_t index) const {
  return index < nodes_.size() ? nodes_[index] : nullptr;
}

INameValuePairPtr TBinaryNameValueNode::FindPair(const std::string& name) const {
  const auto found = FirstNamed(pairs_, name);
  return found != pairs_.end() ? *found : nullptr;
}

INameValuePairPtr TBinaryNameValueNode::GetPair(size_t index) const {
  return index < pairs_.size() ? pairs_[index] : nullptr;
}

size_t TBinaryNameValueNode::AddNode(const INameValueNodePtr& node) {
  auto binary = std::dynamic_pointer_cast<TBinaryNameValueNode>(node);
  if (!binary) throw Exception(u"Only nodes of the binary format can be added to a binary node.");
  // Unlike pairs, nodes with the same name are all kept.
  nodes_.push_back(std::move(binary));
  return nodes_.size() - 1;
}

size_t TBinaryNameValueNode::AddPair(const INameValuePairPtr& pair) {
  auto binary = std::dynamic_pointer_cast<TBinaryNameValuePair>(pair);
  if (!binary) throw Exception(u"Only pairs of the binary format can be added to a binary node.");
  const auto present = FirstNamed(pairs_, binary->Name());
  // A pair whose name is already present is not added, and its value is not replaced: the first
  // pair wins, as it does when loading.
  if (present != pairs_.end()) return static_cast<size_t>(present - pairs_.begin());
  pairs_.push_back(std::move(binary));
  return pairs_.size() - 1;
}

void TBinaryNameValueNode::DeleteNode(const std::string& name) {
  const auto found = FirstNamed(nodes_, name);
  if (found != nodes_.end()) nodes_.erase(found);
}

void TBinaryNameValueNode::DeleteNodeAt(size_t index) { EraseAt(nodes_, index); }

void TBinaryNameValueNode::DeletePair(const std::string& name) {
  const auto found = FirstNamed(pairs_, name);
  if (found != pairs_.end()) pairs_.erase(found);
}

void TBinaryNameValueNode::DeletePairAt(size_t index) { EraseAt(pairs_, index); }

// ---- the tree ----

TBinaryNameValueTree::TBinaryNameValueTree() { CreateEmptyDocument(); }

INameValuePairPtr TBinaryNameValueTree::CreatePair(const INameValueNodePtr&) {
  return std::make_shared<TBinaryNameValuePair>();
}

INameValueNodePtr TBinaryNameValueTree::CreateNode() { return std::make_shared<TBinaryNameValueNode>(); }

size_t TBinaryNameValueTree::LoadFromBytes(std::shared_ptr<const std::vector<uint8_t>> document) {
  // Fewer than 4 bytes can't even hold the magic value; any shorter tail fails later inside
  // ReadInt32.
  if (document->size() < 4) throw Exception(u"Bad binary tree format.");
  TBinaryRecordReader reader(std::move(document));
  if (reader.ReadInt32() != kBinaryTreeMagic) throw Exception(u"Bad binary tree format.");
  // The reserved word is skipped without being checked; WriteDocument writes 0 there.
  reader.ReadInt32();  // reserved
  TBinaryNameValueNode meta, root;
  reader.ReadNode(meta, 0);
  reader.ReadNode(root, 0);
  // Only a wholly read document replaces the content; the node objects stay the same.
  static_cast<TBinaryNameValueNode&>(*meta_).TakeContentOf(meta);
  static_cast<TBinaryNameValueNode&>(*root_).TakeContentOf(root);
  // Returned so that LoadFromStream can put the stream just after the document.
  return reader.Consumed();
}

size_t TBinaryNameValueTree::DocumentSize() const {
  // The 8 bytes are the magic value and the reserved word.
  return 8 + static_cast<const TBinaryNameValueNode&>(*meta_).RecordSize() +
         static_cast<const TBinaryNameValueNode&>(*root_).RecordSize();
}

void TBinaryNameValueTree::WriteDocument(uint8_t* out) const {
  TBinaryRecordWriter writer(out);
  writer.Int32(kBinaryTreeMagic);
  writer.Int32(0);
  static_cast<const TBinaryNameValueNode&>(*meta_).AppendRecord(writer);
  static_cast<const TBinaryNameValueNode&>(*root_).AppendRecord(writer);
}

std::vector<uint8_t> TBinaryNameValueTree::SaveToBytes() const {
  std::vector<uint8_t> out(DocumentSize());
  WriteDocument(out.data());
  return out;
}

void TBinaryNameValueTree::LoadFromStream(TStream& stream) {
  const uint64_t start = stream.Position();
  size_t consumed = 0;
  try {
    consumed = LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(stream.ReadRest(kMaxTreeFileBytes)));
  } catch (...) {
    stream.Seek(start);
    throw;
  }
  stream.Seek(start + consumed);
}

void TBinaryNameValueTree::SaveToStream(TStream& stream) {
  // Straight into memory when the stream is memory: no second copy of the document.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&stream)) return WriteDocument(memory->Extend(DocumentSize()));
  const std::vector<uint8_t> bytes = SaveToBytes();
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace quillora
