/*
 * Wraps the Win32 clipboard for the program: opening it with retries from a per-thread hidden
 * owner window, reading its formats through OLE's data object with a GetClipboardData fallback,
 * and writing format blocks as moveable global memory. TClipboardSession keeps a per-thread count
 * of open sessions so the Copy helpers reuse a clipboard this thread already has open instead of
 * opening it again. Every write goes through PutBytes, which hands a block to the system only once
 * SetClipboardData accepts it. The program-own marker is a registered format whose presence alone
 * is tested, and SetClipboardText combines these to put text as a whole or leave the clipboard
 * empty.
 */
#include "clipboard/win/clipboard_win.h"

#include <ole2.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "framework/win/com.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "framework/win/window_win.h"

namespace quillora {
namespace {

// Registered by ExcludeFromMonitorsFormat; registering the same name gives the same id in every
// process.
constexpr char kExcludeFromMonitorsName[] = "ExcludeClipboardContentFromMonitorProcessing";

// Brief: clipboard tools hold the clipboard for a few milliseconds after each change.
constexpr int kOpenAttempts = 20;
// With 20 attempts and 5 ms between them, TryOpen gives up after 19 sleeps, about 95 ms.
constexpr DWORD kOpenRetryMilliseconds = 5;

// Count of this thread's sessions that have the clipboard open; it is thread_local because a
// clipboard is opened per thread, and OpenOnThisThread reads it to avoid a nested OpenClipboard.
thread_local int openSessions = 0;

// Formats whose clipboard handle is not a memory block (bitmaps, palettes, metafiles).
bool IsHandleFormat(UINT format) { return FormatHeldAsHandle(static_cast<int32_t>(format)); }

// Moveable and shareable, as the clipboard wants; throws when memory is short.
TOwnedGlobal AllocateClipboardBlock(size_t size) {
  // At least one byte is asked for, so an empty format still gets a block that can be locked.
  TOwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size ? size : 1));
  if (!block) throw EClipboardError(u"Out of memory for clipboard data.");
  return block;
}

// Copies the bytes while the block is locked, so the copy outlives the handle; none when the block
// can't be locked.
std::optional<std::vector<uint8_t>> GlobalBytes(HGLOBAL block) {
  TGlobalLock lock(block);
  if (!lock.Data()) return std::nullopt;
  const auto* bytes = static_cast<const uint8_t*>(lock.Data());
  return std::vector<uint8_t>(bytes, bytes + lock.Size());
}

// The size comes from seeking to the end, then the position is set back to the start, because a
// medium's stream may arrive at any position.
std::optional<std::vector<uint8_t>> StreamBytes(IStream& stream) {
  ULARGE_INTEGER end{};
  if (FAILED(stream.Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end))) return std::nullopt;
  // The size must fit size_t before a vector of that length is made.
  if (end.QuadPart > SIZE_MAX || FAILED(stream.Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr))) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(end.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    // Read takes a ULONG count, so at most 1 << 30 bytes go per call; a 3 GiB stream takes three
    // reads.
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(bytes.size() - done, 1u << 30));
    ULONG read = 0;
    // A zero-byte read before the end means the stream is shorter than the seek said; without this
    // check the loop would never end.
    if (FAILED(stream.Read(bytes.data() + done, chunk, &read)) || read == 0) return std::nullopt;
    done += read;
  }
  return bytes;
}

// Owns the STGMEDIUM that GetData fills and frees it with ReleaseStgMedium on every return path of
// ReadFromDataObject.
class TStorageMedium {
 public:
  TStorageMedium() = default;
  ~TStorageMedium() { ReleaseStgMedium(&medium_); }
  TStorageMedium(const TStorageMedium&) = delete;
  TStorageMedium& operator=(const TStorageMedium&) = delete;
  STGMEDIUM* Put() { return &medium_; }
  const STGMEDIUM& Get() const { return medium_; }

 private:
  // Zero-initialised, so releasing a medium GetData never filled does nothing.
  STGMEDIUM medium_{};
};

// The format's data from the OLE data object; none when it can't be had as memory.
std::optional<std::vector<uint8_t>> ReadFromDataObject(IDataObject& data, FORMATETC entry) {
  TStorageMedium medium;
  if (FAILED(data.GetData(&entry, medium.Put()))) return std::nullopt;
  // Only memory and stream media become bytes; other media give none.
  switch (medium.Get().tymed) {
    case TYMED_HGLOBAL:
      return GlobalBytes(medium.Get().hGlobal);
    case TYMED_ISTREAM:
      return medium.Get().pstm ? StreamBytes(*medium.Get().pstm) : std::nullopt;
    default:
      return std::nullopt;
  }
}

// The block stays owned by TOwnedGlobal until SetClipboardData accepts it, so any throw before
// that frees it.
void PutBytes(UINT format, const void* data, size_t size) {
  TOwnedGlobal block = AllocateClipboardBlock(size);
  {
    TGlobalLock lock(block.Get());
    if (!lock.Data()) throw EClipboardError(u"Out of memory for clipboard data.");
    if (size) std::memcpy(lock.Data(), data, size);
  }
  if (!SetClipboardData(format, block.Get()))
    throw EClipboardError(u"Putting data on the clipboard failed: " + SystemErrorText(GetLastError()));
  // After SetClipboardData succeeds the system owns the block, so it is let go rather than freed.
  block.Release();
}


}  // namespace

// The name source's 200-char buffer holds names of up to 199 characters plus the terminator.
void InstallSystemFormatNames() {
  SetFormatNameSource([](int32_t formatId) -> std::optional<std::string> {
    std::array<char, 200> name{};
    const int length = GetClipboardFormatNameA(static_cast<UINT>(formatId), name.data(), static_cast<int>(name.size()));
    // Predefined formats such as CF_TEXT have no registered name and give none.
    if (length <= 0) return std::nullopt;
    return std::string(name.data(), static_cast<size_t>(length));
  });
  SetFormatRegistrar([](const std::string& name) {
    // Registering a name that exists returns its existing id.
    const UINT id = RegisterClipboardFormatA(name.c_str());
    if (!id)
      throw EClipboardError(u"Registering the clipboard format \"" + AnsiToWide(name) + u"\" failed: " +
                            SystemErrorText(GetLastError()));
    return static_cast<int32_t>(id);
  });
}

// A function-local thread_local: built on each thread's first call and destroyed when that thread
// ends, so OLE is initialised at most once per thread.
void EnsureOleInitialized() { thread_local TOleApartment apartment; }

HWND ClipboardOwnerWindow() {
  // One per thread: a window answers only on the thread that made it.
  struct TOwner : TWindow {
    TOwner() {
      try {
        // HWND_MESSAGE makes a message-only window: never shown, yet able to open and own the
        // clipboard.
        Create({L"QvClipboardOwner"}, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
      } catch (const Exception& error) {
        throw EClipboardError(u"Creating the clipboard window failed: " + error.Message());
      }
    }
  };
  // Built on this thread's first call; if its constructor throws, the next call tries again.
  thread_local TOwner owner;
  return owner.Handle();
}

// --- TClipboardSession

TClipboardSession::~TClipboardSession() {
  // Only a session that opened the clipboard closes it and lowers the count, so a session that
  // relied on an outer one leaves the clipboard open.
  if (open_) {
    CloseClipboard();
    --openSessions;
  }
}

// A second call on an open session returns true without opening again.
bool TClipboardSession::TryOpen() {
  if (open_) return true;
  const HWND owner = ClipboardOwnerWindow();
  // The first attempt does not sleep; each later one waits 5 ms for another program to let go.
  for (int attempt = 0; attempt < kOpenAttempts && !open_; ++attempt) {
    if (attempt) Sleep(kOpenRetryMilliseconds);
    open_ = OpenClipboard(owner) != 0;
  }
  if (open_) ++openSessions;
  return open_;
}

// The error text comes from GetLastError after the final failed OpenClipboard.
void TClipboardSession::Open() {
  if (!TryOpen()) throw EClipboardError(u"Cannot open the clipboard: " + SystemErrorText(GetLastError()));
}

// True while any session of this thread is open, not only the one called on.
bool TClipboardSession::OpenOnThisThread() { return openSessions > 0; }

// --- Format transfers

void LoadFromGlobal(TClipboardFormat& format, HGLOBAL block) {
  // Cleared first, so the format is empty when the block can't be locked.
  format.Clear();
  TGlobalLock lock(block);
  if (lock.Data()) format.LoadFromMemory(lock.Data(), lock.Size());
}

void GetFromClipboard(TClipboardFormat& format) {
  format.Clear();
  const auto id = static_cast<UINT>(format.FormatId());
  // Handle formats are skipped and leave the format empty.
  if (IsHandleFormat(id)) return;
  if (const HANDLE handle = GetClipboardData(id)) LoadFromGlobal(format, static_cast<HGLOBAL>(handle));
}

void PutToClipboard(const TClipboardFormat& format) {
  // Clipboard format ids fit in 16 bits (registered ones lie from 0xC000 to 0xFFFF).
  const auto id = static_cast<UINT>(format.FormatId() & 0xFFFF);
  // Binary formats put their bytes as they are; the others are serialised through SaveToStream
  // first.
  if (const auto* binary = dynamic_cast<const TClipboardFormatBinary*>(&format)) {
    PutBytes(id, binary->Data().data(), binary->Data().size());
    return;
  }
  TMemoryStream stream;
  format.SaveToStream(stream);
  PutBytes(id, stream.Bytes().data(), stream.Bytes().size());
}

void CopyFromClipboard(TClipboardFormat& format) {
  TClipboardSession session;
  // A session is opened only when this thread has none open; otherwise the outer session is used
  // and this one closes nothing.
  if (!TClipboardSession::OpenOnThisThread()) session.Open();
  GetFromClipboard(format);
}

void CopyToClipboard(const TClipboardFormat& format) {
  TClipboardSession session;
  if (!TClipboardSession::OpenOnThisThread()) session.Open();
  PutToClipboard(format);
}

std::optional<std::vector<uint8_t>> ReadOpenClipboardFormat(UINT format) {
  if (IsHandleFormat(format)) return std::nullopt;
  const HANDLE handle = GetClipboardData(format);
  if (!handle) return std::nullopt;
  return GlobalBytes(static_cast<HGLOBAL>(handle));
}

std::optional<size_t> OpenClipboardFormatSize(UINT format) {
  if (IsHandleFormat(format)) return std::nullopt;
  const HANDLE handle = GetClipboardData(format);
  if (!handle) return std::nullopt;
  // GlobalSize may report more than was stored, since the system can round a block up.
  return GlobalSize(static_cast<HGLOBAL>(handle));
}

// --- Whole clipboard

std::vector<TClipboardBlock> ReadClipboardBlocks(const std::function<bool(UINT format)>& accept) {
  // OleGetClipboard needs OLE initialised on this thread.
  EnsureOleInitialized();
  TComPtr<IDataObject> data;
  CheckHResult(OleGetClipboard(data.Put()), u"Reading the clipboard");
  std::vector<TClipboardBlock> blocks;
  TComPtr<IEnumFORMATETC> entries;
  // An object that can't enumerate its formats gives an empty list, not an error.
  if (FAILED(data->EnumFormatEtc(DATADIR_GET, entries.Put())) || !entries) return blocks;

  // Formats OLE could not give, read afterwards in one opening of the clipboard.
  std::vector<size_t> missing;
  FORMATETC entry{};
  ULONG fetched = 0;
  while (entries->Next(1, &entry, &fetched) == S_OK && fetched == 1) {
    const UINT format = entry.cfFormat;
    // The entry's target device is the caller's to free with CoTaskMemFree; it is freed at once
    // and the entry is used without it.
    if (entry.ptd) {
      CoTaskMemFree(entry.ptd);
      entry.ptd = nullptr;
    }
    if (!accept(format)) continue;
    if (auto bytes = ReadFromDataObject(*data, entry)) {
      blocks.push_back({static_cast<int32_t>(format), std::move(*bytes)});
    } else if (!IsHandleFormat(format)) {
      // Some data objects list formats they won't give (with no medium at all).
      missing.push_back(blocks.size());
      // A placeholder keeps the format's place in the list order; it is filled from
      // GetClipboardData below or dropped.
      blocks.push_back({static_cast<int32_t>(format), {}});
    }
  }
  if (missing.empty()) return blocks;

  // One session serves every missing format: TryOpen returns at once when it is already open and
  // retries when it is not, and a format that yields no bytes is dropped.
  TClipboardSession session;
  std::vector<bool> found(blocks.size(), true);
  for (size_t index : missing) {
    std::optional<std::vector<uint8_t>> bytes;
    if (session.TryOpen()) bytes = ReadOpenClipboardFormat(static_cast<UINT>(blocks[index].Format));
    if (bytes)
      blocks[index].Bytes = std::move(*bytes);
    else
      found[index] = false;
  }
  // Kept entries are copied in order, so the result keeps the clipboard's listing order minus the
  // dropped placeholders.
  std::vector<TClipboardBlock> kept;
  kept.reserve(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i)
    if (found[i]) kept.push_back(std::move(blocks[i]));
  return kept;
}

void ReadFromClipboard(TSystemClipboard& snapshot) {
  snapshot.Formats().Clear();
  const auto blocks =
      ReadClipboardBlocks([&](UINT format) { return snapshot.AcceptFormat(static_cast<int32_t>(format)); });
  AddBlockFormats(blocks, snapshot);
}

void WriteToClipboard(const TSystemClipboard& snapshot, TClipboardWriteKind kind) {
  TClipboardSession session;
  session.Open();
  // EmptyClipboard makes the window that opened the clipboard its owner, so the formats put after
  // it belong to this program.
  if (!EmptyClipboard()) throw EClipboardError(u"Emptying the clipboard failed: " + SystemErrorText(GetLastError()));
  // CopyToClipboard sees this thread's open session and writes without opening again.
  for (size_t i = 0; i < snapshot.Formats().Count(); ++i) CopyToClipboard(snapshot.Formats().Item(i));
  if (kind == TClipboardWriteKind::ProgramOwn) MarkClipboardAsProgramOwn();
}

// --- The marker of the program's own content

UINT ExcludeFromMonitorsFormat() {
  // A function-local static, registered once per process on first use.
  static const UINT format = RegisterClipboardFormatA(kExcludeFromMonitorsName);
  return format;
}

void MarkClipboardAsProgramOwn() {
  const uint32_t zero = 0;
  // Four zero bytes: only the format's presence matters.
  PutBytes(ExcludeFromMonitorsFormat(), &zero, sizeof zero);
}

bool ClipboardIsProgramOwn() { return IsClipboardFormatAvailable(ExcludeFromMonitorsFormat()) != 0; }

bool SetClipboardText(WideStringView text) {
  TClipboardSession session;
  // The session closes on every return, so the clipboard is never left open.
  if (!session.TryOpen() || !EmptyClipboard()) return false;
  // Both texts carry their terminator; the Unicode size counts two bytes per char16_t, so "ab"
  // gives 6 bytes.
  const WideString unicode = WideString(text) + u'\0';
  const std::string ansi = WideToAnsi(text) + '\0';
  try {
    PutBytes(CF_UNICODETEXT, unicode.data(), unicode.size() * sizeof(char16_t));
    PutBytes(CF_TEXT, ansi.data(), ansi.size());
    MarkClipboardAsProgramOwn();
  } catch (const EClipboardError&) {
    // Half a text is worse than none: the caller types the text instead.
    EmptyClipboard();
    return false;
  }
  return true;
}

}  // namespace quillora
