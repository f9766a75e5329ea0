#pragma once
// The storage work of the database manager's operations. Each runs on a worker while the
// main thread shows the wait window; none of them changes the live action tree (the caller
// does that on the main thread before and after). Files are reached through TDatabaseFiles,
// so that the rules hold whatever the storage.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "actions/action_database.h"
#include "framework/wide_string.h"

namespace quillora {

class TAction;
class TActionList;

struct TDatabaseFiles {
  // A database on the path, not opened yet.
  std::function<std::unique_ptr<TActionDatabase>(const WideString& path)> Make;
  // None when the size can't be read.
  std::function<std::optional<uint64_t>(const WideString& path)> Size;
  std::function<bool(const WideString& path)> Exists;
  std::function<void(const WideString& path)> Delete;
  // Replaces `to` by `from` as a whole.
  std::function<void(const WideString& from, const WideString& to)> Replace;
};

// Compacts the open database and answers the message with the sizes before and after. A
// failure is thrown; the database file is then the one it was.
WideString CompactDatabase(TActionDatabase& database, const TDatabaseFiles& files);

// Puts a copy of the database in `source` in place of the (closed) database in `target`:
// the copy is written beside the target first and must open with its index before it
// replaces the target. On any failure the target is untouched and the copy is gone.
void ImportWholeDatabase(const WideString& source, const WideString& target, const TDatabaseFiles& files);

// The actions of the database in `source`, with their bodies, into `into` (a list of its
// own, with no manager). They keep their bodies for good: they are no part of the
// process's body cache, which could otherwise drop or write them elsewhere.
void LoadActionsOf(const WideString& source, TActionList& into, const TDatabaseFiles& files);

// Writes the actions (with their subtrees) as a new database in `target`, replacing any file
// there. Their bodies are read from `user` when not loaded; the live actions are otherwise
// left as they are, their marks of unsaved changes included. Progress counts the actions.
void ExportActions(TActionDatabase& user, const std::vector<TAction*>& actions, const WideString& target,
                   const TDatabaseFiles& files, const std::function<void(size_t done)>& progress = {});

}  // namespace quillora
