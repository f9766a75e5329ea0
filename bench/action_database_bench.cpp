// Saves and loads action databases of 10,000 and 100,000 type-text actions and prints each
// time beside the time to write and read the same number of bytes as one plain file in the
// same run. Loading the index must read no body: the body reads are counted and checked.
// Reading every body goes through the store directly, without the action model's body cache.
//   action_database_bench [--quick]   (--quick: small databases, to check that it runs)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/file_stream.h"
#include "actions/win/action_database_win.h"
#include "bench_actions.h"

namespace quillora {
namespace {

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Fails loudly: a benchmark whose premise is broken must not print figures.
void Require(bool condition, const char* what) {
  if (!condition) throw Exception(std::string("benchmark check failed: ") + what);
}

void Measure(const std::filesystem::path& folder, size_t count) {
  const WideString path = (folder / ("bench-" + std::to_string(count) + ".qdb")).u16string();
  const WideString flat = (folder / ("bench-" + std::to_string(count) + ".flat")).u16string();
  DeleteFileIfPresent(path);

  TActionList root(nullptr, true);
  bench::AddTextActions(root, count);
  double save = 0, backup = 0;
  {
    TActionDatabaseFile storage(path);
    storage.CreateNew();
    save = Seconds([&] { Require(storage.Save(root, {}, false), "the save ran"); });
    backup = Seconds([&] { storage.Backup(BackupPathOf(path)); });
  }
  DeleteFileIfPresent(BackupPathOf(path));
  const uint64_t bytes = std::filesystem::file_size(std::filesystem::path(path));

  double indexLoad = 0, bodiesLoad = 0;
  uint64_t loadsAfterIndex = 0, loadsAfterBodies = 0;
  {
    TActionDatabaseFile storage(path);
    TActionList loaded(nullptr, true);
    indexLoad = Seconds([&] {
      storage.Open(false);
      storage.LoadIndex(loaded);
    });
    loadsAfterIndex = storage.BodyLoads();
    Require(loaded.Count() == count, "every action is in the index");
    // The records through the store, as an action reads its body; the action model's body
    // cache is not part of what is measured here.
    std::vector<TGuid> identities;
    loaded.ForEach([&](TAction& action) { return identities.push_back(action.Identity()), true; });
    bodiesLoad = Seconds([&] {
      for (const TGuid& identity : identities) Require(storage.LoadBody(identity) != nullptr, "every body is stored");
    });
    loadsAfterBodies = storage.BodyLoads();
  }
  Require(loadsAfterIndex == 0, "loading the index reads no body");
  Require(loadsAfterBodies == count, "each body is read once");

  // The baseline: the same number of bytes as one plain file.
  const std::vector<uint8_t> block(static_cast<size_t>(bytes), 0x5A);
  DeleteFileIfPresent(flat);
  const double flatWrite = Seconds([&] { SaveFileAtomically(flat, [&](TStream& out) { out.Write(block.data(), block.size()); }); });
  const double flatRead = Seconds([&] { Require(TFileStream::OpenRead(flat)->ReadRest(bytes).size() == bytes, "flat read"); });
  DeleteFileIfPresent(flat);
  DeleteFileIfPresent(path);

  std::printf("%zu actions, %.1f MB database\n", count, bytes / 1e6);
  std::printf("  save (bodies + index)  %9.1f ms   flat write %7.1f ms   ratio %6.1f\n", save * 1e3, flatWrite * 1e3,
              save / flatWrite);
  std::printf("  backup (whole file)    %9.1f ms   flat write %7.1f ms   ratio %6.1f\n", backup * 1e3, flatWrite * 1e3,
              backup / flatWrite);
  std::printf("  load index             %9.1f ms   flat read  %7.1f ms   ratio %6.1f   body reads %llu\n",
              indexLoad * 1e3, flatRead * 1e3, indexLoad / flatRead, static_cast<unsigned long long>(loadsAfterIndex));
  std::printf("  load every body        %9.1f ms   flat read  %7.1f ms   ratio %6.1f   body reads %llu\n",
              bodiesLoad * 1e3, flatRead * 1e3, bodiesLoad / flatRead, static_cast<unsigned long long>(loadsAfterBodies));
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  try {
    quillora::RegisterActionTypes();
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (size_t count : quick ? std::vector<size_t>{200, 1000} : std::vector<size_t>{10000, 100000})
      quillora::Measure(folder, count);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "action_database_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
