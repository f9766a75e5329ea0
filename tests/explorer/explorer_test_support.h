/*
 * Builds small action trees for the explorer tests: a root list tied to a recording manager, where
 * Text and Category add actions, each with a new identity, and return references to them. The
 * constructor registers the test action type before any Text call creates one.
 */
#pragma once
// A small action tree for the explorer's tests: text actions and categories under a root.
#include <memory>
#include <string>

#include "action_test_support.h"

namespace quillora::testing {

class TExplorerTree {
 public:
  TExplorerTree() { TTestAction::Register(); }

  TTestAction& Text(TActionList& list, const std::string& command, const WideString& text = u"text") {
    auto action = std::make_unique<TTestAction>();
    action->NewIdentity();
    action->SetCommand(command);
    action->text = text;
    action->SetDescription(u"About " + Utf8ToWide(command));
    return static_cast<TTestAction&>(list.Add(std::move(action)));
  }
  TAction& Category(TActionList& list, const WideString& description) {
    auto category = std::make_unique<TActionCategory>();
    category->NewIdentity();
    category->SetDescription(description);
    return list.Add(std::move(category));
  }

  TMemoryBodyStore store;
  TRecordingManager manager;
  TActionList root{&manager, true};
};

}  // namespace quillora::testing
