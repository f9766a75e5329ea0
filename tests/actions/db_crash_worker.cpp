// db_crash_worker.exe DB JOURNAL [SECONDS [STOP_FILE]]: keeps changing and saving an action
// database, with a backup at every save, until it is killed (or for SECONDS, or until STOP_FILE
// exists: a test that must know the database stays held decides itself when it is done). Save n adds the action
// "a<n>" and rewrites the bodies of the actions i < n with i % 8 == n % 8 (so many bodies
// are written in each save); each body reads "body <i> rev <n>|" and padding.
// The journal gets "begin <n>" before and "saved <n>" after each save, so whoever kills
// the worker knows which saves were complete.
#include <windows.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/win/wide_view.h"
#include "actions/win/action_database_win.h"

namespace {

using namespace quillora;

WideString BodyText(size_t action, size_t save) {
  return Utf8ToWide("body " + std::to_string(action) + " rev " + std::to_string(save) + "|") + WideString(3000, u'x');
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::cerr << "usage: db_crash_worker DB JOURNAL [SECONDS [STOP_FILE]]\n";
    return 2;
  }
  const WideString path = FromWin(argv[1]);
  const auto stopAt = std::chrono::steady_clock::now() + std::chrono::seconds(argc > 3 ? _wtoi(argv[3]) : 3600);
  const wchar_t* stopFile = argc > 4 ? argv[4] : nullptr;
  const auto stopAsked = [stopFile] { return stopFile && GetFileAttributesW(stopFile) != INVALID_FILE_ATTRIBUTES; };
  std::ofstream journal(argv[2], std::ios::app);
  try {
    RegisterActionTypes();
    TActionDatabaseFile storage(path);
    storage.Open(true);
    TActionList root(nullptr, true);
    storage.LoadIndex(root);
    SetActionBodyStore(&storage);
    while (std::chrono::steady_clock::now() < stopAt && !stopAsked()) {
      const size_t save = root.Count();
      auto action = std::make_unique<TActionSubstituteText>();
      action->NewIdentity();
      action->SetCommand("a" + std::to_string(save));
      action->SetText(BodyText(save, save));
      action->MarkModified();
      root.Add(std::move(action));
      for (size_t i = save % 8; i < save; i += 8) {
        auto& changed = dynamic_cast<TActionSubstituteText&>(root[i]);
        changed.SetText(BodyText(i, save));
        changed.MarkModified();
      }
      journal << "begin " << save << std::endl;
      if (!storage.Save(root, BackupPathOf(path))) throw Exception("the save did not run");
      journal << "saved " << save << std::endl;
    }
    SetActionBodyStore(nullptr);
  } catch (const std::exception& error) {
    std::cerr << "db_crash_worker: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
