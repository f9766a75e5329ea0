/*
 * Keeps an ordered vector of actions whose deleter frees an action only when the list owns it, so
 * one class serves both the owning tree lists and views such as the most-used list. Each
 * structural change ends in Changed, which for an owning list asks the manager to rebuild its
 * indexes unless an update is open. The manager is found directly or through the owning action.
 * Loading goes through LoadNodes, which creates each action from its stored class identity inside
 * one update; the class registry at the end supplies those types.
 */
#include "actions/action_item_list.h"

#include <algorithm>

#include "actions/action_item_unknown.h"
#include "framework/exception.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {
constexpr char kClassIdPair[] = "ClassID";
}

TActionList::TActionList(IActionManager* manager, bool ownsItems)
    : manager_(manager), ownsItems_(ownsItems) {}

TActionList::~TActionList() {
  // With the depth above zero, Changed returns early, so destroying a list triggers no rebuild.
  updateDepth_ = 1;  // freeing the actions rebuilds nothing
  Clear();
}

ptrdiff_t TActionList::IndexOf(const TAction& item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].get() == &item) return static_cast<ptrdiff_t>(i);
  return -1;
}

// Only an owning list becomes the action's owner, so adding to a view never changes where the
// action reports. An index past the end is clamped to an append.
void TActionList::Insert(size_t index, TItemPtr item) {
  if (ownsItems_) item->ownerList_ = this;
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(std::min(index, items_.size())), std::move(item));
  AfterInsert();
  Changed();
}

TAction& TActionList::Add(std::unique_ptr<TAction> item) {
  // A view's deleter never frees, so taking ownership there would leak the action.
  if (!ownsItems_) throw Exception(u"A list that does not own its actions can't take one over.");
  TAction& added = *item;
  Insert(items_.size(), TItemPtr(item.release(), TItemRelease{true}));
  return added;
}

void TActionList::AddReference(TAction& item) { InsertReference(items_.size(), item); }

void TActionList::InsertReference(size_t index, TAction& item) {
  Insert(index, TItemPtr(&item, TItemRelease{false}));
}

void TActionList::RemoveAt(size_t index) {
  if (index >= items_.size()) return;
  // The action is freed only after it left the vector; during its destructor, ownerList_ still
  // points here so its removal notice reaches the manager.
  TItemPtr removed = std::move(items_[index]);
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
  removed.reset();
  Changed();
}

void TActionList::Remove(const TAction& item) {
  const ptrdiff_t index = IndexOf(item);
  if (index >= 0) RemoveAt(static_cast<size_t>(index));
}

// Returns nothing for a view or a bad index. The pointer is released from the non-freeing deleter
// and the owner link is cleared, ready for Add on another list.
std::unique_ptr<TAction> TActionList::Extract(size_t index) {
  if (!ownsItems_ || index >= items_.size()) return nullptr;
  std::unique_ptr<TAction> item(items_[index].release());
  items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
  item->ownerList_ = nullptr;
  Changed();
  return item;
}

void TActionList::Move(size_t from, size_t to) {
  if (from >= items_.size() || to >= items_.size() || from == to) return;
  // Example with [A,B,C,D]: from 1 to 3 gives [A,C,D,B], and from 3 to 1 gives [A,D,B,C].
  if (from < to)
    std::rotate(items_.begin() + static_cast<ptrdiff_t>(from), items_.begin() + static_cast<ptrdiff_t>(from) + 1,
                items_.begin() + static_cast<ptrdiff_t>(to) + 1);
  else
    std::rotate(items_.begin() + static_cast<ptrdiff_t>(to), items_.begin() + static_cast<ptrdiff_t>(from),
                items_.begin() + static_cast<ptrdiff_t>(from) + 1);
  Changed();
}

void TActionList::Clear() {
  if (items_.empty()) return;
  // Freed from the end, so that what an action's removal notice looks at is still there.
  while (!items_.empty()) {
    TItemPtr last = std::move(items_.back());
    items_.pop_back();
  }
  // One rebuild for the whole clearing, not one per action.
  Changed();
}

// The root list holds the manager; a child list has none and asks its owning action, which asks
// its own list, up to the root.
IActionManager* TActionList::Manager() const {
  if (manager_) return manager_;
  return ownerAction_ ? ownerAction_->Manager() : nullptr;
}

void TActionList::BeginUpdate() {
  // A negative depth is reset so that one Begin always opens an update.
  if (updateDepth_ < 0) updateDepth_ = 0;
  ++updateDepth_;
  if (ownsItems_)
    if (IActionManager* manager = Manager()) manager->BeginIndexUpdate();
}

void TActionList::EndUpdate() {
  // An End without a matching Begin leaves the depth at zero and doesn't call EndIndexUpdate. The
  // manager is fetched before Changed runs.
  const bool wasOpen = updateDepth_ > 0;
  if (updateDepth_ > 0) --updateDepth_;
  IActionManager* manager = ownsItems_ ? Manager() : nullptr;
  if (updateDepth_ == 0) Changed();
  if (manager && wasOpen) manager->EndIndexUpdate();
}

void TActionList::Changed() {
  if (!ownsItems_ || updateDepth_ > 0) return;
  if (IActionManager* manager = Manager()) manager->RebuildIndexes();
}

bool TActionList::ForEach(const std::function<bool(TAction&)>& visitor) const {
  for (const TItemPtr& item : items_) {
    if (!visitor(*item)) return false;
    // HasChildren is also true for an empty container; checking ChildrenIfAny avoids creating an
    // empty child list just to walk it.
    if (item->HasChildren() && item->ChildrenIfAny() && !item->ChildrenIfAny()->ForEach(visitor)) return false;
  }
  return true;
}

size_t TActionList::CountAll() const {
  size_t count = 0;
  ForEach([&](TAction&) { return ++count, true; });
  return count;
}

size_t TActionList::CountModified() const {
  size_t count = 0;
  ForEach([&](TAction& item) { return count += item.IsModified() ? 1 : 0, true; });
  return count;
}

size_t TActionList::CountOfClass(const TActionClass& actionClass) const {
  size_t count = 0;
  ForEach([&](TAction& item) { return count += &item.Class() == &actionClass ? 1 : 0, true; });
  return count;
}

void TActionList::DeleteAction(ptrdiff_t index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  TAction& item = *items_[static_cast<size_t>(index)];
  // Stored bodies of the action and every descendant are deleted before the action is freed.
  // Without a store, only the removal from the list happens.
  item.BeforeDelete();
  if (IActionBodyStore* store = CurrentActionBodyStore()) {
    store->DeleteBody(item.Identity());
    if (item.ChildrenIfAny()) {
      item.ChildrenIfAny()->ForEach([&](TAction& descendant) {
        store->DeleteBody(descendant.Identity());
        return true;
      });
    }
  }
  RemoveAt(static_cast<size_t>(index));
}

void TActionList::SaveHeaders(INameValueTree& tree, const INameValueNodePtr& node) {
  for (const TItemPtr& item : items_) {
    INameValueNodePtr header = tree.CreateNode();
    node->AddNode(header);
    PutData(tree, header, kClassIdPair, item->ClassID().Bytes.data(), item->ClassID().Bytes.size());
    item->SaveHeaderTree(tree, header, true);
  }
}

template <class Load>
void TActionList::LoadNodes(INameValueTree& tree, const INameValueNodePtr& node, Load load) {
  // One update covers the whole batch, so the manager rebuilds once at the end, or once on failure
  // before the error goes on.
  BeginUpdate();
  try {
    for (size_t i = 0; i < node->NodeCount(); ++i) {
      const INameValueNodePtr child = node->GetNode(i);
      const INameValuePairPtr classId = child->FindPair(kClassIdPair);
      TGuid guid;
      // A node without a ClassID of the right size is skipped, not loaded as an unknown action.
      if (!classId || classId->GetSize() != guid.Bytes.size()) continue;
      classId->GetData(guid.Bytes.data());
      // A class this build doesn't know is kept as it was stored, so that saving loses nothing.
      const TActionClass* actionClass = ItemClasses().LookupClass(guid);
      TAction& item =
          Add(actionClass ? actionClass->Create() : std::make_unique<TActionUnknown>(guid));
      load(item, child);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TActionList::LoadHeaders(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadNodes(tree, node, [&](TAction& item, const INameValueNodePtr& child) {
    item.LoadHeaderTree(tree, child, true);
  });
}

void TActionList::SaveFull(INameValueTree& tree, const INameValueNodePtr& node) {
  for (const TItemPtr& item : items_) {
    INameValueNodePtr full = tree.CreateNode();
    node->AddNode(full);
    PutData(tree, full, kClassIdPair, item->ClassID().Bytes.data(), item->ClassID().Bytes.size());
    item->SaveFull(tree, full);
  }
}

void TActionList::LoadFull(INameValueTree& tree, const INameValueNodePtr& node) {
  LoadNodes(tree, node, [&](TAction& item, const INameValueNodePtr& child) { item.LoadFull(tree, child); });
}

void TActionList::CopyFrom(TActionList& source) {
  // A round trip through the full form; TAction::LoadFull gives every copy a new identity and
  // marks it modified.
  TBinaryNameValueTree copy;
  source.SaveFull(copy, copy.GetRoot());
  LoadFull(copy, copy.GetRoot());
}

void TActionList::SendEvent(int32_t event, int32_t a, int32_t b) {
  ForEach([&](TAction& item) {
    // Only std::exception is caught and reported; the walk then goes on to the next action.
    try {
      item.HandleEvent(event, a, b);
    } catch (const std::exception& error) {
      ReportActionError(error);
    }
    return true;
  });
}

std::vector<TSelectorEntry> TActionList::BuildMenuItems(bool compact) const {
  std::vector<TSelectorEntry> entries;
  // Only this list's own actions are listed; an action without kTriggered is left out.
  for (const TItemPtr& item : items_)
    if (item->Capabilities() & kTriggered) entries.push_back(item->CreateSelectorEntry(compact));
  return entries;
}

// ---- the most-used list ----

void TMostUsedList::AfterInsert() {
  while (Count() > kCapacity) RemoveAt(Count() - 1);
}

// ---- the class registry ----

void TActionClassManager::RegisterClass(const TActionClass& actionClass) { classes_.push_back(&actionClass); }

const TActionClass* TActionClassManager::LookupClass(const TGuid& classId) const {
  // Searched from the newest registration, so a class registered later under the same identity
  // replaces an earlier one.
  for (auto it = classes_.rbegin(); it != classes_.rend(); ++it)
    if ((*it)->ClassID == classId) return *it;
  return nullptr;
}

TActionClassManager& ItemClasses() {
  // Initialised once on first call, with the category type registered before any other type can
  // be.
  static TActionClassManager registry = [] {
    TActionClassManager classes;
    classes.RegisterClass(TActionCategory::StaticClass());
    return classes;
  }();
  return registry;
}

}  // namespace quillora
