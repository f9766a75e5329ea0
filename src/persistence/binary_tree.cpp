#include "persistence/binary_tree.h"

#include <cstring>
#include <unordered_set>

#include "framework/exception.h"
#include "persistence/value_encoding.h"

namespace quillora {

namespace ve = value_encoding;

// ---- typed values ----

template <class I>
bool TBinaryItem<I>::GetBool(bool defaultValue) const {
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
  if (!value_.empty()) std::memcpy(buffer, value_.data(), value_.size());
}
template <class I>
void TBinaryItem<I>::SetInt(int32_t value) {
  value_ = ve::FromInt32(value);
}
template <class I>
void TBinaryItem<I>::SetInt64(int64_t value) {
  value_ = ve::FromInt64(value);
}
template <class I>
void TBinaryItem<I>::SetWideString(const WideString& value) {
  value_ = ve::FromWide(value);
}
template <class I>
void TBinaryItem<I>::SetData(const void* bytes, size_t count) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  value_.assign(first, first + count);
}

template class TBinaryItem<INameValuePair>;
template class TBinaryItem<INameValueNode>;

// ---- reading records ----

class TBinaryRecordReader {
 public:
  TBinaryRecordReader(const uint8_t* data, size_t size) : begin_(data), next_(data), end_(data + size) {}

  size_t Consumed() const { return static_cast<size_t>(next_ - begin_); }

  int32_t ReadInt32() {
    if (Remaining() < 4) Fail("the data ends inside a record");
    const int32_t value = ve::ToInt32(next_, 4, 0);
    next_ += 4;
    return value;
  }

  template <class Item>
  void ReadNameAndValue(Item& item) {
    const size_t nameLength = ReadLength("name");
    item.name_.assign(reinterpret_cast<const char*>(next_), nameLength);
    next_ += nameLength;
    const size_t valueSize = ReadLength("value");
    item.value_.assign(next_, next_ + valueSize);
    next_ += valueSize;
  }

  void ReadPair(TBinaryNameValuePair& pair) { ReadNameAndValue(pair); }

  void ReadNode(TBinaryNameValueNode& node, int depth) {
    if (depth > kMaxBinaryNodeDepth) Fail("nodes are nested too deeply");
    ReadNameAndValue(node);
    ReadPairs(node);
    const size_t nodeCount = ReadCount(kMinNodeRecord, "child node");
    node.nodes_.reserve(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i) {
      auto child = std::make_shared<TBinaryNameValueNode>();
      ReadNode(*child, depth + 1);
      node.nodes_.push_back(std::move(child));
    }
  }

 private:
  static constexpr size_t kMinPairRecord = 8;   // name length, value size
  static constexpr size_t kMinNodeRecord = 16;  // and the two counts
  // Up to this many pairs, a linear search finds duplicate names faster than a hash set.
  static constexpr size_t kLinearDuplicateSearch = 16;

  size_t Remaining() const { return static_cast<size_t>(end_ - next_); }

  [[noreturn]] void Fail(const char* detail) const {
    throw Exception("Bad binary tree format: " + std::string(detail) + " (at byte " + std::to_string(Consumed()) +
                    ").");
  }

  size_t ReadLength(const char* what) {
    const int32_t length = ReadInt32();
    if (length < 0) Fail(what == std::string_view("name") ? "a name has a negative length" : "a value has a negative size");
    if (static_cast<size_t>(length) > Remaining()) Fail("a record is longer than the data left");
    return static_cast<size_t>(length);
  }

  // A count can't exceed what the remaining bytes could hold, which bounds every allocation.
  size_t ReadCount(size_t minRecordSize, const char* what) {
    const int32_t count = ReadInt32();
    if (count < 0) Fail("a count is negative");
    if (static_cast<size_t>(count) > Remaining() / minRecordSize) Fail("a count is larger than the data left");
    return static_cast<size_t>(count);
  }

  // Of pairs with the same name, the first read wins.
  void ReadPairs(TBinaryNameValueNode& node) {
    const size_t pairCount = ReadCount(kMinPairRecord, "pair");
    node.pairs_.reserve(pairCount);
    std::unordered_set<std::string_view> names;
    const bool hashed = pairCount > kLinearDuplicateSearch;
    if (hashed) names.reserve(pairCount);
    for (size_t i = 0; i < pairCount; ++i) {
      auto pair = std::make_shared<TBinaryNameValuePair>();
      ReadPair(*pair);
      bool duplicate = false;
      if (hashed) {
        duplicate = !names.insert(pair->Name()).second;
      } else {
        for (const auto& present : node.pairs_)
          if (static_cast<const TBinaryNameValuePair&>(*present).Name() == pair->Name()) duplicate = true;
      }
      if (!duplicate) node.pairs_.push_back(std::move(pair));
    }
  }

  const uint8_t* begin_;
  const uint8_t* next_;
  const uint8_t* end_;
};

// ---- writing records ----

namespace {

void AppendInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                            static_cast<uint8_t>(u >> 24)};
  out.insert(out.end(), bytes, bytes + 4);
}

int32_t CheckedLength(size_t length) {
  if (length > static_cast<size_t>(INT32_MAX)) throw Exception(u"A value is too large for a tree document.");
  return static_cast<int32_t>(length);
}

void AppendNameAndValue(std::vector<uint8_t>& out, const INameValuePair& item) {
  const std::string name = item.GetName();
  AppendInt32(out, CheckedLength(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  const size_t size = item.GetSize();
  AppendInt32(out, CheckedLength(size));
  const size_t at = out.size();
  out.resize(at + size);
  if (size) item.GetData(out.data() + at);
}

// Reads one record from the stream's position through the reader, leaving the stream after it.
template <class Read>
void ReadRecordFromStream(TStream& stream, Read read) {
  const uint64_t start = stream.Position();
  const std::vector<uint8_t> rest = stream.ReadRest(kMaxTreeFileBytes);
  TBinaryRecordReader reader(rest.data(), rest.size());
  try {
    read(reader);
  } catch (...) {
    stream.Seek(start);
    throw;
  }
  stream.Seek(start + reader.Consumed());
}

}  // namespace

void AppendBinaryPairRecord(std::vector<uint8_t>& out, const INameValuePair& pair) { AppendNameAndValue(out, pair); }

void AppendBinaryNodeRecord(std::vector<uint8_t>& out, const INameValueNode& node) {
  AppendNameAndValue(out, node);
  const size_t pairCount = node.PairCount();
  AppendInt32(out, CheckedLength(pairCount));
  for (size_t i = 0; i < pairCount; ++i) AppendNameAndValue(out, *node.GetPair(i));
  const size_t nodeCount = node.NodeCount();
  AppendInt32(out, CheckedLength(nodeCount));
  for (size_t i = 0; i < nodeCount; ++i) AppendBinaryNodeRecord(out, *node.GetNode(i));
}

// ---- pairs and nodes ----

void TBinaryNameValuePair::ReadFromStream(TStream& stream) {
  TBinaryNameValuePair fresh;
  ReadRecordFromStream(stream, [&](TBinaryRecordReader& reader) { reader.ReadPair(fresh); });
  name_ = std::move(fresh.name_);
  value_ = std::move(fresh.value_);
}

void TBinaryNameValuePair::WriteToStream(TStream& stream) const {
  std::vector<uint8_t> record;
  AppendBinaryPairRecord(record, *this);
  stream.Write(record.data(), record.size());
}

void TBinaryNameValueNode::ReadFromStream(TStream& stream) {
  TBinaryNameValueNode fresh;
  ReadRecordFromStream(stream, [&](TBinaryRecordReader& reader) { reader.ReadNode(fresh, 0); });
  TakeContentOf(fresh);
}

void TBinaryNameValueNode::WriteToStream(TStream& stream) const {
  std::vector<uint8_t> record;
  AppendBinaryNodeRecord(record, *this);
  stream.Write(record.data(), record.size());
}

void TBinaryNameValueNode::TakeContentOf(TBinaryNameValueNode& other) {
  name_ = std::move(other.name_);
  value_ = std::move(other.value_);
  pairs_ = std::move(other.pairs_);
  nodes_ = std::move(other.nodes_);
}

INameValueNodePtr TBinaryNameValueNode::FindNode(const std::string& name) const {
  for (const auto& node : nodes_)
    if (node->GetName() == name) return node;
  return nullptr;
}

INameValueNodePtr TBinaryNameValueNode::GetNode(size_t index) const {
  return index < nodes_.size() ? nodes_[index] : nullptr;
}

INameValuePairPtr TBinaryNameValueNode::FindPair(const std::string& name) const {
  for (const auto& pair : pairs_)
    if (pair->GetName() == name) return pair;
  return nullptr;
}

INameValuePairPtr TBinaryNameValueNode::GetPair(size_t index) const {
  return index < pairs_.size() ? pairs_[index] : nullptr;
}

size_t TBinaryNameValueNode::AddNode(const INameValueNodePtr& node) {
  nodes_.push_back(node);
  return nodes_.size() - 1;
}

size_t TBinaryNameValueNode::AddPair(const INameValuePairPtr& pair) {
  const std::string name = pair->GetName();
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i]->GetName() == name) return i;
  pairs_.push_back(pair);
  return pairs_.size() - 1;
}

void TBinaryNameValueNode::DeleteNode(const std::string& name) {
  for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
    if ((*it)->GetName() == name) {
      nodes_.erase(it);
      return;
    }
}

void TBinaryNameValueNode::DeleteNodeAt(size_t index) {
  if (index < nodes_.size()) nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TBinaryNameValueNode::DeletePair(const std::string& name) {
  for (auto it = pairs_.begin(); it != pairs_.end(); ++it)
    if ((*it)->GetName() == name) {
      pairs_.erase(it);
      return;
    }
}

void TBinaryNameValueNode::DeletePairAt(size_t index) {
  if (index < pairs_.size()) pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(index));
}

// ---- the tree ----

TBinaryNameValueTree::TBinaryNameValueTree() { CreateEmptyDocument(); }

INameValuePairPtr TBinaryNameValueTree::CreatePair(const INameValueNodePtr&) {
  return std::make_shared<TBinaryNameValuePair>();
}

INameValueNodePtr TBinaryNameValueTree::CreateNode() { return std::make_shared<TBinaryNameValueNode>(); }

size_t TBinaryNameValueTree::LoadFromBytes(const uint8_t* data, size_t size) {
  TBinaryRecordReader reader(data, size);
  if (size < 4 || reader.ReadInt32() != kBinaryTreeMagic) throw Exception(u"Bad binary tree format.");
  reader.ReadInt32();  // reserved
  TBinaryNameValueNode meta, root;
  reader.ReadNode(meta, 0);
  reader.ReadNode(root, 0);
  // Only a wholly read document replaces the content; the node objects stay the same.
  static_cast<TBinaryNameValueNode&>(*meta_).TakeContentOf(meta);
  static_cast<TBinaryNameValueNode&>(*root_).TakeContentOf(root);
  return reader.Consumed();
}

std::vector<uint8_t> TBinaryNameValueTree::SaveToBytes() const {
  std::vector<uint8_t> out;
  AppendInt32(out, kBinaryTreeMagic);
  AppendInt32(out, 0);
  AppendBinaryNodeRecord(out, *meta_);
  AppendBinaryNodeRecord(out, *root_);
  return out;
}

void TBinaryNameValueTree::LoadFromStream(TStream& stream) {
  const uint64_t start = stream.Position();
  const std::vector<uint8_t> rest = stream.ReadRest(kMaxTreeFileBytes);
  size_t consumed = 0;
  try {
    consumed = LoadFromBytes(rest.data(), rest.size());
  } catch (...) {
    stream.Seek(start);
    throw;
  }
  stream.Seek(start + consumed);
}

void TBinaryNameValueTree::SaveToStream(TStream& stream) {
  const std::vector<uint8_t> bytes = SaveToBytes();
  stream.Write(bytes.data(), bytes.size());
}

}  // namespace quillora
