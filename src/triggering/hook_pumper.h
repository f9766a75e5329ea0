#pragma once
// Sorts the hook library's notices and pumps them into the two keyboard processors. The
// Windows layer owns the hidden window the notices are posted to and hands each one here.
#include <cstdint>
#include <functional>

#include "hook/hook_protocol.h"
#include "triggering/action_manager.h"
#include "triggering/keyboard_processors.h"

namespace quillora {

// Besides the hook library's notices: a second instance of the program asks the first to show itself.
constexpr uint32_t kNoticeActivate = 1264;

// What the pumper asks of the rest of the program.
struct TPumperContext {
  std::function<bool()> IsSelectorShowing = [] { return false; };
  std::function<void(uint32_t code, int32_t kind)> HandleShortcut = [](uint32_t, int32_t) {};
  // A click inside the visible monitor window keeps the buffers.
  std::function<bool()> IsClickInsideMonitor = [] { return false; };
  // Nothing typed into a password field is collected. The focused control (0 for none) is
  // looked up per character; whether it is a password field only when the focus moved,
  // since asking the control waits for the program that owns it.
  std::function<uint64_t()> FocusedControl = [] { return uint64_t{0}; };
  std::function<bool(uint64_t control)> IsPasswordField = [](uint64_t) { return false; };
  std::function<void()> Activate = [] {};
};

class THookPumper : public ICommandBuffer {
 public:
  THookPumper(const TProcessorContext& processors, TPumperContext context, IAutoCorrect* autoCorrect);

  // Handles one notice; false when the message is none of the notices.
  bool HandleNotice(uint32_t message, uint64_t wParam, int64_t lParam);

  TKeyProcessor& KeyProcessor() { return keys_; }
  TCharProcessor& CharProcessor() { return chars_; }
  bool Suppressing() const { return suppress_; }

  // ICommandBuffer: the command typed so far.
  WideString Text() const override { return keys_.Text(); }
  void Reset() override { keys_.Reset(); }
  void SuppressContextChange() override { suppress_ = true; }

 private:
  void ResetBoth();
  bool TypingIntoPasswordField();

  TPumperContext context_;
  TKeyProcessor keys_;
  TCharProcessor chars_;
  bool suppress_ = false;
  // The last answer of IsPasswordField and the control it was about.
  bool focusProbed_ = false;
  uint64_t probedControl_ = 0;
  bool probedIsPassword_ = false;
};

}  // namespace quillora
