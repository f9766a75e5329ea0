/*
 * Encodes and decodes the explorer's clipboard block and keeps the tokens last handed out.
 * Encoding writes the count, the tokens and the serialized list tree. Decoding checks the count
 * against the block size, loads the tree into a separate list and verifies the action count. Only
 * then does it move the actions into the target within one update. TActionTokens starts its
 * counter at a random value and remembers which action each of the latest tokens named, for
 * AnyInside.
 */
#include "explorer/action_list_clip.h"

#include <algorithm>
#include <random>

#include "actions/action_item_list.h"
#include "explorer/explorer_rules.h"
#include "framework/exception.h"
#include "persistence/binary_tree.h"

namespace quillora {
namespace {

[[noreturn]] void BadBlock() { throw Exception(u"Bad binary tree format."); }

// Little-endian: the bytes 01 00 00 00 read as 1.
uint32_t ReadUint32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void AppendUint32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

// Throws before writing anything if the token count differs from the list's action count, so the
// decoder's count check can hold.
std::vector<uint8_t> EncodeActionListBlock(const std::vector<uint32_t>& tokens, TActionList& actions) {
  if (tokens.size() != actions.Count()) throw Exception(u"Every action on the clipboard needs its token.");
  TBinaryNameValueTree tree;
  actions.SaveFull(tree, tree.GetRoot());
  TMemoryStream stream;
  tree.SaveToStream(stream);
  std::vector<uint8_t> block;
  block.reserve(4 + 4 * tokens.size() + stream.Bytes().size());
  AppendUint32(block, static_cast<uint32_t>(tokens.size()));
  for (uint32_t token : tokens) AppendUint32(block, token);
  block.insert(block.end(), stream.Bytes().begin(), stream.Bytes().end());
  return block;
}

std::vector<uint32_t> DecodeActionListBlock(std::span<const uint8_t> block, TActionList& into) {
  if (block.size() < 4) BadBlock();
  // The count is read as signed, so a stored value of 0x80000000 or more turns negative and is
  // rejected. A count of 3 needs at least 16 bytes.
  const auto count = static_cast<int32_t>(ReadUint32(block.data()));
  // 64-bit arithmetic: a huge count must not wrap around to something that fits.
  if (count < 0 || 4 + 4 * static_cast<uint64_t>(count) > block.size()) BadBlock();
  std::vector<uint32_t> tokens;
  tokens.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) tokens.push_back(ReadUint32(block.data() + 4 + 4 * static_cast<size_t>(i)));
  // What follows the count and the tokens is the serialized tree.
  const auto rest = block.subspan(4 + 4 * static_cast<size_t>(count));

  // Read into a list of its own first, so that a bad block adds nothing.
  TActionList received(into.Manager(), true);
  try {
    TBinaryNameValueTree tree;
    TMemoryStream stream(std::vector<uint8_t>(rest.begin(), rest.end()));
    tree.LoadFromStream(stream);
    received.LoadFull(tree, tree.GetRoot());
  } catch (const std::exception&) {
    // Whatever the reader tripped over (a size beyond the block included), the block is bad.
    BadBlock();
  }
  // A tree holding any number of actions other than count is bad, for example count 2 with three
  // actions.
  if (received.Count() != static_cast<size_t>(count)) BadBlock();
  // BeginUpdate is matched by EndUpdate on both the normal path and when Add throws.
  into.BeginUpdate();
  try {
    while (!received.Empty()) into.Add(received.Extract(0));
  } catch (...) {
    into.EndUpdate();
    throw;
  }
  into.EndUpdate();
  return tokens;
}

// Seeding the counter from random_device makes these tokens unlikely to match another process's.
// The counter wraps modulo 2^32.
TActionTokens::TActionTokens() : next_(std::random_device{}()) {}

std::vector<uint32_t> TActionTokens::Issue(const std::vector<TAction*>& actions) {
  // Only the latest issue is remembered, so tokens handed out before it stop matching in
  // AnyInside.
  issued_.clear();
  std::vector<uint32_t> tokens;
  for (const TAction* action : actions) {
    const uint32_t token = next_++;
    issued_.emplace_back(token, action);
    tokens.push_back(token);
  }
  return tokens;
}

// Looks only at tokens of the latest Issue. A token from an earlier issue or from another process
// matches nothing.
bool TActionTokens::AnyInside(const TAction& action, const std::vector<uint32_t>& tokens) const {
  for (const auto& [token, issued] : issued_) {
    if (std::find(tokens.begin(), tokens.end(), token) == tokens.end()) continue;
    if (IsSelfOrInside(action, issued)) return true;
  }
  return false;
}

}  // namespace quillora
