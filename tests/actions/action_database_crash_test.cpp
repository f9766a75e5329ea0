// A database survives its program being killed at any moment: after each kill the database
// (or, when it can't be read, its backup) holds every action of every completed save, each
// with its body, and every element of the file is named exactly. The worker
// (db_crash_worker.cpp) saves in a loop; this test kills it. The states that a record's
// replacement can be cut off in are also built one by one (action_database_win_test.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/win/wide_view.h"
#include "compound_directory_reader.h"
#include "actions/win/action_database_win.h"
#include "tree_test_support.h"

namespace quillora {
namespace {

struct TJournal {
  long lastBegun = -1;
  long lastSaved = -1;
};

TJournal ReadJournal(const std::filesystem::path& path) {
  TJournal journal;
  std::ifstream in(path);
  std::string word;
  long number;
  while (in >> word >> number) (word == "begin" ? journal.lastBegun : journal.lastSaved) = number;
  return journal;
}

// The save that last wrote action i's body, as of save m >= i: saves i, i + 8, i + 16 ... write it.
long RevisionAt(long i, long m) { return i + (m - i) / 8 * 8; }

std::filesystem::path OwnFolder() {
  wchar_t buffer[MAX_PATH];
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return std::filesystem::path(buffer).parent_path();
}

struct TLoadedAction {
  std::string command;
  WideString text;
  bool hasRecord = false;
};

// Opens the database and reads every action's command and text (the body read on demand
// while the database is open); the first failure to open or read is returned as text, and so
// are missing body records, for which the program offers the backup.
std::string LoadEverything(const WideString& path, std::vector<TLoadedAction>& actions) {
  actions.clear();
  try {
    TActionDatabaseFile storage(path);
    storage.Open(false);
    TActionList list(nullptr, true);
    storage.LoadIndex(list);
    if (storage.MissingBodies()) return std::to_string(storage.MissingBodies()) + " body records are missing";
    struct TCurrentStore {
      explicit TCurrentStore(IActionBodyStore* store) { SetActionBodyStore(store); }
      ~TCurrentStore() { SetActionBodyStore(nullptr); }
    } current(&storage);
    for (size_t i = 0; i < list.Count(); ++i) {
      auto& action = dynamic_cast<TActionSubstituteText&>(list[i]);
      actions.push_back({action.Command(), action.Text(), storage.LoadBody(action.Identity()) != nullptr});
    }
    return {};
  } catch (const std::exception& error) {
    actions.clear();
    return error.what();
  }
}

TEST(ActionDatabaseCrash, EveryCompletedSaveSurvivesAKillAtAnyMoment) {
  RegisterActionTypes();
  testing::ScratchFolder folder;
  const WideString database = folder.File("user.qdb");
  const std::filesystem::path journalPath = folder.Path("journal.txt");
  const std::wstring worker = (OwnFolder() / "db_crash_worker.exe").wstring();
  ASSERT_TRUE(std::filesystem::exists(worker));

  const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::mt19937 random(seed);
  SCOPED_TRACE("seed " + std::to_string(seed));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  int rounds = 0, fromBackup = 0;
  for (; rounds < 30 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    const long begunBefore = ReadJournal(journalPath).lastBegun;
    std::wstring commandLine = L"\"" + worker + L"\" \"" + std::wstring(AsWin(database)) + L"\" \"" +
                               journalPath.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // Kill it while it saves: once it has begun a save of its own (and one save is complete,
    // so that there is something to survive), after a random delay.
    auto waiting = [&] {
      const TJournal journal = ReadJournal(journalPath);
      return journal.lastBegun == begunBefore || journal.lastSaved < 0;
    };
    for (int wait = 0; wait < 500 && waiting(); ++wait) {
      if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    DWORD exitCode = 0;
    const bool stillRunning = GetExitCodeProcess(process.hProcess, &exitCode) && exitCode == STILL_ACTIVE;
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(stillRunning) << "the worker ended by itself in round " << rounds << " (code " << exitCode << ")";

    const TJournal journal = ReadJournal(journalPath);
    ASSERT_GE(journal.lastSaved, 0) << "round " << rounds;
    // Whatever the moment, every element is named exactly (a reader that compares names with
    // their recorded lengths finds them all).
    EXPECT_EQ(testing::MisrecordedNames(testing::ReadRawDirectory(testing::ReadBytes(folder.Path("user.qdb")))),
              std::vector<std::string>{})
        << "round " << rounds;
    std::vector<TLoadedAction> loaded;
    const std::string failure = LoadEverything(database, loaded);
    if (!failure.empty()) {
      ++fromBackup;
      const std::string backupFailure = LoadEverything(BackupPathOf(database), loaded);
      ASSERT_EQ(backupFailure, "") << "round " << rounds << ": the database failed (" << failure
                                   << ") and so did its backup";
      TActionDatabaseFile storage(database);
      storage.RecoverFromBackup(BackupPathOf(database));
    }

    // Every completed save is there; a save after it may be there in part.
    ASSERT_GE(static_cast<long>(loaded.size()), journal.lastSaved + 1) << "round " << rounds;
    ASSERT_LE(static_cast<long>(loaded.size()), journal.lastBegun + 1) << "round " << rounds;
    for (size_t i = 0; i < loaded.size(); ++i) {
      ASSERT_EQ(loaded[i].command, "a" + std::to_string(i)) << "round " << rounds;
      EXPECT_TRUE(loaded[i].hasRecord) << "round " << rounds << ": action " << i << " has no body record";
      std::istringstream body(WideToUtf8(loaded[i].text));
      std::string word;
      long number = -1, revision = -1;
      body >> word >> number >> word >> revision;
      EXPECT_EQ(number, static_cast<long>(i)) << "round " << rounds;
      bool allowed = false;
      for (long m = journal.lastSaved; m <= journal.lastBegun; ++m) allowed |= revision == RevisionAt(static_cast<long>(i), m);
      EXPECT_TRUE(allowed) << "round " << rounds << ": action " << i << " has the body of save " << revision
                           << ", completed saves end at " << journal.lastSaved;
    }
  }
  std::cout << rounds << " kills, " << fromBackup << " recovered from the backup\n";
  EXPECT_GE(rounds, 10);
}

}  // namespace
}  // namespace quillora
