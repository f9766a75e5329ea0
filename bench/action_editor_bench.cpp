// How long the action editor takes: the wizard shown (painted) for a new action and for an
// edit of a text action with a 1 MB text, the text then in its field, and the save of such
// an edit (Finish with its checks, then the values written into the action); beside them, in
// the same run, the baseline of storing that body into a tree and loading it back directly.
// Each show is split into its steps: the run prepared (pages' values), the first page built
// and entered, the window painted, and the messages after it (the text put into its field).
//   action_editor_bench [--quick]
// --quick: a few runs with a small text, to check that it runs.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "actions/action_types.h"
#include "bench_timing.h"
#include "editor/win/action_editor_manager_win.h"
#include "persistence/binary_tree.h"

namespace quillora {
namespace {

using TClock = bench::TBenchClock;
using bench::Median;
using bench::MillisecondsSince;
using bench::PumpMessages;

int Run(bool quick) {
  RegisterActionTypes();
  const int runs = quick ? 3 : 9;
  const size_t textSize = quick ? 64 * 1024 : 1024 * 1024;
  // Two texts of lines (a text of one megabyte-long line is no text a user keeps), edited in
  // turn, so that every edit puts a new text into the field.
  TActionList tree(nullptr, true);
  std::vector<TActionSubstituteText*> texts;
  for (const char16_t* line : {u"The quick brown fox jumps over the lazy dog, again and again.\r\n",
                               u"Pack my box with five dozen liquor jugs; then pack another.\r\n"}) {
    WideString text;
    text.reserve(textSize);
    while (text.size() < textSize) text += line;
    text.resize(textSize);
    auto& action = static_cast<TActionSubstituteText&>(tree.Add(std::make_unique<TActionSubstituteText>()));
    action.SetText(text);
    action.SetCommand("big" + std::to_string(texts.size()));
    texts.push_back(&action);
  }
  TActionEditorManager editor({.Tree = [&] { return &tree; }});

  TClock::time_point start;
  double prepared = 0, entered = 0, shown = 0, ready = 0, saved = 0;
  bool finish = false;
  editor.ShowOverride = [&](TFormWizard& wizard) {
    prepared = MillisecondsSince(start);
    wizard.Wizard().Showing();
    entered = MillisecondsSince(start);
    ShowWindow(wizard.Handle(), SW_SHOWNA);
    UpdateWindow(wizard.Handle());
    shown = MillisecondsSince(start);
    PumpMessages();
    ready = MillisecondsSince(start);
    const TClock::time_point save = TClock::now();
    const bool finished = finish && wizard.Wizard().Finish();
    ShowWindow(wizard.Handle(), SW_HIDE);
    saved = MillisecondsSince(save);
    return finished ? IDOK : IDCANCEL;
  };

  start = TClock::now();
  editor.NewAction();
  const double firstNew = shown;
  std::printf("first new action: prepared %.2f, page entered %.2f, painted %.2f, messages done %.2f ms\n", prepared,
              entered, shown, ready);
  std::vector<double> news, edits, readies, saves, bodies;
  std::vector<double> editPrepared, editEntered;
  for (int i = 0; i < runs; ++i) {
    finish = false;
    start = TClock::now();
    editor.NewAction();
    news.push_back(shown);

    finish = true;
    TActionSubstituteText& edited = *texts[static_cast<size_t>(i) % texts.size()];
    start = TClock::now();
    if (!editor.EditAction(edited)) {
      std::fprintf(stderr, "action_editor_bench: the edit was not saved\n");
      return 1;
    }
    const double total = MillisecondsSince(start);
    edits.push_back(shown);
    readies.push_back(ready);
    editPrepared.push_back(prepared);
    editEntered.push_back(entered);
    // The save: Finish's checks and closing, then the values written into the action.
    saves.push_back(total - ready);

    const TClock::time_point body = TClock::now();
    TBinaryNameValueTree stored;
    edited.SaveBody(stored, stored.GetRoot());
    TActionSubstituteText loaded;
    loaded.LoadBody(stored, stored.GetRoot());
    bodies.push_back(MillisecondsSince(body));
    if (loaded.Text().size() != textSize) {
      std::fprintf(stderr, "action_editor_bench: the body came back with %zu characters\n", loaded.Text().size());
      return 1;
    }
  }
  const double baseline = std::max(Median(bodies), 0.001);
  std::printf("text of %zu characters, %d runs, medians\n", textSize, runs);
  std::printf("  baseline: store and load the body directly   %8.2f ms\n", baseline);
  std::printf("  wizard shown for a new action (first, built) %8.2f ms  (%.1fx)\n", firstNew, firstNew / baseline);
  std::printf("  wizard shown for a new action                %8.2f ms  (%.1fx)\n", Median(news), Median(news) / baseline);
  std::printf("  wizard shown for editing the text action     %8.2f ms  (%.1fx)\n", Median(edits), Median(edits) / baseline);
  std::printf("    of which: run prepared %.2f, text page built and entered %.2f ms\n", Median(editPrepared),
              Median(editEntered) - Median(editPrepared));
  std::printf("  ... and the text in its field                %8.2f ms  (%.1fx)\n", Median(readies), Median(readies) / baseline);
  std::printf("  the edit saved (Finish and written back)     %8.2f ms  (%.1fx)\n", Median(saves), Median(saves) / baseline);
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  try {
    return quillora::Run(quick);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "action_editor_bench: %s\n", error.what());
    return 1;
  }
}
