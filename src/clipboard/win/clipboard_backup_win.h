#pragma once
// The user's clipboard kept aside while the program pastes through it, and given back.
// Pasting code uses the guard below; the steps themselves are for it and its tests.
#include <windows.h>
#include <objidl.h>

#include "framework/win/com.h"

namespace quillora {

class TClipboardBackup {
 public:
  // Copies every format the clipboard holds as memory. False when the clipboard could not
  // be copied; there is then no backup, and the caller should not replace the content.
  bool Backup();
  // To be called once the program has put its own content on the clipboard (or tried to):
  // the content a later Restore may replace.
  void NoteOwnContent();
  // Puts the copy back, marked so clipboard tools don't store it again, provided the
  // clipboard still holds the program's content: something the user copied meanwhile stays.
  // The copy is forgotten either way.
  void Restore();
  // As Restore, but without waiting: false when another program holds the clipboard open,
  // and the copy is kept for another try (the caller serves its messages meanwhile, since
  // the holder may be waiting for this thread to render a format it offered).
  bool TryRestore();
  bool HasBackup() const { return static_cast<bool>(copy_); }
  // Whether the clipboard still holds the content noted as the program's own.
  bool StillOwnContent() const;

 private:
  void Forget();

  TComPtr<IDataObject> copy_;
  DWORD backupSequence_ = 0;
  DWORD ownSequence_ = 0;
  bool ownNoted_ = false;
  bool marked_ = false;
};

// The user's clipboard kept aside for the guard's life: copied when the guard starts, given
// back when it ends, however the paste between them ended.
class TClipboardBackupGuard {
 public:
  TClipboardBackupGuard() { saved_ = backup_.Backup(); }
  // Gives the copy back if Restore did not; a failure then is reported to the debugger only,
  // since the error that ended the paste is the one the user must see.
  ~TClipboardBackupGuard();
  TClipboardBackupGuard(const TClipboardBackupGuard&) = delete;
  TClipboardBackupGuard& operator=(const TClipboardBackupGuard&) = delete;

  // False when the clipboard could not be copied: the caller should not replace the content.
  bool Saved() const { return saved_; }
  // Puts the program's content on the clipboard with write. Whatever write did, even failing
  // after it emptied the clipboard, the clipboard then holds the program's content, which
  // the user's copy replaces.
  template <class Write>
  void PutOwnContent(Write&& write) {
    struct TNote {
      TClipboardBackup& backup;
      ~TNote() { backup.NoteOwnContent(); }
    } note{backup_};
    write();
  }
  // Gives the copy back now; throws when the system refuses it.
  void Restore() { backup_.Restore(); }

 private:
  TClipboardBackup backup_;
  bool saved_ = false;
};

}  // namespace quillora
