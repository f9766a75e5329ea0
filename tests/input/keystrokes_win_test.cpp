// The keystroke sender and the run output against an edit control of this process, inside
// the test desktop: what arrives is read back with WM_GETTEXT.
#include <gtest/gtest.h>

#include "window_test_support.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "framework/win/wide_view.h"
#include "hook/hook_protocol.h"
#include "input/keystrokes_win.h"
#include "triggering/run_output_win.h"
#include "triggering/win/shared_block_win.h"

namespace quillora {
namespace {

using test::PollUntil;
using test::TUniqueWindow;

// No program has a profile: erasing and pasting use the defaults.
TApplicationProfileManager& NoProfiles() {
  static TApplicationProfileManager none;
  return none;
}

// A top-level window with a multi-line edit, in front and focused.
class KeystrokesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    frame_.reset(CreateWindowExW(0, L"STATIC", L"keystroke test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 500, 300,
                                 nullptr, nullptr, instance, nullptr));
    ASSERT_TRUE(frame_);
    // Parented to the frame so it goes with it; WS_CHILD edits can't be top-level focus owners.
    edit_ = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL,
                            0, 0, 480, 260, frame_.get(), nullptr, instance, nullptr);
    ASSERT_NE(edit_, nullptr);
    ASSERT_TRUE(TKeystrokeSender::ForceForegroundWindow(frame_.get()));
    SetFocus(edit_);
    ASSERT_TRUE(PollUntil([&] { return GetFocus() == edit_; }));
    // No key left down by an earlier test.
    ReleaseStuckModifiers();
  }

  void TearDown() override { ReleaseStuckModifiers(); }

  static void ReleaseStuckModifiers() {
    for (const uint16_t key : {VK_SHIFT, VK_CONTROL, VK_MENU})
      if (TKeystrokeSender::IsKeyDown(key)) TKeystrokeSender().KeyEvent(key, 0, true);
  }

  WideString EditText() const {
    const int length = GetWindowTextLengthW(edit_);
    WideString text(static_cast<size_t>(length) + 1, u'\0');
    text.resize(static_cast<size_t>(SendMessageW(edit_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(AsWin(text)))));
    return text;
  }

  // Polls for the text; on a time-out, returns what is there for the failure message.
  WideString WaitForText(const WideString& expected) const {
    PollUntil([&] { return EditText() == expected; });
    return EditText();
  }

  TKeystrokeSender sender_;
  TUniqueWindow frame_;
  HWND edit_ = nullptr;
};

std::string Utf8(const WideString& text) { return WideToUtf8(text); }

TEST_F(KeystrokesTest, SendTextTypesAsciiAccentsEuroAndAnAstralCharacter) {
  const WideString text = u"Hello, World! 123 \u00E9\u00FC \u20AC \U0001F600~";
  sender_.SendText(text, true);
  EXPECT_EQ(Utf8(WaitForText(text)), Utf8(text));
}

TEST_F(KeystrokesTest, TabsAndCrLfGiveOneLineBreakWhenCarriageReturnsAreSkipped) {
  sender_.SendText(u"a\tb\r\nc", true);
  // The edit control stores its line break as CR LF: exactly one of them.
  EXPECT_EQ(Utf8(WaitForText(u"a\tb\r\nc")), Utf8(u"a\tb\r\nc"));
}

TEST_F(KeystrokesTest, LineFeedIsAPlainEnter) {
  std::vector<INPUT> inputs;
  TKeystrokeSender::AppendCharacter(inputs, u'\n', false);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].ki.wVk, VK_RETURN);
  EXPECT_EQ(inputs[0].ki.dwFlags & (KEYEVENTF_KEYUP | KEYEVENTF_UNICODE), 0u);
  inputs.clear();
  TKeystrokeSender::AppendCharacter(inputs, u'\t', true);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].ki.wVk, VK_TAB);
  EXPECT_NE(inputs[0].ki.dwFlags & KEYEVENTF_KEYUP, 0u);

  sender_.SendText(u"x\ny\rz", false);
  EXPECT_EQ(Utf8(WaitForText(u"x\r\ny\r\nz")), Utf8(u"x\r\ny\r\nz"));
}

TEST_F(KeystrokesTest, CharactersWithoutAPlainKeyGoAsUnicode) {
  // A control character the layout reaches only with Ctrl, and characters beyond ASCII.
  for (const char16_t c : {u'\x01', u'\u00E9', u'\u20AC', u'\xD83D'}) {
    std::vector<INPUT> inputs;
    TKeystrokeSender::AppendCharacter(inputs, c, false);
    ASSERT_EQ(inputs.size(), 1u) << static_cast<int>(c);
    EXPECT_EQ(inputs[0].ki.wVk, 0);
    EXPECT_EQ(inputs[0].ki.wScan, c);
    EXPECT_EQ(inputs[0].ki.dwFlags, static_cast<DWORD>(KEYEVENTF_UNICODE));
  }
  // A capital letter is the layout's key with Shift, pressed Shift first.
  std::vector<INPUT> inputs;
  TKeystrokeSender::AppendCharacter(inputs, u'A', false);
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(inputs[0].ki.wVk, VK_SHIFT);
  EXPECT_EQ(inputs[1].ki.wVk, 'A');
}

TEST_F(KeystrokesTest, KeyEventOrdersModifiersAndMarksNavigationKeysExtended) {
  std::vector<INPUT> inputs;
  TKeystrokeSender::AppendKeyEvent(inputs, VK_DELETE, TKeystrokeSender::kShift | TKeystrokeSender::kCtrl | TKeystrokeSender::kAlt,
                                   false);
  TKeystrokeSender::AppendKeyEvent(inputs, VK_DELETE, TKeystrokeSender::kShift | TKeystrokeSender::kCtrl | TKeystrokeSender::kAlt,
                                   true);
  const std::vector<WORD> order = {VK_CONTROL, VK_MENU, VK_SHIFT, VK_DELETE, VK_DELETE, VK_SHIFT, VK_MENU, VK_CONTROL};
  ASSERT_EQ(inputs.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(inputs[i].ki.wVk, order[i]) << i;
    EXPECT_EQ((inputs[i].ki.dwFlags & KEYEVENTF_KEYUP) != 0, i >= 4) << i;
    EXPECT_EQ((inputs[i].ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0, order[i] == VK_DELETE) << i;
    EXPECT_EQ(inputs[i].ki.dwExtraInfo, kQuilloraInputTag) << i;
  }
  EXPECT_EQ(inputs[3].ki.wScan, MapVirtualKeyW(VK_DELETE, MAPVK_VK_TO_VSC));
}

TEST_F(KeystrokesTest, EraseCharactersPressesShiftBackspaceWithoutAProfile) {
  sender_.SendText(u"abcdef", true);
  ASSERT_EQ(Utf8(WaitForText(u"abcdef")), "abcdef");
  TRunOutput output(sender_, nullptr, NoProfiles());
  output.UpdateCurrentProfile();
  EXPECT_EQ(output.CurrentProfile(), nullptr);
  EXPECT_EQ(output.EraseKeystroke(), kDefaultEraseKeystroke);
  output.EraseCharacters(3);
  EXPECT_EQ(Utf8(WaitForText(u"abc")), "abc");
  output.EraseCharacters(0);
  output.EraseCharacters(-2);
  sender_.SendText(u"!", true);
  EXPECT_EQ(Utf8(WaitForText(u"abc!")), "abc!");
}

// Wine's edit control ignores Ctrl+A (it gets the key and the character 0x01 and does
// nothing), so the edit is given the select-all that Windows' edit controls have: it happens
// only when Ctrl alone is held as the A key arrives.
WNDPROC originalEditProc = nullptr;
LRESULT CALLBACK SelectAllOnCtrlA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR && wParam == 0x01 && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_SHIFT) >= 0 &&
      GetKeyState(VK_MENU) >= 0) {
    SendMessageW(window, EM_SETSEL, 0, -1);
    return 0;
  }
  return CallWindowProcW(originalEditProc, window, message, wParam, lParam);
}

TEST_F(KeystrokesTest, SendShortCutCtrlASelectsAll) {
  originalEditProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SelectAllOnCtrlA)));
  ASSERT_NE(originalEditProc, nullptr);
  sender_.SendText(u"old text", true);
  ASSERT_EQ(Utf8(WaitForText(u"old text")), "old text");
  sender_.SendShortCut(0x4000 | 'A');
  DWORD start = 0, end = 0;
  EXPECT_TRUE(PollUntil([&] {
    SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == 0 && end == 8;
  })) << start << "-" << end;
  sender_.SendText(u"new", true);
  EXPECT_EQ(Utf8(WaitForText(u"new")), "new");
  SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalEditProc));
}

TEST_F(KeystrokesTest, SendShortCutCtrlHomeMovesToTheStart) {
  sender_.SendText(u"line one\nline two", true);
  ASSERT_EQ(Utf8(WaitForText(u"line one\r\nline two")), Utf8(u"line one\r\nline two"));
  sender_.SendShortCut(0x4000 | VK_HOME);
  sender_.SendText(u">", true);
  EXPECT_EQ(Utf8(WaitForText(u">line one\r\nline two")), Utf8(u">line one\r\nline two"));
}

TEST(RunOutput, WithoutASharedBlockReportingIsOffAndUnchanged) {
  TKeystrokeSender sender;
  TRunOutput output(sender, nullptr, NoProfiles());
  EXPECT_FALSE(output.SuspendKeyboardReporting(true));
  EXPECT_FALSE(output.SuspendKeyboardReporting(false));
}

TEST(RunOutput, SuspendKeyboardReportingSwitchesTheSharedBlock) {
  TKeystrokeSender sender;
  TSharedBlock block;
  const bool original = block.KeyboardReporting();
  TRunOutput output(sender, &block, NoProfiles());
  EXPECT_EQ(output.SuspendKeyboardReporting(false), original);
  EXPECT_FALSE(block.KeyboardReporting());
  EXPECT_FALSE(output.SuspendKeyboardReporting(true));
  EXPECT_TRUE(block.KeyboardReporting());
  EXPECT_TRUE(output.SuspendKeyboardReporting(original));
  EXPECT_EQ(block.KeyboardReporting(), original);
}

// Counts debug-output strings: OutputDebugString raises this exception for a debugger.
std::atomic<int> debugStrings{0};
LONG CALLBACK CountDebugStrings(EXCEPTION_POINTERS* info) {
  const DWORD code = info->ExceptionRecord->ExceptionCode;
  if (code == DBG_PRINTEXCEPTION_C || code == 0x4001000AL /* DBG_PRINTEXCEPTION_WIDE_C */) ++debugStrings;
  return EXCEPTION_CONTINUE_SEARCH;
}

TEST_F(KeystrokesTest, TypedTextIsNotWrittenToTheDebugOutput) {
  const std::unique_ptr<void, decltype(&RemoveVectoredExceptionHandler)> handler(
      AddVectoredExceptionHandler(1, CountDebugStrings), &RemoveVectoredExceptionHandler);
  ASSERT_TRUE(handler);
  // The probe sees debug output at all.
  const int before = debugStrings;
  OutputDebugStringW(L"probe");
  ASSERT_GT(debugStrings, before);
  const int afterProbe = debugStrings;
  sender_.SendText(u"secret\r\n", true);
  ASSERT_EQ(Utf8(WaitForText(u"secret\r\n")), Utf8(u"secret\r\n"));
  sender_.SendShortCut(0x4000 | VK_END);
  TRunOutput(sender_, nullptr, NoProfiles()).EraseCharacters(7);
  EXPECT_EQ(Utf8(WaitForText(u"")), "");
  EXPECT_EQ(debugStrings, afterProbe);
}

// A low-level keyboard hook on a thread of its own, recording every event it sees.
class TKeyboardRecorder {
 public:
  struct TEvent {
    DWORD virtualKey;
    DWORD flags;
    ULONG_PTR extraInfo;
  };

  TKeyboardRecorder() {
    thread_ = std::thread([this] {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
      hook_ = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, GetModuleHandleW(nullptr), 0);
      instance_ = this;
      threadId_ = GetCurrentThreadId();
      ready_ = true;
      while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
      if (hook_) UnhookWindowsHookEx(hook_);
    });
    while (!ready_) std::this_thread::yield();
  }
  ~TKeyboardRecorder() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    instance_ = nullptr;
  }
  TKeyboardRecorder(const TKeyboardRecorder&) = delete;
  TKeyboardRecorder& operator=(const TKeyboardRecorder&) = delete;

  bool Hooked() const { return hook_ != nullptr; }
  std::vector<TEvent> Events() {
    const std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && instance_) {
      const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      const std::lock_guard lock(instance_->mutex_);
      instance_->events_.push_back({info->vkCode, info->flags, info->dwExtraInfo});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline TKeyboardRecorder* instance_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
  DWORD threadId_ = 0;
  HHOOK hook_ = nullptr;
  std::mutex mutex_;
  std::vector<TEvent> events_;
};

TEST_F(KeystrokesTest, EverySynthesisedEventCarriesTheInputTag) {
  TKeyboardRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  sender_.SendText(u"Ab\u20AC\n", true);
  ASSERT_EQ(Utf8(WaitForText(u"Ab\u20AC\r\n")), Utf8(u"Ab\u20AC\r\n"));
  sender_.SendShortCut(0x4000 | VK_END);
  TRunOutput(sender_, nullptr, NoProfiles()).EraseCharacters(4);
  ASSERT_EQ(Utf8(WaitForText(u"")), "");
  // Shift+A (4), b (2), Unicode (2), Enter (2), Ctrl+End (4), 4 x Shift+Backspace (16).
  std::vector<TKeyboardRecorder::TEvent> events;
  ASSERT_TRUE(PollUntil([&] { return (events = recorder.Events()).size() >= 30; }));
  EXPECT_EQ(events.size(), 30u);
  for (const auto& event : events) {
    EXPECT_EQ(event.extraInfo, kQuilloraInputTag) << event.virtualKey;
    EXPECT_NE(event.flags & LLKHF_INJECTED, 0u) << event.virtualKey;
  }
}

// Untagged, as if the user held the key.
void HoldUntagged(uint16_t virtualKey) {
  INPUT down{};
  down.type = INPUT_KEYBOARD;
  down.ki.wVk = virtualKey;
  down.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
  ASSERT_EQ(SendInput(1, &down, sizeof(INPUT)), 1u);
}

TEST_F(KeystrokesTest, ReleaseHeldModifiersFreesCtrlHeldByAnotherSource) {
  // Wine's X11 driver releases the keys X doesn't see down when focus reaches the desktop
  // window (KeymapNotify), which can land after the key-down: hold it until it stays held.
  bool held = false;
  for (int attempt = 0; attempt < 10 && !held; ++attempt) {
    HoldUntagged(VK_CONTROL);
    held = PollUntil([] { return TKeystrokeSender::IsKeyDown(VK_CONTROL); }, 1000);
    ServeMessagesFor(TMilliseconds(100));
    held = held && TKeystrokeSender::IsKeyDown(VK_CONTROL);
  }
  ASSERT_TRUE(held);
  TKeyboardRecorder recorder;
  ASSERT_TRUE(recorder.Hooked());
  TRunOutput output(sender_, nullptr, NoProfiles());
  output.ReleaseHeldModifiers();
  EXPECT_TRUE(PollUntil([] { return !TKeystrokeSender::IsKeyDown(VK_CONTROL); }));
  // It was our release: one tagged Ctrl key-up and nothing for Alt or Shift, which were up.
  std::vector<TKeyboardRecorder::TEvent> events;
  ASSERT_TRUE(PollUntil([&] { return !(events = recorder.Events()).empty(); }));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].virtualKey == VK_LCONTROL || events[0].virtualKey == VK_CONTROL) << events[0].virtualKey;
  EXPECT_NE(events[0].flags & LLKHF_UP, 0u);
  EXPECT_EQ(events[0].extraInfo, kQuilloraInputTag);
  // Had Ctrl still been down, "a" would have been Ctrl+A instead of a letter.
  sender_.SendText(u"xa", true);
  EXPECT_EQ(Utf8(WaitForText(u"xa")), "xa");
}

}  // namespace
}  // namespace quillora
