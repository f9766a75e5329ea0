#pragma once
// Running actions on Windows: the shell starts programs, documents, folders, mail and web
// addresses; text and clipboard content go into the program the user is in.
#include <functional>

#include "actions/action_runtime.h"
#include "triggering/run_output_win.h"
#include "input/text_input_win.h"

namespace quillora {

class TActionRuntimeWin : public IActionRuntime {
 public:
  // The run output knows the current profile and switches keyboard reporting; the reset
  // forgets the typed command.
  TActionRuntimeWin(TKeystrokeSender& sender, TRunOutput& output, std::function<void()> resetKeyProcessor);

  WideString ExpandEnvironment(const WideString& text) override;
  void OpenWithShell(const TShellExecuteRequest& request) override;
  std::optional<WideString> BrowserPath(TBrowserKind kind) override;
  WideString CanonicalizeUrl(const WideString& url) override;
  const TApplicationProfile* CurrentProfile() override { return output_.CurrentProfile(); }
  bool SuspendKeyboardReporting(bool on) override { return output_.SuspendKeyboardReporting(on); }
  void ResetKeyProcessor() override;
  void InputText(const WideString& text, bool byClipboard, bool byKeystrokes,
                 const TMixHotkeyCombination& pasteKeys) override;
  void PasteSnapshot(const TSystemClipboard& snapshot, const TMixHotkeyCombination& pasteKeys,
                     bool leaveOnClipboard) override;
  TMultiClipboard* ChooseClip(TMultiClipboardFilter& store) override;
  // The window that picks a clip (the program's clip selector), given by the program.
  void SetClipChooser(std::function<TMultiClipboard*(TMultiClipboardFilter& store)> chooser) {
    clipChooser_ = std::move(chooser);
  }

  // The program file registered under the system's App Paths key for the name
  // ("firefox.exe"), when that file exists.
  static std::optional<WideString> AppPath(const WideString& programName);

 private:
  TRunOutput& output_;
  TTextInput input_;
  std::function<void()> resetKeyProcessor_;
  std::function<TMultiClipboard*(TMultiClipboardFilter& store)> clipChooser_;
};

}  // namespace quillora
