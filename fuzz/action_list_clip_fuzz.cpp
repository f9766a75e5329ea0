// The explorer's private clipboard and drag block ("_a_Item_List_clip_board"), as any
// program may put it on the clipboard: read into a list that already holds an action, which
// a refused block must leave alone; an accepted block is written out again with its tokens,
// read a second time and written once more to the same actions (identities are new on every
// read, so the actions are compared without them).
#include <span>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "explorer/action_list_clip.h"
#include "framework/exception.h"
#include "framework/stream.h"
#include "fuzz_support.h"
#include "persistence/binary_tree.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// A stored tree's names and values, without the identities (new on every read) that
// actions held inside a body carry.
void DescribeNode(const INameValueNodePtr& node, std::string& into) {
  into += "[" + node->GetName();
  for (size_t i = 0; i < node->PairCount(); ++i) {
    const INameValuePairPtr pair = node->GetPair(i);
    if (pair->GetName() == "id_") continue;
    std::string value(pair->GetSize(), '\0');
    if (!value.empty()) pair->GetData(value.data());
    into += " " + pair->GetName() + "=" + value;
  }
  for (size_t i = 0; i < node->NodeCount(); ++i) DescribeNode(node->GetNode(i), into);
  into += "]";
}

// A line per action: its type, command, descriptions, body and what it holds, all the way
// down; what a second read must give again.
void Describe(TActionList& list, std::string& into, int depth = 0) {
  FUZZ_CHECK(depth < 10000);
  for (size_t i = 0; i < list.Count(); ++i) {
    TAction& action = list[i];
    into += std::string(static_cast<size_t>(depth), ' ') + typeid(action).name() + " " + action.Command() + " " +
            WideToUtf8(action.ShortDescription()) + "|" + WideToUtf8(action.Description()) + "\n";
    TBinaryNameValueTree body;
    action.SaveBody(body, body.GetRoot());
    DescribeNode(body.GetRoot(), into);
    if (action.IsContainer()) Describe(action.Children(), into, depth + 1);
  }
}

// Equal, or both shown before the check fails.
void CheckSame(const std::string& first, const std::string& second) {
  if (first != second) {
    std::fputs("first read:\n", stderr);
    std::fwrite(first.data(), 1, first.size(), stderr);
    std::fputs("\nsecond read:\n", stderr);
    std::fwrite(second.data(), 1, second.size(), stderr);
    std::fputs("\n", stderr);
  }
  FUZZ_CHECK(first == second);
}

std::vector<uint32_t> Tokens(size_t count) {
  std::vector<uint32_t> tokens(count);
  for (size_t i = 0; i < count; ++i) tokens[i] = static_cast<uint32_t>(i * 2654435761u);
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterActionTypes(), true);
  (void)registered;
  TActionList received(nullptr, true);
  auto kept = std::make_unique<TActionSubstituteText>();
  kept->NewIdentity();
  kept->SetCommand("kept");
  received.Add(std::move(kept));
  std::vector<uint32_t> tokens;
  try {
    tokens = DecodeActionListBlock(std::span<const uint8_t>(data, size), received);
  } catch (const Exception& error) {
    FUZZ_CHECK(error.Message() == u"Bad binary tree format.");
    FUZZ_CHECK(received.Count() == 1 && received[0].Command() == "kept");
    return 0;
  }
  FUZZ_CHECK(received.Count() == 1 + tokens.size());
  received.Extract(0);  // the kept one, not part of the block
  std::string first;
  Describe(received, first);

  // Written out with its tokens and read again: the same tokens, the same actions.
  const TBytes written = EncodeActionListBlock(tokens, received);
  TActionList again(nullptr, true);
  FUZZ_CHECK(DecodeActionListBlock(written, again) == tokens);
  std::string second;
  Describe(again, second);
  CheckSame(first, second);
  const TBytes rewritten = EncodeActionListBlock(Tokens(again.Count()), again);
  TActionList third(nullptr, true);
  FUZZ_CHECK(DecodeActionListBlock(rewritten, third) == Tokens(again.Count()));
  std::string thirdText;
  Describe(third, thirdText);
  CheckSame(first, thirdText);
  return 0;
}
