// "AppClipsProfiles.dat" (any tree format): per-program clipboard format profiles, read,
// asked as a capture asks them, written and read again to the same file.
#include "clipboard/app_format_profiles.h"
#include "fuzz_support.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

// Gives the file's bytes after a successful load and save, or nullopt when loading reported an
// error. In that case saving must be refused, nothing must be loaded, and the file must still hold
// exactly the given bytes. mayFail is false on the second pass, where a load error fails the
// check.
std::optional<TBytes> LoadAndSave(const std::filesystem::path& file, const TBytes& bytes, bool mayFail) {
  TAppClipboardFormatProfileManager manager;
  manager.LoadFromFile(Wide(file));
  // Loading must never change the file.
  FUZZ_CHECK(ReadFile(file) == bytes);
  if (!manager.LoadError().empty()) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(manager.Count() == 0);
    FUZZ_CHECK(!manager.SaveToFile(Wide(file)));
    FUZZ_CHECK(ReadFile(file) == bytes);
    return std::nullopt;
  }
  for (size_t i = 0; i < manager.Count(); ++i) {
    TAppClipboardFormatProfile& profile = manager.Profile(i);
    (void)ProgramFileNamePart(profile.ProgramFile());
    for (size_t f = 0; f < profile.FormatCount(); ++f) (void)profile.IsFormatEnabledAt(f);
  }
  // A lookup by a program file that is known to be present.
  if (manager.Count() > 0) (void)manager.ProfileFor(manager.Profile(0).ProgramFile());
  FUZZ_CHECK(manager.SaveToFile(Wide(file)));
  return ReadFile(file);
}

}  // namespace

// A fresh folder keeps files from earlier inputs out of this one. The first pass leaves the saved
// bytes in the file, so the second pass reads them and must save them unchanged.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path file = FreshWorkFolder() / "AppClipsProfiles.dat";
  WriteFile(file, data, size);
  const std::optional<TBytes> first = LoadAndSave(file, TBytes(data, data + size), true);
  if (!first) return 0;
  FUZZ_CHECK(LoadAndSave(file, *first, false) == first);
  return 0;
}
