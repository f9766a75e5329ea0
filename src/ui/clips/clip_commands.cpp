/*
 * Carries out the clip views' commands on a store's tree. Copies and drag blocks both go through
 * an in-memory binary name-value tree: WriteItems stores each item under its own child node with a
 * "ClassID" pair, and ReadItems rebuilds fresh objects from it through CreateClipItem. Deleting
 * either moves items into the trash can's list or, for items already under the trash can, frees
 * them after telling the caller. Drag tokens are salted 1-based positions in a registry's item
 * vector, so only the registry that issued them can resolve them.
 */
#include "ui/clips/clip_commands.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <set>

#include "framework/exception.h"
#include "framework/fixed_memory_stream.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {
namespace {

// Climbs from the item's list through each owning category until a list has no owner category;
// true as soon as an ancestor category is in the set.
bool IsInside(const TMultiClipboard& item, const std::set<const TMultiClipboard*>& categories) {
  for (const TMultiClipboardList* list = item.OwnerList(); list && list->OwnerCategory();
       list = list->OwnerCategory()->OwnerList())
    if (categories.count(list->OwnerCategory())) return true;
  return false;
}

// One child node per item, in the given order, holding the class ID bytes first so ReadItems can
// create the right type before loading the formats.
void WriteItems(INameValueTree& tree, const INameValueNodePtr& node, const std::vector<TMultiClipboard*>& items) {
  for (TMultiClipboard* item : items) {
    INameValueNodePtr child = tree.CreateNode();
    node->AddNode(child);
    const TGuid id = item->ClassID();
    PutData(tree, child, "ClassID", id.Bytes.data(), id.Bytes.size());
    item->SaveWithFormats(tree, child);
  }
}

// A child without a "ClassID" pair of exactly the ID's size is skipped, so fewer items than nodes
// can come back; DecodeClipDrag relies on that to detect a damaged block.
std::vector<std::unique_ptr<TMultiClipboard>> ReadItems(INameValueTree& tree, const INameValueNodePtr& node,
                                                        TDataCacheManager& cache) {
  std::vector<std::unique_ptr<TMultiClipboard>> items;
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    const INameValueNodePtr child = node->GetNode(i);
    const INameValuePairPtr pair = child->FindPair("ClassID");
    TGuid id;
    if (!pair || pair->GetSize() != id.Bytes.size()) continue;
    pair->GetData(id.Bytes.data());
    std::unique_ptr<TMultiClipboard> item = CreateClipItem(id, cache);
    item->LoadWithFormats(tree, child);
    items.push_back(std::move(item));
  }
  return items;
}

// A clip's data file written now (a category's clips, all the way down).
void WriteDataFiles(TMultiClipboard& item) {
  // Categories hold no data file themselves; the recursion reaches every clip below them.
  if (item.IsCategory()) {
    TMultiClipboardList& list = static_cast<TMultiClipboardCategory&>(item).List();
    for (size_t i = 0; i < list.Count(); ++i) WriteDataFiles(list.Item(i));
    return;
  }
  // A clip with no store folder has nowhere to write, so it is left as it is; otherwise its data
  // is saved and then unloaded from memory.
  if (item.StoreFolder().empty()) return;
  item.SaveData();
  item.UnloadData();
}

// Little-endian, the same order Append32 writes: the value 0x01020304 travels as the bytes 04 03
// 02 01.
uint32_t Read32(const uint8_t* data) {
  return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 | static_cast<uint32_t>(data[2]) << 16 |
         static_cast<uint32_t>(data[3]) << 24;
}
void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

const WideString kDragDataName = u"The dragged clips' data";

}  // namespace

TMultiClipboardCategory* TopCategoryOf(TMultiClipboard& item) {
  TMultiClipboard* current = &item;
  while (true) {
    TMultiClipboardList* list = current->OwnerList();
    // Reached an item with no list: it is the top itself, and only counts when it is a category.
    if (!list) return current->IsCategory() ? static_cast<TMultiClipboardCategory*>(current) : nullptr;
    // A list without an owning category is the top level, so the current item is the top category,
    // or none when it is a plain clip.
    if (!list->OwnerCategory()) return current->IsCategory() ? static_cast<TMultiClipboardCategory*>(current) : nullptr;
    current = list->OwnerCategory();
  }
}

size_t DeleteClipItems(TMultiClipboardFilter& store, const std::vector<TMultiClipboard*>& items, bool toTrashFront,
                       const TItemFreeing& freeing) {
  // Each item once, and none that goes with a category deleted too.
  // The top-level nodes themselves are never deleted.
  const auto isTop = [&](const TMultiClipboard* item) { return item == &store.RootCategory() || item == &store.TrashCan(); };
  // Deleted categories, so their contents are not handled a second time; the root category and the
  // trash can are left out because they are never deleted.
  std::set<const TMultiClipboard*> categories;
  for (const TMultiClipboard* item : items)
    if (item->IsCategory() && !isTop(item)) categories.insert(item);
  std::vector<TMultiClipboard*> due;
  for (TMultiClipboard* item : items)
    if (!isTop(item) && std::find(due.begin(), due.end(), item) == due.end() && !IsInside(*item, categories))
      due.push_back(item);

  TMultiClipboardList& trash = store.TrashCan().List();
  size_t moved = 0;
  // Walks backwards so that, with toTrashFront, each item inserted at 0 pushes the later ones
  // down: deleting A then B leaves A, B at the trash can's front. Each index is looked up afresh,
  // since earlier removals shift positions.
  for (auto it = due.rbegin(); it != due.rend(); ++it) {
    TMultiClipboard& item = **it;
    TMultiClipboardList* owner = item.OwnerList();
    if (!owner) continue;
    const int index = owner->IndexOf(item);
    if (index < 0) continue;
    // Already in the trash can: the caller is told before the item is freed, and it is not counted
    // as moved.
    if (TopCategoryOf(item) == &store.TrashCan()) {
      if (freeing) freeing(item);
      owner->DeleteItem(static_cast<size_t>(index));
      continue;
    }
    std::unique_ptr<TMultiClipboard> taken = owner->Extract(static_cast<size_t>(index));
    trash.Insert(toTrashFront ? 0 : trash.Count(), std::move(taken));
    ++moved;
  }
  return moved;
}

std::vector<int> MoveItems(TMultiClipboardList& list, const std::vector<int>& selected, bool up) {
  std::vector<int> order = selected;
  std::sort(order.begin(), order.end());
  // Moving down walks from the highest index so a moved item never lands on one still to be
  // handled.
  if (!up) std::reverse(order.begin(), order.end());
  const int count = static_cast<int>(list.Count());
  std::vector<std::pair<int, int>> moves;  // from, to
  // Items at the edge stay, and so does a selected item that would pass one that stayed.
  int bound = up ? 0 : count - 1;
  for (const int from : order) {
    if (from < 0 || from >= count) continue;
    const int to = up ? from - 1 : from + 1;
    // Example, 5 items, selected 0, 1, 3 moving up: 0 can't go to -1, so it stays and the bound
    // becomes 1; 1 would reach 0, below the bound, so it stays too and the bound becomes 2; 3
    // moves to 2. The answer is 0, 1, 2.
    if ((up && to < bound) || (!up && to > bound)) {
      bound = up ? from + 1 : from - 1;
      moves.emplace_back(from, from);
      continue;
    }
    std::unique_ptr<TMultiClipboard> item = list.Extract(static_cast<size_t>(from));
    list.Insert(static_cast<size_t>(to), std::move(item));
    moves.emplace_back(from, to);
  }
  std::vector<int> result;
  // Indices out of the list have no move recorded and come back unchanged.
  for (const int from : selected) {
    const auto found = std::find_if(moves.begin(), moves.end(), [&](const auto& move) { return move.first == from; });
    result.push_back(found == moves.end() ? from : found->second);
  }
  return result;
}

std::vector<TMultiClipboard*> InsertCopies(TMultiClipboardList& list, std::vector<std::unique_ptr<TMultiClipboard>> copies,
                                           int index) {
  std::vector<TMultiClipboard*> inserted;
  // A negative index or one past the end appends; `at` then grows by one per copy, so the copies
  // keep their order.
  size_t at = index >= 0 && static_cast<size_t>(index) <= list.Count() ? static_cast<size_t>(index) : list.Count();
  for (auto& copy : copies) {
    TMultiClipboard& item = list.Insert(at++, std::move(copy));
    item.MarkModified();
    // Named and written now: the next copy's name then can't be this one's.
    WriteDataFiles(item);
    inserted.push_back(&item);
  }
  return inserted;
}

std::vector<std::unique_ptr<TMultiClipboard>> CopyItems(const std::vector<TMultiClipboard*>& items,
                                                        TDataCacheManager& cache) {
  // Writing and reading back the full layout yields new, independent objects, the same way a paste
  // or drop builds them.
  TBinaryNameValueTree tree;
  WriteItems(tree, tree.GetRoot(), items);
  return ReadItems(tree, tree.GetRoot(), cache);
}

TClipDragTokens::TClipDragTokens() {
  std::random_device device;
  // Mixes a random value with the clock so tokens differ between registries and runs.
  salt_ = device() ^ static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint32_t TClipDragTokens::Issue(TMultiClipboard& item) {
  items_.push_back(&item);
  // The token is the salt XOR the item's 1-based position: with salt 0x10, the third item issued
  // gets 0x13.
  return salt_ ^ static_cast<uint32_t>(items_.size());
}

TMultiClipboard* TClipDragTokens::Resolve(uint32_t token) const {
  const uint32_t number = token ^ salt_;
  // Zero and positions beyond the vector resolve to none, so after Clear every token fails.
  if (number == 0 || number > items_.size()) return nullptr;
  return items_[number - 1];
}

std::vector<uint8_t> EncodeClipDrag(const std::vector<TMultiClipboard*>& items, TClipDragTokens& tokens) {
  std::vector<uint8_t> block;
  Append32(block, static_cast<uint32_t>(items.size()));
  // Tokens are issued in item order, so the i-th token names the i-th item in the tree that
  // follows.
  for (TMultiClipboard* item : items) Append32(block, tokens.Issue(*item));
  TBinaryNameValueTree tree;
  WriteItems(tree, tree.GetRoot(), items);
  TMemoryStream stream;
  tree.SaveToStream(stream);
  block.insert(block.end(), stream.Bytes().begin(), stream.Bytes().end());
  return block;
}

TDecodedClipDrag DecodeClipDrag(const uint8_t* data, size_t size, TDataCacheManager& cache) {
  if (!data || size < 4) throw Exception(kDragDataName + u" is too short.");
  const uint32_t count = Read32(data);
  // The tokens must fit in what follows the count: a 12-byte block allows at most 2.
  if (count > (size - 4) / 4) throw Exception(kDragDataName + u" names more clips than it holds.");
  TDecodedClipDrag decoded;
  for (uint32_t i = 0; i < count; ++i) decoded.Tokens.push_back(Read32(data + 4 + 4 * static_cast<size_t>(i)));
  const size_t treeStart = 4 + 4 * static_cast<size_t>(count);
  TFixedMemoryStream stream(static_cast<const void*>(data + treeStart), size - treeStart);
  TBinaryNameValueTree tree;
  try {
    tree.LoadFromStream(stream);
  } catch (const Exception& error) {
    throw Exception(kDragDataName + u" is damaged: " + error.Message());
  }
  decoded.Items = ReadItems(tree, tree.GetRoot(), cache);
  // ReadItems skips nodes it can't type, so a mismatch with the count means the tree lost items.
  if (decoded.Items.size() != count) throw Exception(kDragDataName + u" does not hold the clips it names.");
  return decoded;
}

}  // namespace quillora
