// "Quillora.prefer" (any tree format; the program writes XML, here binary): every
// preference and configuration object read with its range rules. A damaged file never
// stops the program: it is kept aside, byte for byte. What was read is written, read again
// and written to the same bytes.
#include "fuzz_support.h"
#include "shell/preferences.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

std::optional<TBytes> LoadAndSave(const std::filesystem::path& file, const TBytes& bytes, bool mayFail) {
  TPreferences preferences;
  preferences.LoadPreferences(Wide(file));
  if (!preferences.KeptCopy().empty()) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(!std::filesystem::exists(file));
    FUZZ_CHECK(ReadFile(WideToUtf8(preferences.KeptCopy())) == bytes);
    return std::nullopt;
  }
  FUZZ_CHECK(ReadFile(file) == bytes);
  FUZZ_CHECK(preferences.SavePreferences(Wide(file), "binary"));
  return ReadFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = FreshWorkFolder() / "Quillora.prefer";
  WriteFile(file, data, size);
  const std::optional<TBytes> first = LoadAndSave(file, TBytes(data, data + size), true);
  if (!first) return 0;
  FUZZ_CHECK(LoadAndSave(file, *first, false) == first);
  return 0;
}
