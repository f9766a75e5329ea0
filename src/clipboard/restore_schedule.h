#pragma once
// When the user's clipboard comes back after the program pasted through it. The run of the
// action does not wait for it: the restore is due once the target has read the program's
// content (the clipboard asks the program to render it) and the paste keys are out, or at
// the latest a bound after the paste keys, for a target that never reads. A paste that
// begins while a restore is pending keeps the backup already taken, which is the user's
// content, not the earlier paste's. Time is passed in, in milliseconds.
#include <cstdint>
#include <optional>

namespace quillora {

class TClipboardRestoreSchedule {
 public:
  static constexpr uint32_t kMaxWaitMilliseconds = 500;

  enum class TBackup {
    Take,  // copy the clipboard now: it holds the user's content
    Keep   // the pending backup already holds the user's content
  };

  // A paste begins. stillOurs: the clipboard still holds what the program put there for the
  // pending paste (when one is pending); if the user copied since, that copy is the one to
  // keep and the pending restore is dropped.
  TBackup BeginPaste(bool stillOurs);
  // The paste keys were handled by the target: the restore waits for the read, at most the bound.
  void PasteKeysSent(uint64_t now);
  // The target read the program's content.
  void ContentRead(uint64_t now);
  // The paste went wrong before its keys: the restore is due at once.
  void PasteAbandoned(uint64_t now);

  bool Pending() const { return state_ != TState::Idle; }
  // Milliseconds until the restore is due, 0 when it is due now; nothing while no restore is
  // waiting (none pending, or the paste keys not yet out).
  std::optional<uint32_t> DueIn(uint64_t now) const;
  // The restore was done or given up.
  void Done();

 private:
  enum class TState { Idle, Pasting, Waiting };
  TState state_ = TState::Idle;
  bool read_ = false;
  uint64_t deadline_ = 0;
};

}  // namespace quillora
