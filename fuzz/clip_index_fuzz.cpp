// A clip store's index ("clipindex.dat"): categories with their settings and program
// lists, clip headers, the data file names they point to. A few data files are there for
// the names of the dictionary, so that clips are kept and their headers read on.
#include "clip_store_support.h"
#include "clipboard/clip_category.h"
#include "framework/ui_exception.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

const char* const kDataFiles[] = {"Text_1.clipdata", "Image_1.clipdata", "a.clipdata"};

std::filesystem::path PrepareFolder(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = FreshWorkFolder();
  for (const char* name : kDataFiles) WriteFile(folder / name, nullptr, 0);
  WriteFile(folder / "clipindex.dat", data, size);
  return folder;
}

// Loads the index in the folder and saves it again; the bytes written, or none when the
// store refused it.
std::optional<TBytes> LoadAndSave(const std::filesystem::path& folder, const TBytes& index, bool mayFail) {
  const auto store = MakeStore(folder);
  try {
    store->Load();
  } catch (const EUIException&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(!store->Loaded());
    // Unloaded, the store writes nothing: the index stays as it was.
    store->Save();
    FUZZ_CHECK(ReadFile(folder / "clipindex.dat") == index);
    return std::nullopt;
  }
  FUZZ_CHECK(store->Loaded());
  (void)store->RecentClips();
  store->SaveIndexFile();
  return ReadFile(folder / "clipindex.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = PrepareFolder(data, size);
  const std::optional<TBytes> first = LoadAndSave(folder, TBytes(data, data + size), true);
  if (!first) return 0;
  const std::optional<TBytes> second = LoadAndSave(folder, *first, false);
  FUZZ_CHECK(second == first);
  return 0;
}
