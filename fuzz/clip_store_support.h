#pragma once
// A clip store on the fuzz work folder, with a clock that never moves, so that what a store
// writes depends on what it read alone.
#include <memory>

#include "clipboard/clip.h"
#include "clipboard/multi_clipboard_store.h"
#include "fuzz_support.h"

namespace quillora::fuzzing {

class TFixedClipClock final : public IClipClock {
 public:
  TClipFileTime NowUtc() const override { return 128189790050000000LL; }  // 2007-03-14 09:30:05
  TClipLocalTime ToLocalTime(TClipFileTime) const override { return {2007, 3, 14, 9, 30, 5}; }
};

inline const IClipClock& FixedClipClock() {
  static const TFixedClipClock clock;
  return clock;
}

// A store whose folder is the emptied work folder.
inline std::unique_ptr<TMultiClipboardFilter> MakeStore(const std::filesystem::path& folder) {
  auto store = std::make_unique<TMultiClipboardFilter>([](const WideString& text) { return text; },
                                                       std::make_unique<TClipFiles>(), FixedClipClock());
  store->SetStorePath(Wide(folder) + u"/");
  return store;
}

}  // namespace quillora::fuzzing
