#pragma once
// A list of objects shared between threads: every step runs under the list's lock, and a
// caller can hold that lock across several steps. An owning list frees its objects; a
// referencing one only points at objects someone else frees. Which it is is fixed by type.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace quillora {

enum class TListOwnership { Owning, Referencing };

template <class T, TListOwnership Ownership = TListOwnership::Owning>
class TSyncObjectList {
 public:
  // What Add takes: the object itself for an owning list, a pointer for a referencing one.
  using TEntry = std::conditional_t<Ownership == TListOwnership::Owning, std::unique_ptr<T>, T*>;

  TSyncObjectList() = default;
  virtual ~TSyncObjectList() = default;
  TSyncObjectList(const TSyncObjectList&) = delete;
  TSyncObjectList& operator=(const TSyncObjectList&) = delete;

  // Appends the object and answers it; a null object is refused.
  virtual T& Add(TEntry object) {
    if (!object) throw std::invalid_argument("A null object can't be added to a list.");
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    T& added = *object;
    items_.push_back(std::move(object));
    return added;
  }
  // Takes the object out (an owning list frees it); false when it is not in the list.
  bool Remove(const T* object) {
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    const auto found = std::find_if(items_.begin(), items_.end(), [&](const TEntry& entry) { return &*entry == object; });
    if (found == items_.end()) return false;
    items_.erase(found);
    return true;
  }
  size_t Count() const {
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    return items_.size();
  }
  T& Items(size_t index) const {
    const std::lock_guard<std::recursive_mutex> guard(lock_);
    if (index >= items_.size()) throw std::out_of_range("List index out of bounds.");
    return *items_[index];
  }

  // Holds the lock across several steps (the steps above take it again: it is recursive).
  void Lock() const { lock_.lock(); }
  void Unlock() const { lock_.unlock(); }
  [[nodiscard]] std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock(lock_); }

 private:
  mutable std::recursive_mutex lock_;
  std::vector<TEntry> items_;
};

}  // namespace quillora
