#include "clipboard/clipboard_snapshot.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

namespace quillora {
namespace {

// Closes the source on every way out of the snapshot.
class TOpenSource {
 public:
  explicit TOpenSource(IClipboardSource& source) : source_(source), open_(source.Open()) {}
  ~TOpenSource() {
    if (open_) source_.Close();
  }
  TOpenSource(const TOpenSource&) = delete;
  TOpenSource& operator=(const TOpenSource&) = delete;
  bool IsOpen() const { return open_; }

 private:
  IClipboardSource& source_;
  bool open_;
};

// The system makes a version 5 bitmap from a plain one whenever a program asks for it.
// Listed after the plain one, it is that rendering: reading it would hold the clipboard
// open as long again (for a large picture, as long as the read itself) to store what a
// paste of the clip gets from the system anyway.
constexpr int32_t kFormatDibV5 = 17;

bool RenderedFromEarlier(int32_t format, const std::vector<TClipboardBlock>& read) {
  return format == kFormatDibV5 && std::any_of(read.begin(), read.end(), [](const TClipboardBlock& block) {
           return block.Format == kFormatDib;
         });
}

}  // namespace

TSnapshotResult TakeClipboardSnapshot(IClipboardSource& source, const TSnapshotFormatFilter& accept,
                                      TClipboardSnapshot& snapshot, const TCaptureLimits& limits,
                                      const TClock& clock) {
  snapshot = {};
  TClipboardSnapshot taken;
  const TCaptureLimits bounds = limits.Clamped();
  const auto maxSize = static_cast<uint64_t>(bounds.MaxFormatSize);
  const TMilliseconds deadline = clock() + TMilliseconds(bounds.ReadTimeout);
  {
    TOpenSource open(source);
    if (!open.IsOpen()) return TSnapshotResult::Busy;
    taken.SequenceNumber = source.SequenceNumber();
    // Markers first: private content is never read at all.
    if (source.MarkedPrivate()) return TSnapshotResult::MarkedPrivate;
    TClipboardOwner owner = source.Owner();
    if (owner.ThisProgram) return TSnapshotResult::ThisProgram;
    taken.OwnerFile = std::move(owner.File);
    taken.FormatIds = source.FormatIds();
    for (const int32_t format : taken.FormatIds) {
      if (accept && !accept(taken.OwnerFile, format)) continue;
      // Bitmaps, palettes and metafiles are never read as memory: nothing of them is missed.
      if (FormatHeldAsHandle(format)) continue;
      if (RenderedFromEarlier(format, taken.Blocks)) continue;
      // Checked before each format: one owner rendering one format slowly can't be cut
      // short, but it can't make the snapshot wait for every other format as well.
      if (clock() >= deadline) {
        taken.LeftOut.push_back({format, TLeftOutReason::ReadTimeout, 0});
        continue;
      }
      // The size first, so that a huge format is never copied at all.
      const std::optional<uint64_t> size = source.FormatSize(format);
      if (!size) continue;
      if (*size > maxSize) {
        taken.LeftOut.push_back({format, TLeftOutReason::OverSizeLimit, *size});
        continue;
      }
      std::optional<std::vector<uint8_t>> bytes = source.ReadFormat(format);
      if (!bytes) continue;
      if (bytes->size() > maxSize) {
        taken.LeftOut.push_back({format, TLeftOutReason::OverSizeLimit, bytes->size()});
        continue;
      }
      taken.Blocks.push_back({format, std::move(*bytes)});
    }
    // Other programs can't change the clipboard while it is open, yet its owner runs code
    // while it renders a format on request, and some systems count that rendering as a
    // change. So a moved number is a new copy only when the markers, the owner or the format
    // list say so; else the markers and the owner checked above are those of the data read.
    taken.SequenceNumberAtClose = source.SequenceNumber();
    if (taken.SequenceNumberAtClose != taken.SequenceNumber &&
        (source.MarkedPrivate() || source.Owner().File != taken.OwnerFile || source.FormatIds() != taken.FormatIds))
      return TSnapshotResult::Changed;
  }
  snapshot = std::move(taken);
  return TSnapshotResult::Taken;
}

namespace {

template <class Blocks, class Load>
void AddBlocks(Blocks& blocks, TSystemClipboard& target, const Load& load) {
  const TClipboardFormatClassManager& classes = TClipboardFormatClassManager::Instance();
  for (auto& block : blocks) {
    if (!target.AcceptFormat(block.Format)) continue;
    std::unique_ptr<TClipboardFormat> format = classes.CreateForFormat(block.Format);
    if (!format) format = std::make_unique<TClipboardFormatUnknow>(block.Format);
    try {
      load(*format, block);
    } catch (const std::exception&) {
      continue;  // data its class can't read leaves only that format out
    }
    target.Formats().Add(std::move(format));
  }
}

}  // namespace

void AddBlockFormats(const std::vector<TClipboardBlock>& blocks, TSystemClipboard& target) {
  AddBlocks(blocks, target, [](TClipboardFormat& format, const TClipboardBlock& block) {
    format.LoadFromMemory(block.Bytes.data(), block.Bytes.size());
  });
}

void AddBlockFormats(std::vector<TClipboardBlock>&& blocks, TSystemClipboard& target) {
  AddBlocks(blocks, target,
            [](TClipboardFormat& format, TClipboardBlock& block) { format.LoadFromBytes(std::move(block.Bytes)); });
}

}  // namespace quillora
