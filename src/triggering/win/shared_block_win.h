#pragma once
// The program's side of the block it shares with the hook library: the notice window, the
// reporting switches and the watched shortcut lists.
#include <windows.h>

#include <cstdint>

#include "framework/win/owners.h"
#include "triggering/action_manager.h"

namespace quillora {

// Every access takes the block's mutex for at most kBlockProgramWaitMs. When the mutex can't
// be had in that time the access throws quillora::Exception and the block stays as it was:
// a holder that hangs must not hang the program too.
class TSharedBlock : public IShortcutRegistry {
 public:
  // Opens the block, or creates it (zero-filled, with this process as its creator and both
  // reporting switches on). Both kernel objects grant access to the current user only.
  TSharedBlock();
  TSharedBlock(const TSharedBlock&) = delete;
  TSharedBlock& operator=(const TSharedBlock&) = delete;
  ~TSharedBlock() = default;

  bool Created() const { return created_; }

  void SetNoticeWindow(HWND window);
  HWND NoticeWindow() const;
  // Each returns the switch's previous value.
  bool SetKeyboardReporting(bool on);
  bool SetMouseReporting(bool on);
  // While on, the hook holds the user's keys back after a character that ends a word until
  // the program has handled it (auto-correct may retype the word).
  void SetHoldAfterWordEnd(bool on);
  bool KeyboardReporting() const;
  bool MouseReporting() const;
  uint32_t CreatorProcessId() const;

  // IShortcutRegistry: rewrites the three lists whole and bumps their generation, which tells
  // the hook thread to copy them again.
  void WriteShortcuts(const TWatchedShortcuts& shortcuts) override;

  HANDLE MappingHandle() const { return mapping_.Get(); }
  HANDLE MutexHandle() const { return mutex_.Get(); }

 private:
  uint32_t Read(size_t offset) const;
  void Write(size_t offset, uint32_t value);
  bool Exchange(size_t offset, bool on, const char* operation);

  TOwnedHandle mutex_;
  TOwnedHandle mapping_;
  TMappedView view_;
  bool created_ = false;
};

}  // namespace quillora
