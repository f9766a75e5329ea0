#pragma once
// One look at the clipboard: its privacy markers, its owner and its content, all taken in a
// single opening, so that what a capture's rules decide on and what it stores belong to one
// and the same copy. The read is bounded (TCaptureLimits): a format over the size limit is
// never copied, and the formats not read when the time is up are left out; the snapshot
// notes what it left out and why. The system clipboard is reached through IClipboardSource,
// which the Windows layer supplies (the tests give their own).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "clipboard/capture_limits.h"
#include "clipboard/clipboard_formats.h"
#include "framework/wide_string.h"
#include "framework/worker_task.h"

namespace quillora {

// A format's bytes as the clipboard holds them.
struct TClipboardBlock {
  int32_t Format = 0;
  std::vector<uint8_t> Bytes;
};

// Who put the content on the clipboard.
struct TClipboardOwner {
  bool ThisProgram = false;  // one of this program's own writes
  WideString File;           // the owner program's executable; empty when unknown
};

// The clipboard as a snapshot reads it. Every call but SequenceNumber comes between an Open
// that succeeded and its Close.
class IClipboardSource {
 public:
  virtual ~IClipboardSource() = default;
  // Moves on with every change of the clipboard's content.
  virtual uint32_t SequenceNumber() = 0;
  // False when another program holds the clipboard open; never waits for it.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The content asks clipboard tools to leave it alone.
  virtual bool MarkedPrivate() = 0;
  virtual TClipboardOwner Owner() = 0;
  // Every format listed, in the clipboard's order.
  virtual std::vector<int32_t> FormatIds() = 0;
  // The byte count of a format, known without copying its bytes (the owner may render it
  // now); none when it isn't held as memory or can't be had.
  virtual std::optional<uint64_t> FormatSize(int32_t formatId) = 0;
  // A format's bytes; none when it isn't held as memory or can't be had.
  virtual std::optional<std::vector<uint8_t>> ReadFormat(int32_t formatId) = 0;
  // The owner and the format list as they are now, asked without opening the clipboard (a
  // look after a capture, which must not stand in another program's way).
  virtual TClipboardOwner OwnerAtAGlance() = 0;
  virtual std::vector<int32_t> FormatIdsAtAGlance() = 0;
};

// A format the snapshot accepted but did not read.
struct TLeftOutBlock {
  int32_t Format = 0;
  TLeftOutReason Reason = TLeftOutReason::OverSizeLimit;
  uint64_t Size = 0;  // its byte count when it was asked (over the size limit); else 0
  bool operator==(const TLeftOutBlock&) const = default;
};

struct TClipboardSnapshot {
  uint32_t SequenceNumber = 0;
  // As the read ended, the clipboard still open (an owner rendering on request may move it).
  uint32_t SequenceNumberAtClose = 0;
  WideString OwnerFile;
  std::vector<int32_t> FormatIds;       // every format listed
  std::vector<TClipboardBlock> Blocks;  // the accepted formats held as memory, in list order
  std::vector<TLeftOutBlock> LeftOut;   // accepted formats not read, in list order
};

enum class TSnapshotResult : uint8_t {
  Taken,
  Busy,           // another program holds the clipboard open
  Changed,        // the content changed while it was read: nothing of it is kept
  MarkedPrivate,  // nothing was read
  ThisProgram,    // the program's own write: nothing was read
};

// Whether a format is read, the owner being known; empty: every format.
using TSnapshotFormatFilter = std::function<bool(const WideString& ownerFile, int32_t formatId)>;

// Opens the clipboard once and, while it is open, checks the privacy markers, then the owner,
// then lists the formats and reads the accepted ones: each one's size first, and its bytes
// only within limits.MaxFormatSize. Once limits.ReadTimeout milliseconds (by the clock) have
// passed since the start, the formats not read yet are left out; those read are kept. A
// sequence number that moved meanwhile drops everything read (Changed), unless the markers,
// the owner and the format list are as they were (the owner rendered a format on request).
// Anything but Taken leaves the snapshot empty.
TSnapshotResult TakeClipboardSnapshot(IClipboardSource& source, const TSnapshotFormatFilter& accept,
                                      TClipboardSnapshot& snapshot, const TCaptureLimits& limits = {},
                                      const TClock& clock = SteadyClock());

// Appends a format object for each block the target accepts (AcceptFormat), in order: the
// class registered for the id, else TClipboardFormatUnknow. A block its class can't read is
// left out.
void AddBlockFormats(const std::vector<TClipboardBlock>& blocks, TSystemClipboard& target);
// The same, taking the blocks' bytes over instead of copying them (the blocks are left empty).
void AddBlockFormats(std::vector<TClipboardBlock>&& blocks, TSystemClipboard& target);

}  // namespace quillora
