// An action's body record in the database (a binary tree per action, read when the action
// is first used): the first byte picks the action type, the rest is the record. Loaded
// through the database as running the action loads it, saved, and loaded again to the
// same record.
#include "action_database_support.h"
#include "actions/action_item_list.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

std::optional<TBytes> LoadAndSave(size_t type, const TBytes& record, bool mayFail) {
  TMemoryDatabase database;
  database.Open(false);
  TActionList list(nullptr, true);
  std::unique_ptr<TAction> made = MakeActionOfType(type);
  made->NewIdentity();
  TAction& action = list.Add(std::move(made));
  database.bodies[action.Identity()] = record;
  try {
    database.LoadBody(action);
  } catch (const std::exception&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(!action.IsBodyLoaded());
    FUZZ_CHECK(database.bodies[action.Identity()] == record);
    return std::nullopt;
  }
  FUZZ_CHECK(action.IsBodyLoaded());
  (void)action.Description();
  action.GetInfo([](const WideString&, bool) {});
  database.SaveBody(action);
  return database.bodies[action.Identity()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterActionTypes(), true);
  (void)registered;
  if (size == 0) return 0;
  const std::optional<TBytes> first = LoadAndSave(data[0], TBytes(data + 1, data + size), true);
  if (!first) return 0;
  FUZZ_CHECK(LoadAndSave(data[0], *first, false) == first);
  return 0;
}
