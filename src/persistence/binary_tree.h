#pragma once
// The "binary" tree format: magic "BNV\x03", a reserved int32, then the meta and root
// node records. Strings and values are an int32 byte count followed by the bytes;
// a node record adds its pair records and child node records, each list after its count.
#include <cstring>
#include <string_view>
#include <vector>

#include "persistence/name_value_tree_base.h"
#include "persistence/value_bytes.h"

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
  void SetBool(bool value) override {
    const uint8_t byte = value ? 1 : 0;
    value_.assign(&byte, 1);
  }
  void SetInt(int32_t value) override;
  void SetInt64(int64_t value) override;
  void SetString(const std::string& value) override { value_.assign(value); }
  void SetWideString(const WideString& value) override;
  void SetData(const void* bytes, size_t count) override;
  void Commit() override {}

  const std::string& Name() const { return name_; }

 protected:
  std::string name_;
  TValueBytes value_;
};

// Writes binary records into a block sized beforehand from the records' sizes.
class TBinaryRecordWriter {
 public:
  explicit TBinaryRecordWriter(uint8_t* cursor) : cursor_(cursor) {}
  void Int32(int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    cursor_[0] = static_cast<uint8_t>(u), cursor_[1] = static_cast<uint8_t>(u >> 8);
    cursor_[2] = static_cast<uint8_t>(u >> 16), cursor_[3] = static_cast<uint8_t>(u >> 24);
    cursor_ += 4;
  }
  // A length field followed by the bytes.
  void Counted(const void* data, size_t size) {
    Int32(static_cast<int32_t>(size));
    CopyBytes(cursor_, static_cast<const uint8_t*>(data), size);
    cursor_ += size;
  }

 private:
  uint8_t* cursor_;
};

class TBinaryNameValuePair : public TBinaryItem<INameValuePair> {
 public:
  TBinaryNameValuePair() = default;
  TBinaryNameValuePair(TBinaryNameValuePair&&) = default;
  void ReadFromStream(TStream& stream) override;
  void WriteToStream(TStream& stream) const override;
  // The record's size in bytes; fails when a name or value is too large for the format.
  size_t RecordSize() const;
  void AppendRecord(TBinaryRecordWriter& writer) const;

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
  size_t RecordSize() const;
  void AppendRecord(TBinaryRecordWriter& writer) const;

  // Takes over another node's name, value, pairs and children (the loader fills a
  // fresh node and moves it into place only once the whole document was read).
  void TakeContentOf(TBinaryNameValueNode& other);

 private:
  friend class TBinaryRecordReader;
  // Only binary pairs and nodes are added (AddPair and AddNode check), so records are
  // written straight from them.
  std::vector<std::shared_ptr<TBinaryNameValuePair>> pairs_;
  std::vector<std::shared_ptr<TBinaryNameValueNode>> nodes_;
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

  // The document at the start of the bytes; returns how many bytes it took. Loaded values
  // may keep referring to the bytes, which they share.
  size_t LoadFromBytes(std::shared_ptr<const std::vector<uint8_t>> document);
  std::vector<uint8_t> SaveToBytes() const;

 private:
  size_t DocumentSize() const;
  void WriteDocument(uint8_t* out) const;
};

}  // namespace quillora
