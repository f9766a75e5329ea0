#include "triggering/hook_pumper.h"

namespace quillora {

namespace {

constexpr uint64_t kKeyBackspace = 8;
constexpr uint64_t kKeyLineFeed = 10;
constexpr uint64_t kKeyEnter = 13;
constexpr uint64_t kKeySpace = 32;
constexpr int64_t kKeyReleased = int64_t{1} << 31;

// Keys that type something (letters, digits, the keypad), Backspace and Space leave the
// buffers to the character notices; cursor, function and other keys end the command.
bool KeyKeepsBuffers(uint64_t key) {
  return key > 128 || key == kKeyBackspace || key == kKeySpace || (key >= 0x30 && key <= 0x6F);
}

}  // namespace

THookPumper::THookPumper(const TProcessorContext& processors, TPumperContext context,
                                               IAutoCorrect* autoCorrect)
    : context_(std::move(context)), keys_(processors), chars_(processors, autoCorrect) {}

void THookPumper::ResetBoth() {
  keys_.Reset();
  chars_.Reset();
}

bool THookPumper::TypingIntoPasswordField() {
  const uint64_t control = context_.FocusedControl();
  if (!focusProbed_ || control != probedControl_) {
    probedIsPassword_ = context_.IsPasswordField(control);
    probedControl_ = control;
    focusProbed_ = true;
  }
  return probedIsPassword_;
}

bool THookPumper::HandleNotice(uint32_t message, uint64_t wParam, int64_t lParam) {
  switch (message) {
    case kNoticeKeyDown:
    case kNoticeCharacter:
    case kNoticeShortcut:
    case kNoticeLeftButton:
    case kNoticeOtherButton:
    case kNoticeActivate:
      suppress_ = false;
      break;
    case kNoticeReset:
      // The trigger's own context change is not the user's.
      if (suppress_) return true;
      break;
    default:
      return false;
  }
  if (context_.IsSelectorShowing()) return true;

  switch (message) {
    case kNoticeKeyDown:
      if (KeyKeepsBuffers(wParam)) break;
      keys_.Reset();
      if (wParam != kKeyLineFeed && wParam != kKeyEnter) chars_.Reset();
      break;
    case kNoticeCharacter: {
      if (lParam & kKeyReleased) break;
      if (TypingIntoPasswordField()) {
        ResetBoth();
        break;
      }
      const auto c = static_cast<char16_t>(wParam & 0xFFFF);
      keys_.ProcessChar(c);
      if (chars_.IsEnabled()) chars_.ProcessChar(c);
      break;
    }
    case kNoticeShortcut:
      context_.HandleShortcut(static_cast<uint32_t>(wParam), static_cast<int32_t>(lParam));
      break;
    case kNoticeReset:
      // Another window: its control is asked afresh, even should its handle be the same.
      focusProbed_ = false;
      ResetBoth();
      break;
    case kNoticeLeftButton:
    case kNoticeOtherButton:
      // A click may have switched the field between hidden and shown text.
      focusProbed_ = false;
      if (!context_.IsClickInsideMonitor()) ResetBoth();
      break;
    case kNoticeActivate:
      context_.Activate();
      break;
  }
  return true;
}

}  // namespace quillora
