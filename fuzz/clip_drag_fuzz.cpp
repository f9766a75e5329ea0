// The clip explorer's drag block ("_EV_CLIPBOARD_"), as any program may drop it: a refused
// block gives an error naming the dragged clips' data; an accepted one is dragged again
// (new tokens, the same clips) and read to the same tree of clips.
#include <string>

#include "clipboard/clip_category.h"
#include "framework/exception.h"
#include "fuzz_support.h"
#include "ui/clips/clip_commands.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// The block past its count and tokens: the clips' tree.
TBytes TreeOf(const TBytes& block) {
  FUZZ_CHECK(block.size() >= 4);
  const uint32_t count = block[0] | block[1] << 8 | block[2] << 16 | static_cast<uint32_t>(block[3]) << 24;
  FUZZ_CHECK(block.size() >= 4 + 4 * static_cast<size_t>(count));
  return TBytes(block.begin() + 4 + 4 * static_cast<std::ptrdiff_t>(count), block.end());
}

std::vector<TMultiClipboard*> Pointers(const TDecodedClipDrag& decoded) {
  std::vector<TMultiClipboard*> items;
  for (const auto& item : decoded.Items) items.push_back(item.get());
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedClipDrag decoded;
  try {
    decoded = DecodeClipDrag(data, size);
  } catch (const Exception& error) {
    FUZZ_CHECK(WideToUtf8(error.Message()).find("dragged clips") != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(decoded.Tokens.size() == decoded.Items.size());
  for (const auto& item : decoded.Items) {
    (void)item->MakeCaption();
    (void)item->IsCategory();
  }
  TClipDragTokens tokens;
  // None of the block's tokens names anything of this drag's.
  for (uint32_t token : decoded.Tokens) FUZZ_CHECK(tokens.Resolve(token) == nullptr);
  const TBytes first = EncodeClipDrag(Pointers(decoded), tokens);
  TDecodedClipDrag again = DecodeClipDrag(first.data(), first.size());
  FUZZ_CHECK(again.Items.size() == decoded.Items.size());
  for (size_t i = 0; i < again.Tokens.size(); ++i) FUZZ_CHECK(tokens.Resolve(again.Tokens[i]) == decoded.Items[i].get());
  TClipDragTokens other;
  const TBytes second = EncodeClipDrag(Pointers(again), other);
  FUZZ_CHECK(TreeOf(second) == TreeOf(first));
  return 0;
}
