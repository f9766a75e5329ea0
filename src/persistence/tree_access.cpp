/*
 * Shared helpers over trees, nodes and pairs. Reads accept a null pair, so a FindPair result can
 * be passed straight in. Every write follows one order: create, name, add, then set. Texts, lists
 * and subtrees are kept as raw bytes or child nodes, which is what lets CopyNodeContent move them
 * between formats without knowing their types.
 */
#include "persistence/tree_access.h"

#include "persistence/value_encoding.h"

namespace quillora {

bool ReadBool(const INameValuePairPtr& pair, bool defaultValue) {
  // A null pair yields the default; a present pair also gets the default, and its own getter
  // decides what an unusable value reads as.
  return pair ? pair->GetBool(defaultValue) : defaultValue;
}
int32_t ReadInt(const INameValuePairPtr& pair, int32_t defaultValue) {
  return pair ? pair->GetInt(defaultValue) : defaultValue;
}
int64_t ReadInt64(const INameValuePairPtr& pair, int64_t defaultValue) {
  return pair ? pair->GetInt64(defaultValue) : defaultValue;
}
std::string ReadString(const INameValuePairPtr& pair, const std::string& defaultValue) {
  return pair ? pair->GetString(defaultValue) : defaultValue;
}
WideString ReadWideString(const INameValuePairPtr& pair, const WideString& defaultValue) {
  return pair ? pair->GetWideString(defaultValue) : defaultValue;
}
size_t ReadSize(const INameValuePairPtr& pair) { return pair ? pair->GetSize() : 0; }
// A null pair leaves the buffer untouched; the caller sizes it with ReadSize first.
void ReadData(const INameValuePairPtr& pair, void* buffer) {
  if (pair) pair->GetData(buffer);
}

namespace {

// CreatePair, name it, AddPair, then set the value: a refused duplicate keeps the first value.
template <class SetValue>
void Put(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, SetValue setValue) {
  INameValuePairPtr pair = tree.CreatePair(node);
  // An empty name leaves the pair unnamed, as list entries are.
  if (!name.empty()) pair->SetName(name);
  node->AddPair(pair);
  setValue(*pair);
}

}  // namespace

std::vector<uint8_t> DataOf(const INameValuePair& pair) {
  std::vector<uint8_t> bytes(pair.GetSize());
  // GetData is skipped for an empty value, so an empty vector's pointer is never handed to it.
  if (!bytes.empty()) pair.GetData(bytes.data());
  return bytes;
}

void PutBool(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, bool value) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetBool(value); });
}
void PutInt(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, int32_t value) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetInt(value); });
}
void PutInt64(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, int64_t value) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetInt64(value); });
}
void PutString(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, const std::string& value) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetString(value); });
}
void PutWideString(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name,
                   const WideString& value) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetWideString(value); });
}
void PutData(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, const void* bytes,
             size_t count) {
  Put(tree, node, name, [&](INameValuePair& pair) { pair.SetData(bytes, count); });
}

void WriteWideText(const WideString& text, const std::string& name, INameValueTree& tree,
                   const INameValueNodePtr& node) {
  INameValuePairPtr pair = tree.CreatePair(node);
  pair->SetName(name);
  node->AddPair(pair);
  // Each code unit becomes its low byte, then its high byte: u"AB" becomes 41 00 42 00.
  const auto bytes = value_encoding::FromWide(text);
  pair->SetData(bytes.data(), bytes.size());
}

WideString ReadWideText(const std::string& name, INameValueTree&, const INameValueNodePtr& node) {
  const INameValuePairPtr pair = node->FindPair(name);
  // An odd byte count can't be UTF-16 and reads as empty; a zero count reads as empty through
  // ToWide's default.
  if (!pair || pair->GetSize() % 2) return {};
  const auto bytes = DataOf(*pair);
  return value_encoding::ToWide(bytes.data(), bytes.size(), {});
}

std::string ReadAnsiText(const std::string& name, INameValueTree&, const INameValueNodePtr& node) {
  const INameValuePairPtr pair = node->FindPair(name);
  if (!pair) return {};
  const auto bytes = DataOf(*pair);
  // The bytes are taken as they are, with no conversion.
  return std::string(bytes.begin(), bytes.end());
}

WideString ReadWideOrAnsi(const INameValueNodePtr& node, const std::string& name) {
  // An empty UTF-16 value counts as absent, so the 8-bit pair is used even when the wide pair
  // exists.
  WideString wide = ReadWideString(node->FindPair(name + "W"), {});
  if (!wide.empty()) return wide;
  return AnsiToWide(ReadString(node->FindPair(name), {}));
}

void SaveWideStrings(const std::vector<WideString>& strings, INameValueTree& tree, const INameValueNodePtr& node) {
  for (const WideString& text : strings) {
    INameValueNodePtr child = tree.CreateNode();
    node->AddNode(child);
    child->SetWideString(text);
  }
}

void LoadWideStrings(std::vector<WideString>& strings, INameValueTree&, const INameValueNodePtr& node) {
  const size_t count = node->NodeCount();
  // A child without a value still appends an empty string, so positions match the saved list.
  for (size_t i = 0; i < count; ++i) strings.push_back(node->GetNode(i)->GetWideString({}));
}

void CopyNodeContent(const INameValueNode& source, INameValueTree& tree, const INameValueNodePtr& target) {
  if (source.GetSize() > 0) {
    const std::vector<uint8_t> value = DataOf(source);
    // The node's own value is copied only when it has one.
    target->SetData(value.data(), value.size());
  }
  for (size_t i = 0; i < source.PairCount(); ++i) {
    const INameValuePairPtr pair = source.GetPair(i);
    const std::vector<uint8_t> value = DataOf(*pair);
    // Pairs travel as raw bytes, so each keeps its stored encoding in any target format; an
    // unnamed pair stays unnamed.
    PutData(tree, target, pair->GetName(), value.data(), value.size());
  }
  for (size_t i = 0; i < source.NodeCount(); ++i) {
    const INameValueNodePtr child = source.GetNode(i);
    INameValueNodePtr copy = tree.CreateNode();
    copy->SetName(child->GetName());
    target->AddNode(copy);
    CopyNodeContent(*child, tree, copy);
  }
}

std::string UniqueChildName(const INameValueNodePtr& node, const std::string& prefix) {
  // Tries 1, 2, 3 and so on: with prefix "x" and children "x_1" and "x_2", this returns "x_3".
  // Only direct children are checked.
  for (unsigned n = 1;; ++n) {
    std::string name = prefix + "_" + std::to_string(n);
    if (!node->FindNode(name)) return name;
  }
}

}  // namespace quillora
