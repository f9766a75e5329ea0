#pragma once
// A tree of named 32-bit values: each node owns its children and knows its parent.
#include <cstdint>
#include <memory>

#include "framework/sync_object_list.h"
#include "framework/wide_string.h"

namespace quillora {

class TStringTreeNode;

// A node's children: adding one makes the owning node its parent.
class TStringTreeNodeList : public TSyncObjectList<TStringTreeNode> {
 public:
  explicit TStringTreeNodeList(TStringTreeNode& owner) : owner_(owner) {}
  TStringTreeNode& Add(std::unique_ptr<TStringTreeNode> node) override;
  // A new child of the owning node.
  TStringTreeNode& Add(WideString name, int32_t data = 0);

 private:
  TStringTreeNode& owner_;
};

class TStringTreeNode {
 public:
  explicit TStringTreeNode(WideString name = {}, int32_t data = 0) : Name(std::move(name)), Data(data) {}
  // Nodes may carry more (a favorite its address): the list deletes them through this class.
  virtual ~TStringTreeNode() = default;
  TStringTreeNode(const TStringTreeNode&) = delete;
  TStringTreeNode& operator=(const TStringTreeNode&) = delete;

  TStringTreeNode* Parent() const { return parent_; }
  TStringTreeNodeList& Children() { return children_; }
  const TStringTreeNodeList& Children() const { return children_; }

  WideString Name;
  int32_t Data;

 private:
  friend class TStringTreeNodeList;
  TStringTreeNode* parent_ = nullptr;
  TStringTreeNodeList children_{*this};
};

inline TStringTreeNode& TStringTreeNodeList::Add(std::unique_ptr<TStringTreeNode> node) {
  if (node && node->parent_) throw std::invalid_argument("The tree node belongs to another node already.");
  TStringTreeNode& added = TSyncObjectList::Add(std::move(node));
  added.parent_ = &owner_;
  return added;
}

inline TStringTreeNode& TStringTreeNodeList::Add(WideString name, int32_t data) {
  return Add(std::make_unique<TStringTreeNode>(std::move(name), data));
}

class TStringTree {
 public:
  // Unnamed, with data 0.
  TStringTreeNode& Root() { return root_; }
  const TStringTreeNode& Root() const { return root_; }

 private:
  TStringTreeNode root_;
};

}  // namespace quillora
