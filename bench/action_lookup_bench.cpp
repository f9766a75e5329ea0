// 100,000 actions in nested categories: command lookup against a linear scan of the same
// actions, the per-key cost of following a typed command with its candidate commands, and
// the time to build the action tree and to save its index.
//   action_lookup_bench [--quick]   (--quick: a small tree, to check that it runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "triggering/action_manager.h"
#include "persistence/binary_tree.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

// An action class with a body size of zero, so each instance has only the fields the base class
// holds, such as its command and description.
class TBenchAction : public TAction {
 public:
  static const TActionClass& StaticClass() {
    // The class record is a function-local static, built on the first call, so Class() on every
    // instance returns this one object; its factory makes a new TBenchAction.
    static const TActionClass actionClass{TGuid::FromString("{5B1E0C3A-7D2F-4A61-9E08-3C4D5E6F7A8B}"), "Bench",
                                          [] { return std::make_unique<TBenchAction>(); }};
    return actionClass;
  }
  const TActionClass& Class() const override { return StaticClass(); }
  uint32_t BodySize() const override { return 0; }
};

// One object stands in for all three interfaces the manager takes; every member does nothing or
// returns a fixed answer (no selector, no parameters, empty text).
struct TNoDesktop : IRunOutput, IManagerWindows, ICommandBuffer {
  void UpdateCurrentProfile() override {}
  void EraseCharacters(int) override {}
  void ReleaseHeldModifiers() override {}
  bool SuspendKeyboardReporting(bool) override { return true; }
  void Wait(int) override {}
  void WaitUntilInputTaken(int) override {}
  void OpenSelector(const TActionList*) override {}
  void ShowCommandError(const WideString&) override {}
  std::optional<WideString> PromptForParameters(TAction&) override { return std::nullopt; }
  void ToggleEnabled() override {}
  bool IsSelectorShowing() const override { return false; }
  WideString Text() const override { return {}; }
  void Reset() override {}
  void SuppressContextChange() override {}
};

// Commands are 2 to 8 letters long (2 plus 0 to 6), and one in three starts with a capital,
// because subtracting 32 turns 'a' to 'z' into 'A' to 'Z'. Nothing stops two commands from coming
// out equal.
std::string CommandOf(std::mt19937& random) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
  std::string command;
  const int length = 2 + static_cast<int>(random() % 7);
  for (int i = 0; i < length; ++i) command += kLetters[random() % 26];
  if (random() % 3 == 0) command[0] = static_cast<char>(command[0] - 32);
  return command;
}

// Categories three levels deep, ten actions in each innermost one.
void FillTree(TActionList& root, size_t actions, std::vector<std::string>& commands) {
  // A fixed seed, so every run builds the same commands in the same places.
  std::mt19937 random(42);
  root.BeginUpdate();
  size_t made = 0;
  while (made < actions) {
    auto& top = root.Add(std::make_unique<TActionCategory>());
    // Each top category takes at most 100 actions, 10 middle categories of 10. The checks on made
    // stop partway through a category, so 1,000 actions give 10 top categories and 100,000 give
    // 1,000.
    for (int middle = 0; middle < 10 && made < actions; ++middle) {
      auto& category = top.Children().Add(std::make_unique<TActionCategory>());
      for (int i = 0; i < 10 && made < actions; ++i, ++made) {
        auto action = std::make_unique<TBenchAction>();
        action->SetCommand(CommandOf(random));
        action->SetDescription(u"An action for benchmarking the lookup of typed commands");
        commands.push_back(action->Command());
        category.Children().Add(std::move(action));
      }
    }
  }
  root.EndUpdate();
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

int Run(bool quick) {
  const size_t actionCount = quick ? 1000 : 100000;
  TNoDesktop desktop;
  TActionManager manager(desktop, desktop, desktop);
  std::vector<std::string> commands;

  auto start = Clock::now();
  FillTree(manager.Actions(), actionCount, commands);  // EndUpdate builds the indexes
  const double buildTime = Seconds(start);
  // CountAll counts the whole tree, categories included, while Count counts only the root's direct
  // children, the top categories.
  std::printf("%zu actions in %zu top categories\n", manager.Actions().CountAll(), manager.Actions().Count());
  std::printf("build the tree and its indexes   %10.1f ms\n", buildTime * 1e3);

  TBinaryNameValueTree index;
  start = Clock::now();
  manager.Actions().SaveHeaders(index, index.GetRoot());
  TMemoryStream stream;
  index.SaveToStream(stream);
  // The timed span covers writing the headers into the tree and serializing it into memory;
  // nothing is written to disk.
  std::printf("save the index (%zu bytes)     %10.1f ms\n", stream.Bytes().size(), Seconds(start) * 1e3);

  // Lookups of typed commands, with their case changed as users type them.
  std::mt19937 random(7);
  std::vector<std::string> typed;
  for (int i = 0; i < (quick ? 100 : 2000); ++i) {
    // Each letter has its case flipped with a chance of one half. Lowercase goes up by subtracting
    // 32, uppercase comes down by adding 32.
    std::string command = commands[random() % commands.size()];
    for (char& c : command)
      if (random() % 2) c = static_cast<char>(c >= 'a' ? c - 32 : c + 32);
    typed.push_back(command);
  }
  size_t found = 0;
  start = Clock::now();
  for (const std::string& command : typed) found += manager.CommandFinder().FindExact(command) ? 1 : 0;
  const double indexed = Seconds(start) / static_cast<double>(typed.size());
  start = Clock::now();
  // The scan folds both sides with FoldCommandCase, so it matches whatever case was typed. Its
  // count includes repeated commands and is never printed.
  size_t scanned = 0;
  for (const std::string& command : typed) {
    const std::string folded = FoldCommandCase(command);
    manager.Actions().ForEach([&](TAction& item) {
      if (FoldCommandCase(item.Command()) == folded) ++scanned;
      return true;
    });
  }
  const double linear = Seconds(start) / static_cast<double>(typed.size());
  std::printf("command lookup                   %10.3f us   (linear scan %.1f us: %.0fx faster; %zu of %zu found)\n",
              indexed * 1e6, linear * 1e6, linear / indexed, found, typed.size());

  // Each key appends to the buffer and lists the candidate commands for the monitor window.
  std::vector<double> perKey;
  for (const std::string& command : typed) {
    std::string buffer;
    for (char c : command) {
      const auto keyStart = Clock::now();
      buffer += c;
      // Each key's timing covers the append and a prefix query for up to 20 candidates. Their
      // count goes into found, so the exit code reflects these results as well.
      const auto candidates = manager.CommandFinder().FindByPrefix(buffer, 20);
      found += candidates.size();
      perKey.push_back(Seconds(keyStart));
    }
  }
  // After sorting, index size/2 is the median and size*99/100 is the 99th percentile; for example,
  // 10,000 keys give index 9,900.
  std::sort(perKey.begin(), perKey.end());
  std::printf("per key, buffer and candidates   median %.2f us, 99th percentile %.2f us, max %.2f us\n",
              perKey[perKey.size() / 2] * 1e6, perKey[perKey.size() * 99 / 100] * 1e6, perKey.back() * 1e6);
  // Exits with 1 only if neither the exact lookups nor the prefix queries found anything.
  return found == 0 ? 1 : 0;
}

}  // namespace
}  // namespace quillora

// --quick is recognized only as the first argument.
int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
