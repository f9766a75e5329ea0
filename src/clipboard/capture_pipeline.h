#pragma once
// What becomes of a clipboard snapshot once it is read. The main thread only makes the clip
// from the snapshot (its bytes taken over, not copied), picks the category whose rules take
// it and the clip's data file name; a capture worker computes the digest, checks for a
// duplicate, builds the caption and writes the data file; back on the main thread the clip
// joins its category once its file is complete, followed by the category's purges. So no
// step of a capture that the main thread waits for grows with the size of the copy beyond
// the read itself.
//
// Captures join in the order they were made, whatever order their work ends in; a clip
// whose file could not be written is never listed; a capture still in flight at shutdown is
// completed, or leaves no file behind. The worker is injected: the tests run its work by hand.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "clipboard/clip.h"
#include "clipboard/clipboard_snapshot.h"
#include "clipboard/multi_clipboard_store.h"

namespace quillora {

// Where the file work of captures runs.
class ICaptureWorker {
 public:
  virtual ~ICaptureWorker() = default;
  // Runs work off the main thread, then done on the main thread. Works run one at a time.
  virtual void Post(std::function<void()> work, std::function<void()> done) = 0;
  // On the main thread: returns once every posted work has run and its done as well.
  virtual void Drain() = 0;
};

class TCapturePipeline {
 public:
  using TDigestFunction = std::function<TClipDigest(const TSystemClipboard& formats)>;

  struct TEvents {
    std::function<void()> Begin;                           // a store takes a snapshot
    std::function<void(const TMultiClipboard* clip)> End;  // the clip listed, or null
    std::function<void(const WideString& error)> Failed;   // its file or the store failed
  };

  TCapturePipeline(TMultiClipboardManager& manager, ICaptureWorker& worker, TDigestFunction digest,
                   TEvents events = {});
  // Shutdown, then whatever the worker never finished is removed from disk.
  ~TCapturePipeline();
  TCapturePipeline(const TCapturePipeline&) = delete;
  TCapturePipeline& operator=(const TCapturePipeline&) = delete;

  // Main thread, right after the read. False when no store takes the snapshot (or it has
  // no format a clip would keep); else its work is under way.
  bool Submit(TClipboardSnapshot&& snapshot);
  // Captures submitted and not yet listed or dropped.
  size_t InFlight() const { return jobs_.size(); }
  // Completes every capture in flight.
  void Shutdown();

 private:
  struct TJob;
  static void Work(TJob& job, const TDigestFunction& digest);
  void Finished(TJob& job);
  void Apply(TJob& job);
  void Discard(TJob& job);
  bool StoreAlive(const TMultiClipboardFilter* store) const;

  TMultiClipboardManager& manager_;
  ICaptureWorker& worker_;
  TDigestFunction digest_;
  TEvents events_;
  std::deque<std::unique_ptr<TJob>> jobs_;
};

}  // namespace quillora
