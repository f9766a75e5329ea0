// The preferences' clipboard formats page over "AppClipsProfiles.dat" (any tree format): the
// profiles read, shown program by program in the editor's working copy, every mark turned
// over by the input's own bytes and back, and a program deleted. Untouched, the working copy
// writes the same file the profiles do and reports no change; marks turned back leave the
// file as it was; a deleted program is gone from the rows and from the file.
#include "clipboard/app_format_profiles.h"
#include "fuzz_support.h"
#include "shell/config/format_profiles_editor.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

TBytes Saved(const TAppClipboardFormatProfileManager& profiles, const std::filesystem::path& file) {
  TAppClipboardFormatProfileManager copy;
  copy.Assign(profiles);
  copy.MarkChanged();
  std::filesystem::remove(file);
  FUZZ_CHECK(copy.SaveToFile(Wide(file)));
  return ReadFile(file);
}

// Every row shown, its formats' names and marks read; each mark turned over when the bit
// of the input at its place says so.
void VisitRows(TFormatProfilesEditor& editor, const uint8_t* data, size_t size) {
  size_t bit = 0;
  for (size_t row = 0; row < editor.RowCount(); ++row) {
    editor.SelectRow(row);
    FUZZ_CHECK(editor.SelectedRow() == row);
    (void)editor.RowCaption(row);
    for (size_t i = 0; i < editor.FormatCount(); ++i, ++bit) {
      (void)editor.FormatName(i);
      if (size && (data[(bit / 8) % size] >> (bit % 8) & 1)) editor.SetChecked(i, !editor.Checked(i));
    }
  }
  editor.SelectRow(std::nullopt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = FreshWorkFolder();
  const std::filesystem::path file = folder / "AppClipsProfiles.dat";
  WriteFile(file, data, size);
  TAppClipboardFormatProfileManager profiles;
  profiles.LoadFromFile(Wide(file));
  if (!profiles.LoadError().empty()) return 0;
  const TBytes original = Saved(profiles, folder / "original.dat");

  TFormatProfilesEditor editor;
  editor.Load(profiles);
  FUZZ_CHECK(editor.RowCount() == profiles.Count());
  for (size_t row = 1; row < editor.RowCount(); ++row) (void)editor.RowCaption(row);
  VisitRows(editor, nullptr, 0);
  FUZZ_CHECK(!editor.StoreShown());
  FUZZ_CHECK(Saved(editor.Working(), folder / "untouched.dat") == original);

  // Turned over twice by the same bits: back where they were.
  VisitRows(editor, data, size);
  editor.StoreShown();
  VisitRows(editor, data, size);
  editor.StoreShown();
  FUZZ_CHECK(Saved(editor.Working(), folder / "turned_back.dat") == original);

  if (editor.RowCount() == 0) return 0;
  const size_t rows = editor.RowCount();
  editor.SelectRow(size ? data[0] % rows : 0);
  editor.DeleteSelected();
  FUZZ_CHECK(editor.RowCount() == rows - 1);
  FUZZ_CHECK(editor.Working().Count() == rows - 1);
  FUZZ_CHECK(editor.StoreShown());
  TAppClipboardFormatProfileManager reread;
  const std::filesystem::path after = folder / "after_delete.dat";
  Saved(editor.Working(), after);
  reread.LoadFromFile(Wide(after));
  FUZZ_CHECK(reread.LoadError().empty() && reread.Count() == rows - 1);
  return 0;
}
