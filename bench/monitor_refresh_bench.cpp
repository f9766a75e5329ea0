// The monitor window's cost per typed key with 100,000 actions: the key processor alone, then
// the same keys with the monitor window refreshed and painted after each, in the same run;
// and the line model with the prefix lookup limited to the window's lines against listing
// every command of the prefix.
//   monitor_refresh_bench [--quick]   (--quick: a small tree, to check that it runs)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/win/message_pump_win.h"
#include "triggering/hook_pumper.h"
#include "triggering/monitor_model.h"
#include "triggering/win/monitor_window_win.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

class TBenchAction : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

struct TTimes {
  double median;
  double p99;
};

// Median and 99th percentile, in microseconds, of one call per key.
TTimes Measure(const std::vector<char16_t>& keys, const std::function<void(char16_t)>& handle) {
  std::vector<double> times;
  times.reserve(keys.size());
  for (const char16_t key : keys) {
    const auto start = Clock::now();
    handle(key);
    times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

int Run(bool quick) {
  const size_t actionCount = quick ? 1000 : 100000;
  TActionList actions(nullptr, true);
  std::vector<std::string> commands;
  std::mt19937 random(5);
  for (size_t i = 0; i < actionCount; ++i) {
    auto action = std::make_unique<TBenchAction>();
    std::string command;
    for (int j = 0, length = 2 + static_cast<int>(random() % 7); j < length; ++j)
      command += static_cast<char>('a' + random() % 26);
    action->SetCommand(command);
    action->SetDescription(u"Bench action " + AnsiToWide(command));
    commands.push_back(command);
    actions.Add(std::move(action));
  }
  TCommandFinder finder;
  finder.Build(actions);

  // Commands typed in full, each ended by a separator (a reset of the buffer, refreshed too).
  std::vector<char16_t> keys;
  for (int i = 0; i < (quick ? 100 : 3000); ++i) {
    for (const char c : commands[random() % commands.size()]) keys.push_back(static_cast<char16_t>(c));
    keys.push_back(u',');
  }

  TProcessorContext context;
  context.Finder = &finder;
  THookPumper pumper(context, TPumperContext{}, nullptr);
  auto typeKey = [&](char16_t key) { pumper.HandleNotice(kNoticeCharacter, key, 0); };

  TMonitorHost host;
  host.BufferText = [&] { return pumper.Text(); };
  host.Finder = &finder;
  TMonitorWindow monitor(host);
  TMonitorSettings settings;
  settings.LineCount = TMonitorSettings::kMaxLines;
  monitor.ApplySettings(settings, true);
  ServeMessagesFor(TMilliseconds(200));

  // The key processor alone, then with the window refreshed and painted after each key.
  const TTimes alone = Measure(keys, typeKey);
  context.RefreshMonitor = [&] {
    monitor.Refresh();
    UpdateWindow(monitor.Handle());
  };
  const TTimes withWindow = Measure(keys, typeKey);
  // Apart: the refresh (lines, placement, visibility) and the painting.
  context.RefreshMonitor = [&] { monitor.Refresh(); };
  const TTimes refreshOnly = Measure(keys, typeKey);
  ServeMessagesFor(TMilliseconds(50));
  context.RefreshMonitor = [] {};

  // The line model on the buffers the keys make, with the lookup limited to the window's lines
  // and listing every command of the prefix.
  std::vector<WideString> buffers;
  WideString buffer;
  for (const char16_t key : keys) {
    buffer = key == u',' ? WideString() : buffer + key;
    buffers.push_back(buffer);
  }
  size_t next = 0;
  const TTimes model = Measure(keys, [&](char16_t) {
    BuildMonitorLines(finder, buffers[next++ % buffers.size()], settings.LineCount, settings.Color);
  });
  next = 0;
  volatile size_t sink = 0;
  const TTimes unlimited = Measure(keys, [&](char16_t) {
    const WideString& text = buffers[next++ % buffers.size()];
    sink = sink + finder.FindByPrefix(WideToAnsi(text.substr(0, text.find(u' '))), 0).size();
  });

  std::printf("%zu actions, %zu keys, %d monitor lines\n", actionCount, keys.size(), settings.LineCount);
  std::printf("key processor alone            median %8.2f us   99th percentile %8.2f us\n", alone.median, alone.p99);
  std::printf("with the monitor window        median %8.2f us   99th percentile %8.2f us\n", withWindow.median,
              withWindow.p99);
  std::printf("  the monitor adds per key     median %8.2f us   (%.1f times the key processor's own cost)\n",
              withWindow.median - alone.median, alone.median > 0 ? withWindow.median / alone.median : 0.0);
  std::printf("  of which the refresh alone   median %8.2f us   99th percentile %8.2f us\n", refreshOnly.median,
              refreshOnly.p99);
  std::printf("line model, lookup limited     median %8.2f us   99th percentile %8.2f us\n", model.median, model.p99);
  std::printf("prefix lookup listing all      median %8.2f us   99th percentile %8.2f us\n", unlimited.median,
              unlimited.p99);
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
