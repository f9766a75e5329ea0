// A clip's data file (a tree of clipboard formats, single-zip as the program writes it, or
// any tree format): loaded into a clip of a store, its caption and content type made from
// the formats, saved, and loaded again to the same file.
#include "clip_store_support.h"
#include "clipboard/clip_category.h"
#include "clipboard/clipboard_formats.h"
#include "framework/stream.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// Loads the data file into a fresh clip of a fresh store and writes it back; none when the
// clip refused it.
std::optional<TBytes> LoadAndSave(const std::filesystem::path& folder, const TBytes& file, bool mayFail) {
  const auto store = MakeStore(folder);
  TMultiClipboard& clip = store->RootCategory().List().Add(std::make_unique<TMultiClipboard>());
  clip.SetDataFileName(u"Text_1.clipdata");
  try {
    clip.LoadData();
  } catch (const std::exception&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(ReadFile(folder / "Text_1.clipdata") == file);
    return std::nullopt;
  }
  for (size_t i = 0; i < clip.Formats().Count(); ++i) {
    TClipboardFormat& format = clip.Formats().Item(i);
    (void)format.GetFormatName();
    (void)format.GetDescription();
    (void)format.GetDataSize();
    TMemoryStream bytes;
    format.SaveToStream(bytes);
  }
  (void)clip.DetectContentType();
  (void)clip.MakeCaption();
  clip.SaveData();
  return ReadFile(folder / "Text_1.clipdata");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = FreshWorkFolder();
  WriteFile(folder / "Text_1.clipdata", data, size);
  const std::optional<TBytes> first = LoadAndSave(folder, TBytes(data, data + size), true);
  if (!first) return 0;
  const std::optional<TBytes> second = LoadAndSave(folder, *first, false);
  FUZZ_CHECK(second == first);
  return 0;
}
