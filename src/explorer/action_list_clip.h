#pragma once
// The explorer's private clipboard and drag format, "_a_Item_List_clip_board": a count N
// (int32, little-endian), N tokens that name the actions within the sending process, then a
// binary tree holding self-contained copies of the actions. The block may come from any
// program, so reading it trusts nothing: the count and the tokens must fit in the block, and
// the tree must hold exactly N actions. Tokens are only compared, never followed.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TAction;
class TActionList;

inline constexpr char16_t kActionListClipFormatName[] = u"_a_Item_List_clip_board";

// The block for the actions of the list (copies with bodies and subtrees) and their tokens.
std::vector<uint8_t> EncodeActionListBlock(const std::vector<uint32_t>& tokens, TActionList& actions);

// Appends to `into` copies of the block's actions (new identities) and answers the tokens.
// A block that is damaged in any way throws "Bad binary tree format." and appends nothing.
std::vector<uint32_t> DecodeActionListBlock(std::span<const uint8_t> block, TActionList& into);

// Tokens of the actions handed to the clipboard or a drag. A token is a number, unique among
// those this process issued and unlikely to be another process's; the actions are remembered
// only to be compared with, never reached through.
class TActionTokens {
 public:
  TActionTokens();
  // Fresh tokens for these actions, in order; the tokens of the previous issue are forgotten.
  std::vector<uint32_t> Issue(const std::vector<TAction*>& actions);
  // Whether the action, or a category it lies in, is among the actions these tokens name.
  bool AnyInside(const TAction& action, const std::vector<uint32_t>& tokens) const;

 private:
  uint32_t next_;
  std::vector<std::pair<uint32_t, const TAction*>> issued_;
};

}  // namespace quillora
