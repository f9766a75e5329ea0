// The clip selector with a store of 10,000 clips: the time from the trigger's call until the
// selector is shown and painted, until its tree page's top level is whole, to switch to the
// recent clips page, and to preview a 10 MB picture clip (how long the window is held by the
// call, and until the picture read on the worker is painted); beside them, in the same run,
// their baselines: a plain form of the same size shown and painted, and loading that picture
// clip's data file alone.
//   clip_selector_bench [--quick]
// --quick: fewer clips and a small picture, to check that it runs.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench_timing.h"
#include "clipboard/multi_clipboard_store.h"
#include "framework/win/message_pump_win.h"
#include "ui/clips/clip_windows_win.h"
#include "ui/form_win.h"

namespace quillora {
namespace {

using bench::Median;
using bench::MillisecondsSince;
using bench::TBenchClock;
constexpr UINT kMeasure = WM_APP + 0x2B1;

// A picture of the size asked for: 32 bits per pixel of noise, which hardly compresses, as
// a photograph's pixels.
std::unique_ptr<TClipboardFormat> Picture(int width, int height) {
  std::vector<uint8_t> dib(40 + static_cast<size_t>(width) * height * 4);
  const int32_t header[] = {40, width, height};
  std::memcpy(dib.data(), header, sizeof header);
  const uint16_t planesAndBits[] = {1, 32};
  std::memcpy(dib.data() + 12, planesAndBits, sizeof planesAndBits);
  uint32_t seed = 1;
  for (size_t i = 40; i < dib.size(); ++i) dib[i] = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  auto format = std::make_unique<TClipboardFormatDIB>();
  format->LoadFromMemory(dib.data(), dib.size());
  return format;
}

class TPlainForm : public TForm {
 public:
  TPlainForm() : TForm({u"Baseline", 460, 420, true}) { CreateForm(nullptr); }
};

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  using namespace quillora;
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  const int clipCount = quick ? 200 : 10000;
  const int runs = quick ? 2 : 7;
  // About 10 MB of pixels.
  const int side = quick ? 64 : 1620;

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv_clip_selector_bench";
  std::filesystem::remove_all(folder);
  TMultiClipboardManager manager;
  TMultiClipboardFilter store;
  store.SetStorePath(Utf8ToWide(folder.string()) + u"\\");
  manager.AddStore(store);
  store.Load();
  TMultiClipboardList& root = store.RootCategory().List();
  // Ten categories of clips (headers only: the selector shows captions and times).
  std::vector<TMultiClipboardList*> lists{&root};
  for (int i = 0; i < 10; ++i) {
    auto& category = static_cast<TMultiClipboardCategory&>(root.Add(std::make_unique<TMultiClipboardCategory>()));
    category.SetCaption(u"Category " + Utf8ToWide(std::to_string(i)));
    lists.push_back(&category.List());
  }
  for (int i = 0; i < clipCount; ++i) {
    TMultiClipboard& clip = lists[static_cast<size_t>(i) % lists.size()]->Add(std::make_unique<TMultiClipboard>());
    clip.SetCaption(u"Text: clip number " + Utf8ToWide(std::to_string(i)));
    clip.SetContentType(kContentText);
    clip.SetCaptureTime(store.Clock().NowUtc() - static_cast<int64_t>(i) * 10000000);
  }
  TMultiClipboard& picture = root.Insert(0, std::make_unique<TMultiClipboard>());
  picture.Formats().Add(Picture(side, side));
  picture.SetContentType(kContentImage);
  picture.SetCaption(u"Image");
  picture.SetCaptureTime(store.Clock().NowUtc());
  picture.MarkModified();
  picture.SaveData();
  picture.UnloadData();

  std::vector<double> shown, shownBaseline, treeWhole, recentPage, previewHeld, preview, loadAlone;
  TBenchClock::time_point start;
  TFormMultiClipbrdSelector* selector = nullptr;
  std::unique_ptr<TPlainForm> plain;
  const auto treeCount = [&] {
    return static_cast<size_t>(SendMessageW(selector->TreeView->Handle(), TVM_GETCOUNT, 0, 0));
  };
  // The first message after showing: the window is painted now, and the pages are measured.
  TThreadMessageFilter filter([&](MSG& message) {
    if (message.message != kMeasure || message.hwnd) return false;
    if (selector) {
      UpdateWindow(selector->Handle());
      shown.push_back(MillisecondsSince(start));
      // The tree's top level is added in steps after the window shows: until it is whole.
      const size_t topLevel = root.Count();
      for (MSG step; treeCount() < topLevel && GetMessageW(&step, nullptr, 0, 0);) {
        TranslateMessage(&step);
        DispatchMessageW(&step);
      }
      UpdateWindow(selector->Handle());
      treeWhole.push_back(MillisecondsSince(start));
      TBenchClock::time_point at = TBenchClock::now();
      selector->ShowPage(1);
      UpdateWindow(selector->Handle());
      recentPage.push_back(MillisecondsSince(at));
      selector->ShowPage(0);
      selector->Viewer->ResetViewer();
      at = TBenchClock::now();
      selector->Viewer->ShowClip(&picture);
      UpdateWindow(selector->Handle());
      previewHeld.push_back(MillisecondsSince(at));
      // The picture is read on the worker; the window serves its messages meanwhile.
      for (MSG step; selector->Viewer->Loading() && GetMessageW(&step, nullptr, 0, 0);) {
        TranslateMessage(&step);
        DispatchMessageW(&step);
      }
      UpdateWindow(selector->Handle());
      preview.push_back(MillisecondsSince(at));
      selector->Viewer->ResetViewer();
      selector->Close(mrCancel);
    } else if (plain) {
      UpdateWindow(plain->Handle());
      shownBaseline.push_back(MillisecondsSince(start));
      plain->Close(mrCancel);
    }
    return true;
  });
  for (int run = 0; run < runs; ++run) {
    // The selector as the action opens it (made once per process, like the program's).
    static std::unique_ptr<TFormMultiClipbrdSelector> form;
    start = TBenchClock::now();
    if (!form) form = std::make_unique<TFormMultiClipbrdSelector>();
    selector = form.get();
    PostThreadMessageW(GetCurrentThreadId(), kMeasure, 0, 0);
    selector->Run(store);
    selector = nullptr;

    start = TBenchClock::now();
    plain = std::make_unique<TPlainForm>();
    PostThreadMessageW(GetCurrentThreadId(), kMeasure, 0, 0);
    plain->ShowModal();
    plain.reset();

    const TBenchClock::time_point at = TBenchClock::now();
    picture.LoadData();
    loadAlone.push_back(MillisecondsSince(at));
    picture.UnloadData();
  }
  std::printf("clips in the store: %d; picture: %dx%d, %.1f MB, data file %.1f MB\n", clipCount + 1, side, side,
              side * side * 4 / 1048576.0, picture.DataFileSize() / 1048576.0);
  std::printf("selector shown (trigger to painted): %8.2f ms   plain form shown: %8.2f ms   ratio %.2f\n",
              Median(shown), Median(shownBaseline), Median(shown) / Median(shownBaseline));
  std::printf("tree page whole (%zu top-level items): %8.2f ms   ratio to the plain form %.2f\n", root.Count(),
              Median(treeWhole), Median(treeWhole) / Median(shownBaseline));
  std::printf("switch to the recent page:           %8.2f ms   ratio to the plain form %.2f\n", Median(recentPage),
              Median(recentPage) / Median(shownBaseline));
  std::printf("preview of the picture clip:         %8.2f ms   loading its file alone: %8.2f ms   ratio %.2f\n",
              Median(preview), Median(loadAlone), Median(preview) / Median(loadAlone));
  std::printf("  the window held by it:             %8.2f ms   ratio to loading the file %.3f\n", Median(previewHeld),
              Median(previewHeld) / Median(loadAlone));
  manager.RemoveStore(store);
  std::filesystem::remove_all(folder);
  return 0;
}
