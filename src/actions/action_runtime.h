#pragma once
// What running an action does to the rest of the system: starting programs and documents,
// putting text and clipboard content into the program the user is in. The Windows layer
// implements it; tests record the calls.
#include <optional>

#include "actions/action_environment.h"
#include "framework/wide_string.h"
#include "input/application_profiles.h"
#include "input/mix_hotkey_combination.h"

namespace quillora {

class TSystemClipboard;
class TMultiClipboard;
class TMultiClipboardFilter;

// A request to the system shell (verb "open").
struct TShellExecuteRequest {
  WideString File;
  WideString Parameters;  // empty: none
  WideString Directory;   // empty: the system's choice
  int32_t ShowCommand = 1;
  bool operator==(const TShellExecuteRequest&) const = default;
};

// Browsers an action can ask for by name (stored as numbers).
enum class TBrowserKind { InternetExplorer = 1, Firefox = 2 };

class IActionRuntime {
 public:
  // %NAME% forms replaced by the environment's values.
  virtual WideString ExpandEnvironment(const WideString& text) = 0;
  // Hands the request to the shell and returns once the launch is handed over; failures are
  // shown by the system, not reported.
  virtual void OpenWithShell(const TShellExecuteRequest& request) = 0;
  // The program file of the browser when it is installed.
  virtual std::optional<WideString> BrowserPath(TBrowserKind kind) = 0;
  // The system's canonical form of a URL; the text unchanged when that fails.
  virtual WideString CanonicalizeUrl(const WideString& url) = 0;

  // The profile of the program the user is in (as of the current run), or none.
  virtual const TApplicationProfile* CurrentProfile() = 0;
  // Switches the hook library's keyboard reporting; returns the previous state.
  virtual bool SuspendKeyboardReporting(bool on) = 0;
  // Forgets what the user typed so far (the command buffer).
  virtual void ResetKeyProcessor() = 0;
  // Pasted with the paste keys (empty: Shift+Insert) and the user's clipboard given back,
  // or typed key by key without carriage returns.
  virtual void InputText(const WideString& text, bool byClipboard, bool byKeystrokes,
                         const TMixHotkeyCombination& pasteKeys) = 0;
  // Puts the snapshot on the clipboard and presses the paste keys (empty: Ctrl+V); the user's
  // clipboard comes back afterwards unless leaveOnClipboard.
  virtual void PasteSnapshot(const TSystemClipboard& snapshot, const TMixHotkeyCombination& pasteKeys,
                             bool leaveOnClipboard) = 0;
  // Shows the clip selector for the store over the user's program (their focus saved and
  // given back) and answers the clip chosen; none when the user cancelled or a window of
  // this program is in front afterwards. Where no selector exists it says so.
  virtual TMultiClipboard* ChooseClip(TMultiClipboardFilter& store);

 protected:
  ~IActionRuntime() = default;
};

// Where no runtime was given: every call throws Exception "Actions can't run here: no runtime."
IActionRuntime& MissingActionRuntime();

// What an action runs with: the system around it and the run's parameters (none: every
// parameter, the command too, is empty).
struct TRunContext {
  IActionRuntime& Runtime;
  const IRunParameters* Parameters = nullptr;
};

}  // namespace quillora
