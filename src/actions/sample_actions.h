#pragma once
// The few text actions a new user finds in the program's first database, so that there is
// something to type right away.
#include <vector>

#include "actions/action_item_list.h"
#include "framework/wide_string.h"

namespace quillora {

struct TSampleAction {
  const char* Command;
  const char16_t* Text;
  // One line for the action list (the texts span lines).
  const char16_t* Description;
  TParameterMode Parameters;
};

// sig, addr, thx, and hi with an optional parameter (type "hi Bob").
const std::vector<TSampleAction>& SampleActions();

// Whether the start that finds these files makes the sample actions: only the very first,
// when there is no database yet and no backup to recover one from. A database that exists,
// even an empty one, is the user's and is never filled.
bool ShouldMakeSampleActions(bool databaseExists, bool backupExists);

// Appends the sample actions to the list as new, modified text actions.
void AddSampleActions(TActionList& list);

}  // namespace quillora
