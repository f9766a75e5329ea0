// The cost of scripts: a call to a system-object member from each language against an
// empty loop turn of the same language, starting and finishing an empty script against one
// such call, and a script's SendText of 2,000 characters into notepad against the program's
// own typing of the same text (and notepad's own insertion of it). Prints ratios measured in
// this run; --quick runs small counts.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench_notepad.h"
#include "framework/win/worker_thread_win.h"
#include "sample_text.h"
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

// The text as a JScript string literal.
WideString JScriptLiteral(const WideString& text) {
  WideString literal = u"\"";
  for (char16_t c : text) {
    if (c == u'\\' || c == u'"') literal += u'\\';
    if (c == u'\r') literal += u"\\r";
    else if (c == u'\n') literal += u"\\n";
    else literal += c;
  }
  return literal + u"\"";
}

// The same text typed into notepad by a script's SendText (from its start to notepad holding
// it all) and by the program's own sender; both against notepad inserting it itself.
bool CompareTyping(size_t length, double emptyScript) {
  bench::TNotepad notepad;
  const WideString text = SampleText(length);
  const double baseline = bench::BaselineMilliseconds(notepad, text);
  TKeystrokeSender sender;
  // The program's own typing before and after the script's, so a notepad that warms up or a
  // load that changes meanwhile weighs on both sides alike.
  const bench::TTiming ownBefore = bench::TimeUntilComplete(notepad, text, [&] { sender.SendText(text, true); });
  TScript script;
  script.SetLanguage(u"JavaScript");
  script.SetCode(u"SendText(" + JScriptLiteral(text) + u");");
  const bench::TTiming scripted = bench::TimeUntilComplete(notepad, text, [&] {
    script.Start();
    while (!script.WaitFor(5)) {
    }
  });
  const bench::TTiming ownAfter = bench::TimeUntilComplete(notepad, text, [&] { sender.SendText(text, true); });
  notepad.Clear();
  bench::TTiming own = ownBefore;
  own.CompleteMilliseconds = (ownBefore.CompleteMilliseconds + ownAfter.CompleteMilliseconds) / 2;
  if (ownBefore.CompleteMilliseconds < 0 || ownAfter.CompleteMilliseconds < 0) own.CompleteMilliseconds = -1;
  if (script.Errors().HasErrors()) {
    std::fprintf(stderr, "script failed: %s\n", WideToUtf8(script.Errors().Entry(0).Text).c_str());
    return false;
  }
  if (own.CompleteMilliseconds < 0 || scripted.CompleteMilliseconds < 0) {
    std::printf("SendText of %zu characters: notepad did not hold the whole text in time\n", length);
    return false;
  }
  std::printf("SendText of %zu characters into notepad: the script %.1f ms (%.0f ms of it an empty script's start "
              "and end), the program's own typing %.1f ms (%.1f before, %.1f after): %.2fx the program's, %.1fx "
              "notepad's own insertion (%.2f ms)\n",
              length, scripted.CompleteMilliseconds, emptyScript, own.CompleteMilliseconds,
              ownBefore.CompleteMilliseconds, ownAfter.CompleteMilliseconds,
              scripted.CompleteMilliseconds / own.CompleteMilliseconds,
              scripted.CompleteMilliseconds / (baseline > 0.001 ? baseline : 0.001), baseline);
  return true;
}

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
  return CompareTyping(quick ? 40 : 2000, empty) ? 0 : 1;
}
