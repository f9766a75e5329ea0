#pragma once
// An action whose stored class this build doesn't know (a newer build wrote it, say). It
// keeps what was stored for it as it was: its header pairs and nodes, its children in their
// place in the tree, and its body record, which is only ever written back unchanged. It is
// listed as an unknown action and never runs.
#include "actions/action_item.h"
#include "persistence/binary_tree.h"

namespace quillora {

class TActionUnknown : public TAction {
 public:
  static constexpr const char* kTypeName = "Unknown action";

  explicit TActionUnknown(const TGuid& classId);

  const TActionClass& Class() const override { return class_; }
  bool IsKnownClass() const override { return false; }
  // As stored: a node that had children (or an empty children node) writes them again.
  bool IsContainer() const override { return container_; }
  uint32_t Capabilities() const override { return 0; }
  uint32_t BodySize() const override;
  // Throws: there is no way to run it.
  void Execute(const TRunContext& context) override;
  void GetInfo(const TInfoLineSink& addLine) override;

  void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) override;
  void SaveBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void LoadBody(INameValueTree& tree, const INameValueNodePtr& node) override;
  void ReleaseBody() override;
  // Writes only a body that was read: an action stored without a record gets none.
  void StoreBody() override;

 private:
  TActionClass class_;
  bool container_ = false;
  // Copies of what was read, in a tree of their own.
  TBinaryNameValueTree kept_;
  INameValueNodePtr header_;
  INameValueNodePtr body_;
};

// The error for an attempt to run an action of an unknown class.
WideString CannotRunUnknownText(const TAction& action);

}  // namespace quillora
