/*
 * A mutex-guarded list of entries. Add and Clear call the change handler only after the lock is
 * released, so the handler can read the list back without deadlocking on the non-recursive mutex.
 */
#include "scripting/script_errors.h"

namespace quillora {

void TScriptEngineErrorList::Add(WideString text, int32_t line, int32_t pos, TScriptErrorKind kind) {
  {
    std::lock_guard guard(lock_);
    entries_.push_back(TScriptEngineError{line, pos, std::move(text), kind});
  }
  Signal(TErrorListChange::Appended);
}

void TScriptEngineErrorList::Clear() {
  {
    std::lock_guard guard(lock_);
    entries_.clear();
  }
  Signal(TErrorListChange::Cleared);
}

void TScriptEngineErrorList::Assign(const TScriptEngineErrorList& other) {
  if (&other == this) return;
  // Takes a snapshot of the other list first. Clear then signals Cleared once, and each re-added
  // entry signals Appended.
  const std::vector<TScriptEngineError> copy = other.Entries();
  Clear();
  for (const auto& entry : copy) Add(entry.Text, entry.Line, entry.Pos, entry.Kind);
}

size_t TScriptEngineErrorList::Count() const {
  std::lock_guard guard(lock_);
  return entries_.size();
}

TScriptEngineError TScriptEngineErrorList::Entry(size_t index) const {
  std::lock_guard guard(lock_);
  // at raises std::out_of_range for an index past the end.
  return entries_.at(index);
}

std::vector<TScriptEngineError> TScriptEngineErrorList::Entries() const {
  std::lock_guard guard(lock_);
  return entries_;
}

bool TScriptEngineErrorList::HasErrors() const {
  std::lock_guard guard(lock_);
  for (const auto& entry : entries_)
    if (entry.Kind != TScriptErrorKind::Message) return true;
  return false;
}

void TScriptEngineErrorList::SetOnChange(TChangeHandler handler) {
  std::lock_guard guard(lock_);
  onChange_ = std::move(handler);
}

void TScriptEngineErrorList::Signal(TErrorListChange change) {
  TChangeHandler handler;
  {
    std::lock_guard guard(lock_);
    // The handler is copied under the lock and called outside it, so a SetOnChange from another
    // thread can't replace it while it runs.
    handler = onChange_;
  }
  if (handler) handler(*this, change);
}

}  // namespace quillora
