#pragma once
// What the clip views' commands do to a store's tree, platform-free: deleting into the trash
// can (or for good inside it), moving items up and down, copying dropped or pasted items in
// with a data file of their own, and the dragged items' block ("_EV_CLIPBOARD_") with the
// in-process tokens that name the dragged objects.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "clipboard/clip_category.h"
#include "clipboard/multi_clipboard_store.h"

namespace quillora {

// The top category above an item (the item itself when it is one): the root category or
// the trash can; none for an item outside a store's tree.
TMultiClipboardCategory* TopCategoryOf(TMultiClipboard& item);

// Told before an item (or a category with everything in it) is freed, so views and the
// preview drop what they remember of it.
using TItemFreeing = std::function<void(const TMultiClipboard& item)>;

// Deletes items, the last first: inside the trash can for good (data files deleted, item
// freed); elsewhere moved into the trash can without freeing (to its front, or appended to
// its end), keeping its data file. Items listed twice or inside a deleted category are
// skipped. Answers how many were moved into the trash can.
size_t DeleteClipItems(TMultiClipboardFilter& store, const std::vector<TMultiClipboard*>& items, bool toTrashFront,
                       const TItemFreeing& freeing);

// Moves the items at the selected indices one place up or down within the list, walking
// from the first (up) or the last (down); answers the indices they now have, in the order
// given.
std::vector<int> MoveItems(TMultiClipboardList& list, const std::vector<int>& selected, bool up);

// Inserts copied items into a list (at the index, or appended when it is out of the list),
// each marked modified and its clips' data files written at once, so every copy has a data
// file of its own before the next one is named. Answers the inserted items.
std::vector<TMultiClipboard*> InsertCopies(TMultiClipboardList& list, std::vector<std::unique_ptr<TMultiClipboard>> copies,
                                           int index);

// Copies of items with their formats (loaded for the copy when needed), through the full
// layout, as a paste or drop makes them.
std::vector<std::unique_ptr<TMultiClipboard>> CopyItems(const std::vector<TMultiClipboard*>& items,
                                                        TDataCacheManager& cache = ClipDataCache());

// The tokens that name the dragged objects inside this process. A token is meaningful only
// to the registry that issued it while the drag lasts; anything else resolves to none, so a
// block from another process never makes us touch memory it names.
class TClipDragTokens {
 public:
  TClipDragTokens();
  uint32_t Issue(TMultiClipboard& item);
  // None for a token this registry did not issue (or has cleared).
  TMultiClipboard* Resolve(uint32_t token) const;
  void Clear() { items_.clear(); }
  bool Empty() const { return items_.empty(); }

 private:
  uint32_t salt_;
  std::vector<TMultiClipboard*> items_;
};

// The block: a 32-bit count, that many 32-bit tokens, then the items in the full layout as
// a binary tree.
std::vector<uint8_t> EncodeClipDrag(const std::vector<TMultiClipboard*>& items, TClipDragTokens& tokens);

struct TDecodedClipDrag {
  std::vector<uint32_t> Tokens;
  std::vector<std::unique_ptr<TMultiClipboard>> Items;
};
// Reads a block checked against its size: a count the block can't hold, a short block or a
// damaged tree raises an error naming the dragged clips' data; the tokens are only read, never followed.
TDecodedClipDrag DecodeClipDrag(const uint8_t* data, size_t size, TDataCacheManager& cache = ClipDataCache());

}  // namespace quillora
