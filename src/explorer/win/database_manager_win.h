#pragma once
// The database manager: a wizard that compacts the user database, imports or exports it as a
// whole, or imports or exports selected actions. The storage work runs on a worker behind
// the wait window; the action tree and the explorer change on the main thread only.
#include <windows.h>

#include <functional>
#include <optional>

#include "actions/action_database.h"
#include "explorer/database_manager_rules.h"
#include "explorer/database_operations.h"
#include "explorer/win/explorer_frame_win.h"

namespace quillora {

// What the wizard needs of the program.
struct TDatabaseManagerHost {
  // The user database, open.
  TActionDatabase* Database = nullptr;
  TFrameQAExplorer* Explorer = nullptr;
  TActionList* Root = nullptr;
  // Saves the user's unsaved changes; false when no save could run.
  std::function<bool()> Save;
  // Saves, closes the database, lets the function replace its file, then opens and loads it
  // again whatever happened (the function's error is raised after that).
  std::function<void(const std::function<void(const WideString& databasePath)>& replace)> ReplaceDatabase;
  HWND Owner = nullptr;
};

// The files of databases on disk.
TDatabaseFiles SystemDatabaseFiles();

// Shows the wizard (with the operation chosen in advance, if given) and performs what the
// user chose. Errors are shown to the user.
void RunDatabaseManager(const TDatabaseManagerHost& host, std::optional<TDatabaseOperation> preset);

}  // namespace quillora
