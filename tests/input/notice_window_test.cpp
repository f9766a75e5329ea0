// The notice window under Windows: messages reach the handler untranslated; only what the
// hook library queued reaches the keyboard processors; the hook library is loaded from the
// program's folder or not at all.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/owners.h"
#include "framework/win/wide_view.h"
#include "input/hook_library_win.h"
#include "triggering/hook_pumper.h"
#include "triggering/input_hooks_win.h"
#include "input/notice_window_win.h"
#include "input/shortcut_code.h"

namespace quillora {
namespace {

// The program's message loop, for what is queued now.
void PumpQueuedMessages() { ServeMessagesFor(TMilliseconds(0)); }

TEST(NoticeWindow, PostedKeyNoticesAreNeverTranslatedIntoCharacters) {
  std::vector<UINT> received;
  TNoticeWindow window([&](UINT message, WPARAM, LPARAM) {
    if (message != WM_KEYDOWN && message != WM_CHAR && message != 1162) return false;
    received.push_back(message);
    return true;
  });
  // A key-down notice for "A" with the flags of a real key press: translated, it would type.
  PostMessageW(window.Handle(), WM_KEYDOWN, 'A', 0x001E0001);
  PostMessageW(window.Handle(), 1162, 0x20000020, 1);
  PumpQueuedMessages();
  EXPECT_EQ(received, (std::vector<UINT>{WM_KEYDOWN, 1162}));

  // The same message through an ordinary loop does type a character: the guard matters.
  received.clear();
  PostMessageW(window.Handle(), WM_KEYDOWN, 'A', 0x001E0001);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  EXPECT_EQ(received, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));
}

// A notice handler's error is told through the window kit's sink; the notices after it
// still arrive, through the same loop.
TEST(NoticeWindow, AHandlerErrorIsReportedAndTheNextNoticesStillArrive) {
  std::vector<std::string> reported;
  SetWindowErrorSink([&](const std::exception& error) { reported.emplace_back(error.what()); });
  std::vector<WPARAM> received;
  TNoticeWindow window([&](UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_APP) return false;
    if (wParam == 1) throw Exception(u"the notice could not be taken");
    received.push_back(wParam);
    return true;
  });
  for (WPARAM notice : {1, 2, 1, 3}) PostMessageW(window.Handle(), WM_APP, notice, 0);
  PumpQueuedMessages();
  SetWindowErrorSink({});
  EXPECT_EQ(received, (std::vector<WPARAM>{2, 3}));
  EXPECT_EQ(reported, (std::vector<std::string>{"the notice could not be taken", "the notice could not be taken"}));
}

// Serves the program's messages until the condition holds or ten seconds passed.
bool PumpUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    PumpQueuedMessages();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

void TapKey(WORD key) {
  INPUT inputs[2]{};
  for (int i = 0; i < 2; ++i) {
    inputs[i].type = INPUT_KEYBOARD;
    inputs[i].ki.wVk = key;
    inputs[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    inputs[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
  }
  SendInput(2, inputs, sizeof(INPUT));
}

// Any program can find the notice window and post it messages with the notice numbers: they
// must not spell a command or press the trigger. Keys really typed still arrive.
TEST(InputHooks, NoticeNumbersPostedToTheWindowAreNoNotices) {
  TProcessorContext processors;
  std::vector<uint32_t> shortcuts;
  TPumperContext context;
  context.HandleShortcut = [&](uint32_t code, int32_t) { shortcuts.push_back(code); };
  THookPumper pumper(processors, context, nullptr);
  TInputHooks hooks(pumper);
  hooks.Start(FromWin(QUILLORA_HOOK_LIBRARY_FOLDER L"\\"));

  const uint32_t trigger = kShortcutCtrl | VK_SPACE;
  const HWND window = hooks.NoticeWindow();
  for (const wchar_t c : {L's', L'i', L'g'}) {
    PostMessageW(window, WM_KEYDOWN, c - L'a' + 'A', 0xC0000000);
    PostMessageW(window, WM_CHAR, c, 1);
  }
  PostMessageW(window, 1162, trigger, 1);
  // Posted after the forged ones: once it is in the buffer, they were all handled.
  TapKey('Q');
  EXPECT_TRUE(PumpUntil([&] { return !pumper.KeyProcessor().Text().empty(); }));
  hooks.Stop();
  EXPECT_EQ(pumper.KeyProcessor().Text(), u"q");
  EXPECT_TRUE(shortcuts.empty());
}

TEST(HookLibrary, IsLoadedFromItsFolderOrNotAtAll) {
  try {
    THookLibrary missing(u"C:\\no such folder\\");
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Can't load.");
  }
  const WideString folder = FromWin(QUILLORA_HOOK_LIBRARY_FOLDER L"\\");
  THookLibrary library(folder);
  TNoticeWindow window([](UINT, WPARAM, LPARAM) { return false; });
  library.SetHooks(window.Handle(), true);
  library.SetHooks(window.Handle(), false);
}

// The library refuses to report to a window of another process; the program hears of it
// instead of running deaf.
TEST(HookLibrary, AHookItDidNotInstallIsAnError) {
  THookLibrary library(FromWin(QUILLORA_HOOK_LIBRARY_FOLDER L"\\"));
  const HWND foreign = GetShellWindow() ? GetShellWindow() : GetDesktopWindow();
  DWORD owner = 0;
  GetWindowThreadProcessId(foreign, &owner);
  ASSERT_NE(owner, GetCurrentProcessId());
  try {
    library.SetHooks(foreign, true);
    ADD_FAILURE() << "the refused hook went unnoticed";
  } catch (const EHookStartError& error) {
    EXPECT_EQ(error.Message(), u"Installing the keyboard hook failed.");
  }
  library.SetHooks(foreign, false);
}

// What only the tests need is not in the library the program loads.
TEST(HookLibrary, TheProgramsLibraryHasNoTestExports) {
  const TOwnedModule library(LoadLibraryExW(QUILLORA_HOOK_LIBRARY_FOLDER L"\\qvh.dll", nullptr,
                                            LOAD_WITH_ALTERED_SEARCH_PATH));
  ASSERT_TRUE(library);
  EXPECT_NE(GetProcAddress(library.Get(), "StartHook"), nullptr);
  EXPECT_NE(GetProcAddress(library.Get(), "TakeNotices"), nullptr);
  for (const char* name : {"QvhTestDropHooks", "QvhTestInstallCount", "QvhTestKeyboardHookCost"})
    EXPECT_EQ(GetProcAddress(library.Get(), name), nullptr) << name;
}

}  // namespace
}  // namespace quillora
