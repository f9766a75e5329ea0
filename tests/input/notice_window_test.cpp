// The notice window under Windows: notices reach the handler untranslated; the hook library
// is loaded from the program's folder or not at all.
#include <gtest/gtest.h>

#include <vector>

#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "input/hook_library_win.h"
#include "input/notice_window_win.h"

namespace quillora {
namespace {

// The program's message loop, for what is queued now.
void PumpQueuedMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (DispatchNoticeDirectly(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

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

}  // namespace
}  // namespace quillora
