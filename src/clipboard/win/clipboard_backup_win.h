#pragma once
// The user's clipboard kept aside while the program pastes through it, and given back.
#include <windows.h>
#include <objidl.h>

#include "framework/win/com.h"

namespace quillora {

class TCliboardBackup {
 public:
  // The process's backup; all pasting runs on the main thread.
  static TCliboardBackup& Instance();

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
  bool HasBackup() const { return static_cast<bool>(copy_); }

 private:
  void Forget();

  TComPtr<IDataObject> copy_;
  DWORD backupSequence_ = 0;
  DWORD ownSequence_ = 0;
  bool ownNoted_ = false;
};

}  // namespace quillora
