// Importing auto-correct entries: what is taken, what is skipped and why, the statistics,
// and that the user's list changes only on the thread that runs the import.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "autocorrect/autocorrect_importer.h"
#include "framework/exception.h"

namespace quillora {
namespace {

// One entry as the fake source gives it; richText marks a formatted value, which the importer
// counts as ignored.
struct TSourceEntry {
  WideString name;
  WideString value;
  bool richText;
};

// Item takes the 1-based indices the importer asks for and reads entries_[index - 1]. failAt
// throws at that index before onRead runs; with the default 0, no 1-based index fails.
class TFakeSource : public IAutoCorrectSource {
 public:
  explicit TFakeSource(std::vector<TSourceEntry> entries) : entries_(std::move(entries)) {}

  int32_t Count() override { return static_cast<int32_t>(entries_.size()); }
  std::unique_ptr<IAutoCorrectSourceEntry> Item(int32_t index) override {
    if (index == failAt) throw Exception(u"The source went away.");
    if (onRead) onRead();
    return std::make_unique<TEntry>(entries_.at(static_cast<size_t>(index - 1)));
  }

  int32_t failAt = 0;
  std::function<void()> onRead;

 private:
  class TEntry : public IAutoCorrectSourceEntry {
   public:
    explicit TEntry(TSourceEntry entry) : entry_(std::move(entry)) {}
    bool RichText() override { return entry_.richText; }
    WideString Name() override { return entry_.name; }
    WideString Value() override { return entry_.value; }

   private:
    TSourceEntry entry_;
  };
  std::vector<TSourceEntry> entries_;
};

// Reads the fake source, on a thread of its own when asked for progress (as the wait window does).
class TFakeImporter : public TAutoCorrectImporter {
 public:
  explicit TFakeImporter(TFakeSource& source) : source_(source) {}

 protected:
  void Import(TTaskContext* progress) override { ImportFrom(source_, progress); }
  // Without progress, the import runs on the caller's thread. With progress, it runs on a worker
  // thread: the worker's exception is caught there and rethrown here after join, since an
  // exception escaping a std::thread would end the program.
  void Execute(bool showProgress) override {
    if (!showProgress) return Import(nullptr);
    std::exception_ptr error;
    std::thread worker([&] {
      try {
        Import(nullptr);
      } catch (...) {
        error = std::current_exception();
      }
    });
    worker.join();
    if (error) std::rethrow_exception(error);
  }

 private:
  TFakeSource& source_;
};

// One entry of each kind the importer tells apart.
std::vector<TSourceEntry> SourceEntries() {
  return {
      {u"teh", u"the", false},
      {u"adn", u"and", false},
      {u"logo", u"(picture)", true},                  // formatted
      {u"\u03b1lpha", u"alpha", false},               // a Greek letter
      {u"Recieve", u"receive", false},                // the target has "recieve"
      {u"caf\u00e9", u"caf\u00e9 au lait", false},  // Latin-1 is fine
      {u"", u"nothing", false},                       // nameless
  };
}

// Builds the report that Statistics() is expected to give: tab-aligned labels, two tabs after
// "Total:", and each line ending in CRLF.
WideString StatisticsText(int imported, int total, int duplicated, int ignored) {
  auto n = [](int v) { return Utf8ToWide(std::to_string(v)); };
  return u"Imported:\t" + n(imported) + u"\r\nTotal:\t\t" + n(total) + u"\r\nDuplicated:\t" + n(duplicated) +
         u"\r\nIgnored:\t" + n(ignored) + u"\r\n";
}

// Of the seven entries, "teh", "adn" and "café" are imported. "Recieve" matches "recieve" without
// regard to case and counts as duplicated. The formatted, Greek and nameless entries are ignored:
// 3 + 1 + 3 = 7, and the list grows from 1 to 4. SetModified(false) beforehand shows that the
// import itself marks the list.
TEST(AutoCorrectImporter, CountsEveryKindOfEntry) {
  TFakeSource source(SourceEntries());
  TAutoCorrectItemList target;
  target.Add(std::make_unique<TAutoCorrectItem>(u"recieve", u"receive", true));
  target.SetModified(false);
  TFakeImporter importer(source);
  importer.Run(target, false);

  EXPECT_EQ(importer.Statistics(), StatisticsText(3, 7, 1, 3));
  EXPECT_TRUE(target.Modified());
  ASSERT_EQ(target.Count(), 4u);
  for (const char16_t* word : {u"teh", u"adn", u"caf\u00e9"}) {
    const auto index = target.IndexOfKey(word);
    ASSERT_TRUE(index.has_value()) << WideToUtf8(word);
    EXPECT_FALSE(target.Item(*index).CaseSensitive());
  }
  EXPECT_EQ(target.Item(*target.IndexOfKey(u"adn")).Replacement(), u"and");
}

// On the second run, each entry imported the first time is now a duplicate, so nothing is added
// and the list stays unmodified.
TEST(AutoCorrectImporter, ImportingTwiceAddsNothingTheSecondTime) {
  TFakeSource source(SourceEntries());
  TAutoCorrectItemList target;
  TFakeImporter first(source);
  first.Run(target, true);
  const size_t count = target.Count();
  target.SetModified(false);

  TFakeImporter second(source);
  second.Run(target, true);
  EXPECT_EQ(second.Imported(), 0);
  EXPECT_EQ(second.Total(), first.Total());
  EXPECT_EQ(second.Duplicated() + second.Ignored(), second.Total());
  EXPECT_EQ(second.Duplicated(), first.Imported());
  EXPECT_EQ(target.Count(), count);
  EXPECT_FALSE(target.Modified());
}

// onRead records the list size at each read. Both successful reads see 0 because entries reach the
// user's list only after the worker ends, and the third Item throws. The first two entries are
// still merged after the failure.
TEST(AutoCorrectImporter, TheUsersListChangesOnlyAfterTheWorkerEnded) {
  TFakeSource source({{u"teh", u"the", false}, {u"adn", u"and", false}, {u"ot", u"to", false}});
  TAutoCorrectItemList target;
  std::vector<size_t> countsSeen;
  source.onRead = [&] { countsSeen.push_back(target.Count()); };
  source.failAt = 3;
  TFakeImporter importer(source);
  EXPECT_THROW(importer.Run(target, true), Exception);
  EXPECT_EQ(countsSeen, (std::vector<size_t>{0, 0}));
  // What was read before the error stays.
  EXPECT_EQ(target.Count(), 2u);
  EXPECT_TRUE(target.IndexOfKey(u"teh").has_value());
  EXPECT_TRUE(target.IndexOfKey(u"adn").has_value());
}

// SetTarget gives CanImport a list to check duplicates against without running an import. Each
// rejection adds to its own counter: here one duplicate and one ignored.
TEST(AutoCorrectImporter, CanImportChecksCharactersThenDuplicates) {
  TAutoCorrectItemList target;
  target.Add(std::make_unique<TAutoCorrectItem>(u"\u00c9t\u00e9", u"summer", false));
  TFakeSource none({});
  TFakeImporter importer(none);
  importer.SetTarget(&target);
  struct Case {
    WideString word;
    bool importable;
  };
  // É and é differ only in case, so "éTÉ" matches "Été"; "ÿé" stays within U+00FF and is accepted.
  const Case cases[] = {
      {u"\u00e9T\u00c9", false},  // the same word in another case
      {u"\u00ff\u00e9", true},
      {u"\u0100", false},  // above U+00FF
      {u"new", true},
  };
  for (const Case& c : cases) EXPECT_EQ(importer.CanImport(c.word), c.importable) << WideToUtf8(c.word);
  EXPECT_EQ(importer.Duplicated(), 1);
  EXPECT_EQ(importer.Ignored(), 1);
}

}  // namespace
}  // namespace quillora
