// How fast text reaches another program: typing 20, 200 and 2,000 characters and pasting
// 2,000 and 200,000, each timed from the first input event until notepad holds the whole
// text. The baselines, measured in the same run: notepad inserting the same text handed to it
// directly (EM_REPLACESEL), and the same keystrokes sent in one single SendInput call.
//   text_output_bench [--quick]
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "clipboard/win/clipboard_win.h"
#include "framework/win/message_pump_win.h"
#include "framework/win/wide_view.h"
#include "input/keystrokes_win.h"
#include "input/text_input_win.h"
#include "bench_notepad.h"
#include "sample_text.h"

namespace quillora {
namespace {

using namespace bench;

void Report(const char* what, size_t length, TTiming timing, double baseline) {
  const double milliseconds = timing.CompleteMilliseconds;
  if (milliseconds < 0) {
    std::printf("%-6s %7zu chars: did not complete within %lld s\n", what, length,
                static_cast<long long>(kTimeout.count()));
    return;
  }
  std::printf(
      "%-6s %7zu chars: complete in %9.1f ms (%8.0f chars/s, sending call %9.1f ms), %7.1fx notepad's own "
      "insertion (%.2f ms)\n",
      what, length, milliseconds, length / (milliseconds / 1000.0), timing.SentMilliseconds,
      milliseconds / (baseline > 0.001 ? baseline : 0.001), baseline);
}

int Run(bool quick) {
  InstallSystemFormatNames();
  TNotepad notepad;
  TKeystrokeSender sender;
  TTextInput input(sender);
  bool complete = true;
  const std::vector<size_t> typedLengths = quick ? std::vector<size_t>{20, 200} : std::vector<size_t>{20, 200, 2000};
  const std::vector<size_t> pastedLengths = quick ? std::vector<size_t>{2000} : std::vector<size_t>{2000, 200000};
  for (size_t length : typedLengths) {
    const WideString text = SampleText(length);
    const double baseline = BaselineMilliseconds(notepad, text);
    const TTiming typed = TimeUntilComplete(notepad, text, [&] { sender.SendText(text, true); });
    Report("type", length, typed, baseline);
    // The same keystrokes in a single SendInput call: how fast notepad can take keys at all.
    const TTiming batch = TimeUntilComplete(notepad, text, [&] {
      std::vector<INPUT> inputs;
      for (char16_t c : text) {
        if (c == u'\r') continue;
        TKeystrokeSender::AppendCharacter(inputs, c, false);
        TKeystrokeSender::AppendCharacter(inputs, c, true);
      }
      SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    });
    Report("batch", length, batch, baseline);
    complete = complete && typed.CompleteMilliseconds >= 0;
  }
  for (size_t length : pastedLengths) {
    const WideString text = SampleText(length);
    const double baseline = BaselineMilliseconds(notepad, text);
    const TTiming pasted = TimeUntilComplete(notepad, text, [&] { input.InputText(text, true, false, {}); });
    Report("paste", length, pasted, baseline);
    complete = complete && pasted.CompleteMilliseconds >= 0;
  }
  notepad.Clear();
  return complete ? 0 : 1;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  try {
    return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "text_output_bench: %s\n", error.what());
    return 1;
  }
}
