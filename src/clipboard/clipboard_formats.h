#pragma once
// Clipboard formats as data: what each kind of clipboard content holds, its byte form on
// the clipboard, how it is stored in a tree node and fed into a digest. Reading and writing
// the system clipboard belongs to the Windows layer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "clipboard/clipboard_format_names.h"
#include "framework/guid.h"
#include "framework/stream.h"
#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"
#include "persistence/published_properties.h"

namespace quillora {

// A running digest (MD5 on Windows); formats feed their data into it.
class IDigest {
 public:
  virtual ~IDigest() = default;
  virtual void Update(const void* data, size_t count) = 0;
};

class TClipboardFormat : public TPersistent {
 public:
  TClipboardFormat(const TClipboardFormat&) = delete;
  TClipboardFormat& operator=(const TClipboardFormat&) = delete;

  int32_t FormatId() const { return formatId_; }
  // The display name of the id, computed once.
  const std::string& GetFormatName() const;
  void RegisterByName(const std::string& name);
  // The id a stored name stands for: the table name of a predefined format held as memory
  // gives its own id (the same in every session), any other name is registered.
  void IdentifyByName(const std::string& name);

  // Replaces the data with the stream's whole content.
  virtual void LoadFromStream(TStream& stream) = 0;
  // Writes the data in its clipboard byte form.
  virtual void SaveToStream(TStream& stream) const = 0;
  virtual void Clear() = 0;
  virtual TGuid ClassID() const = 0;
  virtual std::string GetDescription() const = 0;
  virtual size_t GetDataSize() const = 0;
  virtual void UpdateDigest(IDigest& digest) const = 0;
  virtual void LoadFromMemory(const void* data, size_t size);
  // The same as LoadFromMemory, taking the bytes over where the class keeps them as they are.
  virtual void LoadFromBytes(std::vector<uint8_t>&& bytes) { LoadFromMemory(bytes.data(), bytes.size()); }
  virtual void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node);
  virtual void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node);

  const TPropertyTable& PublishedProperties() const override;

 protected:
  // 0 is resolved by the caller to the id registered for its class (see ResolveFormatId).
  explicit TClipboardFormat(int32_t formatId) : formatId_(formatId) {}

 private:
  int32_t formatId_;
  mutable std::string formatName_;
};

class TClipboardFormatBinary : public TClipboardFormat {
 public:
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Clear() override { data_.clear(); }
  size_t GetDataSize() const override { return data_.size(); }
  void UpdateDigest(IDigest& digest) const override;
  void LoadFromMemory(const void* data, size_t size) override;
  void LoadFromBytes(std::vector<uint8_t>&& bytes) override { data_ = std::move(bytes); }
  // The bytes go to the node as they are, without a stream in between.
  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) override;
  const std::vector<uint8_t>& Data() const { return data_; }

 protected:
  explicit TClipboardFormatBinary(int32_t formatId) : TClipboardFormat(formatId) {}

 private:
  std::vector<uint8_t> data_;
};

class TClipboardFormatText : public TClipboardFormatBinary {
 public:
  // A function, not a constant: usable from other files' static initialisation.
  static const TGuid& StaticClassId();
  explicit TClipboardFormatText(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return "ANSI Text"; }
  size_t GetDataSize() const override { return GetText().size() + 16; }
  // Every stored byte, the terminating zero and what follows it included.
  std::string GetText() const;
};

class TClipboardFormatUnicodeText : public TClipboardFormatBinary {
 public:
  static const TGuid& StaticClassId();
  explicit TClipboardFormatUnicodeText(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return "Unicode Text"; }
  size_t GetDataSize() const override { return GetText().size() * 2 + 12; }
  // The stored units without the last one (the terminating zero).
  WideString GetText() const;
};

class TClipboardFormatHTML : public TClipboardFormatText {
 public:
  static const TGuid& StaticClassId();
  explicit TClipboardFormatHTML(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
};

class TClipboardFormatDIB : public TClipboardFormatBinary {
 public:
  static const TGuid& StaticClassId();
  explicit TClipboardFormatDIB(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return "Device-Independent Bitmap "; }
};

// A list of file names in the DROPFILES byte form.
class TClipboardFormatHDrop : public TClipboardFormat {
 public:
  static const TGuid& StaticClassId();
  // Offset of the file list in the written block (the DROPFILES header's size).
  static constexpr size_t kHeaderSize = 20;
  explicit TClipboardFormatHDrop(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return "Files"; }
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void LoadFromMemory(const void* data, size_t size) override;
  void Clear() override { files_.clear(); }
  size_t GetDataSize() const override { return ListText(files_).size() + 12; }
  void UpdateDigest(IDigest& digest) const override;
  const std::vector<WideString>& Files() const { return files_; }
  void AddFile(WideString fileName) { files_.push_back(std::move(fileName)); }
  // Names joined, each followed by CR LF.
  static WideString ListText(const std::vector<WideString>& files);

 private:
  std::vector<WideString> files_;
};

class TClipboardFormatRTF : public TClipboardFormatText {
 public:
  static const TGuid& StaticClassId();
  explicit TClipboardFormatRTF(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return "Rich Text Format"; }
};

// Any format no other class handles; stored by its name, since registered ids differ
// from one session to the next. A predefined format's name comes back as its own id.
class TClipboardFormatUnknow : public TClipboardFormatBinary {
 public:
  static const TGuid& StaticClassId();
  explicit TClipboardFormatUnknow(int32_t formatId = 0);
  TGuid ClassID() const override { return StaticClassId(); }
  std::string GetDescription() const override { return {}; }
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) override;
  const TPropertyTable& PublishedProperties() const override;
  const std::string& FmtName() const { return fmtName_; }
  void SetFmtName(std::string name) { fmtName_ = std::move(name); }

 private:
  static const TPropertyTable& Properties();
  std::string fmtName_;
};

struct TClipboardFormatClass {
  std::type_index Type;
  TGuid ClassId;
  int32_t FormatId = 0;
  std::function<std::unique_ptr<TClipboardFormat>(int32_t formatId)> Create;
};

// The classes that know a format. Every lookup scans from the last registration, so a
// later class overrides an earlier one.
class TClipboardFormatClassManager {
 public:
  TClipboardFormatClassManager() = default;
  // The process-wide registry, holding the built-in classes from first use on.
  static TClipboardFormatClassManager& Instance();

  void Register(TClipboardFormatClass formatClass);
  template <class T>
  void Register(int32_t formatId) {
    Register({typeid(T), T::StaticClassId(), formatId,
              [](int32_t id) -> std::unique_ptr<TClipboardFormat> { return std::make_unique<T>(id); }});
  }

  size_t Count() const { return classes_.size(); }
  const TClipboardFormatClass& Item(size_t index) const { return classes_.at(index); }
  const TClipboardFormatClass* ClassForFormat(int32_t formatId) const;
  // A new object of the class for the id with that id; none when no class has it.
  std::unique_ptr<TClipboardFormat> CreateForFormat(int32_t formatId) const;
  // 0 when the class is not registered.
  int32_t FormatIdOf(std::type_index type) const;
  const TClipboardFormatClass* ClassForClassId(const TGuid& classId) const;

 private:
  std::vector<TClipboardFormatClass> classes_;
};

// Owns its formats.
class TClipboardFormatList {
 public:
  size_t Count() const { return formats_.size(); }
  TClipboardFormat& Item(size_t index) const { return *formats_.at(index); }
  TClipboardFormat& Add(std::unique_ptr<TClipboardFormat> format);
  void Delete(size_t index);
  void Clear() { formats_.clear(); }
  // The last format with the id; -1 when none.
  int IndexOf(int32_t formatId) const;
  size_t TotalDataSize() const;

 private:
  std::vector<std::unique_ptr<TClipboardFormat>> formats_;
};

// A snapshot of the clipboard's formats.
class TSystemClipboard {
 public:
  virtual ~TSystemClipboard() = default;
  TClipboardFormatList& Formats() { return formats_; }
  const TClipboardFormatList& Formats() const { return formats_; }
  virtual bool AcceptFormat(int32_t formatId) const;
  // One unnamed child node per format, in list order.
  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const;
  // Adds the formats stored in the node; nodes of unknown classes are skipped.
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node);
  // Clears the target and gives it a copy of every format.
  void AssignTo(TSystemClipboard& target) const;
  // Feeds every format's data, in the order of the formats' names ignoring case.
  void UpdateDigest(IDigest& digest) const;

 private:
  TClipboardFormatList formats_;
};

}  // namespace quillora
