/*
 * Drives the parameter prompt from its own message loop. Play arms a 10 ms thread timer, then
 * calls the prompt, whose loop fires Tick. Each tick runs the next step once the prompt's window
 * is visible. After too many idle ticks it records a fault and closes the window, so the prompt
 * returns. A file-level pointer names the playing script, since the timer callback gets no object.
 */
#include "prompt_script.h"

#include "framework/win/wide_view.h"

namespace quillora::test {
namespace {

constexpr UINT kTickMs = 10;
// Bounds on waiting for the window to show and, after the last step, to close.
constexpr int kMaxIdleTicks = 500;

TPromptScript* playing = nullptr;

}  // namespace

std::optional<WideString> TPromptScript::Play(const std::function<std::optional<WideString>()>& prompt) {
  next_ = 0;
  idleTicks_ = 0;
  fault_.clear();
  playing = this;
  const UINT_PTR timer = SetTimer(nullptr, 0, kTickMs, &TPromptScript::Tick);
  if (!timer) {
    playing = nullptr;
    fault_ = "no timer";
    return std::nullopt;
  }
  std::optional<WideString> answer;
  try {
    answer = prompt();
  } catch (...) {
    KillTimer(nullptr, timer);
    playing = nullptr;
    throw;
  }
  KillTimer(nullptr, timer);
  playing = nullptr;
  // All steps not run, with no other fault, means the prompt ended early.
  if (fault_.empty() && next_ < steps_.size())
    fault_ = "the prompt ended after " + std::to_string(next_) + " of " + std::to_string(steps_.size()) + " steps";
  return answer;
}

void CALLBACK TPromptScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
  if (playing) playing->Step();
}

void TPromptScript::Step() {
  TFormQAInputParam& form = TFormQAInputParam::Instance();
  const HWND shown = FindWindowW(L"TFormQAInputParam", nullptr);
  const bool visible = shown && shown == form.Handle() && IsWindowVisible(shown);
  if (visible && next_ < steps_.size()) {
    idleTicks_ = 0;
    steps_[next_++](form);
    return;
  }
  // 500 ticks of 10 ms give about five seconds before giving up.
  if (++idleTicks_ < kMaxIdleTicks) return;
  // Stuck: end the prompt so the test can report instead of hanging.
  fault_ = next_ < steps_.size() ? "the prompt never showed" : "the prompt stayed open after the last step";
  if (form.Handle()) PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  idleTicks_ = 0;
}

void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  // lParam 0xC0000001 is repeat count 1 with the previous-state and transition bits a real key
  // release carries.
  PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void PostText(HWND window, const WideString& text) {
  for (const char16_t c : text) PostMessageW(window, WM_CHAR, c, 1);
}

WideString TextOf(HWND window) {
  // The extra unit makes room for the terminator GetWindowTextW writes.
  WideString text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, AsWin(text), static_cast<int>(text.size()))));
  return text;
}

}  // namespace quillora::test
