#pragma once
// The system clipboard: opening it, reading its formats through OLE, writing formats and
// whole snapshots, and the marker that keeps the program's own writes out of clipboard tools.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "clipboard/clipboard_formats.h"
#include "clipboard/clipboard_snapshot.h"
#include "framework/exception.h"

namespace quillora {

class EClipboardError : public Exception {
 public:
  using Exception::Exception;
};

// Plugs the system's format names and registrations into the format naming. Called at
// start-up, before anything asks for a registered format's id.
void InstallSystemFormatNames();

// OLE on the calling thread (single-threaded apartment), once, until the thread ends.
void EnsureOleInitialized();

// The hidden window of this process that owns what the program puts on the clipboard.
HWND ClipboardOwnerWindow();

// The clipboard held open by this thread for the object's life. Another program may hold
// it for a moment (clipboard tools read every change), so opening retries briefly.
class TClipboardSession {
 public:
  TClipboardSession() = default;
  ~TClipboardSession();
  TClipboardSession(const TClipboardSession&) = delete;
  TClipboardSession& operator=(const TClipboardSession&) = delete;

  // False when the clipboard stayed busy.
  bool TryOpen();
  // Throws EClipboardError saying why the clipboard could not be opened.
  void Open();
  bool IsOpen() const { return open_; }
  // Whether a session of this thread has the clipboard open now.
  static bool OpenOnThisThread();

 private:
  bool open_ = false;
};

// Format-level transfers. The first two need the clipboard open (a TClipboardSession);
// the Copy forms open it themselves unless this thread has it open already.
void GetFromClipboard(TClipboardFormat& format);
void PutToClipboard(const TClipboardFormat& format);
void LoadFromGlobal(TClipboardFormat& format, HGLOBAL block);
void CopyFromClipboard(TClipboardFormat& format);
void CopyToClipboard(const TClipboardFormat& format);

// The format's bytes from the clipboard this thread has open; none when the format is not
// held as memory (bitmaps, palettes, metafiles) or isn't there.
std::optional<std::vector<uint8_t>> ReadOpenClipboardFormat(UINT format);
// The byte count of that format (GlobalSize of its handle), without copying a byte; none
// when ReadOpenClipboardFormat would give none.
std::optional<size_t> OpenClipboardFormatSize(UINT format);

// Every accepted format the clipboard offers as memory, in the order the clipboard lists
// them; formats that exist only as GDI objects, metafiles or storages are left out. A format
// the OLE data object can't give is read with GetClipboardData. Throws when the clipboard's
// data object can't be had at all.
std::vector<TClipboardBlock> ReadClipboardBlocks(const std::function<bool(UINT format)>& accept);

// Replaces the snapshot's formats with the clipboard's (those it accepts).
void ReadFromClipboard(TSystemClipboard& snapshot);

// Whether clipboard tools, this program's capture included, should ignore the content.
enum class TClipboardWriteKind { UserContent, ProgramOwn };

// Empties the clipboard and puts every format of the snapshot on it, in list order.
void WriteToClipboard(const TSystemClipboard& snapshot, TClipboardWriteKind kind);

// The registered format whose presence tells clipboard tools not to store the content.
UINT ExcludeFromMonitorsFormat();
// Puts the marker on the open clipboard.
void MarkClipboardAsProgramOwn();
// Whether the clipboard's current content carries the marker.
bool ClipboardIsProgramOwn();

// Replaces the clipboard's content with the text as Unicode and ANSI text, marked as the
// program's own. False when the clipboard could not be opened or written; it then holds
// whatever it held before or nothing, never a part of the text.
bool SetClipboardText(WideStringView text);

}  // namespace quillora
