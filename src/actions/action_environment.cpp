/*
 * Holds the process-wide action context: the current body store, the error reporter and a runtime
 * whose every operation throws. The store is a plain global pointer, set and read without locking
 * and swapped by scopes such as the database's. The reporter lives in a function-local static, so
 * it exists before the first report, and SetActionErrorReporter replaces it for all later reports.
 */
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

// Used where no runtime is available: each method throws at once instead of acting.
class TMissingActionRuntime final : public IActionRuntime {
 public:
  WideString ExpandEnvironment(const WideString&) override { Refuse(); }
  void OpenWithShell(const TShellExecuteRequest&) override { Refuse(); }
  std::optional<WideString> BrowserPath(TBrowserKind) override { Refuse(); }
  WideString CanonicalizeUrl(const WideString&) override { Refuse(); }
  const TApplicationProfile* CurrentProfile() override { Refuse(); }
  bool SuspendKeyboardReporting(bool) override { Refuse(); }
  void ResetKeyProcessor() override { Refuse(); }
  void InputText(const WideString&, bool, bool, const TMixHotkeyCombination&) override { Refuse(); }
  void PasteSnapshot(const TSystemClipboard&, const TMixHotkeyCombination&, bool) override { Refuse(); }

 private:
  // Marking it noreturn lets the overrides that have return types compile without returning a
  // value.
  [[noreturn]] static void Refuse() { throw Exception("Actions can't run here: no runtime."); }
};

}  // namespace

// The default for runtimes that don't override it.
TMultiClipboard* IActionRuntime::ChooseClip(TMultiClipboardFilter&) {
  throw Exception("The clip selector is not available here.");
}

IActionRuntime& MissingActionRuntime() {
  // One shared instance, created on first use.
  static TMissingActionRuntime missing;
  return missing;
}

void ReportActionError(const std::exception& error) { ErrorReporter()(error); }
void SetActionErrorReporter(std::function<void(const std::exception&)> reporter) {
  ErrorReporter() = std::move(reporter);
}

}  // namespace quillora
