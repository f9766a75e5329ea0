// The multiple clipboard's costs, in one run:
//  - for a 20-byte text, a 1 MiB text and a 10 MB picture copied by another program (capture
//    delay 0): the time from the change's notice to the clip's file on disk and the clip
//    listed, and the longest step the main thread took meanwhile (one message handled),
//    beside reading the same clipboard content alone; then where the time of a capture goes
//    (the read, the digest, the data file);
//  - saving and loading a store of 10,000 clips, beside writing and reading the same bytes
//    as plain files (left out with --capture-only).
//   clip_capture_bench [--quick] [--capture-only]   (--quick: small sizes, to check that it runs)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clipboard/md5_digest_win.h"
#include "clipboard/multi_clipboard_store.h"
#include "clipboard/win/clipboard_monitor_win.h"
#include "clipboard/win/clipboard_win.h"
#include "framework/win/wide_view.h"
#include "persistence/single_zip_tree.h"
#include "persistence/tree_factory.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The longest message the main thread handled since it was last reset.
double longestStepMs = 0;

bool ServeUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    MSG message;
    // Sent messages (the clipboard's notices among them) are handled inside PeekMessage:
    // a step is a look with what it handled and the message it returned.
    auto start = Clock::now();
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&message);
      longestStepMs = std::max(longestStepMs, MillisecondsSince(start));
      start = Clock::now();
    }
    longestStepMs = std::max(longestStepMs, MillisecondsSince(start));
    if (condition()) return true;
    if (GetTickCount64() > deadline) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// clip_source.exe beside the benchmark's build folder.
std::wstring ClipSourcePath() {
  std::wstring path = QUILLORA_CLIP_SOURCE;
  for (wchar_t& c : path)
    if (c == L'/') c = L'\\';
  return L"Z:" + path;
}

class TSource {
 public:
  explicit TSource(const std::wstring& arguments) {
    std::wstring command = L"\"" + ClipSourcePath() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info_);
  }
  ~TSource() {
    if (!started_) return;
    ServeUntil([this] { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
  }
  bool Started() const { return started_; }

 private:
  PROCESS_INFORMATION info_{};
  bool started_ = false;
};

struct TCaptureTimes {
  Clock::time_point noticed;
  Clock::time_point begin;
  Clock::time_point end;
  bool stored = false;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Run(bool quick, bool captureOnly) {
  InstallSystemFormatNames();
  EnsureOleInitialized();
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const fs::path root = fs::path(temp) / "qv_clip_capture_bench";
  std::error_code ignored;
  fs::remove_all(root, ignored);

  // ---- capture latency and cost, through the real monitor
  TMultiClipboardManager manager;
  TAppClipboardFormatProfileManager profiles;
  manager.SetFormatProfiles(&profiles);
  TMultiClipboardFilter store;
  store.SetStorePath(FromWin((root / "captures").wstring().c_str()));
  store.RootCategory().List().SetOptions(kListAutoCapture | kListAllowDuplicates);
  store.RootCategory().List().SetPurgeType(TClipPurgeType::None);
  manager.AddStore(store);
  store.Load();
  TCaptureTimes times;
  TClipboardCaptureService service(manager, {[&] { times.noticed = Clock::now(); },
                                             [&] { times.begin = Clock::now(); },
                                             [&](const TMultiClipboard* clip) {
                                               times.end = Clock::now();
                                               times.stored = clip != nullptr;
                                             },
                                             {}});
  const auto capture = [&](const std::wstring& arguments, TCaptureTimes& result) {
    times = {};
    TSource source(arguments + L" --stay-ms 3000");
    if (!source.Started()) return false;
    const bool done = ServeUntil([&] { return times.stored; }, 30000);
    result = times;
    return done;
  };

  // Each copy is captured as soon as it is noticed.
  manager.SetCaptureDelay(0);
  struct TCopyKind {
    const char* name;
    std::wstring arguments;
    int runs;
  };
  const TCopyKind kinds[] = {
      {"20-byte text", L"--text \"twenty bytes of text.\"", quick ? 2 : 10},
      {quick ? "10 KB text" : "1 MiB text", L"--text-size " + std::to_wstring(quick ? 10240 : 1048576), quick ? 1 : 3},
      {quick ? "40 KB picture" : "10 MB picture", quick ? L"--dib 100 100" : L"--dib 1280 2048", quick ? 1 : 3}};
  for (const TCopyKind& kind : kinds) {
    std::vector<double> onDisk, longest, reads, held;
    for (int run = 0; run < kind.runs; ++run) {
      TCaptureTimes result;
      longestStepMs = 0;
      // Each run a copy of its own (equal texts would still be captured: duplicates are kept).
      if (!capture(kind.arguments, result)) {
        std::fprintf(stderr, "the %s was not captured\n", kind.name);
        return 1;
      }
      onDisk.push_back(std::chrono::duration<double, std::milli>(result.end - result.noticed).count());
      longest.push_back(longestStepMs);
      held.push_back(service.Source().LastHeldOpenMs());
      // The same content, still on the clipboard, read alone.
      TSystemClipboardSource clipboard(service.Monitor());
      TClipboardSnapshot taken;
      const auto step = Clock::now();
      if (TakeClipboardSnapshot(clipboard, {}, taken) != TSnapshotResult::Taken) {
        std::fprintf(stderr, "the %s could not be read again\n", kind.name);
        return 1;
      }
      reads.push_back(MillisecondsSince(step));
    }
    const double read = Median(reads);
    std::printf(
        "%s: copy to clip file on disk %.1f ms, longest main-thread step %.1f ms, clipboard held open %.1f ms; "
        "reading it alone %.1f ms (on disk x%.2f of the read, longest step %.1f ms beyond it; medians of %d)\n",
        kind.name, Median(onDisk), Median(longest), Median(held), read, read > 0 ? Median(onDisk) / read : 0.0,
        Median(longest) - read, kind.runs);
    // Where the time of a large capture goes (the small copy has little to show).
    if (&kind == &kinds[0]) continue;
    // Where the time goes, on the same content: the read, the digest, the data file.
    TSystemClipboard snapshot;
    auto step = Clock::now();
    TSystemClipboardSource clipboard(service.Monitor());
    TClipboardSnapshot taken;
    if (TakeClipboardSnapshot(clipboard, {}, taken) != TSnapshotResult::Taken) {
      std::fprintf(stderr, "the %s could not be read again\n", kind.name);
      return 1;
    }
    const double readMs = MillisecondsSince(step);
    step = Clock::now();
    AddBlockFormats(std::move(taken.Blocks), snapshot);
    const double formatsMs = MillisecondsSince(step);
    step = Clock::now();
    ComputeDigest(snapshot);
    const double digestMs = MillisecondsSince(step);
    // The data file as a capture writes it (the fast level), and at the normal level.
    const auto writeFile = [&](TZipCompression compression, const char* name) {
      const auto start = Clock::now();
      TSingleZipNameValueTree tree;
      tree.SetCompression(compression);
      snapshot.SaveToNode(tree, tree.GetRoot());
      tree.SaveToFile(FromWin((root / name).wstring().c_str()));
      return MillisecondsSince(start);
    };
    const double writeMs = writeFile(TZipCompression::Fast, "fast.clipdata");
    const double normalMs = writeFile(TZipCompression::Normal, "normal.clipdata");
    std::printf(
        "  of which: clipboard read %.1f ms (%zu bytes in %zu formats), formats made %.1f ms, digest %.1f ms, data "
        "file %.1f ms (%llu bytes; at the normal level %.1f ms, %llu bytes)\n",
        readMs, snapshot.Formats().TotalDataSize(), snapshot.Formats().Count(), formatsMs, digestMs, writeMs,
        static_cast<unsigned long long>(fs::file_size(root / "fast.clipdata")), normalMs,
        static_cast<unsigned long long>(fs::file_size(root / "normal.clipdata")));
  }
  if (captureOnly) {
    fs::remove_all(root, ignored);
    return 0;
  }

  // ---- a store of many clips against plain files of the same bytes
  const size_t clipCount = quick ? 200 : 10000;
  const fs::path manyFolder = root / "many";
  {
    TMultiClipboardFilter many;
    many.SetStorePath(FromWin(manyFolder.wstring().c_str()));
    many.Load();
    many.RootCategory().List().SetPurgeType(TClipPurgeType::None);
    for (size_t i = 0; i < clipCount; ++i) {
      auto clip = std::make_unique<TMultiClipboard>();
      const WideString text =
          u"Clip number " + Utf8ToWide(std::to_string(i)) + u" with a line of ordinary text to keep.";
      auto format = std::make_unique<TClipboardFormatUnicodeText>();
      format->LoadFromMemory(text.c_str(), (text.size() + 1) * 2);
      clip->Formats().Add(std::move(format));
      clip->SetContentType(kContentText);
      clip->SetCaptureTime(133000000000000000LL + static_cast<int64_t>(i) * 10000000);
      // Each clip its own name: they are made faster than once a second.
      clip->SetDataFileName(u"Text_bench_" + Utf8ToWide(std::to_string(i)) + u".clipdata");
      many.RootCategory().List().Add(std::move(clip));
    }
    // What capturing them wrote, one data file each, and the index.
    const auto start = Clock::now();
    TMultiClipboardList& list = many.RootCategory().List();
    for (size_t i = 0; i < list.Count(); ++i) list.Item(i).SaveData();
    many.SaveIndexFile();
    const double saveMs = MillisecondsSince(start);

    // The same bytes written as plain files.
    std::vector<std::pair<std::string, std::string>> contents;
    for (const auto& entry : fs::directory_iterator(manyFolder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      contents.emplace_back(entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    const fs::path plainFolder = root / "plain";
    fs::create_directories(plainFolder);
    size_t bytes = 0;
    const auto plainStart = Clock::now();
    for (const auto& [name, data] : contents) {
      std::ofstream out(plainFolder / name, std::ios::binary);
      out.write(data.data(), static_cast<std::streamsize>(data.size()));
      bytes += data.size();
    }
    const double plainMs = MillisecondsSince(plainStart);
    std::printf(
        "save of a store of %zu clips (index + clip files, %zu bytes): %.0f ms; plain files of the same bytes: %.0f ms "
        "(x%.1f)\n",
        clipCount, bytes, saveMs, plainMs, plainMs > 0 ? saveMs / plainMs : 0.0);

    TMultiClipboardFilter loaded;
    loaded.SetStorePath(FromWin(manyFolder.wstring().c_str()));
    const auto loadStart = Clock::now();
    loaded.Load();
    const double loadMs = MillisecondsSince(loadStart);
    if (loaded.RootCategory().List().Count() != clipCount) {
      std::fprintf(stderr, "loaded %zu clips of %zu\n", loaded.RootCategory().List().Count(), clipCount);
      return 1;
    }
    // What loading has to touch: the index read whole, and each clip file's size.
    const auto readStart = Clock::now();
    size_t read = 0;
    for (const auto& entry : fs::directory_iterator(plainFolder)) {
      if (entry.path().filename() == "clipindex.dat") {
        std::ifstream in(entry.path(), std::ios::binary);
        read += std::string(std::istreambuf_iterator<char>(in), {}).size();
      } else {
        read += static_cast<size_t>(fs::file_size(entry.path()));
      }
    }
    const double readMs = MillisecondsSince(readStart);
    std::printf(
        "load of the store (index, clip file sizes): %.0f ms; plain read of the index and sizes of the files: %.0f ms "
        "(x%.1f; %zu bytes)\n",
        loadMs, readMs, readMs > 0 ? loadMs / readMs : 0.0, read);
  }
  fs::remove_all(root, ignored);
  return 0;
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  bool quick = false, captureOnly = false;
  for (int i = 1; i < argc; ++i) {
    quick = quick || std::string(argv[i]) == "--quick";
    captureOnly = captureOnly || std::string(argv[i]) == "--capture-only";
  }
  try {
    return quillora::Run(quick, captureOnly);
  } catch (const quillora::Exception& error) {
    std::fprintf(stderr, "clip_capture_bench: %s\n", error.what());
    return 1;
  }
}
