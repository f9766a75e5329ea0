/*
 * Fills an action list with numbered type-text actions, each with its own identity, command,
 * description and text, for the database benchmarks to save and load.
 */
#pragma once
// The type-text actions the database benchmarks fill their lists with.
#include <cstddef>
#include <memory>
#include <string>

#include "actions/action_item_list.h"
#include "actions/action_types.h"
#include "framework/wide_string.h"

namespace quillora::bench {

inline void AddTextActions(TActionList& list, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    auto action = std::make_unique<TActionSubstituteText>();
    // The database benchmark loads each body back by the identity this gives.
    action->NewIdentity();
    // The commands "cmd0", "cmd1" and so on are all distinct, and the number in each text makes
    // every body different.
    action->SetCommand("cmd" + std::to_string(i));
    action->SetDescription(u"Action number " + Utf8ToWide(std::to_string(i)));
    action->SetText(u"Dear customer,\r\nthank you for your message number " + Utf8ToWide(std::to_string(i)) +
                    u". We will answer it shortly.\r\nBest regards");
    action->MarkModified();
    list.Add(std::move(action));
  }
}

}  // namespace quillora::bench
