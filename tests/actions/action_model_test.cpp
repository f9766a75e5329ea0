// The action tree: stored forms, copies, texts and list upkeep.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../persistence/tree_test_support.h"
#include "action_test_support.h"
#include "actions/action_runtime.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

using testing::TMemoryBodyStore;
using testing::TRecordingManager;
using testing::TTestAction;

// Fixture for the model tests: SetUp registers the test class, and the store and manager members
// exist for the whole test, so every list built in a test body can reach them.
class ActionModel : public ::testing::Test {
 protected:
  // Register guards itself with a function-local static, so calling it before every test registers
  // the class only once.
  void SetUp() override { TTestAction::Register(); }

  // Builds a text action with a fresh identity, a command, the text and the description "About "
  // plus the text, then hands ownership to the list; the cast is sound because the object added is
  // a TTestAction.
  TTestAction& AddText(TActionList& list, const std::string& command, const WideString& text) {
    auto action = std::make_unique<TTestAction>();
    // The store keys bodies by this identity, and later tests compare and delete by it.
    action->NewIdentity();
    action->SetCommand(command);
    action->text = text;
    action->SetDescription(u"About " + text);
    return static_cast<TTestAction&>(list.Add(std::move(action)));
  }
  // Categories carry no text; their description becomes their caption, as "Mail" shows in the
  // selector entries.
  TAction& AddCategory(TActionList& list, const WideString& description) {
    auto category = std::make_unique<TActionCategory>();
    category->NewIdentity();
    category->SetDescription(description);
    return list.Add(std::move(category));
  }
  // root: "sig" (shortcut, params), category "Mail" { "addr", empty category "Empty" }
  void FillSample(TActionList& root) {
    // The text ends in a character outside the Basic Multilingual Plane, so every round trip must
    // keep its surrogate pair whole.
    TTestAction& sig = AddText(root, "sig", u"Best regards \U0001F58A");
    sig.SetShortcut(0x20000000 | 'S');
    // A usage count with all 32 bits set checks that no sign or width is lost in storage.
    sig.SetUsageCount(0xFFFFFFFF);
    sig.SetParameterMode(TParameterMode::Optional);
    sig.SetEraseInputCommand(false);
    // mode is a published body property while kind goes into the header as "tk_", so the two
    // values travel by different paths.
    sig.mode = 3;
    sig.kind = 7;
    TAction& mail = AddCategory(root, u"Mail");
    // The "\r\n" inside the text checks that line breaks survive; this child is reached only
    // through the category's child list.
    AddText(mail.Children(), "addr", u"1 Main Street\r\nTown");
    // An empty category checks that a container without children keeps its place and its type.
    AddCategory(mail.Children(), u"Empty");
  }

  // Building the store installs it as the body store, and destroying it removes it, so each test
  // starts with no stored bodies.
  TMemoryBodyStore store_;
  TRecordingManager manager_;
};

// Each test of this suite runs once for every tree format that AvailableFormats returns.
class ActionTreeFormats : public ActionModel, public ::testing::WithParamInterface<std::string> {};

TEST_P(ActionTreeFormats, IndexAndBodiesRoundTripWithEveryProperty) {
  quillora::testing::ScratchFolder folder;
  {
    // The inner scope destroys this tree before the reload, so everything checked below comes from
    // the file and the store.
    TActionList root(&manager_, true);
    FillSample(root);
    INameValueTreePtr index = CreateNameValueTree(GetParam());
    root.SaveHeaders(*index, index->GetRoot());
    index->SaveToFile(folder.File("index"));
    // Every item's body goes to the memory store under its identity; the comma makes the lambda
    // yield true for each item.
    root.ForEach([](TAction& item) { return item.StoreBody(), true; });
  }
  TActionList root(&manager_, true);
  INameValueTreePtr index = OpenNameValueTree(folder.File("index"));
  // Only the headers are rebuilt from the index; bodies stay in the store until something needs
  // them.
  root.LoadHeaders(*index, index->GetRoot());

  ASSERT_EQ(root.Count(), 2u);
  auto& sig = dynamic_cast<TTestAction&>(root[0]);
  EXPECT_EQ(sig.Command(), "sig");
  EXPECT_EQ(sig.Shortcut(), 0x20000000u | 'S');
  EXPECT_EQ(sig.UsageCount(), 0xFFFFFFFFu);
  EXPECT_EQ(sig.ParameterMode(), TParameterMode::Optional);
  EXPECT_EQ(sig.kind, 7);
  EXPECT_EQ(sig.ShortDescription(), u"About Best regards \U0001F58A");
  EXPECT_FALSE(sig.IsBodyLoaded());  // the index never loads bodies
  // The body values below are present although the body was just found unloaded, so reading them
  // brings it in from the store.
  EXPECT_EQ(sig.Description(), u"About Best regards \U0001F58A");
  EXPECT_EQ(sig.text, u"Best regards \U0001F58A");
  EXPECT_EQ(sig.mode, 3);
  EXPECT_FALSE(sig.EraseInputCommand());

  auto& mail = root[1];
  EXPECT_TRUE(mail.IsContainer());
  ASSERT_EQ(mail.Children().Count(), 2u);
  EXPECT_EQ(mail.Children()[0].Command(), "addr");
  // text is a plain field, so the child's body is loaded explicitly before it is read.
  mail.Children()[0].EnsureBodyLoaded();
  EXPECT_EQ(dynamic_cast<TTestAction&>(mail.Children()[0]).text, u"1 Main Street\r\nTown");
  EXPECT_EQ(mail.Children()[1].Children().Count(), 0u);
  // sig, Mail, addr and Empty make 4 items in the whole tree.
  EXPECT_EQ(root.CountAll(), 4u);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ActionTreeFormats,
                         ::testing::ValuesIn(quillora::testing::AvailableFormats()));

TEST_F(ActionModel, IndexNodesFollowTheStoredLayout) {
  TActionList root(&manager_, true);
  FillSample(root);
  TBinaryNameValueTree index;
  root.SaveHeaders(index, index.GetRoot());
  // Node 0 of the index root is the header of "sig".
  const auto sig = index.GetRoot()->GetNode(0);
  std::vector<std::string> names;
  for (size_t i = 0; i < sig->PairCount(); ++i) names.push_back(sig->GetPair(i)->GetName());
  // The base class writes its pairs first and TTestAction::SaveHeader appends "tk_" last, which
  // fixes this order.
  EXPECT_EQ(names, (std::vector<std::string>{"ClassID", "cmd_", "sdW_", "sc_", "uc_", "id_", "pt_", "tk_"}));
  // An action that is not a container writes no "ss" node.
  EXPECT_EQ(sig->FindNode("ss"), nullptr);
  // Node 1 is Mail; the second node under its "ss" is the empty category.
  const auto empty = index.GetRoot()->GetNode(1)->FindNode("ss")->GetNode(1);
  ASSERT_TRUE(empty->FindNode("ss"));  // a container without children still writes "ss"
  EXPECT_EQ(empty->FindNode("ss")->NodeCount(), 0u);
  TGuid classId;
  empty->FindPair("ClassID")->GetData(classId.Bytes.data());
  EXPECT_EQ(classId.ToString(), "{53D944F6-4F43-49DE-8E87-21AD978771EE}");
  EXPECT_EQ(classId.Bytes[0], 0xF6);  // the first field is little-endian
}

TEST_F(ActionModel, DamagedClassIdsSkipTheirSubtreeOnly) {
  TActionList source(&manager_, true);
  FillSample(source);
  TBinaryNameValueTree index;
  source.SaveHeaders(index, index.GetRoot());
  const auto mail = index.GetRoot()->GetNode(1);
  // A ClassID of 15 bytes instead of 16 marks Mail as damaged, so Mail and both of its children
  // are dropped.
  const uint8_t fifteen[15] = {};
  mail->DeletePair("ClassID");
  PutData(index, mail, "ClassID", fifteen, 15);
  // This identity is well formed but registered to no class, so its node loads as an unknown
  // action.
  INameValueNodePtr unknown = index.CreateNode();
  PutData(index, unknown, "ClassID", TGuid::FromString("{11111111-2222-3333-4444-555555555555}").Bytes.data(), 16);
  index.GetRoot()->AddNode(unknown);
  index.GetRoot()->AddNode(index.CreateNode());  // no ClassID at all
  // Adding node 0 again puts a second "sig" after the bad nodes, which shows loading goes on past
  // them.
  index.GetRoot()->AddNode(index.GetRoot()->GetNode(0));  // a good one after the skipped ones

  TActionList copy(&manager_, true);
  copy.LoadHeaders(index, index.GetRoot());
  // The well-formed identity of a class this build doesn't know is no damage: that one stays.
  ASSERT_EQ(copy.Count(), 3u);
  EXPECT_EQ(copy[0].Command(), "sig");
  EXPECT_FALSE(copy[1].IsKnownClass());
  EXPECT_EQ(copy[2].Command(), "sig");
  // sig, the unknown action and sig again make 3: nothing of Mail's subtree survives.
  EXPECT_EQ(copy.CountAll(), 3u);
}

// An index with an action of a class this build doesn't know between two known ones; the
// unknown one has a child of a known class.
class UnknownClassActions : public ActionModel {
 protected:
  void SetUp() override {
    ActionModel::SetUp();
    TActionList source(&manager_, true);
    FillSample(source);
    source.SaveHeaders(index_, index_.GetRoot());
    INameValueNodePtr unknown = testing::UnknownClassHeader(index_, unknownIdentity_, "future", 0x78, 42);
    INameValueNodePtr children = index_.CreateNode();
    children->SetName("ss");
    unknown->AddNode(children);
    // The child list saves straight into the unknown node's "ss" node, giving the unknown action
    // one known child.
    TActionList child(&manager_, true);
    AddText(child, "inner", u"inside the unknown one");
    child.SaveHeaders(index_, children);
    // In its place between "sig" and the category "Mail".
    const INameValueNodePtr mail = index_.GetRoot()->GetNode(1);
    // DeleteNodeAt only unhooks Mail; the held pointer lets it be added back after the unknown
    // node.
    index_.GetRoot()->DeleteNodeAt(1);
    index_.GetRoot()->AddNode(unknown);
    index_.GetRoot()->AddNode(mail);
    // The unknown action's body is stored under its identity, as the store would hold it after a
    // newer build saved it.
    store_.bodies[unknownIdentity_] = testing::UnknownClassBody();
  }

  const TGuid unknownIdentity_ = TGuid::FromString("{0D0D0D0D-AAAA-4BBB-8CCC-123456789ABC}");
  TBinaryNameValueTree index_;
};

TEST_F(UnknownClassActions, AreKeptInTheirPlaceAndWrittenBackAsStored) {
  TActionList root(&manager_, true);
  root.LoadHeaders(index_, index_.GetRoot());
  ASSERT_EQ(root.Count(), 3u);
  TAction& unknown = root[1];
  EXPECT_FALSE(unknown.IsKnownClass());
  EXPECT_EQ(unknown.ClassID(), testing::UnknownClassId());
  EXPECT_EQ(unknown.TypeName(), "Unknown action");
  EXPECT_EQ(unknown.Command(), "future");
  EXPECT_EQ(unknown.UsageCount(), 42u);
  EXPECT_EQ(unknown.Identity(), unknownIdentity_);
  ASSERT_EQ(unknown.Children().Count(), 1u);
  EXPECT_EQ(unknown.Children()[0].Command(), "inner");
  EXPECT_TRUE(unknown.Children()[0].IsKnownClass());
  // A category has no command, so this empty string identifies Mail at index 2.
  EXPECT_EQ(root[2].Command(), "") << "the category after it";
  // sig, the unknown action, inner, Mail, addr and Empty make 6.
  EXPECT_EQ(root.CountAll(), 6u);

  // The index it is saved into is the one it was read from, to the byte.
  TBinaryNameValueTree saved;
  root.SaveHeaders(saved, saved.GetRoot());
  // Comparing the serialized bytes shows every pair and node of the unknown header, including
  // "fx_" and "FX_Settings", was kept.
  EXPECT_EQ(saved.SaveToBytes(), index_.SaveToBytes());

  // Its body is read, shown, and written back as it was.
  unknown.EnsureBodyLoaded();
  EXPECT_EQ(unknown.Description(), u"A newer kind \u20ac\r\nwith more");
  EXPECT_GT(unknown.BodySize(), 0u);
  // The store counter shows StoreBody writes exactly once; the bytes then match the stored body
  // unchanged.
  const int stores = store_.stores;
  unknown.StoreBody();
  EXPECT_EQ(store_.stores, stores + 1);
  EXPECT_EQ(store_.bodies[unknownIdentity_], testing::UnknownClassBody());
  WideString info;
  unknown.GetInfo([&](const WideString& text, bool endsLine) { info += text + (endsLine ? u"\r\n" : u""); });
  EXPECT_NE(info.find(u"Type:\t\t\tUnknown action\r\n"), WideString::npos) << WideToUtf8(info);
  EXPECT_NE(info.find(u"{7E57C1A5-0000-4000-8000-00000000F00D}"), WideString::npos) << WideToUtf8(info);
  // An action of an unknown class has no way to run, so Execute throws.
  EXPECT_THROW(unknown.Execute(TRunContext{MissingActionRuntime(), nullptr}), Exception);

  // One stored without a body record gets none.
  store_.bodies.erase(unknownIdentity_);
  TActionList again(&manager_, true);
  again.LoadHeaders(index_, index_.GetRoot());
  // With no record in the store there is no body to keep, so StoreBody writes nothing under that
  // identity.
  again[1].StoreBody();
  EXPECT_FALSE(store_.bodies.count(unknownIdentity_));
}

TEST_F(UnknownClassActions, ACopyKeepsEverythingButTheIdentity) {
  TActionList root(&manager_, true);
  root.LoadHeaders(index_, index_.GetRoot());
  TActionList pasted(&manager_, true);
  // CopyFrom copies the whole tree, including the unknown action and its child.
  pasted.CopyFrom(root);
  ASSERT_EQ(pasted.CountAll(), 6u);
  TAction& copy = pasted[1];
  EXPECT_FALSE(copy.IsKnownClass());
  EXPECT_NE(copy.Identity(), unknownIdentity_);
  EXPECT_EQ(copy.Children()[0].Command(), "inner");

  TBinaryNameValueTree saved;
  pasted.SaveHeaders(saved, saved.GetRoot());
  const INameValueNodePtr header = saved.GetRoot()->GetNode(1);
  TGuid stored;
  // The "id_" pair of the copy's header must hold the copy's new identity, not the original one.
  ReadData(header->FindPair("id_"), stored.Bytes.data());
  EXPECT_EQ(stored, copy.Identity());
  EXPECT_EQ(ReadString(header->FindPair("fx_"), ""), "its own");
  EXPECT_EQ(ReadInt(header->FindNode("FX_Settings")->FindPair("Level"), 0), 3);
  EXPECT_EQ(ReadInt(header->FindPair("uc_"), 0), 42);
  // Its body goes under the new identity with the pairs and nodes of the original.
  copy.StoreBody();
  TBinaryNameValueTree body;
  body.LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(store_.bodies.at(copy.Identity())));
  EXPECT_TRUE(body.GetRoot()->FindPair("FX_Payload"));
  ASSERT_TRUE(body.GetRoot()->FindNode("FX_Steps"));
  EXPECT_EQ(body.GetRoot()->FindNode("FX_Steps")->NodeCount(), 2u);
  // Children live in the header's "ss" node, so the body must not gain a "Children" node.
  EXPECT_FALSE(body.GetRoot()->FindNode("Children"));
  EXPECT_EQ(store_.bodies.at(unknownIdentity_), testing::UnknownClassBody()) << "the original's record is untouched";
}

// A copy holds header and body in one node: copying a copy, again and again, must keep
// one of each of the unknown action's pairs and nodes.
TEST_F(UnknownClassActions, CopiesOfCopiesKeepOneOfEachPairAndNode) {
  TActionList root(&manager_, true);
  root.LoadHeaders(index_, index_.GetRoot());
  TActionList copy(&manager_, true);
  copy.CopyFrom(root);
  // Each round copies the previous copy, so any pair or node duplicated by copying would show up
  // as a count above 1.
  for (int round = 1; round <= 3; ++round) {
    TActionList next(&manager_, true);
    next.CopyFrom(copy);
    TBinaryNameValueTree full;
    // SaveFull writes header and body into the same node, where a duplicate would sit next to the
    // original.
    next.SaveFull(full, full.GetRoot());
    const INameValueNodePtr node = full.GetRoot()->GetNode(1);
    std::map<std::string, int> seen;
    for (size_t i = 0; i < node->PairCount(); ++i) ++seen["pair " + node->GetPair(i)->GetName()];
    for (size_t i = 0; i < node->NodeCount(); ++i) ++seen["node " + node->GetNode(i)->GetName()];
    for (const char* name : {"node FX_Settings", "node FX_Steps", "node Children", "pair FX_Payload", "pair fx_"})
      EXPECT_EQ(seen[name], 1) << name << " after copy " << round;
    // Beyond the named entries, every other pair and node must also appear exactly once.
    for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name << " after copy " << round;
    ASSERT_TRUE(node->FindNode("FX_Steps"));
    EXPECT_EQ(node->FindNode("FX_Steps")->NodeCount(), 2u) << "after copy " << round;
    EXPECT_EQ(next[1].Children()[0].Command(), "inner");
    // copy is cleared before taking next, so the following round copies a copy of a copy.
    copy.Clear();
    copy.CopyFrom(next);
  }
}

TEST_F(ActionModel, OlderIndexesReadThroughTheEightBitFallbacks) {
  TBinaryNameValueTree index;
  INameValueNodePtr node = index.CreateNode();
  // The node holds only a ClassID, a command and the eight-bit short description "sd_", with no
  // "sdW_".
  PutData(index, node, "ClassID", TTestAction::StaticClass().ClassID.Bytes.data(), 16);
  PutString(index, node, "cmd_", "old");
  // Byte 0xE9 is expected back as U+00E9, so each byte of the eight-bit pair becomes one
  // character.
  PutString(index, node, "sd_", "caf\xE9");
  index.GetRoot()->AddNode(node);
  TBinaryNameValueTree body;
  // The body has only the eight-bit "Description", with no "DescriptionW".
  PutString(body, body.GetRoot(), "Description", "caf\xE9 au lait");
  TActionList root(&manager_, true);
  root.LoadHeaders(index, index.GetRoot());
  ASSERT_EQ(root.Count(), 1u);
  EXPECT_EQ(root[0].ShortDescription(), u"caf\u00e9");
  // LoadBody reads the given tree directly, without going through the store.
  root[0].LoadBody(body, body.GetRoot());
  EXPECT_EQ(root[0].Description(), u"caf\u00e9 au lait");
}

TEST_F(ActionModel, ShortDescriptionsKeepTheFirstLineOrTwoShortOnes) {
  // Examples: 120 characters are cut to 100; "ab\rcd\ref" keeps its two short first lines with the
  // second "\r"; a 60-character first line is kept alone with its "\r"; 99 characters followed by
  // a surrogate pair stop at 99 because 100 would split the pair; empty stays empty.
  const std::vector<std::pair<WideString, WideString>> cases = {
      {WideString(120, u'x'), WideString(100, u'x')},
      {u"ab\rcd\ref", u"ab\rcd\r"},
      {u"ab\rcd", u"ab\rcd"},
      {WideString(60, u'y') + u"\rmore", WideString(60, u'y') + u"\r"},
      {WideString(99, u'z') + u"\U0001F600", WideString(99, u'z')},  // no half character at the end
      {u"", u""},
  };
  for (const auto& [description, expected] : cases) EXPECT_EQ(ShortDescriptionOf(description), expected);
}

TEST_F(ActionModel, SelectorCaptions) {
  TActionList root(&manager_, true);
  TTestAction& cal = AddText(root, "cal", u"x");
  // An action with a command shows the command in brackets.
  EXPECT_EQ(cal.SelectorCaption(false), u"[cal]");
  TTestAction& longOne = AddText(root, "", u"");
  longOne.SetDescription(u"A rather long description\rsecond line");
  // Without a command, the first line of the description becomes the caption.
  EXPECT_EQ(longOne.SelectorCaption(false), u"A rather long description");
  // The true argument shortens the caption to 15 characters.
  EXPECT_EQ(longOne.SelectorCaption(true), u"A rather long d");
  TTestAction& none = AddText(root, "", u"");
  none.SetDescription(u"");
  // With neither command nor description, the caption is "[none]".
  EXPECT_EQ(none.SelectorCaption(false), u"[none]");
}

TEST_P(ActionTreeFormats, SelfContainedCopiesRoundTripThroughAFile) {
  quillora::testing::ScratchFolder folder;
  {
    TActionList root(&manager_, true);
    FillSample(root);
    INameValueTreePtr copy = CreateNameValueTree(GetParam());
    root.SaveFull(*copy, copy->GetRoot());
    copy->SaveToFile(folder.File("copy"));
  }
  // Emptying the store shows that the copy carries the bodies itself.
  store_.bodies.clear();  // a copy needs no database
  TActionList pasted(&manager_, true);
  INameValueTreePtr copy = OpenNameValueTree(folder.File("copy"));
  pasted.LoadFull(*copy, copy->GetRoot());
  ASSERT_EQ(pasted.CountAll(), 4u);
  auto& sig = dynamic_cast<TTestAction&>(pasted[0]);
  EXPECT_EQ(sig.text, u"Best regards \U0001F58A");
  EXPECT_EQ(sig.mode, 3);
  EXPECT_EQ(sig.kind, 7);
  EXPECT_FALSE(sig.EraseInputCommand());
  EXPECT_EQ(sig.Shortcut(), 0x20000000u | 'S');
  EXPECT_EQ(sig.Description(), u"About Best regards \U0001F58A");
  EXPECT_EQ(dynamic_cast<TTestAction&>(pasted[1].Children()[0]).text, u"1 Main Street\r\nTown");
  EXPECT_TRUE(pasted[1].Children()[1].IsContainer());
  // No load from the store happened, so every body came from the copy file.
  EXPECT_EQ(store_.loads, 0);
}

TEST_F(ActionModel, SelectorEntriesListTheTriggeredActionsOfOneLevel) {
  TActionList root(&manager_, true);
  FillSample(root);
  // Only root's two items appear; Mail's children would belong to its sub-list.
  const auto entries = root.BuildMenuItems(false);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].Caption, u"[sig]");
  EXPECT_EQ(entries[0].SecondLine, u"About Best regards \U0001F58A");
  EXPECT_FALSE(entries[0].OpensSubList);
  EXPECT_EQ(entries[1].Caption, u"Mail");
  EXPECT_TRUE(entries[1].OpensSubList);
  // The entry points at the category in root, so opening the sub-list can reach its children.
  EXPECT_EQ(entries[1].Action, &root[1]);
}

TEST_F(ActionModel, CopiesGetNewIdentitiesAndLeaveTheOriginalBodiesAlone) {
  TActionList root(&manager_, true);
  FillSample(root);
  root.ForEach([](TAction& item) { return item.StoreBody(), true; });
  // The snapshot lets the test prove that copying writes and deletes no stored body.
  const auto storedBefore = store_.bodies;

  TActionList pasted(&manager_, true);
  pasted.CopyFrom(root);
  ASSERT_EQ(pasted.CountAll(), 4u);
  std::vector<TGuid> originals, copies;
  root.ForEach([&](TAction& item) { return originals.push_back(item.Identity()), true; });
  pasted.ForEach([&](TAction& item) {
    // Copies count as modified and hold their bodies in memory, since they have no stored records
    // of their own yet.
    EXPECT_TRUE(item.IsModified());
    EXPECT_TRUE(item.IsBodyLoaded());
    copies.push_back(item.Identity());
    return true;
  });
  for (const TGuid& copy : copies) {
    EXPECT_FALSE(copy.IsNull());
    // No copied identity equals any identity of the original tree.
    EXPECT_EQ(std::count(originals.begin(), originals.end(), copy), 0);
  }
  EXPECT_EQ(dynamic_cast<TTestAction&>(pasted[1].Children()[0]).text, u"1 Main Street\r\nTown");
  EXPECT_EQ(store_.bodies, storedBefore);
  // One CopiedIn notification reaches the manager for each of the 4 copied items.
  EXPECT_EQ(manager_.CountOf(TItemNotification::CopiedIn), 4u);
}

TEST_F(ActionModel, DeletingACategoryDeletesTheBodiesOfItsSubtree) {
  TActionList root(&manager_, true);
  FillSample(root);
  auto& mail = root[1];
  auto& addr = dynamic_cast<TTestAction&>(mail.Children()[0]);
  const std::vector<TGuid> expected = {mail.Identity(), addr.Identity(), mail.Children()[1].Identity()};
  const int beforeDelete = addr.beforeDeleteCalls;
  // Index -1 is out of range and leaves the list unchanged.
  root.DeleteAction(-1);
  EXPECT_EQ(root.Count(), 2u);
  root.DeleteAction(1);
  // Deleting Mail deletes its body first, then those of its children in list order.
  EXPECT_EQ(store_.deleted, expected);
  EXPECT_EQ(beforeDelete, 0);
  EXPECT_EQ(root.Count(), 1u);
}

TEST_F(ActionModel, OwningListsRebuildTheIndexesUnlessAnUpdateIsOpen) {
  TActionList root(&manager_, true);
  AddText(root, "a", u"a");
  // Each change to an owning list rebuilds the indexes once when no update is open.
  EXPECT_EQ(manager_.rebuilds, 1);
  root.BeginUpdate();
  // Updates nest: only the EndUpdate that closes the outermost BeginUpdate rebuilds.
  root.BeginUpdate();
  AddText(root, "b", u"b");
  root.EndUpdate();
  EXPECT_EQ(manager_.rebuilds, 1);
  root.EndUpdate();
  EXPECT_EQ(manager_.rebuilds, 2);
  root.EndUpdate();  // without a matching BeginUpdate: depth stays 0 and rebuilds
  EXPECT_EQ(manager_.rebuilds, 3);
  // A child list reaches the manager through its owner action.
  AddText(root[0].Children(), "c", u"c");
  EXPECT_EQ(manager_.rebuilds, 4);
  EXPECT_EQ(root[0].Children()[0].Manager(), &manager_);
}

TEST_F(ActionModel, MostUsedListHoldsTenAndFreesNothing) {
  TActionList root(&manager_, true);
  TMostUsedList mru;
  for (int i = 0; i < 12; ++i) mru.AddReference(AddText(root, "c" + std::to_string(i), u"x"));
  EXPECT_EQ(mru.Count(), 10u);
  EXPECT_EQ(mru[9].Command(), "c9");
  // Clear drops only the references; the actions stay owned by root.
  mru.Clear();
  EXPECT_EQ(root.Count(), 12u);
  EXPECT_EQ(root[11].Command(), "c11");
}

TEST_F(ActionModel, InfoLinesNameTypeCommandAndShortcut) {
  TActionList root(&manager_, true);
  TTestAction& action = AddText(root, "sig", u"x");
  // These two flag bits with 'H' are written out as "Ctrl+Alt+H".
  action.SetShortcut(0x20000000 | 0x10000000 | 'H');
  WideString info;
  action.GetInfo([&](const WideString& text, bool endsLine) { info += text + (endsLine ? u"\r\n" : u""); });
  EXPECT_EQ(info, u"Type:\t\t\tTest text\r\nCommand:\t\tsig\r\nShortcut key:\t\tCtrl+Alt+H\r\n");
  // An empty command and a zero shortcut are both reported as "[not specified]".
  action.SetCommand("");
  action.SetShortcut(0);
  info.clear();
  action.GetInfo([&](const WideString& text, bool endsLine) { info += text + (endsLine ? u"\r\n" : u""); });
  EXPECT_EQ(info, u"Type:\t\t\tTest text\r\nCommand:\t\t[not specified]\r\nShortcut key:\t\t[not specified]\r\n");
}

TEST_F(ActionModel, EventsReachTheWholeSubtreeEvenWhenOneFails) {
  TActionList root(&manager_, true);
  FillSample(root);
  // The first action throws from HandleEvent, before Mail's subtree is reached.
  dynamic_cast<TTestAction&>(root[0]).failEvents = true;
  std::vector<std::string> reported;
  SetActionErrorReporter([&](const std::exception& error) { reported.push_back(error.what()); });
  root.SendEvent(2, 0, 0);
  // The reporter captured reported by reference, so it is replaced before that vector goes out of
  // scope.
  SetActionErrorReporter([](const std::exception&) {});
  EXPECT_EQ(reported, (std::vector<std::string>{"event failed"}));
  // addr inside Mail still got event 2 after sig threw.
  EXPECT_EQ(dynamic_cast<TTestAction&>(root[1].Children()[0]).lastEvent, 2);
}

TEST_F(ActionModel, TheLastRegisteredClassOfAnIdentityWins) {
  TActionClassManager classes;
  // Both classes share one identity, so the second registration replaces the first.
  const TActionClass first{TTestAction::StaticClass().ClassID, "first", nullptr};
  const TActionClass second{TTestAction::StaticClass().ClassID, "second", nullptr};
  classes.RegisterClass(first);
  classes.RegisterClass(second);
  EXPECT_EQ(classes.LookupClass(first.ClassID), &second);
  // An identity that was never registered looks up to nullptr.
  EXPECT_EQ(classes.LookupClass(TGuid{}), nullptr);
  // The shared registry returned by ItemClasses maps the category's identity to its StaticClass
  // object.
  EXPECT_EQ(ItemClasses().LookupClass(TActionCategory::StaticClass().ClassID),
            &TActionCategory::StaticClass());
}

}  // namespace
}  // namespace quillora
