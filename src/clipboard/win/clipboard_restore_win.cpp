#include "clipboard/win/clipboard_restore_win.h"

#include <cstring>
#include <string>

#include "clipboard/win/clipboard_win.h"
#include "framework/exception.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

constexpr UINT_PTR kRestoreTimer = 1;
// While another program holds the clipboard open the restore is tried again on the timer, so
// this thread keeps serving messages (the holder may be waiting for it to render the text).
constexpr UINT kBusyRetryMilliseconds = 20;
constexpr int kBusyRetries = 150;

void PutGlobal(UINT format, const void* data, size_t size) {
  TOwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, size ? size : 1));
  if (!block) throw EClipboardError(u"Out of memory for clipboard data.");
  {
    void* target = GlobalLock(block.Get());
    if (!target) throw EClipboardError(u"Out of memory for clipboard data.");
    if (size) std::memcpy(target, data, size);
    GlobalUnlock(block.Get());
  }
  if (!SetClipboardData(format, block.Get()))
    throw EClipboardError(u"Putting data on the clipboard failed.");
  block.Release();
}

}  // namespace

TDeferredClipboardRestore::TOwnerWindow::TOwnerWindow(TDeferredClipboardRestore& owner) : owner_(owner) {
  Create({L"QvClipboardRestore"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
}

LRESULT TDeferredClipboardRestore::TOwnerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RENDERFORMAT:
      // A program reads the text inside its own clipboard session: put it there.
      if (wParam == CF_UNICODETEXT) owner_.Render();
      return 0;
    case WM_RENDERALLFORMATS:
      // This window goes while it still owns the clipboard: the text stays readable.
      if (OpenClipboard(Handle())) {
        if (GetClipboardOwner() == Handle()) owner_.Render();
        CloseClipboard();
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRestoreTimer) {
        owner_.OnTimer();
        return 0;
      }
      break;
  }
  return TWindow::HandleMessage(message, wParam, lParam);
}

TDeferredClipboardRestore::TDeferredClipboardRestore() : window_(*this) {}

TDeferredClipboardRestore::~TDeferredClipboardRestore() {
  try {
    RestoreNow();
  } catch (const std::exception& error) {
    const WideString line = u"Quillora: the clipboard was not given back: " + Utf8ToWide(error.what()) + u"\n";
    OutputDebugStringW(AsWin(line));
  }
}

bool TDeferredClipboardRestore::Begin() {
  // A restore still waiting for a busy clipboard: the new paste decides about the backup.
  if (busyRetries_ > 0) {
    busyRetries_ = 0;
    KillTimer(window_.Handle(), kRestoreTimer);
  }
  const bool stillOurs = backup_.HasBackup() && backup_.StillOwnContent();
  if (schedule_.BeginPaste(stillOurs) == TClipboardRestoreSchedule::TBackup::Keep) {
    KillTimer(window_.Handle(), kRestoreTimer);
    return true;
  }
  if (backup_.Backup()) return true;
  schedule_.Done();
  return false;
}

bool TDeferredClipboardRestore::PutText(WideStringView text) {
  struct TNote {
    TClipboardBackup& backup;
    ~TNote() { backup.NoteOwnContent(); }
  } note{backup_};
  text_ = WideString(text);
  if (!OpenClipboard(window_.Handle())) return false;
  bool placed = false;
  if (EmptyClipboard()) {
    try {
      // The text is rendered when read (the system makes the ANSI forms from it); the marker
      // is there at once, so clipboard tools leave the content alone without reading it.
      SetClipboardData(CF_UNICODETEXT, nullptr);
      MarkClipboardAsProgramOwn();
      placed = true;
    } catch (const EClipboardError&) {
      EmptyClipboard();
      placed = false;
    }
  }
  offering_ = placed;
  CloseClipboard();
  return placed;
}

void TDeferredClipboardRestore::PutOwnContent(const std::function<void()>& write) {
  struct TNote {
    TClipboardBackup& backup;
    ~TNote() { backup.NoteOwnContent(); }
  } note{backup_};
  offering_ = false;
  write();
}

void TDeferredClipboardRestore::Render() {
  // Asked only while this window owns the clipboard with the text offered.
  if (!offering_) return;
  const bool ours = backup_.StillOwnContent();
  const WideString unicode = text_ + u'\0';
  PutGlobal(CF_UNICODETEXT, unicode.data(), unicode.size() * sizeof(char16_t));
  // Rendering may count as a change of the clipboard: it is still the program's content.
  if (ours) backup_.NoteOwnContent();
  // Who reads: the window that has the clipboard open.
  DWORD readerProcess = 0;
  if (const HWND opener = GetOpenClipboardWindow()) GetWindowThreadProcessId(opener, &readerProcess);
  if (reader_ != 0 && readerProcess != reader_) return;
  if (!lastRead_) lastRead_ = GetTickCount64();
  schedule_.ContentRead(GetTickCount64());
  Reschedule();
}

void TDeferredClipboardRestore::PasteKeysSent() {
  lastRead_ = 0;
  schedule_.PasteKeysSent(GetTickCount64());
  Reschedule();
}

void TDeferredClipboardRestore::Abandon() {
  schedule_.PasteAbandoned(GetTickCount64());
  Reschedule();
}

void TDeferredClipboardRestore::Reschedule() {
  const auto due = schedule_.DueIn(GetTickCount64());
  if (!due) {
    KillTimer(window_.Handle(), kRestoreTimer);
    return;
  }
  // Never on this call's stack: the target may be inside its clipboard session right now.
  SetTimer(window_.Handle(), kRestoreTimer, std::max<UINT>(*due, USER_TIMER_MINIMUM), nullptr);
}

void TDeferredClipboardRestore::OnTimer() {
  if (busyRetries_ > 0) {
    // The clipboard was held open at the last try.
    if (backup_.TryRestore()) return Finish();
    if (--busyRetries_ > 0) return;
    Finish();
    throw EClipboardError(u"Restoring the clipboard failed: another program keeps it open.");
  }
  const auto due = schedule_.DueIn(GetTickCount64());
  if (due && *due > 0) return Reschedule();
  KillTimer(window_.Handle(), kRestoreTimer);
  if (!due) return;
  if (backup_.TryRestore()) return Finish();
  busyRetries_ = kBusyRetries;
  SetTimer(window_.Handle(), kRestoreTimer, kBusyRetryMilliseconds, nullptr);
}

void TDeferredClipboardRestore::Finish() {
  schedule_.Done();
  offering_ = false;
  busyRetries_ = 0;
  KillTimer(window_.Handle(), kRestoreTimer);
  lastRestore_ = GetTickCount64();
}

void TDeferredClipboardRestore::RestoreNow() {
  if (!schedule_.Pending()) return;
  Finish();
  backup_.Restore();
}

}  // namespace quillora
