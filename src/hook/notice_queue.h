#pragma once
// The queue of notices between the hook thread and the program, inside the program's own
// process. The hook thread pushes, the program takes; both hold one lock of the library's
// around each call. Nothing here allocates or waits, so the low-level hook stays quick.
//
// When the program falls so far behind that the queue is full, new notices are lost. The
// program then gets a reset notice in their place, ahead of the next notice that fits (or
// at the end of what it takes): characters typed before and after the gap never join into
// one command.
#include <array>
#include <cstddef>
#include <cstdint>

#include "hook/hook_protocol.h"

namespace quillora {

template <size_t Capacity>
class TNoticeQueue {
  static_assert(Capacity >= 2, "a lost notice needs room for its reset and the next notice");

 public:
  // False when the notice was lost (the queue is full).
  bool Push(const TNoticeRecord& notice) {
    if (lost_) {
      if (count_ + 2 > Capacity) return false;
      Put(TNoticeRecord{kNoticeReset, 0, 0});
      lost_ = false;
    }
    if (count_ == Capacity) {
      lost_ = true;
      return false;
    }
    Put(notice);
    return true;
  }

  // Moves at most room of the oldest notices to out, in order; their number.
  size_t Take(TNoticeRecord* out, size_t room) {
    size_t taken = 0;
    for (; taken < room && count_ > 0; ++taken) {
      out[taken] = records_[head_];
      head_ = (head_ + 1) % Capacity;
      --count_;
    }
    if (taken < room && count_ == 0 && lost_) {
      out[taken++] = TNoticeRecord{kNoticeReset, 0, 0};
      lost_ = false;
    }
    return taken;
  }

  size_t Count() const { return count_; }
  static constexpr size_t MaxCount() { return Capacity; }

 private:
  void Put(const TNoticeRecord& notice) {
    records_[(head_ + count_) % Capacity] = notice;
    ++count_;
  }

  std::array<TNoticeRecord, Capacity> records_{};
  size_t head_ = 0;
  size_t count_ = 0;
  bool lost_ = false;
};

// What the hook library holds: room for a couple of thousand keys typed while the program is
// busy (a key gives a key-down and a character notice).
inline constexpr size_t kNoticeQueueCapacity = 4096;

}  // namespace quillora
