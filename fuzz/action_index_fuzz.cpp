// The action database's index as stored in its stream: a binary tree of action headers,
// categories nested under "ss", classes this build may not know. Loaded through the
// database (as the program opens "user.qdb"), saved, and loaded again to the same index.
#include "action_database_support.h"
#include "actions/action_item_list.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

TBytes LoadAndSave(const TBytes& index, bool mayFail) {
  TMemoryDatabase database;
  database.index = index;
  database.Open(false);
  TActionList list(nullptr, true);
  try {
    database.LoadIndex(list);
  } catch (const EDatabaseCorrupt&) {
    FUZZ_CHECK(mayFail);
    FUZZ_CHECK(list.Empty());
    FUZZ_CHECK(database.IndexFailed());
    // A database whose index failed is never written over.
    bool refused = false;
    try {
      database.SaveIndex(list);
    } catch (const std::exception&) {
      refused = true;
    }
    FUZZ_CHECK(refused && database.index == index);
    return {};
  }
  list.ForEach([](TAction& action) {
    (void)action.Identity();
    return true;
  });
  database.SaveIndex(list);
  FUZZ_CHECK(database.index.has_value());
  return *database.index;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (RegisterActionTypes(), true);
  (void)registered;
  const TBytes first = LoadAndSave(TBytes(data, data + size), true);
  if (first.empty()) return 0;
  FUZZ_CHECK(LoadAndSave(first, false) == first);
  return 0;
}
