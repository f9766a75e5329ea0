// The preferences dialog with a large auto-correct list: the time to open the dialog, to
// enter the auto-correct page with 100,000 entries (the list loaded from its file, copied
// and shown) and to type ahead in it (a word box change: the search, the selection and the
// repaint), beside loading the list alone from the same file in the same run.
// Entering the page without the list held shows it at once and loads the list on a worker.
//   preferences_bench [--quick]   (--quick: 1,000 entries, to check that it runs)
#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "shell/config/config_dialog_win.h"
#include "framework/win/wide_view.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

WideString WordOf(std::mt19937& random) {
  WideString word;
  const int length = 3 + static_cast<int>(random() % 10);
  for (int i = 0; i < length; ++i) word += static_cast<char16_t>(u'a' + random() % 26);
  return word;
}

void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

int Run(bool quick) {
  const size_t count = quick ? 1000 : 100000;
  std::mt19937 random(23);
  std::vector<WideString> words;
  TAutoCorrectManager source;
  {
    std::vector<std::unique_ptr<TAutoCorrectItem>> items;
    for (size_t i = 0; i < count; ++i) {
      words.push_back(WordOf(random));
      items.push_back(std::make_unique<TAutoCorrectItem>(words.back(), u"replacement " + words.back(), i % 7 == 0));
    }
    source.Items().SetItems(std::move(items));
  }
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  const WideString path = FromWin(folder) + u"preferences_bench_autocorrect.dat";
  source.SaveToFile(path);

  // The baseline: loading the list alone.
  auto start = Clock::now();
  {
    TAutoCorrectManager alone;
    alone.LoadFromFile(path);
  }
  const double load = Milliseconds(start);

  TPreferences preferences;
  preferences.ResetToDefaults();
  TApplicationProfileManager profiles;
  TAppClipboardFormatProfileManager formats;
  std::unique_ptr<TAutoCorrectManager> list;
  TConfigTargets targets;
  targets.Preferences = &preferences;
  targets.Profiles = &profiles;
  targets.FormatProfiles = &formats;
  // As the program does: the list is loaded on its first use.
  targets.AutoCorrect = [&]() -> TAutoCorrectManager& {
    if (!list) {
      list = std::make_unique<TAutoCorrectManager>();
      list->LoadFromFile(path);
    }
    return *list;
  };
  targets.SaveAutoCorrect = [] {};
  // As the program does too: a list not held yet is loaded on a worker while the page shows.
  targets.HeldAutoCorrect = [&] { return list.get(); };
  targets.LoadAutoCorrect = [path] {
    auto loaded = std::make_unique<TAutoCorrectManager>();
    loaded->LoadFromFile(path);
    return loaded;
  };
  targets.AdoptAutoCorrect = [&](std::unique_ptr<TAutoCorrectManager> loaded) -> TAutoCorrectManager& {
    if (!list) list = std::move(loaded);
    return *list;
  };

  start = Clock::now();
  TFormListedConfig dialog(targets);
  ShowWindow(dialog.Handle(), SW_SHOW);
  UpdateWindow(dialog.Handle());
  Pump();
  const double open = Milliseconds(start);

  start = Clock::now();
  dialog.SelectCategory(5);
  UpdateWindow(dialog.Handle());
  Pump();
  const double enter = Milliseconds(start);
  // The page takes the list once the worker has it.
  const HWND countLabel = FindWindowExW(dialog.Handle(), nullptr, L"Static", L"Loading the list...");
  for (;;) {
    Pump();
    wchar_t text[64] = {};
    GetWindowTextW(countLabel, text, 64);
    if (!countLabel || std::wcsncmp(text, L"Total", 5) == 0) break;
    Sleep(2);
  }
  UpdateWindow(dialog.Handle());
  const double shown = Milliseconds(start);

  // With auto-correct on, the program holds the list already: entering copies and shows it.
  double enterLoaded = 0;
  {
    TFormListedConfig second(targets);
    ShowWindow(second.Handle(), SW_SHOW);
    Pump();
    start = Clock::now();
    second.SelectCategory(5);
    UpdateWindow(second.Handle());
    Pump();
    enterLoaded = Milliseconds(start);
    ShowWindow(second.Handle(), SW_HIDE);
  }

  const HWND label = FindWindowExW(dialog.Handle(), nullptr, L"Static", L"&Replace:");
  const HWND word = GetWindow(label, GW_HWNDNEXT);
  const int typed = 200;
  start = Clock::now();
  for (int i = 0; i < typed; ++i) {
    // A word typed letter by letter: each change searches, selects and repaints.
    const WideString& target = words[static_cast<size_t>(random() % words.size())];
    const WideString prefix = target.substr(0, 1 + static_cast<size_t>(i % 4));
    SetWindowTextW(word, AsWin(prefix));
    UpdateWindow(dialog.Handle());
  }
  Pump();
  const double perKey = Milliseconds(start) / typed;
  // What a keystroke cannot do without: the list view painting its rows once (the
  // selection moved far away scrolls the whole list).
  HWND shownList = nullptr;
  for (HWND list = FindWindowExW(dialog.Handle(), nullptr, WC_LISTVIEWW, nullptr); list;
       list = FindWindowExW(dialog.Handle(), list, WC_LISTVIEWW, nullptr))
    if (IsWindowVisible(list)) shownList = list;
  const int repaints = 20;
  start = Clock::now();
  for (int i = 0; i < repaints; ++i) {
    InvalidateRect(shownList, nullptr, TRUE);
    UpdateWindow(shownList);
  }
  const double repaint = Milliseconds(start) / repaints;
  ShowWindow(dialog.Handle(), SW_HIDE);
  DeleteFileW(AsWin(path));

  std::printf("auto-correct list of %zu entries\n", count);
  std::printf("  load the list alone          %9.1f ms  (baseline 1.00)\n", load);
  std::printf("  open the dialog              %9.1f ms  (%.2f x load)\n", open, open / load);
  std::printf("  enter the auto-correct page  %9.1f ms  (%.2f x load; the list loads on a worker)\n", enter,
              enter / load);
  std::printf("  ... until the list is shown  %9.1f ms  (%.2f x load)\n", shown, shown / load);
  std::printf("  enter it, the list held       %9.1f ms  (%.2f x load)\n", enterLoaded, enterLoaded / load);
  std::printf("  type ahead, per keystroke    %9.3f ms  (%.4f x load)\n", perKey, perKey / load);
  std::printf("  repaint the list view alone  %9.3f ms  (%.4f x load; type-ahead is %.2f x this)\n", repaint,
              repaint / load, perKey / repaint);
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) { return quillora::Run(argc > 1 && std::strcmp(argv[1], "--quick") == 0); }
