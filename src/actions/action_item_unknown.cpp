#include "actions/action_item_unknown.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "framework/exception.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {

constexpr char kClassIdPair[] = "ClassID";
constexpr char kIdentityPair[] = "id_";
// The tree shape: children in the index, children in a copy. Neither name can belong to a
// type's own header or body, since both forms put those in the same node as the children.
constexpr char kChildrenInIndex[] = "ss";
constexpr char kChildrenInCopy[] = "Children";

bool IsShapeNode(const std::string& name) { return name == kChildrenInIndex || name == kChildrenInCopy; }

// The node's name, value, pairs (but its class) and nodes (but the tree shape), copied.
INameValueNodePtr KeptCopy(INameValueTree& tree, const INameValueNode& source) {
  INameValueNodePtr kept = tree.CreateNode();
  kept->SetName(source.GetName());
  if (source.GetSize() > 0) {
    const std::vector<uint8_t> value = DataOf(source);
    kept->SetData(value.data(), value.size());
  }
  for (size_t i = 0; i < source.PairCount(); ++i) {
    const INameValuePairPtr pair = source.GetPair(i);
    if (pair->GetName() == kClassIdPair) continue;
    const std::vector<uint8_t> value = DataOf(*pair);
    PutData(tree, kept, pair->GetName(), value.data(), value.size());
  }
  for (size_t i = 0; i < source.NodeCount(); ++i) {
    const INameValueNodePtr child = source.GetNode(i);
    if (IsShapeNode(child->GetName())) continue;
    INameValueNodePtr copy = tree.CreateNode();
    copy->SetName(child->GetName());
    kept->AddNode(copy);
    CopyNodeContent(*child, tree, copy);
  }
  return kept;
}

uint64_t ContentSize(const INameValueNode& node) {
  uint64_t size = node.GetSize();
  for (size_t i = 0; i < node.PairCount(); ++i) size += node.GetPair(i)->GetSize();
  for (size_t i = 0; i < node.NodeCount(); ++i) size += ContentSize(*node.GetNode(i));
  return size;
}

}  // namespace

WideString CannotRunUnknownText(const TAction& action) {
  return u"The action \"" + AnsiToWide(action.Command()) +
         u"\" is of a type that this version of the program doesn't know (class " +
         Utf8ToWide(action.ClassID().ToString()) + u"), so it can't run.";
}

TActionUnknown::TActionUnknown(const TGuid& classId)
    : class_{classId, kTypeName, [classId] { return std::make_unique<TActionUnknown>(classId); }} {}

uint32_t TActionUnknown::BodySize() const {
  if (!body_) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(ContentSize(*body_), UINT32_MAX));
}

void TActionUnknown::Execute(const TRunContext&) { throw Exception(CannotRunUnknownText(*this)); }

void TActionUnknown::GetInfo(const TInfoLineSink& addLine) {
  TAction::GetInfo(addLine);
  addLine(u"Class:\t\t\t" + Utf8ToWide(ClassID().ToString()), true);
}

void TActionUnknown::LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  // The common fields, so that it is listed with its command, description and count.
  TAction::LoadHeader(tree, node);
  header_ = KeptCopy(kept_, *node);
  container_ = node->FindNode(kChildrenInIndex) || node->FindNode(kChildrenInCopy);
}

void TActionUnknown::SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) {
  if (!header_) return TAction::SaveHeader(tree, node);
  node->SetName(header_->GetName());
  CopyNodeContent(*header_, tree, node);
  // The identity is the one thing that changes: a copy gets a new one.
  const INameValuePairPtr identity = node->FindPair(kIdentityPair);
  if (identity && identity->GetSize() == Identity().Bytes.size())
    identity->SetData(Identity().Bytes.data(), Identity().Bytes.size());
}

void TActionUnknown::LoadBody(INameValueTree& tree, const INameValueNodePtr& node) {
  // The common fields give the info text its description.
  TAction::LoadBody(tree, node);
  body_ = KeptCopy(kept_, *node);
}

void TActionUnknown::SaveBody(INameValueTree& tree, const INameValueNodePtr& node) {
  EnsureBodyLoaded();
  if (!body_) return;
  // A copy holds header and body in one node, and both were kept from all of it: what the
  // header wrote there already is not written twice (it would double with every copy).
  std::set<std::string> pairs, nodes;
  for (size_t i = 0; i < node->PairCount(); ++i) pairs.insert(node->GetPair(i)->GetName());
  for (size_t i = 0; i < node->NodeCount(); ++i) nodes.insert(node->GetNode(i)->GetName());
  if (body_->GetSize() > 0 && node->GetSize() == 0) {
    const std::vector<uint8_t> value = DataOf(*body_);
    node->SetData(value.data(), value.size());
  }
  for (size_t i = 0; i < body_->PairCount(); ++i) {
    const INameValuePairPtr pair = body_->GetPair(i);
    if (pairs.count(pair->GetName())) continue;
    const std::vector<uint8_t> value = DataOf(*pair);
    PutData(tree, node, pair->GetName(), value.data(), value.size());
  }
  for (size_t i = 0; i < body_->NodeCount(); ++i) {
    const INameValueNodePtr child = body_->GetNode(i);
    if (nodes.count(child->GetName())) continue;
    INameValueNodePtr copy = tree.CreateNode();
    copy->SetName(child->GetName());
    node->AddNode(copy);
    CopyNodeContent(*child, tree, copy);
  }
}

void TActionUnknown::ReleaseBody() { body_.reset(); }

void TActionUnknown::StoreBody() {
  EnsureBodyLoaded();
  if (body_) TAction::StoreBody();
}

}  // namespace quillora
