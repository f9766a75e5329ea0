// The cost of calling a library function from a script: MulDiv called directly, through the
// native call invoker, through DllCall's library call (load, look-up, conversion, call) and
// from a JScript loop, each against the direct call measured in this run.
// --quick runs small counts.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "framework/win/worker_thread_win.h"
#include "scripting/win/native_invoker_win.h"
#include "scripting/win/script_runner_win.h"
#include "scripting/win/system_services_win.h"

using namespace quillora;
using namespace quillora::bench;

namespace {

using TMulDiv = int(WINAPI*)(int, int, int);

// Runs the whole loop five times and turns each run's total into microseconds per call
// (milliseconds × 1000 / calls), then returns the median; for example, 200,000 calls in 2 ms give
// 0.01 µs. The calls count must not be zero.
template <typename F>
double MicrosecondsPerCall(int calls, F&& call) {
  std::vector<double> runs;
  for (int run = 0; run < 5; ++run) {
    const auto start = TBenchClock::now();
    for (int i = 0; i < calls; ++i) call(i);
    runs.push_back(MillisecondsSince(start) * 1000.0 / calls);
  }
  return Median(runs);
}

// Returns the wall time from Start until the script has finished, so it includes starting the
// script engine as well as running the code.
double ScriptMilliseconds(const WideString& code) {
  TScript script;
  script.SetLanguage(u"JavaScript");
  script.SetCode(code);
  const auto start = TBenchClock::now();
  script.Start();
  // Polls in 1 ms waits until the script ends.
  while (!script.WaitFor(1)) {
  }
  const double ms = MillisecondsSince(start);
  // A failed script would time an unfinished loop, so the bench exits with status 1 and prints no
  // figure.
  if (script.Errors().HasErrors()) {
    std::fprintf(stderr, "script failed: %s\n", WideToUtf8(script.Errors().Entry(0).Text).c_str());
    std::exit(1);
  }
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int calls = quick ? 1000 : 200000;
  const int scriptCalls = quick ? 200 : 20000;
  TMainThreadCalls mainThreadCalls;

  HMODULE kernel = LoadLibraryExW(L"kernel32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Read through a volatile so that the compiler can't see which function it calls.
  TMulDiv volatile mulDiv = reinterpret_cast<TMulDiv>(reinterpret_cast<void*>(GetProcAddress(kernel, "MulDiv")));
  // Storing each result in a volatile keeps the compiler from dropping the calls being timed.
  volatile int sink = 0;

  const double direct = MicrosecondsPerCall(calls, [&](int i) { sink = mulDiv(i, 20, 5); });

  std::vector<TScriptVariant> values{TScriptVariant::Int(10), TScriptVariant::Int(20), TScriptVariant::Int(5)};
  // These pointers point into values, so writing values[0].lVal changes the first argument the
  // invoker passes. This also means values must never be resized after this line.
  const std::vector<const TVariantData*> pointers{&values[0], &values[1], &values[2]};
  const std::vector<uint32_t> types{kVtI4, kVtI4, kVtI4};
  const void* code = reinterpret_cast<const void*>(mulDiv);
  TScriptVariant result;
  const double invoked = MicrosecondsPerCall(calls, [&](int i) {
    values[0].lVal = i;
    InvokeNative(pointers, types, kCallStdcall, code, kVtI4, &result);
    sink = result.lVal;
  });
  // The last call used i = calls - 1; in quick mode that is 999, so the result must be 999 × 20 /
  // 5 = 3996.
  if (result.lVal != MulDiv(calls - 1, 20, 5)) {
    std::fprintf(stderr, "the invoker gave %d\n", result.lVal);
    return 1;
  }

  TSystemServicesWin services;
  // Each call loads and looks up the function again, so this uses a tenth of the calls (20,000 in
  // a full run).
  const double library = MicrosecondsPerCall(calls / 10, [&](int i) {
    values[0].lVal = i;
    sink = services.CallLibrary("kernel32.dll", "MulDiv", values, types, kVtI4).lVal;
  });

  const WideString count = Utf8ToWide(std::to_string(scriptCalls));
  const double loop = ScriptMilliseconds(u"for (var i = 0; i < " + count + u"; i++) { var s = i; }");
  const double calling = ScriptMilliseconds(u"for (var i = 0; i < " + count +
                                            u"; i++) { var s = DllCall(\"MulDiv@kernel32.dll\", \"int\", \"int;int;int\", i, 20, 5); }");
  // Subtracting the empty loop leaves only DllCall's cost; for example, 120 ms against 20 ms over
  // 20,000 turns gives 5 µs per call.
  const double fromScript = (calling - loop) * 1000.0 / scriptCalls;

  std::printf("MulDiv called directly: %.4f us per call (the baseline)\n", direct);
  std::printf("through the invoker: %.3f us, %.0fx the direct call\n", invoked, invoked / direct);
  std::printf("through DllCall's library call (load, look-up, call): %.3f us, %.0fx\n", library, library / direct);
  std::printf("DllCall from JScript, beyond an empty loop turn: %.2f us, %.0fx\n", fromScript, fromScript / direct);
  FreeLibrary(kernel);
  // Using sink in the exit status makes its final value observable.
  return sink == -12345 ? 2 : 0;
}
