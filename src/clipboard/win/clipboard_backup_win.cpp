/*
 * Copies the clipboard's blocks into an OLE data object, records the clipboard sequence number at
 * backup and again after the program's own write, and puts the copy back through OLE only while
 * the sequence still matches that write. Restore retries TryRestore with short sleeps while
 * another program holds the clipboard open, and the guard's destructor sends a failed restore to
 * the debugger instead of letting it escape.
 */
#include "clipboard/win/clipboard_backup_win.h"

#include <ole2.h>

#include "clipboard/win/clipboard_win.h"
#include "clipboard/win/data_object_win.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr int kRestoreAttempts = 50;
constexpr DWORD kRestoreRetryMilliseconds = 10;

}  // namespace

void TClipboardBackup::Forget() {
  copy_ = nullptr;
  ownNoted_ = false;
  marked_ = false;
}

bool TClipboardBackup::Backup() {
  // A failed backup leaves no copy from an earlier paste behind, so HasBackup is false.
  Forget();
  try {
    // Taken before the read, so a write by the program later always moves the sequence past this
    // value.
    backupSequence_ = GetClipboardSequenceNumber();
    TComPtr<IDataObject> copy = CreateCommonDataObject();
    for (const TClipboardBlock& block : ReadClipboardBlocks([](UINT) { return true; }))
      AddGlobalData(*copy, static_cast<CLIPFORMAT>(block.Format), block.Bytes.data(), block.Bytes.size());
    copy_ = std::move(copy);
    return true;
  } catch (const std::exception&) {
    return false;  // the caller leaves the clipboard alone
  }
}

void TClipboardBackup::NoteOwnContent() {
  ownSequence_ = GetClipboardSequenceNumber();
  ownNoted_ = true;
}

bool TClipboardBackup::StillOwnContent() const {
  // The inequality rejects a note taken when the write never changed the clipboard: the sequence
  // is then still the backup's, the user's content is still there, and nothing is replaced.
  return ownNoted_ && ownSequence_ != backupSequence_ && GetClipboardSequenceNumber() == ownSequence_;
}

void TClipboardBackup::Restore() {
  // The target may still hold the clipboard open while it reads the paste.
  for (int attempt = 0; !TryRestore(); ++attempt) {
    if (attempt >= kRestoreAttempts) {
      Forget();
      CheckHResult(CLIPBRD_E_CANT_OPEN, u"Restoring the clipboard");
    }
    Sleep(kRestoreRetryMilliseconds);
  }
}

bool TClipboardBackup::TryRestore() {
  if (!copy_) return true;
  if (!StillOwnContent()) {
    Forget();
    return true;
  }
  EnsureOleInitialized();
  if (!marked_) {
    const uint32_t zero = 0;
    // Added once per copy: a retry after CLIPBRD_E_CANT_OPEN finds marked_ set and does not add
    // the marker again.
    AddGlobalData(*copy_, static_cast<CLIPFORMAT>(ExcludeFromMonitorsFormat()), &zero, sizeof zero);
    marked_ = true;
  }
  const HRESULT result = OleSetClipboard(copy_.Get());
  // Only a held-open clipboard keeps the copy for another try; any other result forgets it before
  // CheckHResult.
  if (result == CLIPBRD_E_CANT_OPEN) return false;
  Forget();
  CheckHResult(result, u"Restoring the clipboard");
  // Flushing leaves the rendered formats on the clipboard without the data object behind them.
  CheckHResult(OleFlushClipboard(), u"Restoring the clipboard");
  return true;
}

TClipboardBackupGuard::~TClipboardBackupGuard() {
  try {
    backup_.Restore();
  } catch (const std::exception& error) {
    const WideString line = u"Quillora: the clipboard was not given back: " + Utf8ToWide(error.what()) + u"\n";
    OutputDebugStringW(AsWin(line));
  }
}

}  // namespace quillora
