#pragma once
// One capture of the clipboard into the multiple clipboard's stores: a snapshot taken in one
// opening of the clipboard (clipboard_snapshot.h), within the manager's capture limits, on
// which the stores' rules then work; nothing after the snapshot reaches the clipboard. The
// categories' rules see the owner of the very copy whose content they store, content marked
// private is never read, and a clip notes the formats the snapshot left out.
#include <functional>
#include <optional>

#include "clipboard/capture_pipeline.h"
#include "clipboard/capture_schedule.h"
#include "clipboard/clipboard_snapshot.h"
#include "clipboard/multi_clipboard_store.h"

namespace quillora {

class TClipboardCapture final : public IClipboardReader {
 public:
  using TDigestFunction = std::function<TClipDigest(const TSystemClipboard& formats)>;

  // The capture is the manager's clipboard reader for its whole life: the clips of a capture
  // read the snapshot taken for it.
  // The clock times each snapshot against the manager's read time-out.
  TClipboardCapture(TMultiClipboardManager& manager, IClipboardSource& source, TDigestFunction digest,
                    TClock clock = SteadyClock());
  ~TClipboardCapture() override;
  TClipboardCapture(const TClipboardCapture&) = delete;
  TClipboardCapture& operator=(const TClipboardCapture&) = delete;

  // Takes a snapshot and offers it to the stores. A clipboard held by another program, or
  // changed while it was read, gives ClipboardBusy (worth another try); private content and
  // the program's own writes give Done with nothing stored. A store's failure is raised.
  // After the read the clipboard is looked at again: when it holds another copy than the
  // one read (its sequence number, owner or formats differ), the answer says it moved on.
  // A clipboard whose sequence number is the one last captured is not read again.
  TCaptureAttempt CaptureNow();

  // With a pipeline, the snapshot goes there and the stores' work is done off this thread;
  // without one, the stores capture it at once (tools, tests).
  void SetPipeline(TCapturePipeline* pipeline) { pipeline_ = pipeline; }

  // IClipboardReader: the formats of the snapshot under capture. Throws outside a capture.
  void ReadClipboard(TMultiClipboard& clip) override;
  TClipDigest ComputeDigest(const TSystemClipboard& formats) const override;

 private:
  TMultiClipboardManager& manager_;
  IClipboardSource& source_;
  TDigestFunction digest_;
  TClock clock_;
  const TClipboardSnapshot* current_ = nullptr;
  TCapturePipeline* pipeline_ = nullptr;
  std::optional<uint32_t> lastCaptured_;
  // The clipboard moved on without a new sequence number.
  bool readAgain_ = false;

  bool MovedOnSince(const TClipboardSnapshot& snapshot);
};

}  // namespace quillora
