#pragma once
// What every tree format shares: the meta and root nodes, the version, and files.
#include "persistence/name_value_tree.h"

namespace quillora {

// Tree files larger than this are refused rather than read into memory.
constexpr uint64_t kMaxTreeFileBytes = 512ull << 20;

class TNameValueTree : public INameValueTree {
 public:
  INameValueNodePtr GetRoot() const override { return root_; }
  INameValueNodePtr GetMeta() const override { return meta_; }
  int32_t GetVersion() const override;
  // Reads the whole file (others may read it meanwhile, not write) and loads it; errors name the file.
  void LoadFromFile(const WideString& fileName) override;
  // Writes a temporary file beside the target, then replaces the target with it.
  void SaveToFile(const WideString& fileName) override;

 protected:
  // A new document: "root", then "meta" holding "version" 256. Called by the most
  // derived constructor, once the format's CreateNode works.
  void CreateEmptyDocument();

  INameValueNodePtr meta_;
  INameValueNodePtr root_;
};

}  // namespace quillora
