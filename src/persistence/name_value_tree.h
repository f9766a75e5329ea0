#pragma once
// The name-value tree: the document model of every data file and of in-memory copies.
// A tree has a "meta" node (holding "version" 256) and a "root" node with the content.
// Nodes hold ordered pairs (unique names) and ordered child nodes (names may repeat).
// Names are 8-bit texts compared byte for byte; values are untyped bytes whose typed
// reads check only the size. Trees, nodes and pairs are shared, reference-counted objects.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/stream.h"
#include "framework/wide_string.h"

namespace quillora {

class INameValuePair;
class INameValueNode;
class INameValueTree;
using INameValuePairPtr = std::shared_ptr<INameValuePair>;
using INameValueNodePtr = std::shared_ptr<INameValueNode>;
using INameValueTreePtr = std::shared_ptr<INameValueTree>;

constexpr int32_t kNameValueTreeVersion = 256;

class INameValuePair {
 public:
  virtual ~INameValuePair() = default;

  virtual std::string GetName() const = 0;
  virtual bool GetBool(bool defaultValue) const = 0;
  virtual int32_t GetInt(int32_t defaultValue) const = 0;
  virtual int64_t GetInt64(int64_t defaultValue) const = 0;
  virtual std::string GetString(const std::string& defaultValue) const = 0;
  virtual WideString GetWideString(const WideString& defaultValue) const = 0;
  virtual size_t GetSize() const = 0;
  // Copies GetSize() bytes into the buffer.
  virtual void GetData(void* buffer) const = 0;

  virtual void SetName(const std::string& name) = 0;
  virtual void SetBool(bool value) = 0;
  virtual void SetInt(int32_t value) = 0;
  virtual void SetInt64(int64_t value) = 0;
  virtual void SetString(const std::string& value) = 0;
  virtual void SetWideString(const WideString& value) = 0;
  virtual void SetData(const void* bytes, size_t count) = 0;

  // The item's record in the binary format; nothing in formats kept as whole documents.
  virtual void ReadFromStream(TStream& stream) = 0;
  virtual void WriteToStream(TStream& stream) const = 0;
  // Makes the value part of the document where the format keeps a separate document.
  virtual void Commit() = 0;
};

class INameValueNode : public INameValuePair {
 public:
  virtual INameValueNodePtr FindNode(const std::string& name) const = 0;
  virtual INameValueNodePtr GetNode(size_t index) const = 0;
  virtual size_t NodeCount() const = 0;
  virtual INameValuePairPtr FindPair(const std::string& name) const = 0;
  virtual INameValuePairPtr GetPair(size_t index) const = 0;
  virtual size_t PairCount() const = 0;
  // Appends; child names are not checked.
  virtual size_t AddNode(const INameValueNodePtr& node) = 0;
  // Appends unless a pair of that name is present (then returns its index, node unchanged).
  virtual size_t AddPair(const INameValuePairPtr& pair) = 0;
  virtual void DeleteNode(const std::string& name) = 0;
  virtual void DeleteNodeAt(size_t index) = 0;
  virtual void DeletePair(const std::string& name) = 0;
  virtual void DeletePairAt(size_t index) = 0;
};

class INameValueTree {
 public:
  virtual ~INameValueTree() = default;

  virtual INameValueNodePtr GetRoot() const = 0;
  virtual INameValueNodePtr GetMeta() const = 0;
  // The meta node's "version", 256 when absent.
  virtual int32_t GetVersion() const = 0;
  // A new pair or node of this tree's format, not yet in any node. Some formats bind
  // the pair to its future owner at once.
  virtual INameValuePairPtr CreatePair(const INameValueNodePtr& owner) = 0;
  virtual INameValueNodePtr CreateNode() = 0;

  // Loading replaces the content of the meta and root nodes in place; on failure the
  // tree is left as it was.
  virtual void LoadFromFile(const WideString& fileName) = 0;
  virtual void LoadFromStream(TStream& stream) = 0;
  // Saving a file replaces it as a whole: a failure leaves the former file untouched.
  virtual void SaveToFile(const WideString& fileName) = 0;
  virtual void SaveToStream(TStream& stream) = 0;
};

}  // namespace quillora
