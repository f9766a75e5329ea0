#pragma once
// Pasting through the clipboard without making anyone wait for the user's clipboard to come
// back: the user's content is copied aside, the program's text is offered by delayed
// rendering (so the program learns when the target reads it), and the user's content is put
// back later on this thread's timer, once the target has read the text and the paste keys
// are out, or a bound after the keys for a target that never reads. Only while the
// clipboard still holds the program's content: a copy the user made meanwhile stays.
//
// A paste that begins while a restore is pending keeps the backup it has: that is the
// user's content, the clipboard holds only the earlier paste's text.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "clipboard/restore_schedule.h"
#include "clipboard/win/clipboard_backup_win.h"
#include "framework/wide_string.h"
#include "framework/win/window_win.h"

namespace quillora {

class TDeferredClipboardRestore {
 public:
  TDeferredClipboardRestore();
  // A restore still pending is done now.
  ~TDeferredClipboardRestore();
  TDeferredClipboardRestore(const TDeferredClipboardRestore&) = delete;
  TDeferredClipboardRestore& operator=(const TDeferredClipboardRestore&) = delete;

  // A paste begins: false when the user's clipboard could not be copied aside, and the
  // caller must then not replace it.
  bool Begin();
  // Offers the text on the clipboard, rendered when a program reads it. False when the
  // clipboard could not be written; it then holds what it held or nothing.
  bool PutText(WideStringView text);
  // Puts content written by the caller on the clipboard (written at once: no read is seen).
  void PutOwnContent(const std::function<void()>& write);
  // The program the paste keys go to: only its read of the text counts (clipboard tools, the
  // system's own bridges to other clipboards, may read it first). 0: any reader counts.
  void ExpectReader(DWORD processId) { reader_ = processId; }
  // The paste keys were handled by the target.
  void PasteKeysSent();
  // The paste went wrong: the user's clipboard comes back at once.
  void Abandon();
  // Gives the user's clipboard back now, when a restore is pending.
  void RestoreNow();

  bool Pending() const { return schedule_.Pending(); }
  // Times of the last paste, in GetTickCount64 milliseconds (0 when not yet): the target's
  // first read of the text, and the moment the user's clipboard was back.
  uint64_t LastReadTime() const { return lastRead_; }
  uint64_t LastRestoreTime() const { return lastRestore_; }

 private:
  class TOwnerWindow : public TWindow {
   public:
    explicit TOwnerWindow(TDeferredClipboardRestore& owner);

   protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    TDeferredClipboardRestore& owner_;
  };

  void Render();
  void Reschedule();
  void OnTimer();
  void Finish();

  TClipboardBackup backup_;
  TClipboardRestoreSchedule schedule_;
  TOwnerWindow window_;
  WideString text_;
  bool offering_ = false;
  DWORD reader_ = 0;
  // Tries left while the clipboard is held open by another program.
  int busyRetries_ = 0;
  uint64_t lastRead_ = 0;
  uint64_t lastRestore_ = 0;
};

}  // namespace quillora
