#pragma once
// Lists of actions. A list that owns its actions is part of the action tree (the manager's
// root and every action's children) and keeps the manager's indexes up to date; a list
// that doesn't own them is a view (the most-used list, lookup results).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "actions/action_item.h"

namespace quillora {

class TActionList {
 public:
  TActionList(IActionManager* manager, bool ownsItems);
  virtual ~TActionList();
  TActionList(const TActionList&) = delete;
  TActionList& operator=(const TActionList&) = delete;

  bool OwnsItems() const { return ownsItems_; }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  TAction& operator[](size_t index) const { return *items_.at(index); }
  // The position of the action, or -1.
  ptrdiff_t IndexOf(const TAction& item) const;

  // An owning list takes the action over; a view only refers to it.
  TAction& Add(std::unique_ptr<TAction> item);
  void AddReference(TAction& item);
  void InsertReference(size_t index, TAction& item);
  // Removes without deleting stored bodies; an owning list frees the action.
  void RemoveAt(size_t index);
  void Remove(const TAction& item);
  // Takes the action out of an owning list and hands it over (for moving actions).
  std::unique_ptr<TAction> Extract(size_t index);
  // Moves the action at `from` to the position `to` (both within the list).
  void Move(size_t from, size_t to);
  void Clear();

  IActionManager* Manager() const;
  TAction* OwnerAction() const { return ownerAction_; }

  // Index rebuilding waits while updates are open; nestable.
  void BeginUpdate();
  void EndUpdate();

  // Depth first, each action before its children; stops when the visitor returns false.
  bool ForEach(const std::function<bool(TAction&)>& visitor) const;
  size_t CountAll() const;
  size_t CountModified() const;
  size_t CountOfClass(const TActionClass& actionClass) const;

  // Deletes the action with its subtree and their stored bodies; an index below 0 does nothing.
  void DeleteAction(ptrdiff_t index);

  // The index form: one header node per action, children under "ss".
  void SaveHeaders(INameValueTree& tree, const INameValueNodePtr& node);
  void LoadHeaders(INameValueTree& tree, const INameValueNodePtr& node);
  // The self-contained copy form: headers and bodies, children under "Children".
  void SaveFull(INameValueTree& tree, const INameValueNodePtr& node);
  void LoadFull(INameValueTree& tree, const INameValueNodePtr& node);
  // Appends copies (new identities, bodies loaded and modified) of the source's actions.
  void CopyFrom(TActionList& source);

  // The selector entries of this list's triggered actions (children are not descended into).
  std::vector<TSelectorEntry> BuildMenuItems(bool compact) const;

  // Every action of the subtree gets the event; one failing is reported and the walk goes on.
  void SendEvent(int32_t event, int32_t a, int32_t b);

 protected:
  // Called after the list changed (owning lists only).
  void Changed();
  virtual void AfterInsert() {}

 private:
  friend class TAction;
  template <class Load>
  void LoadNodes(INameValueTree& tree, const INameValueNodePtr& node, Load load);

  // Frees the action only when the list owns it.
  struct TItemRelease {
    bool owns = true;
    void operator()(TAction* item) const {
      if (owns) std::default_delete<TAction>()(item);
    }
  };
  using TItemPtr = std::unique_ptr<TAction, TItemRelease>;

  void Insert(size_t index, TItemPtr item);

  IActionManager* manager_;
  bool ownsItems_;
  int updateDepth_ = 0;
  TAction* ownerAction_ = nullptr;
  std::vector<TItemPtr> items_;
};

// The most-used actions, at most ten; never owns them. The manager decides their order.
class TMostUsedList : public TActionList {
 public:
  static constexpr size_t kCapacity = 10;
  TMostUsedList() : TActionList(nullptr, false) {}

 protected:
  void AfterInsert() override;
};

// The registered action types; one per process.
class TActionClassManager {
 public:
  void RegisterClass(const TActionClass& actionClass);
  // The last registered class with that identity, or none.
  const TActionClass* LookupClass(const TGuid& classId) const;

 private:
  std::vector<const TActionClass*> classes_;
};

// The single registry; the category type is registered when it is first used.
TActionClassManager& ItemClasses();

}  // namespace quillora
