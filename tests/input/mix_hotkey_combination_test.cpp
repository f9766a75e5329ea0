// TMixHotkeyCombination: the list operations, its tree form and sending it as keystrokes.
#include <gtest/gtest.h>

#include <vector>

#include "framework/stream.h"
#include "input/mix_hotkey_combination.h"
#include "input/shortcut_code.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

class RecordingSender : public IShortcutSender {
 public:
  void SendShortCut(uint16_t menuShortcut) override { sent.push_back(menuShortcut); }
  std::vector<uint16_t> sent;
};

const uint32_t kCtrlLeftClick = kShortcutCtrl | kShortcutMouse | kMouseLeftClick;
const uint32_t kDoubleCtrl = kShortcutDoublePress | 17;
const uint32_t kShiftIns = kShortcutShift | 0x2D;
const uint32_t kCtrlV = kShortcutCtrl | 'V';
const uint32_t kAllBits = 0xF800FFFF;

TEST(MixHotkeyCombination, FirstOfAnEmptyCombinationIsZero) {
  TMixHotkeyCombination combination;
  EXPECT_EQ(combination.First(), 0u);
  EXPECT_EQ(combination.Count(), 0u);
  EXPECT_TRUE(combination.Empty());
}

TEST(MixHotkeyCombination, CodesInOrder) {
  TMixHotkeyCombination combination;
  combination.Add(kShiftIns);
  combination.Add(kCtrlV);
  combination.Add(0);
  combination.Add(kShiftIns);
  ASSERT_EQ(combination.Count(), 4u);
  EXPECT_EQ(combination.First(), kShiftIns);
  EXPECT_EQ(combination.Codes(1), kCtrlV);
  EXPECT_EQ(combination.Codes(2), 0u);
  EXPECT_EQ(combination.Codes(3), kShiftIns);
  combination.Insert(0, kDoubleCtrl);
  combination.Delete(2);
  EXPECT_EQ(combination.AllCodes(), (std::vector<uint32_t>{kDoubleCtrl, kShiftIns, 0, kShiftIns}));
  combination.SetCodes(3, kCtrlV);
  EXPECT_EQ(combination.Codes(3), kCtrlV);
  EXPECT_THROW(combination.Codes(4), std::out_of_range);
  EXPECT_THROW(combination.Insert(5, 1), std::out_of_range);
  EXPECT_THROW(combination.Delete(4), std::out_of_range);
  combination.Clear();
  EXPECT_EQ(combination.First(), 0u);
}

TEST(MixHotkeyCombination, SetSingleLeavesExactlyThatCode) {
  TMixHotkeyCombination combination{kShiftIns, kCtrlV, kDoubleCtrl};
  combination.SetSingle(kCtrlLeftClick);
  EXPECT_EQ(combination.AllCodes(), std::vector<uint32_t>{kCtrlLeftClick});
  EXPECT_EQ(combination.First(), kCtrlLeftClick);
  TMixHotkeyCombination empty;
  empty.SetSingle(0);
  EXPECT_EQ(empty.AllCodes(), std::vector<uint32_t>{0});
  EXPECT_EQ(empty.First(), 0u);
}

TEST(MixHotkeyCombination, AssignCodesCopies) {
  TMixHotkeyCombination source{kShiftIns, kCtrlV};
  TMixHotkeyCombination target{kDoubleCtrl, kDoubleCtrl, kDoubleCtrl};
  target.AssignCodes(source);
  EXPECT_EQ(target, source);
  source.Add(kAllBits);  // a copy, not a share
  EXPECT_EQ(target.Count(), 2u);
  target.AssignCodes(target);
  EXPECT_EQ(target.AllCodes(), (std::vector<uint32_t>{kShiftIns, kCtrlV}));
  target.AssignCodes(TMixHotkeyCombination());
  EXPECT_TRUE(target.Empty());
}

TEST(MixHotkeyCombination, ExportWritesOneUnnamedChildPerCode) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr node = tree.CreateNode();
  TMixHotkeyCombination({kShiftIns, kAllBits, 0}).ExportCodes(tree, node);
  ASSERT_EQ(node->NodeCount(), 3u);
  EXPECT_EQ(node->PairCount(), 0u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(node->GetNode(i)->GetName(), "");
    EXPECT_EQ(node->GetNode(i)->GetSize(), 4u);
    EXPECT_EQ(node->GetNode(i)->NodeCount(), 0u);
  }
  EXPECT_EQ(node->GetNode(0)->GetInt(7), static_cast<int32_t>(kShiftIns));
  EXPECT_EQ(node->GetNode(1)->GetInt(7), static_cast<int32_t>(0xF800FFFF));
  EXPECT_EQ(node->GetNode(1)->GetInt(7), -134152193);
  EXPECT_EQ(node->GetNode(2)->GetInt(7), 0);
}

TEST(MixHotkeyCombination, ExportAndImportThroughABinaryTreeFile) {
  const TMixHotkeyCombination original{kShiftIns, kCtrlLeftClick, kDoubleCtrl, kAllBits, 0, kCtrlV};
  TMemoryStream stream;
  {
    TBinaryNameValueTree tree;
    const INameValueNodePtr keys = tree.CreateNode();
    keys->SetName("PasteKeys");
    tree.GetRoot()->AddNode(keys);
    original.ExportCodes(tree, keys);
    tree.SaveToStream(stream);
  }
  stream.Seek(0);
  TBinaryNameValueTree loaded;
  loaded.LoadFromStream(stream);
  const INameValueNodePtr keys = loaded.GetRoot()->FindNode("PasteKeys");
  ASSERT_TRUE(keys);
  TMixHotkeyCombination imported;
  imported.ImportCodes(loaded, keys);
  EXPECT_EQ(imported, original);
}

TEST(MixHotkeyCombination, ImportAppendsAndReadsOddValuesAsZero) {
  TBinaryNameValueTree tree;
  const INameValueNodePtr node = tree.CreateNode();
  auto child = [&] {
    INameValueNodePtr c = tree.CreateNode();
    node->AddNode(c);
    return c;
  };
  child()->SetInt(static_cast<int32_t>(kCtrlV));
  child();                     // no value
  child()->SetString("abc");   // not 4 bytes
  child()->SetInt64(0x41);     // 8 bytes: the tree reads the first 4
  const INameValueNodePtr named = child();
  named->SetName("anything");  // names do not matter
  named->SetInt(static_cast<int32_t>(kDoubleCtrl));
  TMixHotkeyCombination combination{kShiftIns};
  combination.ImportCodes(tree, node);
  EXPECT_EQ(combination.AllCodes(), (std::vector<uint32_t>{kShiftIns, kCtrlV, 0, 0, 0x41, kDoubleCtrl}));
  // Pairs of the node are no codes.
  PutInt(tree, node, "pair", 42);
  TMixHotkeyCombination again;
  again.ImportCodes(tree, node);
  EXPECT_EQ(again.Count(), 5u);
}

TEST(MixHotkeyCombination, ImportOfANodeWithoutChildrenAddsNothing) {
  TBinaryNameValueTree tree;
  TMixHotkeyCombination combination{kCtrlV};
  combination.ImportCodes(tree, tree.GetRoot());
  combination.ImportCodes(tree, nullptr);
  EXPECT_EQ(combination.AllCodes(), std::vector<uint32_t>{kCtrlV});
}

TEST(MixHotkeyCombination, SendAllPressesKeyCodesInOrder) {
  RecordingSender sender;
  TMixHotkeyCombination({kShiftIns, kCtrlV, kShortcutShift | kShortcutCtrl | kShortcutAlt | 0x70, 0x0D})
      .SendAll(sender);
  EXPECT_EQ(sender.sent, (std::vector<uint16_t>{0x202D, 0x4056, 0xE070, 0x000D}));
}

TEST(MixHotkeyCombination, SendAllIsSilentForOtherKinds) {
  RecordingSender sender;
  TMixHotkeyCombination({kCtrlLeftClick}).SendAll(sender);
  TMixHotkeyCombination({kDoubleCtrl, 0, kShortcutCtrl | 0x141, kAllBits}).SendAll(sender);
  TMixHotkeyCombination().SendAll(sender);
  EXPECT_TRUE(sender.sent.empty());
  TMixHotkeyCombination({kCtrlLeftClick, kShiftIns, kDoubleCtrl, 0x100, kCtrlV}).SendAll(sender);
  EXPECT_EQ(sender.sent, (std::vector<uint16_t>{0x202D, 0x4056}));
}

}  // namespace
}  // namespace quillora
