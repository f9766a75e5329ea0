// The clip preview's picture: a device-independent bitmap as any program puts it on the
// clipboard, checked and wrapped as a bitmap file. A picture that passes has a size within
// the checked limits and a file whose header agrees with it; the file's picture, read back,
// passes again to the same file. The picture's size is then fitted into areas of the input's
// choosing: never enlarged, never outside the area.
#include <cstring>

#include "fuzz_support.h"
#include "ui/clips/clip_preview_rules.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

uint32_t Read32(const TBytes& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

void CheckFit(int width, int height, int areaWidth, int areaHeight) {
  const TPicturePlace place = FitPicture(width, height, areaWidth, areaHeight);
  FUZZ_CHECK(place.Width <= width && place.Height <= height);
  FUZZ_CHECK(place.Width >= 0 && place.Height >= 0);
  if (width <= areaWidth && height <= areaHeight) FUZZ_CHECK(place.Width == width && place.Height == height);
  FUZZ_CHECK(place.Left >= 0 && place.Top >= 0);
  FUZZ_CHECK(place.Left + place.Width <= areaWidth && place.Top + place.Height <= areaHeight);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const TBytes dib(data, data + size);
  const std::optional<TBytes> file = DibToBitmapFile(dib);
  const std::optional<TPictureSize> picture = DibPictureSize(dib);
  FUZZ_CHECK(file.has_value() == picture.has_value());
  if (!file) return 0;
  FUZZ_CHECK(picture->Width > 0 && picture->Width <= 32767);
  FUZZ_CHECK(picture->Height > 0 && picture->Height <= 32767);
  FUZZ_CHECK(file->size() == 14 + dib.size());
  FUZZ_CHECK((*file)[0] == 'B' && (*file)[1] == 'M');
  FUZZ_CHECK(Read32(*file, 2) == file->size());
  const uint32_t bits = Read32(*file, 10);
  FUZZ_CHECK(bits >= 14 + 12 && bits <= file->size());
  const TBytes back(file->begin() + 14, file->end());
  FUZZ_CHECK(DibToBitmapFile(back) == file);
  FUZZ_CHECK(DibPictureSize(back) == picture);

  // Areas from the picture's own bytes: small, large and none at all.
  const int areas[][2] = {{0, 0}, {1, 1}, {picture->Width, 1}, {1, picture->Height}, {640, 480},
                          {static_cast<int>(dib[4]), static_cast<int>(dib[size - 1])}};
  for (const auto& area : areas) CheckFit(picture->Width, picture->Height, area[0], area[1]);
  return 0;
}
