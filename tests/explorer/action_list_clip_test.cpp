// The clipboard and drag block of the explorer: copies travel whole, and a block from
// anywhere is checked before anything in it is used.
#include <gtest/gtest.h>

#include "explorer/action_list_clip.h"
#include "explorer_test_support.h"
#include "framework/exception.h"
#include "persistence/binary_tree.h"

namespace quillora {
namespace {

using testing::TTestAction;

void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// Each test gets a Mail category holding an addr text and a sig text at the root, so copies can be
// compared with their sources.
class ActionListClip : public ::testing::Test {
 protected:
  ActionListClip() {
    mail_ = &tree_.Category(tree_.root, u"Mail");
    tree_.Text(mail_->Children(), "addr", u"1 Main Street");
    sig_ = &tree_.Text(tree_.root, "sig", u"Best regards");
  }
  // A block holding the two actions.
  std::vector<uint8_t> Block(const std::vector<uint32_t>& tokens = {7, 9}) {
    // Mail is added before sig, so a decoded list is expected to hold the category at index 0 and
    // the text at index 1.
    TActionList dragged(nullptr, false);
    dragged.AddReference(*mail_);
    dragged.AddReference(*sig_);
    return EncodeActionListBlock(tokens, dragged);
  }

  testing::TExplorerTree tree_;
  TAction* mail_;
  TTestAction* sig_;
};

// Decoding must return the tokens the block was encoded with and rebuild Mail with its addr child
// and every body, while both copies get identities unlike the fixture's.
TEST_F(ActionListClip, CopiesTravelWithTheirBodiesAndSubtreesUnderNewIdentities) {
  const std::vector<uint8_t> block = Block();
  TActionList received(nullptr, true);
  EXPECT_EQ(DecodeActionListBlock(block, received), (std::vector<uint32_t>{7, 9}));
  ASSERT_EQ(received.Count(), 2u);
  EXPECT_TRUE(received[0].IsContainer());
  ASSERT_EQ(received[0].Children().Count(), 1u);
  EXPECT_EQ(static_cast<TTestAction&>(received[0].Children()[0]).text, u"1 Main Street");
  EXPECT_EQ(static_cast<TTestAction&>(received[1]).text, u"Best regards");
  EXPECT_NE(received[1].Identity(), sig_->Identity());
  EXPECT_NE(received[0].Identity(), mail_->Identity());
}

TEST_F(ActionListClip, ADamagedBlockIsRefusedAndAddsNothing) {
  // The cases treat the first 12 bytes of a good block as the count followed by the two 4-byte
  // tokens, and the rest as the encoded tree; each case breaks one of these parts.
  const std::vector<uint8_t> good = Block();
  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<TCase> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"shorter than the count", {1, 0, 0}});
  // Copies the good block with only its leading count replaced.
  auto withCount = [&](uint32_t count) {
    std::vector<uint8_t> bytes = good;
    PutUint32(bytes, 0, count);
    return bytes;
  };
  cases.push_back({"negative count", withCount(0xFFFFFFFF)});
  cases.push_back({"huge count", withCount(0x7FFFFFFF)});
  // 4 x 0x40000001 wraps to 4 in 32 bits.
  cases.push_back({"count that wraps", withCount(0x40000001)});
  cases.push_back({"more actions than counted", withCount(1)});
  cases.push_back({"fewer actions than counted", withCount(3)});
  std::vector<uint8_t> truncated(good.begin(), good.end() - 5);
  cases.push_back({"tree cut short", truncated});
  std::vector<uint8_t> garbage = good;
  for (size_t i = 12; i < garbage.size(); ++i) garbage[i] = 0xFF;
  cases.push_back({"tree overwritten", garbage});
  std::vector<uint8_t> tokensOnly(good.begin(), good.begin() + 12);
  cases.push_back({"no tree", tokensOnly});

  // Each list starts with one kept action and must end with exactly that one, so a refused block
  // adds nothing at all, and every refusal is expected to carry the same message.
  for (const TCase& c : cases) {
    TActionList received(nullptr, true);
    tree_.Text(received, "kept");
    try {
      DecodeActionListBlock(c.bytes, received);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const Exception& error) {
      EXPECT_EQ(error.Message(), u"Bad binary tree format.") << c.name;
    }
    ASSERT_EQ(received.Count(), 1u) << c.name;
    EXPECT_EQ(received[0].Command(), "kept") << c.name;
  }
}

// Issue hands out tokens for the dragged actions; AnyInside is expected to match an action that is
// one of them or lies inside one, and only for tokens of the latest Issue.
TEST_F(ActionListClip, TokensNameTheDraggedActionsAndWhatTheyHold) {
  TActionTokens tokens;
  const std::vector<uint32_t> issued = tokens.Issue({mail_});
  TAction& addr = mail_->Children()[0];
  EXPECT_TRUE(tokens.AnyInside(*mail_, issued));
  EXPECT_TRUE(tokens.AnyInside(addr, issued));
  EXPECT_FALSE(tokens.AnyInside(*sig_, issued));
  // Tokens another program sent, or those of an earlier drag, name nothing here.
  EXPECT_FALSE(tokens.AnyInside(addr, {issued[0] + 1, issued[0] - 1}));
  // A second drag replaces the first: its tokens differ, and the earlier ones stop matching even
  // addr.
  const std::vector<uint32_t> next = tokens.Issue({sig_});
  EXPECT_NE(next, issued);
  EXPECT_FALSE(tokens.AnyInside(addr, issued));
  EXPECT_TRUE(tokens.AnyInside(*sig_, next));
}

}  // namespace
}  // namespace quillora
