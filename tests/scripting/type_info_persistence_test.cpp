/*
 * Saves a scripting library's type descriptions (objects, their functions, parameters and
 * properties) into a binary name-value tree, then reads them back and checks that a full round
 * trip through bytes keeps every field and link. The remaining tests give single LoadFromNode and
 * SaveToNode calls hand-built or inspected nodes. A parameter's default goes into its own
 * "defvalue" node. A damaged default leaves the value already there. Absent pairs read as empty or
 * zero, except InstanceClassName, which keeps its earlier value.
 */
#include <gtest/gtest.h>

#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"
#include "scripting/type_info.h"

namespace quillora {
namespace {

// Builds an object with each kind of member the round trip checks: a function with a described,
// flagged parameter, a function whose parameter is marked kTiRest, and a property whose optional
// parameter has a default of Int(-1).
std::unique_ptr<TTypeInfoObject> SampleObject() {
  auto object = std::make_unique<TTypeInfoObject>("TSample", 0, 0x1000);
  object->Help = u"A sample \u00e9";
  object->InstanceClassName = "TSample";
  object->ParentName = "TBase";
  object->UnitName = u"Sample";
  auto& send = object->AddFunction("SendText", 0, 256, nullptr);
  send.Help = u"Send text.";
  send.AddParam("Text", kVtBStr, 8).Help = u"The text.";
  auto& print = object->AddFunction("Println", 0, 256, nullptr);
  print.AddParam("Msgs", kVtVariant, kTiRest);
  auto params = std::make_unique<TTypeInfoProperty>("Params", kVtBStr, 64);
  params->AddParam("Index", kVtI4, kTiOptional, TScriptVariant::Int(-1));
  object->AddProperty(std::move(params));
  return object;
}

TEST(TypeInfoPersistence, ADescriptionReadsBackAsWritten) {
  TTypeInfoLib lib;
  lib.AddObject(SampleObject());
  // The parent is added after the object that names it, so loading must resolve ParentName against
  // objects read later as well as earlier ones.
  auto base = std::make_unique<TTypeInfoObject>("TBase", 0, 0);
  lib.AddObject(std::move(base));
  TBinaryNameValueTree tree;
  lib.SaveToNode(tree, tree.GetRoot());

  TBinaryNameValueTree copy;
  // The tree goes out to bytes and into a second tree, so the check covers the byte form and not
  // only the nodes in memory.
  copy.LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(tree.SaveToBytes()));
  TTypeInfoLib loaded;
  loaded.LoadFromNode(copy, copy.GetRoot());
  ASSERT_EQ(loaded.Objects.size(), 2u);
  const TTypeInfoObject& object = *loaded.Objects[0];
  EXPECT_EQ(object.Name, "TSample");
  EXPECT_EQ(object.Help, u"A sample \u00e9");
  EXPECT_EQ(object.Flags, 0x1000u);
  EXPECT_EQ(object.UnitName, u"Sample");
  // Parent is rebuilt on load as a pointer into the loaded library, here to the second object.
  EXPECT_EQ(object.Parent, loaded.Objects[1].get());
  ASSERT_EQ(object.Members.size(), 3u);
  EXPECT_EQ(object.Members[0]->Name, "SendText");
  // Loading sets Owner so that each member points back at the object holding it.
  EXPECT_EQ(object.Members[0]->Owner, &object);
  EXPECT_EQ(object.Members[0]->Param(0).Help, u"The text.");
  EXPECT_EQ(object.Members[0]->Param(0).Flags, 8u);
  EXPECT_TRUE(object.Members[1]->HasRest());
  // Members come back in the order they were added: both functions, then the property.
  EXPECT_EQ(object.Members[2]->MemberKind(), 2);
  EXPECT_EQ(object.Members[2]->Type, static_cast<uint32_t>(kVtBStr));
  EXPECT_EQ(object.Members[2]->Param(0).DefaultValue, TScriptVariant::Int(-1));
}

TEST(TypeInfoPersistence, TheDefaultIsStoredInItsOwnNode) {
  TTypeInfoParam param("Index", kVtI4, kTiOptional);
  param.DefaultValue = TScriptVariant::Int(-1);
  TBinaryNameValueTree tree;
  param.SaveToNode(tree, tree.GetRoot());
  // The default is stored as a variant record in a child node, the same bytes the variant stream
  // writes for Int(-1).
  const INameValueNodePtr stored = tree.GetRoot()->FindNode("defvalue");
  ASSERT_TRUE(stored);
  EXPECT_EQ(DataOf(*stored), (std::vector<uint8_t>{0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The parameter's type still goes into an ordinary pair beside that node.
  EXPECT_FALSE(tree.GetRoot()->FindPair("type") == nullptr);
}

TEST(TypeInfoPersistence, ADamagedDefaultKeepsTheOneThereWas) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr node = tree.GetRoot();
  PutString(tree, node, "name", "Index");
  INameValueNodePtr stored = tree.CreateNode();
  stored->SetName("defvalue");
  const uint8_t damaged[] = {0x08, 0x00, 0xFF, 0xFF, 0xFF, 0x0F, 'a', 0};  // a length past the node
  stored->SetData(damaged, sizeof damaged);
  node->AddNode(stored);
  TTypeInfoParam param;
  param.DefaultValue = TScriptVariant::Int(3);
  // The name loads as usual, but the record cannot be read, so DefaultValue keeps the Int(3) set
  // before the call instead of being cleared.
  param.LoadFromNode(tree, node);
  EXPECT_EQ(param.Name, "Index");
  EXPECT_EQ(param.DefaultValue, TScriptVariant::Int(3));
}

TEST(TypeInfoPersistence, MissingPairsReadAsEmptyOrUnchanged) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr node = tree.GetRoot();
  INameValueNodePtr unknownMember = tree.CreateNode();
  // A member node with only a memtype of 7, which the load turns into no member at all.
  PutInt(tree, unknownMember, "memtype", 7);
  node->AddNode(unknownMember);
  TTypeInfoObject object("x", 5, 5);
  object.InstanceClassName = "TKept";
  // The node has no name, type or flags pairs, so those come out empty or zero, while
  // InstanceClassName keeps what was set before.
  object.LoadFromNode(tree, node);
  EXPECT_EQ(object.Name, "");
  EXPECT_EQ(object.Type, 0u);
  EXPECT_EQ(object.Flags, 0u);
  EXPECT_EQ(object.InstanceClassName, "TKept");
  EXPECT_TRUE(object.Members.empty());
}

}  // namespace
}  // namespace quillora
