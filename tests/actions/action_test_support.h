/*
 * Gives the action tests a body store kept in memory, a manager that records what it is told, a
 * text action with a body property and a header pair of its own, and builders for the header and
 * body of a class this build doesn't know. TMemoryBodyStore installs itself as the action body
 * store when it is built and removes itself when it is destroyed, so it must outlive the lists
 * that load or store bodies. Bodies are held as serialized binary trees keyed by identity, and
 * counters let tests check how often the store was read or written. TTestAction::Register adds the
 * test class to the shared class registry once per process.
 */
#pragma once
// Stand-ins around the action model: a body store in memory, a manager that records what
// it is told, and a small action type with a body of its own.
#include <map>
#include <vector>

#include "actions/action_item_list.h"
#include "framework/exception.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora::testing {

class TMemoryBodyStore : public IActionBodyStore {
 public:
  TMemoryBodyStore() { SetActionBodyStore(this); }
  ~TMemoryBodyStore() { SetActionBodyStore(nullptr); }

  // The load is counted before any failure, so a refused read still shows in loads.
  INameValueTreePtr LoadBody(const TGuid& identity) override {
    ++loads;
    if (failLoads) throw Exception(u"The database can't be read.");
    const auto found = bodies.find(identity);
    // An identity without a record yields nullptr rather than an empty tree.
    if (found == bodies.end()) return nullptr;
    auto tree = std::make_shared<TBinaryNameValueTree>();
    TMemoryStream stream(found->second);
    tree->LoadFromStream(stream);
    return tree;
  }
  // The store is counted before failStores is checked, so a refused write still shows in stores.
  void StoreBody(const TGuid& identity, INameValueTree& body) override {
    ++stores;
    if (failStores) throw Exception(u"The database is full.");
    TMemoryStream stream;
    body.SaveToStream(stream);
    bodies[identity] = stream.Bytes();
  }
  // Every request is recorded in order, even for an identity that holds no body.
  void DeleteBody(const TGuid& identity) override {
    deleted.push_back(identity);
    bodies.erase(identity);
  }

  std::map<TGuid, std::vector<uint8_t>> bodies;
  std::vector<TGuid> deleted;
  int loads = 0;
  int stores = 0;
  bool failLoads = false;
  bool failStores = false;
};

class TRecordingManager : public IActionManager {
 public:
  // The item is kept as a pointer, so it is only valid while the item it names is alive.
  void ItemNotification(TAction& item, TItemNotification notification) override {
    notifications.push_back({&item, notification});
  }
  void RebuildIndexes() override { ++rebuilds; }
  // openUpdates goes up and down with the calls, giving the current nesting depth.
  void BeginIndexUpdate() override { ++openUpdates; }
  void EndIndexUpdate() override { --openUpdates; }
  const WideString& ParameterText() const override { return parameterText; }
  // An index out of range, negative or too large, yields an empty string.
  WideString Parameter(int index) const override {
    return index >= 0 && static_cast<size_t>(index) < parameters.size() ? parameters[index] : WideString();
  }

  size_t CountOf(TItemNotification notification) const {
    size_t count = 0;
    // The comparison adds 1 for each matching notification and 0 for the rest.
    for (const auto& [item, n] : notifications) count += n == notification;
    return count;
  }

  std::vector<std::pair<TAction*, TItemNotification>> notifications;
  int rebuilds = 0;
  int openUpdates = 0;
  WideString parameterText;
  std::vector<WideString> parameters;  // [0] the command, then the tokens
};

// A text action with a body of its own ("Text") and a header addition ("tk_").
class TTestAction : public TAction {
 public:
  // The function-local static gives one class object whose factory builds a fresh TTestAction.
  static const TActionClass& StaticClass() {
    static const TActionClass actionClass{TGuid::FromString("{0B6C2D4E-1A2B-4C3D-8E9F-102030405060}"), "Test text",
                                          [] { return std::make_unique<TTestAction>(); }};
    return actionClass;
  }
  static void Register() {
    // The static's initializer runs once, so later calls never register the class again.
    static const bool registered = (ItemClasses().RegisterClass(StaticClass()), true);
    (void)registered;
  }

  const TActionClass& Class() const override { return StaticClass(); }
  // The table extends the common item properties with the body values "Text" and "Mode".
  const TPropertyTable& PublishedProperties() const override {
    static const TPropertyTable table = TPropertyTable::Of<TTestAction>(&ItemProperties())
                                            .Wide("Text", &TTestAction::text)
                                            .Ordinal("Mode", &TTestAction::mode);
    return table;
  }
  // A nonzero reportedSize takes priority; otherwise the size is 2 bytes per UTF-16 unit of text.
  uint32_t BodySize() const override { return reportedSize ? reportedSize : static_cast<uint32_t>(text.size() * 2); }
  // Only text is cleared; mode, kind and the counters are untouched.
  void ReleaseBody() override { text.clear(); }
  // The base pairs are written first, which puts "tk_" last in the header.
  void SaveHeader(INameValueTree& tree, const INameValueNodePtr& node) override {
    TAction::SaveHeader(tree, node);
    PutInt(tree, node, "tk_", kind);
  }
  void LoadHeader(INameValueTree& tree, const INameValueNodePtr& node) override {
    TAction::LoadHeader(tree, node);
    // A header without "tk_" leaves kind at 0.
    kind = ReadInt(node->FindPair("tk_"), 0);
  }
  void BeforeDelete() override { ++beforeDeleteCalls; }
  int32_t HandleEvent(int32_t event, int32_t, int32_t) override {
    // The exception leaves lastEvent unchanged for a failing action.
    if (failEvents) throw Exception(u"event failed");
    lastEvent = event;
    return 0;
  }

  WideString text;
  int32_t mode = 0;
  int32_t kind = 0;
  uint32_t reportedSize = 0;
  int beforeDeleteCalls = 0;
  int32_t lastEvent = 0;
  bool failEvents = false;
};

// What a newer build writes for an action of a class this build doesn't know: a header node
// with the common pairs, a pair and a node of the type's own (children under "ss" are the
// caller's), and a body with a pair and nested nodes of its own.
inline const TGuid& UnknownClassId() {
  static const TGuid classId = TGuid::FromString("{7E57C1A5-0000-4000-8000-00000000F00D}");
  return classId;
}

// Builds a header as a newer build would write it for the unknown class, with the common pairs
// plus "fx_" and an "FX_Settings" node of its own.
inline INameValueNodePtr UnknownClassHeader(INameValueTree& tree, const TGuid& identity, const std::string& command,
                                            uint32_t shortcut, uint32_t usageCount) {
  INameValueNodePtr node = tree.CreateNode();
  PutData(tree, node, "ClassID", UnknownClassId().Bytes.data(), 16);
  PutString(tree, node, "cmd_", command);
  const WideString shortDescription = u"A newer kind \u20ac";
  // The short description is written as raw UTF-16 data of size()*2 bytes.
  PutData(tree, node, "sdW_", shortDescription.data(), shortDescription.size() * 2);
  // Shortcut and usage count go through int32_t, so values such as 42 keep all their bits.
  PutInt(tree, node, "sc_", static_cast<int32_t>(shortcut));
  PutInt(tree, node, "uc_", static_cast<int32_t>(usageCount));
  PutData(tree, node, "id_", identity.Bytes.data(), 16);
  PutInt(tree, node, "pt_", 1);
  PutString(tree, node, "fx_", "its own");
  INameValueNodePtr settings = tree.CreateNode();
  settings->SetName("FX_Settings");
  node->AddNode(settings);
  PutInt(tree, settings, "Level", 3);
  return node;
}

inline std::vector<uint8_t> UnknownClassBody() {
  TBinaryNameValueTree body;
  const INameValueNodePtr root = body.GetRoot();
  PutInt(body, root, "EraseInputCommand", 0);
  const WideString description = u"A newer kind \u20ac\r\nwith more";
  // The description is written as raw UTF-16 data, the form Description is read from after
  // loading.
  PutData(body, root, "DescriptionW", description.data(), description.size() * 2);
  const uint8_t payload[] = {0, 1, 0, 0xFF, 0x7F};
  PutData(body, root, "FX_Payload", payload, sizeof payload);
  INameValueNodePtr steps = body.CreateNode();
  steps->SetName("FX_Steps");
  root->AddNode(steps);
  for (int32_t i = 0; i < 2; ++i) {
    INameValueNodePtr step = body.CreateNode();
    // Each step node carries only an integer value, 0 or 1, and no name.
    step->SetInt(i);
    steps->AddNode(step);
  }
  // Tests compare the store's bytes against these, so the body must come back unchanged.
  return body.SaveToBytes();
}

}  // namespace quillora::testing
