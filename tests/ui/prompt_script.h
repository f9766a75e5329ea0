#pragma once
// Plays steps against the parameter prompt from inside its own message loop: a thread timer
// runs one step per tick, and ticks come only after the messages posted by the step before
// have been handled.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/wide_string.h"
#include "ui/parameter_prompt_win.h"

namespace quillora::test {

using TPromptStep = std::function<void(TFormQAInputParam& form)>;

class TPromptScript {
 public:
  explicit TPromptScript(std::vector<TPromptStep> steps) : steps_(std::move(steps)) {}

  // Calls prompt (which shows the window) while the steps play.
  std::optional<WideString> Play(const std::function<std::optional<WideString>()>& prompt);
  std::optional<WideString> Play(const WideString& description = u"") {
    return Play([&] { return TFormQAInputParam::Instance().Prompt(description); });
  }

  // Empty when every step ran while the prompt was shown and the prompt then ended by itself;
  // otherwise what went wrong.
  const std::string& Fault() const { return fault_; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  void Step();

  std::vector<TPromptStep> steps_;
  size_t next_ = 0;
  int idleTicks_ = 0;
  std::string fault_;
};

// Keys and characters as the edit controls would get them from the keyboard.
void PostKey(HWND window, WPARAM key);
void PostText(HWND window, const WideString& text);
WideString TextOf(HWND window);

}  // namespace quillora::test
