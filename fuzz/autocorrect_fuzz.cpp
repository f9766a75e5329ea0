// "autocorrect.dat" (any tree format): the entries read into the list and its lookups,
// then written and read again to the same file.
#include "autocorrect/autocorrect.h"
#include "fuzz_support.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

std::optional<TBytes> LoadAndSave(const std::filesystem::path& file, const TBytes& bytes, bool mayFail) {
  TAutoCorrectManager manager;
  try {
    manager.LoadFromFile(Wide(file));
  } catch (const std::exception&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(manager.UnreadableFile() == Wide(file));
    FUZZ_CHECK(ReadFile(file) == bytes);
    return std::nullopt;
  }
  // The lookups over what was read, as typing asks them.
  for (size_t i = 0; i < manager.Items().Count() && i < 64; ++i) {
    const WideString& word = manager.Items().Item(i).Word();
    (void)manager.Find(word);
    if (!word.empty()) (void)manager.ContinuesEntry(WideStringView(word).substr(0, word.size() - 1), word.back());
  }
  manager.SaveToFile(Wide(file));
  return ReadFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = FreshWorkFolder() / "autocorrect.dat";
  WriteFile(file, data, size);
  const std::optional<TBytes> first = LoadAndSave(file, TBytes(data, data + size), true);
  if (!first) return 0;
  FUZZ_CHECK(LoadAndSave(file, *first, false) == first);
  return 0;
}
