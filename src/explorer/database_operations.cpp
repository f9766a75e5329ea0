#include "explorer/database_operations.h"

#include "explorer/database_manager_rules.h"

#include "actions/action_item_list.h"
#include "clipboard/data_cache.h"
#include "framework/exception.h"
#include "persistence/binary_tree.h"

namespace quillora {

WideString CompactDatabase(TActionDatabase& database, const TDatabaseFiles& files) {
  const std::optional<uint64_t> oldSize = files.Size(database.Path());
  database.Compact();
  const std::optional<uint64_t> newSize = files.Size(database.Path());
  return CompactionMessage(oldSize.value_or(0), newSize.value_or(0));
}

void ImportWholeDatabase(const WideString& source, const WideString& target, const TDatabaseFiles& files) {
  const WideString copy = target + u".~import";
  files.Delete(copy);
  try {
    {
      std::unique_ptr<TActionDatabase> imported = files.Make(source);
      imported->Open(false);
      imported->SaveCopyAs(copy);
      imported->Close();
    }
    {
      // The copy must be a database whose index loads before it takes the user's place.
      std::unique_ptr<TActionDatabase> check = files.Make(copy);
      check->Open(false);
      TActionList index(nullptr, true);
      check->LoadIndex(index);
      check->Close();
    }
    files.Replace(copy, target);
  } catch (...) {
    try {
      files.Delete(copy);
    } catch (const std::exception&) {
      // The copy beside stays; the first error is the one to tell.
    }
    throw;
  }
}

void LoadActionsOf(const WideString& source, TActionList& into, const TDatabaseFiles& files) {
  std::unique_ptr<TActionDatabase> database = files.Make(source);
  database->Open(false);
  database->LoadIndex(into);
  database->LoadAllBodies(into);
  database->Close();
  into.ForEach([](TAction& action) {
    ActionBodyCache().Unregister(action);
    return true;
  });
}

void ExportActions(TActionDatabase& user, const std::vector<TAction*>& actions, const WideString& target,
                   const TDatabaseFiles& files, const std::function<void(size_t done)>& progress) {
  TActionList selection(nullptr, false);
  for (TAction* action : actions) selection.AddReference(*action);
  files.Delete(target);
  std::unique_ptr<TActionDatabase> exported = files.Make(target);
  exported->Open(true);
  exported->SaveIndex(selection);
  size_t done = 0;
  // Each body is written from the action as it is in memory (read from the user's database
  // first when it is not loaded), without StoreBody: that would take the action's mark of
  // unsaved changes, and the user's own save would then skip it.
  selection.ForEach([&](TAction& action) {
    if (!action.IsBodyLoaded()) user.LoadBody(action);
    TBinaryNameValueTree body;
    action.SaveBody(body, body.GetRoot());
    exported->StoreBody(action.Identity(), body);
    if (progress) progress(++done);
    return true;
  });
  exported->Close();
}

}  // namespace quillora
