#pragma once
// The user's keys held back while the program types, erases or pastes on its own, and sent
// again in their order afterwards, so that none is lost and none lands inside the program's
// text.
//
// A hold starts when the hook queues a notice the program answers with input of its own (the
// trigger shortcut, a character that ends a word while auto-correct is on). The program takes
// the notices in order and counts those that started a hold; once its own input is out it
// releases the holds up to that count. A hold it did not take yet (a later trigger) stays.
//
// While a hold lasts, and while held keys are still waiting to go out again, every key of
// the user joins the queue. The held keys go out one at a time: the next one only after the
// hook saw the previous one come back, since that one may start a new hold (a second command
// and its trigger typed ahead).
//
// Nothing here allocates, waits or knows the system: the hook thread holds its own lock
// around each call and passes the time in milliseconds (the system's tick count).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillora {

// One key transition as the low-level hook saw it.
struct THeldKey {
  uint32_t virtualKey = 0;
  uint32_t scanCode = 0;
  uint32_t flags = 0;  // the hook's flags (extended key)
  bool up = false;
  bool operator==(const THeldKey&) const = default;
};

// Whether a typed character ends a word for auto-correct: the character processor's rule.
constexpr bool EndsWord(uint32_t c) {
  const bool word = c >= 128 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  return c < 128 && !word && c != 8 && c != 27;
}

template <size_t Capacity>
class TKeyHoldBack {
 public:
  // A hold is given up after this long without a release (a program that stopped answering
  // must not keep the keyboard); a key sent again that never came back is given up sooner.
  static constexpr uint32_t kMaxHoldMilliseconds = 5000;
  static constexpr uint32_t kMaxReplayMilliseconds = 500;

  // A notice that starts a hold was queued.
  void StartHold(uint32_t now) {
    if (!Holding()) holdStart_ = now;
    ++started_;
  }
  // The program has handled the first `handled` hold-starting notices it took.
  void ReleaseUpTo(uint32_t handled) {
    if (static_cast<int32_t>(handled - released_) > 0) released_ = handled;
    if (static_cast<int32_t>(released_ - started_) > 0) released_ = started_;
  }
  // Every hold ends (the hooks go, or the program stopped answering).
  void ReleaseAll() { released_ = started_; }
  bool Holding() const { return released_ != started_; }

  // A key of the user: true when it joins the queue (the hook swallows it), false when it
  // may pass now. A full queue lets keys pass rather than lose them.
  bool Offer(const THeldKey& key) {
    if (!Holding() && count_ == 0 && !inFlight_) return false;
    if (count_ == Capacity) return false;
    keys_[(first_ + count_) % Capacity] = key;
    ++count_;
    return true;
  }

  // The next key to send again, when no hold lasts and the previous one came back.
  std::optional<THeldKey> NextToSend(uint32_t now) {
    if (Holding() || inFlight_ || count_ == 0) return std::nullopt;
    const THeldKey key = keys_[first_];
    first_ = (first_ + 1) % Capacity;
    --count_;
    inFlight_ = true;
    sentAt_ = now;
    return key;
  }
  // The hook saw a key that was sent again.
  void Returned() { inFlight_ = false; }

  // Gives up a hold or a sent key that took too long; true when keys may go out now.
  bool Expire(uint32_t now) {
    if (Holding() && now - holdStart_ >= kMaxHoldMilliseconds) ReleaseAll();
    if (inFlight_ && now - sentAt_ >= kMaxReplayMilliseconds) inFlight_ = false;
    return !Holding() && !inFlight_ && count_ > 0;
  }

  size_t Waiting() const { return count_; }

 private:
  std::array<THeldKey, Capacity> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
  uint32_t started_ = 0;
  uint32_t released_ = 0;
  uint32_t holdStart_ = 0;
  bool inFlight_ = false;
  uint32_t sentAt_ = 0;
};

}  // namespace quillora
