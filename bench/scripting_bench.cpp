// The cost of scripts: a call to a system-object member from each language against an
// empty loop turn of the same language, and starting and finishing an empty script against
// one such call. Prints ratios measured in this run; --quick runs small counts.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/win/worker_thread_win.h"
#include "scripting/win/script_runner_win.h"

using namespace quillora;
using TClockType = std::chrono::steady_clock;

namespace {

double RunMilliseconds(const WideString& language, const WideString& code) {
  TScript script;
  script.SetLanguage(language);
  script.SetCode(code);
  const auto start = TClockType::now();
  script.Start();
  while (!script.WaitFor(1)) {
  }
  const double ms = std::chrono::duration<double, std::milli>(TClockType::now() - start).count();
  if (script.Errors().HasErrors()) {
    std::fprintf(stderr, "script failed: %s\n", WideToUtf8(script.Errors().Entry(0).Text).c_str());
    std::exit(1);
  }
  return ms;
}

WideString Count(int n) { return Utf8ToWide(std::to_string(n)); }

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int calls = quick ? 200 : 20000;
  TMainThreadCalls mainThreadCalls;
  const double empty = RunMilliseconds(u"JavaScript", u"");
  std::printf("empty script, start to end: %.2f ms\n", empty);
  struct TLanguage {
    const char16_t* name;
    WideString loop;
    WideString calling;
  };
  const TLanguage languages[] = {
      {u"JavaScript", u"for (var i = 0; i < " + Count(calls) + u"; i++) { var s = i; }",
       u"for (var i = 0; i < " + Count(calls) + u"; i++) { var s = VariantToString(i); }"},
      {u"VBScript", u"For i = 1 To " + Count(calls) + u"\r\n s = i\r\nNext",
       u"For i = 1 To " + Count(calls) + u"\r\n s = VariantToString(i)\r\nNext"},
  };
  for (const auto& language : languages) {
    const double loop = RunMilliseconds(language.name, language.loop);
    const double calling = RunMilliseconds(language.name, language.calling);
    const double perCall = (calling - loop) / calls;
    const double perTurn = loop / calls;
    std::printf("%s: a member call %.4f ms, %.1fx an empty loop turn; an empty script costs %.0f member calls\n",
                WideToUtf8(language.name).c_str(), perCall, perTurn > 0 ? perCall / perTurn : 0.0,
                perCall > 0 ? empty / perCall : 0.0);
  }
  return 0;
}
