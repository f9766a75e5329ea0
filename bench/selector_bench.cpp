// How long the action selector takes from the trigger's call (the manager opening it with
// nothing typed) until its box is painted on the screen, with 100 and with 10,000 text
// actions; beside it, in the same run, a baseline: a plain popup window of the same size
// created, shown and painted with one line of text. The hook's notice to the manager is
// measured by notice_bench; this is the selector's own part.
//   selector_bench [--quick]
// --quick: a few runs and fewer actions, to check that it runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "actions/action_types.h"
#include "bench_timing.h"
#include "framework/win/message_pump_win.h"
#include "shell/popup_selector_win.h"
#include "shell/preferences.h"
#include "triggering/action_manager.h"
#include "triggering/popup_selector.h"
#include "ui/rich_list/rich_box_manager.h"
#include "ui/rich_list/win/rich_box_host_win.h"
#include "ui/rich_list/win/rich_toolkit_win.h"

namespace quillora {
namespace {

using TClock = bench::TBenchClock;
using bench::Median;
using bench::MillisecondsSince;

// The manager's other partners: nothing runs in this bench.
struct TQuietDesk : IRunOutput, IManagerWindows, ICommandBuffer {
  void UpdateCurrentProfile() override {}
  void EraseCharacters(int) override {}
  void ReleaseHeldModifiers() override {}
  bool SuspendKeyboardReporting(bool on) override { return !on; }
  void Wait(int) override {}
  void WaitUntilInputTaken(int) override {}
  void OpenSelector(const TActionList* candidates) override { selector->Show(candidates); }
  void ShowCommandError(const WideString&) override {}
  std::optional<WideString> PromptForParameters(TAction&) override { return std::nullopt; }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }
  WideString Text() const override { return {}; }
  void Reset() override {}
  void SuppressContextChange() override {}
  TPopupSelector* selector = nullptr;
};

LRESULT CALLBACK BaselineProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(dc, L"Please select an action", -1, &client, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A plain popup of the box's size: created, shown, painted and destroyed.
double BaselineRun(int width, int height) {
  const TClock::time_point start = TClock::now();
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"QvSelectorBenchBaseline", L"", WS_POPUP, 100, 100,
                                width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  GdiFlush();
  const double elapsed = MillisecondsSince(start);
  DestroyWindow(window);
  ServeMessagesFor(TMilliseconds(0));
  return elapsed;
}

struct TResult {
  double selector;
  double baseline;
};

TResult Measure(size_t actionCount, int runs) {
  TQuietDesk desk;
  TActionManager manager(desk, desk, desk);
  for (size_t i = 0; i < actionCount; ++i) {
    auto action = std::make_unique<TActionSubstituteText>();
    action->NewIdentity();
    char command[32];
    std::snprintf(command, sizeof command, "c%05zu", i);
    action->SetCommand(command);
    action->SetDescription(u"Sample text number " + AnsiToWide(command));
    action->SetText(u"The text of " + AnsiToWide(command));
    manager.Actions().Add(std::move(action));
  }
  TPreferences preferences;
  preferences.ResetToDefaults();
  TSelectorPopupWin windows(preferences, nullptr);
  TPopupSelector selector(manager, desk, desk, windows);
  desk.selector = &selector;
  windows.SetSelector(&selector);

  std::vector<double> selectorTimes, baselineTimes;
  for (int run = 0; run < runs; ++run) {
    const TClock::time_point start = TClock::now();
    manager.Trigger();  // nothing typed: the selector on every action
    GdiFlush();
    selectorTimes.push_back(MillisecondsSince(start));
    RECT box{};
    GetWindowRect(GetForegroundWindow(), &box);
    TRichBoxManager::Current()->CloseAll();
    ServeMessagesFor(TMilliseconds(0));
    baselineTimes.push_back(BaselineRun(box.right - box.left, box.bottom - box.top));
  }
  return {Median(selectorTimes), Median(baselineTimes)};
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  using namespace quillora;
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  WNDCLASSW baseline{};
  baseline.lpfnWndProc = BaselineProc;
  baseline.hInstance = GetModuleHandleW(nullptr);
  baseline.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  baseline.lpszClassName = L"QvSelectorBenchBaseline";
  RegisterClassW(&baseline);

  TRichWinToolkit toolkit;
  TRichToolkitScope scope(toolkit);
  TRichBoxHostWin host;
  TRichBoxManager boxes(host);
  host.SetManager(&boxes);

  const int runs = quick ? 2 : 15;
  std::printf("selector from the trigger to its painted box (median of %d runs)\n", runs);
  for (size_t count : {size_t{100}, quick ? size_t{1000} : size_t{10000}}) {
    try {
      const TResult result = Measure(count, runs);
      std::printf("%6zu actions: selector %8.2f ms, plain popup %6.2f ms, ratio %6.1f\n", count, result.selector,
                  result.baseline, result.selector / std::max(result.baseline, 0.001));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "selector_bench: %s\n", error.what());
      return 1;
    }
  }
  return 0;
}
