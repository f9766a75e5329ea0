// The auto-correct list with 10,000 and 100,000 entries: the cost per typed terminator (the
// two questions the character processor asks: does the word go on into a longer entry, and
// which entry matches) beside a hash-map lookup of the same words, and loading and saving
// "autocorrect.dat" beside writing and reading the same bytes as a plain file.
//   autocorrect_bench [--quick]   (--quick: a small list, to check that it runs)
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "autocorrect/autocorrect.h"
#include "framework/file_stream.h"
#include "framework/text_case.h"

namespace quillora {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

WideString WordOf(std::mt19937& random) {
  static const char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyz\u00e9\u00fc";
  WideString word;
  const int length = 3 + static_cast<int>(random() % 10);
  for (int i = 0; i < length; ++i) word += kLetters[random() % 28];
  // Some entry words hold punctuation, as abbreviations do.
  if (random() % 20 == 0) word.insert(word.size() / 2, 1, u'.');
  return word;
}

struct TTyped {
  WideString word;
  char16_t terminator;
};

void Run(size_t entryCount, size_t lookups) {
  std::mt19937 random(static_cast<unsigned>(entryCount));
  TAutoCorrectManager source;
  std::vector<WideString> words;
  std::vector<std::unique_ptr<TAutoCorrectItem>> items;
  for (size_t i = 0; i < entryCount; ++i) {
    WideString word = WordOf(random);
    words.push_back(word);
    items.push_back(std::make_unique<TAutoCorrectItem>(word, u"replacement of " + word, random() % 10 == 0));
  }
  source.Items().SetItems(std::move(items));
  TAutoCorrectManager list;
  list.Assign(source);  // builds the buckets as a load does

  // Half the typed words are entries (in the case users type them), half are not.
  std::vector<TTyped> typed;
  for (size_t i = 0; i < lookups; ++i) {
    WideString word = i % 2 ? words[random() % words.size()] : WordOf(random);
    if (random() % 4 == 0) word = ToUpperText(word);
    typed.push_back({word, i % 3 ? u' ' : u','});
  }

  size_t matched = 0;
  auto start = Clock::now();
  for (const TTyped& t : typed) {
    if (list.ContinuesEntry(t.word, t.terminator)) continue;
    matched += list.Find(t.word) ? 1 : 0;
  }
  const double perTerminator = Seconds(start) / static_cast<double>(typed.size());

  std::unordered_map<WideString, const TAutoCorrectItem*> map;
  for (size_t i = 0; i < list.Items().Count(); ++i)
    map.emplace(ToLowerText(list.Items().Item(i).Word()), &list.Items().Item(i));
  size_t mapped = 0;
  start = Clock::now();
  for (const TTyped& t : typed) mapped += map.count(ToLowerText(t.word));
  const double perMapLookup = Seconds(start) / static_cast<double>(typed.size());

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qv-autocorrect-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const WideString file = (folder / "autocorrect.dat").u16string();
  const WideString flat = (folder / "flat.bin").u16string();

  start = Clock::now();
  list.SaveToFile(file);
  const double saveTime = Seconds(start);
  TAutoCorrectManager loaded;
  start = Clock::now();
  loaded.LoadFromFile(file);
  const double loadTime = Seconds(start);

  // The same number of bytes, written (and forced to the disk, as the list's save does) and
  // read back as they are.
  const size_t fileSize = static_cast<size_t>(std::filesystem::file_size(folder / "autocorrect.dat"));
  std::vector<uint8_t> bytes(fileSize, 0x5A);
  start = Clock::now();
  {
    const auto out = TFileStream::CreateNew(flat);
    out->Write(bytes.data(), bytes.size());
    out->FlushToDisk();
  }
  const double flatWrite = Seconds(start);
  start = Clock::now();
  TFileStream::OpenRead(flat)->Read(bytes.data(), bytes.size());
  const double flatRead = Seconds(start);
  std::filesystem::remove_all(folder);

  std::printf("%zu entries, %zu typed terminators (%zu matched; the map found %zu)\n", loaded.Items().Count(),
              typed.size(), matched, mapped);
  std::printf("  per terminator: continues + find   %8.3f us   hash-map lookup %8.3f us   ratio %6.1f\n",
              perTerminator * 1e6, perMapLookup * 1e6, perTerminator / perMapLookup);
  std::printf("  save (%zu bytes)                %8.1f ms   plain write     %8.2f ms   ratio %6.1f\n", fileSize,
              saveTime * 1e3, flatWrite * 1e3, saveTime / flatWrite);
  std::printf("  load                               %8.1f ms   plain read      %8.2f ms   ratio %6.1f\n",
              loadTime * 1e3, flatRead * 1e3, loadTime / flatRead);
}

}  // namespace
}  // namespace quillora

int main(int argc, char** argv) {
  const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
  if (quick) {
    quillora::Run(1000, 1000);
  } else {
    quillora::Run(10000, 200000);
    quillora::Run(100000, 200000);
  }
  return 0;
}
