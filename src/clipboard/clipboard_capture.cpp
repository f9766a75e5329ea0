#include "clipboard/clipboard_capture.h"

#include <utility>

#include "framework/exception.h"

namespace quillora {
namespace {

// The snapshot the stores' clips read while one capture runs.
class TCurrentSnapshot {
 public:
  TCurrentSnapshot(const TClipboardSnapshot*& slot, const TClipboardSnapshot& snapshot) : slot_(slot) {
    slot_ = &snapshot;
  }
  ~TCurrentSnapshot() { slot_ = nullptr; }
  TCurrentSnapshot(const TCurrentSnapshot&) = delete;
  TCurrentSnapshot& operator=(const TCurrentSnapshot&) = delete;

 private:
  const TClipboardSnapshot*& slot_;
};

}  // namespace

TClipboardCapture::TClipboardCapture(TMultiClipboardManager& manager, IClipboardSource& source,
                                     TDigestFunction digest, TClock clock)
    : manager_(manager), source_(source), digest_(std::move(digest)), clock_(std::move(clock)) {
  if (!digest_) throw Exception("A clipboard capture needs a digest.");
  if (!clock_) throw Exception("A clipboard capture needs a clock.");
  manager_.SetClipboardReader(this);
}

TClipboardCapture::~TClipboardCapture() {
  if (manager_.ClipboardReader() == this) manager_.SetClipboardReader(nullptr);
}

TCaptureAttempt TClipboardCapture::CaptureNow() {
  if (!manager_.Enabled() || manager_.StoreCount() == 0) return {};
  // The owner's format profile decides already which formats are read at all.
  const TSnapshotFormatFilter accept = [this](const WideString& ownerFile, int32_t formatId) {
    return FilterAcceptsFormat(manager_.FormatFilterFor(ownerFile), formatId);
  };
  // Announced late for a copy taken already (it was found by the look after a capture).
  if (!readAgain_ && lastCaptured_ && source_.SequenceNumber() == *lastCaptured_) return {};
  readAgain_ = false;
  TClipboardSnapshot snapshot;
  switch (TakeClipboardSnapshot(source_, accept, snapshot, manager_.CaptureLimits(), clock_)) {
    case TSnapshotResult::Taken:
      break;
    case TSnapshotResult::Busy:
      return {TCaptureOutcome::ClipboardBusy, u"The clipboard is held open by another program."};
    case TSnapshotResult::Changed:
      return {TCaptureOutcome::ClipboardBusy, u"The clipboard changed while it was read."};
    case TSnapshotResult::MarkedPrivate:
    case TSnapshotResult::ThisProgram:
      return {};
  }
  lastCaptured_ = snapshot.SequenceNumberAtClose;
  TCaptureAttempt result;
  result.MovedOn = MovedOnSince(snapshot);
  if (pipeline_) {
    pipeline_->Submit(std::move(snapshot));
    return result;
  }
  const TMultiClipboardInfo info{DetectContentTypeOfFormatIds(snapshot.FormatIds), snapshot.OwnerFile};
  const TCurrentSnapshot current(current_, snapshot);
  manager_.CaptureIntoStores(info);
  return result;
}

bool TClipboardCapture::MovedOnSince(const TClipboardSnapshot& snapshot) {
  if (source_.SequenceNumber() != snapshot.SequenceNumberAtClose) return true;
  // Where a change is not always announced, nor counted, the owner and the formats tell.
  const bool moved =
      source_.OwnerAtAGlance().File != snapshot.OwnerFile || source_.FormatIdsAtAGlance() != snapshot.FormatIds;
  // The number is the one captured: only a capture that reads regardless takes the change.
  readAgain_ = moved;
  return moved;
}

void TClipboardCapture::ReadClipboard(TMultiClipboard& clip) {
  if (!current_) throw Exception(u"The clipboard is read only during a capture.");
  clip.Formats().Clear();
  AddBlockFormats(current_->Blocks, clip);
  std::vector<TClipLeftOutFormat> leftOut;
  for (const TLeftOutBlock& block : current_->LeftOut)
    if (clip.AcceptFormat(block.Format))
      leftOut.push_back({FormatDisplayName(block.Format).Name, block.Reason, block.Size});
  clip.SetLeftOutFormats(std::move(leftOut));
}

TClipDigest TClipboardCapture::ComputeDigest(const TSystemClipboard& formats) const { return digest_(formats); }

}  // namespace quillora
