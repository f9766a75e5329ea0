// Bodies: loaded on demand, written back only when changed, never lost to a failed read or
// write, never shared between two actions, and given up by the body cache.
#include <gtest/gtest.h>

#include "action_test_support.h"

namespace quillora {
namespace {

using testing::TMemoryBodyStore;
using testing::TRecordingManager;
using testing::TTestAction;

class ActionBodies : public ::testing::Test {
 protected:
  void SetUp() override { TTestAction::Register(); }

  // An action whose body is stored, read back from the index as at start-up.
  TTestAction& StoredAction(const WideString& text) {
    TTestAction original;
    original.NewIdentity();
    original.text = text;
    original.SetCommand("cmd");
    original.StoreBody();
    TBinaryNameValueTree index;
    INameValueNodePtr header = index.CreateNode();
    original.SaveHeader(index, header);
    PutData(index, header, "ClassID", TTestAction::StaticClass().ClassID.Bytes.data(), 16);
    index.GetRoot()->AddNode(header);
    const size_t before = root_.Count();
    root_.LoadHeaders(index, index.GetRoot());
    return dynamic_cast<TTestAction&>(root_[before]);
  }

  TMemoryBodyStore store_;
  TRecordingManager manager_;
  TActionList root_{&manager_, true};
};

TEST_F(ActionBodies, AFailedReadLeavesTheBodyUnloadedAndTheStoredBodyIntact) {
  TTestAction& action = StoredAction(u"precious");
  const auto stored = store_.bodies;
  store_.failLoads = true;
  EXPECT_THROW(action.EnsureBodyLoaded(), Exception);
  EXPECT_FALSE(action.IsBodyLoaded());
  action.UnloadBody();
  EXPECT_THROW(action.StoreBody(), Exception);  // it would have to read the body first
  EXPECT_EQ(store_.bodies, stored);

  store_.failLoads = false;
  EXPECT_EQ(action.text, u"");
  action.EnsureBodyLoaded();
  EXPECT_EQ(action.text, u"precious");
}

TEST_F(ActionBodies, UnloadingWritesBackOnlyAModifiedBody) {
  TTestAction& action = StoredAction(u"one");
  action.EnsureBodyLoaded();
  const int stores = store_.stores;
  action.UnloadBody();
  EXPECT_EQ(store_.stores, stores);
  EXPECT_FALSE(action.IsBodyLoaded());
  EXPECT_EQ(action.text, u"");  // released

  action.EnsureBodyLoaded();
  action.text = u"two";
  action.MarkModified();
  action.UnloadBody();
  EXPECT_EQ(store_.stores, stores + 1);
  action.EnsureBodyLoaded();
  EXPECT_EQ(action.text, u"two");
}

TEST_F(ActionBodies, AFailedWriteKeepsTheChangeForTheNextSave) {
  TTestAction& action = StoredAction(u"old");
  action.EnsureBodyLoaded();
  action.text = u"new";
  action.MarkModified();
  store_.failStores = true;
  EXPECT_THROW(action.StoreBody(), Exception);
  EXPECT_TRUE(action.IsModified());
  EXPECT_EQ(root_.CountModified(), 1u);
  store_.failStores = false;
  action.StoreBody();
  EXPECT_FALSE(action.IsModified());
  action.UnloadBody();
  action.EnsureBodyLoaded();
  EXPECT_EQ(action.text, u"new");
}

TEST_F(ActionBodies, ActionsWithoutAnIdentityNeverShareABodyRecord) {
  TBinaryNameValueTree index;
  for (int i = 0; i < 2; ++i) {
    INameValueNodePtr header = index.CreateNode();
    PutData(index, header, "ClassID", TTestAction::StaticClass().ClassID.Bytes.data(), 16);
    PutString(index, header, "cmd_", "n" + std::to_string(i));
    if (i == 1) PutData(index, header, "id_", "short", 5);  // malformed
    index.GetRoot()->AddNode(header);
  }
  root_.LoadHeaders(index, index.GetRoot());
  ASSERT_EQ(root_.Count(), 2u);
  EXPECT_FALSE(root_[0].Identity().IsNull());
  EXPECT_FALSE(root_[1].Identity().IsNull());
  EXPECT_NE(root_[0].Identity(), root_[1].Identity());

  // A constructed action that was never given one gets it when its body is first stored.
  TTestAction fresh, other;
  fresh.StoreBody();
  other.StoreBody();
  EXPECT_FALSE(fresh.Identity().IsNull());
  EXPECT_NE(fresh.Identity(), other.Identity());
  EXPECT_EQ(store_.bodies.count(TGuid{}), 0u);
}

TEST_F(ActionBodies, TheBodyCacheGivesUpTheLargestUnpinnedBodies) {
  constexpr uint32_t kSixMegabytes = 6u << 20;
  std::vector<TTestAction*> actions;
  for (int i = 0; i < 3; ++i) {
    actions.push_back(&StoredAction(u"body " + WideString(1, static_cast<char16_t>(u'0' + i))));
    actions.back()->reportedSize = kSixMegabytes;
  }
  // Actions join the cache with their first load: the unloaded thousands cost it nothing.
  for (TTestAction* action : actions) EXPECT_FALSE(ActionBodyCache().IsRegistered(*action));
  actions[0]->EnsureBodyLoaded();
  EXPECT_TRUE(ActionBodyCache().IsRegistered(*actions[0]));
  actions[0]->text = u"changed";
  actions[0]->MarkModified();
  actions[1]->EnsureBodyLoaded();
  EXPECT_TRUE(actions[0]->IsBodyLoaded());  // two pinned bodies stay, whatever their size
  actions[2]->EnsureBodyLoaded();
  // The third load unpins the first; 18 MB is over the limit, so the first goes, written back.
  EXPECT_FALSE(actions[0]->IsBodyLoaded());
  EXPECT_TRUE(actions[1]->IsBodyLoaded());
  EXPECT_TRUE(actions[2]->IsBodyLoaded());
  EXPECT_FALSE(actions[0]->IsModified());
  actions[0]->EnsureBodyLoaded();
  EXPECT_EQ(actions[0]->text, u"changed");
  for (TTestAction* action : actions) action->UnloadBody();
  const size_t registered = ActionBodyCache().EntryCount();
  root_.Clear();
  EXPECT_EQ(ActionBodyCache().EntryCount(), registered - 3) << "a destroyed action leaves the cache";
}

TEST_F(ActionBodies, NotificationsReachTheManagerThroughTheTree) {
  TTestAction& action = StoredAction(u"x");
  EXPECT_EQ(manager_.CountOf(TItemNotification::Loaded), 1u);
  action.EnsureBodyLoaded();
  EXPECT_EQ(manager_.CountOf(TItemNotification::BodyLoaded), 1u);
  action.MarkModified();
  action.StoreBody();
  EXPECT_EQ(manager_.CountOf(TItemNotification::BodySaved), 1u);
  root_.RemoveAt(0);
  EXPECT_EQ(manager_.CountOf(TItemNotification::Removed), 1u);
}

}  // namespace
}  // namespace quillora
