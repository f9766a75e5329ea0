// The action explorer and the database manager's storage work with 10,000 and 100,000 type-text
// actions in one category: showing the explorer, selecting the category, cutting 1,000
// selected rows (the copy to the clipboard and the delete without the question), exporting
// every action and importing them again, importing the whole database and compacting it. Each
// is printed beside copying the database file in the same run (the baseline).
//   explorer_bench [--quick]   (--quick: 200 actions, to check that it runs)
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "actions/win/action_database_win.h"
#include "bench_actions.h"
#include "bench_timing.h"
#include "explorer/database_operations.h"
#include "explorer/explorer_rules.h"
#include "explorer/win/database_manager_win.h"
#include "explorer/win/explorer_frame_win.h"
#include "framework/file_stream.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

using bench::MillisecondsSince;
using bench::PumpMessages;
using bench::TBenchClock;

// Every check in the benchmark goes through here: a false condition throws, which unwinds the
// current measurement and lets main report the message prefixed with "benchmark check failed: ".
void Require(bool condition, const char* what) {
  if (!condition) throw Exception(std::string("benchmark check failed: ") + what);
}

// Adds one new category described as "Big" under root and fills it with count text actions; the
// returned child list stays owned by root, so callers can count it after the explorer has edited
// it.
TActionList& FillCategory(TActionList& root, size_t count) {
  auto category = std::make_unique<TActionCategory>();
  category->NewIdentity();
  category->SetDescription(u"Big");
  TActionList& list = root.Add(std::move(category)).Children();
  bench::AddTextActions(list, count);
  return list;
}

// Pumps until the condition holds (or ten minutes pass: a broken premise).
void PumpUntil(const std::function<bool()>& done) {
  // Polls instead of blocking on a single event, because the explorer fills its list through its
  // own messages; the 600000 ms limit turns a hang into a thrown check.
  const auto start = TBenchClock::now();
  while (!done()) {
    Require(MillisecondsSince(start) < 600000, "the explorer answered within ten minutes");
    PumpMessages();
    // Sleeps up to 5 ms or until input arrives, so the loop neither spins nor misses the
    // explorer's next message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

int RowCount(HWND list) { return static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)); }

// All times are in milliseconds; Bytes is the size of the freshly written database file and is
// only used to print its megabytes.
struct TTimes {
  double Show = 0, Select = 0, Cut = 0, Export = 0, Import = 0, ImportWhole = 0, Compact = 0, Copy = 0;
  uint64_t Bytes = 0;
};

TTimes Measure(const std::filesystem::path& folder, size_t count) {
  const std::string stem = "explorer-bench-" + std::to_string(count);
  const WideString path = (folder / (stem + ".qdb")).u16string();
  const WideString exported = (folder / (stem + "-export.qdb")).u16string();
  const WideString copied = (folder / (stem + "-copy.qdb")).u16string();
  // Leftover files from an earlier run are removed first so CreateNew, the export and the copy all
  // start from no file; the same four are removed again before returning.
  for (const WideString& file : {path, exported, copied, BackupPathOf(path)}) DeleteFileIfPresent(file);
  const TDatabaseFiles files = SystemDatabaseFiles();
  TTimes times;

  TActionList root(nullptr, true);
  TActionList& big = FillCategory(root, count);
  {
    TActionDatabaseFile storage(path);
    storage.CreateNew();
    Require(storage.Save(root, {}, false), "the database was written");
  }
  times.Bytes = std::filesystem::file_size(std::filesystem::path(path));

  // The baseline: the database file copied by the system.
  auto start = TBenchClock::now();
  // FALSE lets the copy overwrite an existing target.
  Require(CopyFileW(AsWin(path), AsWin(copied), FALSE) != FALSE, "the file was copied");
  times.Copy = MillisecondsSince(start);

  // A window like the main one holds the explorer.
  const HWND host = CreateWindowExW(0, L"STATIC", L"explorer bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900,
                                    600, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  Require(host != nullptr, "the host window was made");
  {
    TExplorerSettings settings;
    // The Show time covers building the explorer, attaching the tree, showing both windows and one
    // pass of the message queue.
    start = TBenchClock::now();
    TFrameQAExplorer explorer(host, settings);
    explorer.SetBounds(RECT{0, 0, 880, 560});
    explorer.SetManager(&root);
    ShowWindow(host, SW_SHOW);
    ShowWindow(explorer.Handle(), SW_SHOW);
    UpdateWindow(host);
    PumpMessages();
    times.Show = MillisecondsSince(start);

    const HWND tree = FindWindowExW(explorer.Handle(), nullptr, WC_TREEVIEWW, nullptr);
    const HWND list = FindWindowExW(explorer.Handle(), nullptr, WC_LISTVIEWW, nullptr);
    Require(tree && list, "the explorer has its tree and its list");
    // The category node is taken as the first child of the tree's root node, which holds because
    // FillCategory added the only category.
    const auto rootNode = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    const auto bigNode = reinterpret_cast<HTREEITEM>(
        SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(rootNode)));
    Require(bigNode != nullptr, "the category has its node");
    // The host is brought forward and the tree focused so the selection is handled as a user's
    // click would be.
    SetForegroundWindow(host);
    SetFocus(tree);
    start = TBenchClock::now();
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(bigNode));
    // Selecting counts as done only when the list shows every action, e.g. 10000 rows for count
    // 10000.
    PumpUntil([&] { return RowCount(list) == static_cast<int>(count); });
    UpdateWindow(list);
    times.Select = MillisecondsSince(start);

    // The first 1,000 rows selected, cut with the list focused.
    const int cut = std::min<int>(1000, static_cast<int>(count) / 2);
    for (int row = 0; row < cut; ++row) {
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED;
      item.state = LVIS_SELECTED;
      SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    }
    // The state changes are pumped before focusing the list so the explorer sees the selection
    // when Cut is checked.
    PumpMessages();
    SetFocus(list);
    Require(explorer.IsCommandEnabled(entCut), "Cut is enabled for the selected rows");
    start = TBenchClock::now();
    explorer.ExecuteCommand(entCut);
    UpdateWindow(list);
    times.Cut = MillisecondsSince(start);
    // The cut edits the in-memory category, which must have lost exactly the cut rows.
    Require(big.Count() == count - static_cast<size_t>(cut), "the rows were cut");
    // The tree is detached before the explorer is destroyed at the end of the block, and the host
    // is destroyed only after that.
    explorer.SetManager(nullptr);
  }
  DestroyWindow(host);
  PumpMessages();

  // The database manager's work on the whole database.
  {
    // The file still holds all count actions, as the check after the import expects; the cut only
    // changed the list in memory.
    TActionDatabaseFile user(path);
    user.Open(false);
    TActionList loaded(nullptr, true);
    user.LoadIndex(loaded);
    std::vector<TAction*> all;
    // Only the top-level entries are collected, here the one category, so the export takes the
    // category with all its actions.
    for (size_t i = 0; i < loaded.Count(); ++i) all.push_back(&loaded[i]);
    start = TBenchClock::now();
    ExportActions(user, all, exported, files);
    times.Export = MillisecondsSince(start);
    TActionList imported(nullptr, true);
    start = TBenchClock::now();
    LoadActionsOf(exported, imported, files);
    times.Import = MillisecondsSince(start);
    // The import must rebuild the same shape: one category holding count actions.
    Require(imported.Count() == 1 && imported[0].Children().Count() == count, "every action came back");
    start = TBenchClock::now();
    const WideString message = CompactDatabase(user, files);
    times.Compact = MillisecondsSince(start);
    // rfind with position 0 tests only whether the message begins with that text.
    Require(message.rfind(u"Defrag complete.", 0) == 0, "the compaction reported its result");
  }
  // Runs after the block has closed the user database, importing the exported file over path.
  start = TBenchClock::now();
  ImportWholeDatabase(exported, path, files);
  times.ImportWhole = MillisecondsSince(start);
  for (const WideString& file : {path, exported, copied, BackupPathOf(path)}) DeleteFileIfPresent(file);
  return times;
}

void Print(size_t count, const TTimes& t) {
  std::printf("%zu actions in one category, %.1f MB database; copying the file: %.1f ms\n", count, t.Bytes / 1e6,
              t.Copy);
  const struct {
    const char* name;
    double ms;
  } rows[] = {{"show the explorer", t.Show},
              {"select the category", t.Select},
              {"cut 1,000 selected rows", t.Cut},
              {"export every action", t.Export},
              {"import them again", t.Import},
              {"compact the database", t.Compact},
              {"import the whole database", t.ImportWhole}};
  // Each ratio divides a step's time by the file copy time from the same run.
  for (const auto& row : rows)
    std::printf("  %-28s %9.1f ms   ratio to the copy %7.1f\n", row.name, row.ms, row.ms / t.Copy);
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  // Only an exact "--quick" as the first argument selects the short run; any other argument runs
  // the full sizes.
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  try {
    quillora::RegisterActionTypes();
    // The tree and list view classes are registered so the explorer can create the controls that
    // Measure later finds by class name.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // OLE is initialized on this thread before any measurement, as the cut copies the rows to the
    // clipboard.
    OleInitialize(nullptr);
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (size_t count : quick ? std::vector<size_t>{200} : std::vector<size_t>{10000, 100000})
      quillora::Print(count, quillora::Measure(folder, count));
  } catch (const std::exception& error) {
    // Any failed check or library error ends the whole run with exit code 1, skipping the
    // remaining sizes.
    std::fprintf(stderr, "explorer_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
