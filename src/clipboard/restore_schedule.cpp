/*
 * A state machine (Idle, Pasting, Waiting) that turns paste events into a restore deadline;
 * callers pass the current time and poll DueIn.
 */
#include "clipboard/restore_schedule.h"

namespace quillora {

TClipboardRestoreSchedule::TBackup TClipboardRestoreSchedule::BeginPaste(bool stillOurs) {
  // Keep only while a restore is pending and the clipboard still holds the program's content.
  const bool keep = state_ != TState::Idle && stillOurs;
  state_ = TState::Pasting;
  read_ = false;
  return keep ? TBackup::Keep : TBackup::Take;
}

void TClipboardRestoreSchedule::PasteKeysSent(uint64_t now) {
  if (state_ != TState::Pasting) return;
  state_ = TState::Waiting;
  // A read before the keys makes the restore due at once; otherwise keys at 1000 give a deadline
  // of 1500.
  deadline_ = read_ ? now : now + kMaxWaitMilliseconds;
}

void TClipboardRestoreSchedule::ContentRead(uint64_t now) {
  if (state_ == TState::Pasting) read_ = true;
  // A read after the keys went out: due at once, never later than the bound.
  if (state_ == TState::Waiting && now < deadline_) deadline_ = now;
}

void TClipboardRestoreSchedule::PasteAbandoned(uint64_t now) {
  if (state_ == TState::Idle) return;
  state_ = TState::Waiting;
  deadline_ = now;
}

std::optional<uint32_t> TClipboardRestoreSchedule::DueIn(uint64_t now) const {
  if (state_ != TState::Waiting) return std::nullopt;
  return now >= deadline_ ? 0u : static_cast<uint32_t>(deadline_ - now);
}

void TClipboardRestoreSchedule::Done() {
  state_ = TState::Idle;
  read_ = false;
}

}  // namespace quillora
