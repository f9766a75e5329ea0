// The hook pumper's cost per notice with 100,000 actions loaded: typed characters, the space
// that looks a command up, key downs and resets, against an empty handler in the same run.
//   notice_bench [--quick]   (--quick: a small tree, to check that it runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "triggering/hook_pumper.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

class TBenchAction : public TAction {
 public:
  const TActionClass& Class() const override { return TActionCategory::StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

struct TNotice {
  uint32_t message;
  uint64_t wParam;
};

// Median and 99th percentile, in nanoseconds, of one call per notice.
std::pair<double, double> Measure(const std::vector<TNotice>& notices, const std::function<void(const TNotice&)>& handle) {
  std::vector<double> times;
  times.reserve(notices.size());
  for (const TNotice& notice : notices) {
    const auto start = Clock::now();
    handle(notice);
    times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 99 / 100]};
}

int Run(bool quick) {
  const size_t actionCount = quick ? 1000 : 100000;
  TActionList actions(nullptr, true);
  std::vector<std::string> commands;
  std::mt19937 random(3);
  for (size_t i = 0; i < actionCount; ++i) {
    auto action = std::make_unique<TBenchAction>();
    std::string command;
    for (int j = 0, length = 2 + static_cast<int>(random() % 7); j < length; ++j)
      command += static_cast<char>('a' + random() % 26);
    action->SetCommand(command);
    action->SetParameterMode(i % 2 ? TParameterMode::Optional : TParameterMode::None);
    commands.push_back(command);
    actions.Add(std::move(action));
  }
  TCommandFinder finder;
  finder.Build(actions);
  TProcessorContext context;
  context.Finder = &finder;
  THookPumper pumper(context, TPumperContext{}, nullptr);

  // Users typing commands with parameters, clicking in between.
  std::vector<TNotice> notices;
  for (int i = 0; i < (quick ? 200 : 20000); ++i) {
    for (char c : commands[random() % commands.size()] + " x1") {
      notices.push_back({kNoticeKeyDown, static_cast<uint64_t>(c >= 'a' ? c - 32 : c)});
      notices.push_back({kNoticeCharacter, static_cast<uint64_t>(c)});
    }
    notices.push_back({i % 2 ? kNoticeLeftButton : kNoticeReset, 0});
  }
  volatile uint64_t sink = 0;
  const auto [emptyMedian, emptyP99] = Measure(notices, [&](const TNotice& n) { sink = sink + n.wParam; });
  const auto [median, p99] = Measure(notices, [&](const TNotice& n) { pumper.HandleNotice(n.message, n.wParam, 0); });
  std::printf("%zu actions, %zu notices\n", actionCount, notices.size());
  std::printf("empty handler          median %7.0f ns   99th percentile %7.0f ns\n", emptyMedian, emptyP99);
  std::printf("pumper, per notice     median %7.0f ns   99th percentile %7.0f ns\n", median, p99);
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
