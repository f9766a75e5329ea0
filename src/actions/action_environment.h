#pragma once
// What the action model needs from around it: the manager it reports to, the database
// that keeps the bodies, and the handler that shows errors of background notifications.
#include <exception>
#include <functional>

#include "framework/guid.h"
#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"

namespace quillora {

class TAction;

// The moments an action tells its manager about.
enum class TItemNotification : int {
  Created = 0,
  Removed = 1,
  CopiedIn = 2,
  CopiedOut = 3,
  Loaded = 4,
  HeaderSaved = 5,
  BodyLoaded = 6,
  BodySaved = 7,
  Used = 8,
};

// The current run's parameters: the text typed after the command, and by index the command
// (0), the tokens (1..n) or "" for any other index.
class IRunParameters {
 public:
  virtual const WideString& ParameterText() const = 0;
  virtual WideString Parameter(int index) const = 0;

 protected:
  ~IRunParameters() = default;
};

// The action manager as actions and lists see it; it keeps the current run's parameters.
class IActionManager : public IRunParameters {
 public:
  virtual void ItemNotification(TAction& item, TItemNotification notification) = 0;
  virtual void RebuildIndexes() = 0;
  // While any list of the tree is being changed in bulk (loading, pasting), rebuilds wait
  // and happen once at the end.
  virtual void BeginIndexUpdate() = 0;
  virtual void EndIndexUpdate() = 0;

 protected:
  ~IActionManager() = default;
};

// Where action bodies are stored, one binary tree per identity (the user database).
class IActionBodyStore {
 public:
  // The stored body, or none when nothing is stored under the identity.
  virtual INameValueTreePtr LoadBody(const TGuid& identity) = 0;
  virtual void StoreBody(const TGuid& identity, INameValueTree& body) = 0;
  virtual void DeleteBody(const TGuid& identity) = 0;

 protected:
  ~IActionBodyStore() = default;
};

// The open database's body store, or none (then bodies keep their defaults and nothing is written).
IActionBodyStore* CurrentActionBodyStore();
void SetActionBodyStore(IActionBodyStore* store);

// Errors that a walk over many actions reports and goes on after (the application shows them).
void ReportActionError(const std::exception& error);
void SetActionErrorReporter(std::function<void(const std::exception&)> reporter);

}  // namespace quillora
