// prompt_host.exe: asks for parameters the way the program does, each time Ctrl+Alt+P is
// pressed, and prints each answer on a line of its own: "answer=[TEXT]" or "cancelled".
//
//   prompt_host.exe COUNT     ends after COUNT prompts
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "framework/exception.h"
#include "input/focus_state_win.h"
#include "ui/parameter_prompt_win.h"

int main(int argc, char** argv) {
  using namespace quillora;
  const int count = argc > 1 ? std::atoi(argv[1]) : 1;
  constexpr int kHotkey = 1;
  if (!RegisterHotKey(nullptr, kHotkey, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'P')) {
    std::printf("no hotkey\n");
    return 2;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  try {
    for (int asked = 0; asked < count;) {
      MSG message;
      if (GetMessageW(&message, nullptr, 0, 0) <= 0) break;
      if (message.message != WM_HOTKEY) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
        continue;
      }
      ++asked;
      std::optional<WideString> answer;
      {
        const TFocusRestorer restorer;
        answer = TFormQAInputParam::Instance().Prompt(u"Looks the word up.\nSecond line.");
      }
      if (answer)
        std::printf("answer=[%s]\n", WideToUtf8(*answer).c_str());
      else
        std::printf("cancelled\n");
      std::fflush(stdout);
    }
  } catch (const Exception& error) {
    std::printf("error: %s\n", error.what());
    return 1;
  }
  UnregisterHotKey(nullptr, kHotkey);
  return 0;
}
