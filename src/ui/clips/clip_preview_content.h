#pragma once
// What the preview shows of a clip, made from its formats without a window: a big clip's
// data file is read and turned into this on a worker, and only the result goes to the view.
// The preview's loads are served newest first: a load asked for while an older one waits
// replaces it, and a result counts only while its load is still the latest.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "clipboard/clip.h"
#include "ui/clips/clip_preview_rules.h"

namespace quillora {

struct TPreviewContent {
  TFormatViewKind Kind = TFormatViewKind::Unknown;
  // Texts, and the plain text of HTML; for Unknown what the view says instead.
  WideString Text;
  std::string Rtf;
  // A picture: a bitmap file made by DibToBitmapFile.
  std::vector<uint8_t> Bitmap;
  std::vector<WideString> Files;
};

// The format's view and what it shows; a picture whose header fails its check, and formats
// no view shows, give Unknown with "Unknown format".
TPreviewContent PreviewContentOf(const TClipboardFormat& format);
// The clip's formats shown by the preferred one (see PreferredFormatIndex); "No clips" when
// there are none.
TPreviewContent PreviewContentOf(const TClipboardFormatList& formats, uint8_t contentType);
// Reads a clip's data file (any thread: nothing of the clip or its store is touched) and
// makes its preview; "No clips" when the file is gone. A damaged file raises its error.
TPreviewContent LoadPreviewContent(IClipFiles& files, const WideString& path, uint8_t contentType);

// A load of a clip's data for the preview.
struct TPreviewLoad {
  IClipFiles* Files = nullptr;
  WideString Path;
  uint8_t ContentType = kContentOthers;
};

// The preview's loads between the window's thread and the worker.
class TPreviewLoads {
 public:
  // From the window: a new load (any load waiting is dropped); its number.
  uint64_t Ask(TPreviewLoad load);
  // From the window: what is waiting or under way no longer counts (another object shows).
  void Drop();
  // From the worker: the next load to do, waiting up to the time-out; none when there was
  // none in time or the loads were closed.
  std::optional<std::pair<uint64_t, TPreviewLoad>> Next(int timeoutMilliseconds);
  // Whether the load with this number is still the one to show.
  bool IsLatest(uint64_t number) const;
  // No more loads: a waiting worker returns at once.
  void Close();
  bool IsClosed() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable asked_;
  uint64_t latest_ = 0;
  std::optional<TPreviewLoad> waiting_;
  bool closed_ = false;
};

}  // namespace quillora
