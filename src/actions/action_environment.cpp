#include "actions/action_environment.h"

#include <iostream>

#include "actions/action_runtime.h"
#include "framework/exception.h"

namespace quillora {

namespace {

IActionBodyStore* bodyStore = nullptr;

std::function<void(const std::exception&)>& ErrorReporter() {
  // Until the application installs its own, errors go to standard error.
  static std::function<void(const std::exception&)> reporter = [](const std::exception& error) {
    std::cerr << "Quillora: " << error.what() << "\n";
  };
  return reporter;
}

}  // namespace

IActionBodyStore* CurrentActionBodyStore() { return bodyStore; }
void SetActionBodyStore(IActionBodyStore* store) { bodyStore = store; }

namespace {
IActionRuntime* actionRuntime = nullptr;
}  // namespace

IActionRuntime* CurrentActionRuntime() { return actionRuntime; }
void SetActionRuntime(IActionRuntime* runtime) { actionRuntime = runtime; }
IActionRuntime& ActionRuntime() {
  if (!actionRuntime) throw Exception("Actions can't run here: no runtime.");
  return *actionRuntime;
}

void ReportActionError(const std::exception& error) { ErrorReporter()(error); }
void SetActionErrorReporter(std::function<void(const std::exception&)> reporter) {
  ErrorReporter() = std::move(reporter);
}

}  // namespace quillora
