#pragma once
// How much one capture may read of the clipboard: a size limit per format and a time limit
// per snapshot, so that a huge copy or a slow owner can't hold the program's windows for
// long. Header only: the preferences keep these values too.
#include <algorithm>
#include <cstdint>

namespace quillora {

struct TCaptureLimits {
  // Bytes of one format. 64 MB holds a 4K screenshot as a bitmap.
  static constexpr int32_t kDefaultMaxFormatSize = 64 * 1024 * 1024;
  static constexpr int32_t kLowestMaxFormatSize = 1024;
  // Beyond this a 32-bit process can't hold a format beside everything else.
  static constexpr int32_t kHighestMaxFormatSize = 1024 * 1024 * 1024;
  // Milliseconds of one snapshot, from the opening of the clipboard.
  static constexpr int32_t kDefaultReadTimeout = 3000;
  static constexpr int32_t kShortestReadTimeout = 100;
  static constexpr int32_t kLongestReadTimeout = 60000;

  int32_t MaxFormatSize = kDefaultMaxFormatSize;
  int32_t ReadTimeout = kDefaultReadTimeout;

  static int32_t ClampMaxFormatSize(int32_t bytes) {
    return std::clamp(bytes, kLowestMaxFormatSize, kHighestMaxFormatSize);
  }
  static int32_t ClampReadTimeout(int32_t milliseconds) {
    return std::clamp(milliseconds, kShortestReadTimeout, kLongestReadTimeout);
  }
  // Both brought into their ranges.
  TCaptureLimits Clamped() const { return {ClampMaxFormatSize(MaxFormatSize), ClampReadTimeout(ReadTimeout)}; }
  bool operator==(const TCaptureLimits&) const = default;
};

// Why a format the clipboard listed is not in a clip; stored as a number with the clip.
enum class TLeftOutReason : int32_t {
  OverSizeLimit = 1,  // larger than the size limit: never copied
  ReadTimeout = 2,    // the snapshot's time was up before it was read
};

}  // namespace quillora
