// The shared containers: the lock-protected list, the tree of named values, the twin lists
// and the text builder.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/string_tree.h"
#include "framework/sync_object_list.h"
#include "framework/twin_string_list.h"
#include "framework/wide_string_buffer_writer.h"

namespace quillora {
namespace {

// Counts live instances in a shared atomic. Construction adds one and destruction takes one away,
// so a test can see exactly when a list destroys what it holds. The counter must outlive every
// instance.
struct TCounted {
  explicit TCounted(std::atomic<int>& alive) : alive_(alive) { ++alive_; }
  ~TCounted() { --alive_; }
  std::atomic<int>& alive_;
};

// With the default ownership the list destroys its objects. A Remove destroys the object (alive
// drops from 2 to 1), and leaving the block destroys what is still held (alive back to 0).
TEST(SyncObjectListTest, AnOwningListFreesWhatItRemovesAndHolds) {
  std::atomic<int> alive{0};
  {
    TSyncObjectList<TCounted> list;
    TCounted& first = list.Add(std::make_unique<TCounted>(alive));
    list.Add(std::make_unique<TCounted>(alive));
    EXPECT_EQ(alive, 2);
    EXPECT_TRUE(list.Remove(&first));
    EXPECT_EQ(alive, 1);
    // The address of the already removed object is passed again, and false shows it is no longer
    // in the list.
    EXPECT_FALSE(list.Remove(&first));
    EXPECT_EQ(list.Count(), 1u);
  }
  EXPECT_EQ(alive, 0);
}

TEST(SyncObjectListTest, AReferencingListLeavesItsObjectsAlone) {
  std::atomic<int> alive{0};
  TCounted a(alive), b(alive);
  {
    // A Referencing list takes raw pointers and never destroys them, so a and b are still alive
    // (count 2) after the list is gone.
    TSyncObjectList<TCounted, TListOwnership::Referencing> list;
    list.Add(&a);
    list.Add(&b);
    EXPECT_EQ(&list.Items(1), &b);
    EXPECT_TRUE(list.Remove(&a));
    // Removing a moves later items down, so b goes from index 1 to index 0.
    EXPECT_EQ(&list.Items(0), &b);
  }
  EXPECT_EQ(alive, 2);
  TSyncObjectList<TCounted, TListOwnership::Referencing> list;
  // Adding null throws invalid_argument, and indexing past the end throws out_of_range, here index
  // 0 of an empty list.
  EXPECT_THROW(list.Add(nullptr), std::invalid_argument);
  EXPECT_THROW(list.Items(0), std::out_of_range);
}

TEST(SyncObjectListTest, AHeldLockKeepsOtherThreadsOutAcrossSteps) {
  TSyncObjectList<int> list;
  std::atomic<bool> added{false};
  std::thread other;
  {
    // While this guard lives, the other thread's Add waits. The holder's own Add on this thread
    // still goes through.
    const auto hold = list.Hold();
    other = std::thread([&] {
      list.Add(std::make_unique<int>(2));
      added = true;
    });
    // The holder's own steps still run; the other thread's Add waits for the lock.
    list.Add(std::make_unique<int>(1));
    // Yielding gives the other thread chances to run. Passing here shows only that its Add did not
    // get in during these turns.
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    EXPECT_FALSE(added);
    EXPECT_EQ(list.Count(), 1u);
  }
  // Once the guard is gone the waiting Add finishes. The order 1 then 2 shows the holder's item
  // went in first.
  other.join();
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Items(0), 1);
  EXPECT_EQ(list.Items(1), 2);
}

TEST(StringTreeTest, AddedNodesKnowTheirParent) {
  TStringTree tree;
  // A new tree's root has an empty name, Data 0 and no parent.
  EXPECT_EQ(tree.Root().Name, u"");
  EXPECT_EQ(tree.Root().Data, 0);
  EXPECT_EQ(tree.Root().Parent(), nullptr);
  // Children().Add takes either a name and data or a ready node. Either way it returns the added
  // node, whose parent is the node that owns that Children list.
  TStringTreeNode& fruit = tree.Root().Children().Add(u"fruit", 7);
  TStringTreeNode& apple = fruit.Children().Add(std::make_unique<TStringTreeNode>(u"apple", 3));
  EXPECT_EQ(fruit.Parent(), &tree.Root());
  EXPECT_EQ(apple.Parent(), &fruit);
  EXPECT_EQ(&fruit.Children().Items(0), &apple);
  EXPECT_EQ(apple.Data, 3);
}

TEST(TwinStringListTest, BothListsStayInStepAndCopyAsAWhole) {
  TTwinStringList list;
  list.Add(u"Text", u"CF_TEXT");
  list.Add(u"Picture", u"CF_BITMAP");
  TTwinStringList copy;
  copy.Add(u"old", u"old twin");
  // The assignment replaces the old pair and keeps its own entries. Adding to list afterwards
  // leaves copy at 2 entries, with both inner lists of equal size.
  copy = list;
  list.Add(u"later", u"later twin");
  ASSERT_EQ(copy.Count(), 2u);
  EXPECT_EQ(copy.Str(1), u"Picture");
  EXPECT_EQ(copy.Twin(1), u"CF_BITMAP");
  EXPECT_EQ(copy.TwinList().size(), copy.StrList().size());
  EXPECT_THROW(copy.Twin(2), std::out_of_range);
}

TEST(WideStringBufferWriterTest, GrowsInLargeStepsAndFinishesAtTheWrittenLength) {
  WideString target;
  TWideStringBufferWriter writer(target);
  // Constructing the writer sizes an empty target to one step of 1024 characters at once. A
  // 3000-character write, longer than a step, grows it by its length plus a step: 1024 + 3000 +
  // 1024 = 5048.
  EXPECT_EQ(target.size(), 1024u);
  writer.Write(WideString(3000, u'x'));
  EXPECT_EQ(target.size(), 5048u);
  writer.Finish();
  EXPECT_EQ(target, WideString(3000, u'x'));
}

TEST(WideStringBufferWriterTest, WritesFollowEachOtherAndResetStartsAgain) {
  struct TCase {
    std::optional<size_t> capacity;
    std::vector<WideString> texts;
    size_t lengthBeforeFinish;
  };
  // A set capacity sizes the target to it and drops the target's earlier text. A write that fits
  // adds nothing. A short overflow grows the target by one step (4 → 1028). A text longer than a
  // step grows it by its length plus a step (10 + 1025 + 1024 = 2059).
  const TCase cases[] = {
      {0, {u"ab", u"cd"}, 1024},            // the first write grows the empty target once
      {4, {u"ab", u"cd"}, 4},               // fits exactly: no growth
      {4, {u"ab", u"cde"}, 1028},           // one character too many: one step
      {10, {WideString(1025, u'y')}, 2059}, // longer than a step: its length plus a step
  };
  for (const TCase& c : cases) {
    WideString target = u"previous";
    TWideStringBufferWriter writer(target, c.capacity);
    WideString expected;
    for (const WideString& text : c.texts) {
      writer.Write(text);
      expected += text;
    }
    EXPECT_EQ(target.size(), c.lengthBeforeFinish);
    EXPECT_EQ(target.substr(0, expected.size()), expected);
    // Finish cuts the target down to the characters written.
    writer.Finish();
    EXPECT_EQ(target, expected);
    // Reset sets the written count back to 0 and grows the target by a step from its finished
    // length. For "abcd" that is 4 + 1024 = 1028.
    writer.Reset();
    EXPECT_EQ(writer.Written(), 0u);
    EXPECT_EQ(target.size(), expected.size() + 1024);
  }
}

}  // namespace
}  // namespace quillora
