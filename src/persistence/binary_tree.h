#pragma once
// The "binary" tree format: magic "BNV\x03", a reserved int32, then the meta and root
// node records. Strings and values are an int32 byte count followed by the bytes;
// a node record adds its pair records and child node records, each list after its count.
#include <string_view>
#include <vector>

#include "persistence/name_value_tree_base.h"

namespace quillora {

constexpr int32_t kBinaryTreeMagic = 0x03564E42;
// Deeper nesting in a file is taken for corruption rather than followed.
constexpr int kMaxBinaryNodeDepth = 256;

template <class Interface>
class TBinaryItem : public Interface {
 public:
  std::string GetName() const override { return name_; }
  bool GetBool(bool defaultValue) const override;
  int32_t GetInt(int32_t defaultValue) const override;
  int64_t GetInt64(int64_t defaultValue) const override;
  std::string GetString(const std::string& defaultValue) const override;
  WideString GetWideString(const WideString& defaultValue) const override;
  size_t GetSize() const override { return value_.size(); }
  void GetData(void* buffer) const override;

  void SetName(const std::string& name) override { name_ = name; }
  void SetBool(bool value) override { value_.assign(1, value ? 1 : 0); }
  void SetInt(int32_t value) override;
  void SetInt64(int64_t value) override;
  void SetString(const std::string& value) override { value_.assign(value.begin(), value.end()); }
  void SetWideString(const WideString& value) override;
  void SetData(const void* bytes, size_t count) override;
  void Commit() override {}

  const std::string& Name() const { return name_; }

 protected:
  std::string name_;
  std::vector<uint8_t> value_;
};

class TBinaryNameValuePair : public TBinaryItem<INameValuePair> {
 public:
  void ReadFromStream(TStream& stream) override;
  void WriteToStream(TStream& stream) const override;

 private:
  friend class TBinaryRecordReader;
};

class TBinaryNameValueNode : public TBinaryItem<INameValueNode> {
 public:
  INameValueNodePtr FindNode(const std::string& name) const override;
  INameValueNodePtr GetNode(size_t index) const override;
  size_t NodeCount() const override { return nodes_.size(); }
  INameValuePairPtr FindPair(const std::string& name) const override;
  INameValuePairPtr GetPair(size_t index) const override;
  size_t PairCount() const override { return pairs_.size(); }
  size_t AddNode(const INameValueNodePtr& node) override;
  size_t AddPair(const INameValuePairPtr& pair) override;
  void DeleteNode(const std::string& name) override;
  void DeleteNodeAt(size_t index) override;
  void DeletePair(const std::string& name) override;
  void DeletePairAt(size_t index) override;

  void ReadFromStream(TStream& stream) override;
  void WriteToStream(TStream& stream) const override;

  // Takes over another node's name, value, pairs and children (the loader fills a
  // fresh node and moves it into place only once the whole document was read).
  void TakeContentOf(TBinaryNameValueNode& other);

 private:
  friend class TBinaryRecordReader;
  std::vector<INameValuePairPtr> pairs_;
  std::vector<INameValueNodePtr> nodes_;
};

class TBinaryNameValueTree : public TNameValueTree {
 public:
  TBinaryNameValueTree();
  INameValuePairPtr CreatePair(const INameValueNodePtr& owner) override;
  INameValueNodePtr CreateNode() override;
  // Reads one document from the stream's position and leaves the stream just after it.
  // On any error the tree keeps its former content.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // The document from a block of bytes; returns how many bytes it took.
  size_t LoadFromBytes(const uint8_t* data, size_t size);
  std::vector<uint8_t> SaveToBytes() const;
};

// The record of any pair or node, whatever its format, in the binary layout.
void AppendBinaryPairRecord(std::vector<uint8_t>& out, const INameValuePair& pair);
void AppendBinaryNodeRecord(std::vector<uint8_t>& out, const INameValueNode& node);

}  // namespace quillora
