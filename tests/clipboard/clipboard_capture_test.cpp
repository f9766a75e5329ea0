// A capture of the clipboard into a store on disk, from a clipboard the test drives: the
// markers, the owner and the content come from one opening, a copy that slips in while the
// clipboard is read never reaches the disk, and the read stays within its size and time
// limits, the clip noting what it left out.
#include "clipboard/clipboard_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "format_names_test_support.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> UnicodeBytes(const WideString& text) {
  std::vector<uint8_t> bytes;
  for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(static_cast<uint8_t>(c >> 8));
  bytes.push_back(0), bytes.push_back(0);
  return bytes;
}

std::vector<uint8_t> AnsiBytes(const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

// One copy as a program leaves it on the clipboard.
struct TCopy {
  WideString Owner;
  std::vector<TClipboardBlock> Blocks;
  bool Private = false;
  bool ThisProgram = false;
};

// A text copy in Unicode and ANSI text and a format of the program's own.
TCopy TextCopy(const WideString& owner, const std::string& text, bool markedPrivate = false) {
  const int32_t own = RegisterFormatName("Quillora Capture Test");
  return {owner,
          {{kFormatUnicodeText, UnicodeBytes(Utf8ToWide(text))}, {kFormatText, AnsiBytes(text)}, {own, AnsiBytes(text)}},
          markedPrivate};
}

// The clipboard as the system keeps it. Every change moves the sequence number on; a copy
// can be set to arrive while a snapshot reads (the owner renders a format meanwhile and
// something replaces the content). It keeps the time too: each format read takes a while.
class TFakeClipboardSource final : public IClipboardSource {
 public:
  void Put(TCopy copy) {
    content_ = std::move(copy);
    ++sequence_;
  }
  // Arrives as soon as the next snapshot asks for its first format.
  std::optional<TCopy> arrivesDuringRead;
  // Arrives as the next snapshot closes the clipboard; with arrivalCounted false the sequence
  // number stays (a change the system neither announces nor counts).
  std::optional<TCopy> arrivesAfterRead;
  bool arrivalCounted = true;
  // The owner renders the formats it was asked for, which moves the sequence number on.
  bool renderingCountsAsChange = false;
  bool busy = false;
  int opens = 0;
  int reads = 0;
  // Formats whose bytes were copied, in order.
  std::vector<int32_t> copied;
  // Calls made while the clipboard was not open (none may be).
  int callsWhileClosed = 0;
  // The capture's clock, and what one format's read costs on it.
  TMilliseconds now{0};
  TMilliseconds readTakes{0};

  uint32_t SequenceNumber() override { return sequence_; }
  bool Open() override {
    if (busy) return false;
    EXPECT_FALSE(open_);
    ++opens;
    open_ = true;
    return true;
  }
  void Close() override {
    open_ = false;
    if (!arrivesAfterRead) return;
    if (arrivalCounted) {
      Put(std::move(*arrivesAfterRead));
    } else {
      content_ = std::move(*arrivesAfterRead);
    }
    arrivesAfterRead.reset();
  }
  bool MarkedPrivate() override {
    Check();
    return content_.Private;
  }
  TClipboardOwner Owner() override {
    Check();
    return {content_.ThisProgram, content_.Owner};
  }
  std::vector<int32_t> FormatIds() override {
    Check();
    std::vector<int32_t> ids;
    for (const TClipboardBlock& block : content_.Blocks) ids.push_back(block.Format);
    return ids;
  }
  std::optional<uint64_t> FormatSize(int32_t formatId) override {
    Check();
    Arrive();
    const TClipboardBlock* block = Find(formatId);
    if (!block) return std::nullopt;
    return block->Bytes.size();
  }
  TClipboardOwner OwnerAtAGlance() override { return {content_.ThisProgram, content_.Owner}; }
  std::vector<int32_t> FormatIdsAtAGlance() override {
    std::vector<int32_t> ids;
    for (const TClipboardBlock& block : content_.Blocks) ids.push_back(block.Format);
    return ids;
  }
  std::optional<std::vector<uint8_t>> ReadFormat(int32_t formatId) override {
    Check();
    ++reads;
    Arrive();
    if (renderingCountsAsChange) ++sequence_;
    now += readTakes;
    const TClipboardBlock* block = Find(formatId);
    if (!block) return std::nullopt;
    copied.push_back(formatId);
    return block->Bytes;
  }

 private:
  void Check() {
    if (!open_) ++callsWhileClosed;
  }
  void Arrive() {
    if (!arrivesDuringRead) return;
    Put(std::move(*arrivesDuringRead));
    arrivesDuringRead.reset();
  }
  const TClipboardBlock* Find(int32_t formatId) const {
    for (const TClipboardBlock& block : content_.Blocks)
      if (block.Format == formatId) return &block;
    return nullptr;
  }
  TCopy content_;
  uint32_t sequence_ = 1;
  bool open_ = false;
};

// The formats' bytes folded into 16 (enough to tell contents apart).
TClipDigest FoldDigest(const TSystemClipboard& formats) {
  struct TFold : IDigest {
    TClipDigest value{};
    size_t position = 0;
    void Update(const void* data, size_t count) override {
      const auto* bytes = static_cast<const uint8_t*>(data);
      for (size_t i = 0; i < count; ++i, ++position) value[position % 16] ^= static_cast<uint8_t>(bytes[i] + position);
    }
  } fold;
  formats.UpdateDigest(fold);
  return fold.value;
}

const WideString kEditor = u"C:\\Apps\\editor.exe";
const WideString kVault = u"C:\\Apps\\vault.exe";

class ClipboardCaptureTest : public ::testing::Test {
 protected:
  ClipboardCaptureTest() {
    testing_formats::InstallFormatNames();
    folder_ = fs::temp_directory_path() /
              ("qv_capture_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    manager_.SetFormatProfiles(&profiles_);
    store_.SetStorePath(Utf8ToWide(folder_.string()) + u"/");
    manager_.AddStore(store_);
    store_.Load();
  }
  ~ClipboardCaptureTest() override {
    manager_.RemoveStore(store_);
    fs::remove_all(folder_);
  }

  TMultiClipboardList& Clips() { return store_.RootCategory().List(); }
  // Every clip file's bytes, one after the other.
  std::string AllClipFileBytes() const {
    std::string all;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      all.append(std::istreambuf_iterator<char>(in), {});
    }
    return all;
  }
  size_t ClipFileCount() const {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) count += entry.path().extension() == ".clipdata";
    return count;
  }
  // The formats of a stored clip, read back from its file.
  std::vector<int32_t> StoredFormatIds(TMultiClipboard& clip) {
    clip.EnsureDataLoaded();
    std::vector<int32_t> ids;
    for (size_t i = 0; i < clip.Formats().Count(); ++i) ids.push_back(clip.Formats().Item(i).FormatId());
    return ids;
  }

  fs::path folder_;
  TFakeClipboardSource source_;
  TAppClipboardFormatProfileManager profiles_;
  TMultiClipboardManager manager_;
  TMultiClipboardFilter store_;
  TClipboardCapture capture_{manager_, source_, FoldDigest, [this] { return source_.now; }};
};

// The look after a capture: a copy that came in as the read ended is captured next, even
// when the system did not count it; a late notice of a copy captured already reads nothing.
TEST_F(ClipboardCaptureTest, ACopyArrivingAsTheReadEndsIsCapturedNext) {
  struct TCase {
    const char* name;
    bool arrives;
    bool counted;
  };
  for (const TCase& c : {TCase{"counted", true, true}, TCase{"not counted", true, false}, TCase{"none", false, true}}) {
    SCOPED_TRACE(c.name);
    Clips().DeleteAll();
    source_.Put(TextCopy(kEditor, std::string("first ") + c.name));
    if (c.arrives) source_.arrivesAfterRead = TextCopy(kVault, std::string("second ") + c.name);
    source_.arrivalCounted = c.counted;
    const TCaptureAttempt first = capture_.CaptureNow();
    EXPECT_EQ(first.Outcome, TCaptureOutcome::Done);
    EXPECT_EQ(first.MovedOn, c.arrives);
    ASSERT_EQ(Clips().Count(), 1u);
    const int opens = source_.opens;
    const TCaptureAttempt again = capture_.CaptureNow();
    EXPECT_FALSE(again.MovedOn);
    if (c.arrives) {
      ASSERT_EQ(Clips().Count(), 2u);
      EXPECT_EQ(Clips().Item(0).GetCaption(), Utf8ToWide(std::string("Text: second ") + c.name));
      EXPECT_EQ(Clips().Item(0).OwnerFile(), kVault);
    } else {
      EXPECT_EQ(Clips().Count(), 1u);
      EXPECT_EQ(source_.opens, opens) << "the same copy is not read twice";
    }
  }
}

TEST_F(ClipboardCaptureTest, ACopyIsCapturedFromOneOpeningOfTheClipboard) {
  source_.Put(TextCopy(kEditor, "plain words"));
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  ASSERT_EQ(Clips().Count(), 1u);
  EXPECT_EQ(Clips().Item(0).GetCaption(), u"Text: plain words");
  EXPECT_EQ(Clips().Item(0).OwnerFile(), kEditor);
  EXPECT_EQ(Clips().Item(0).ContentType(), kContentText);
  EXPECT_EQ(StoredFormatIds(Clips().Item(0)),
            (std::vector<int32_t>{kFormatUnicodeText, kFormatText, RegisterFormatName("Quillora Capture Test")}));
  EXPECT_EQ(source_.opens, 1);
  EXPECT_EQ(source_.callsWhileClosed, 0);
  // Outside a capture there is no clipboard to read.
  TMultiClipboard stray;
  EXPECT_THROW(capture_.ReadClipboard(stray), Exception);
}

TEST_F(ClipboardCaptureTest, AMarkedCopyArrivingWhileTheClipboardIsReadIsNeverWritten) {
  source_.Put(TextCopy(kEditor, "ordinary words"));
  source_.arrivesDuringRead = TextCopy(kVault, "hush secret", true);
  const TCaptureAttempt first = capture_.CaptureNow();
  // Dropped, to be tried again: the content read may be the marked copy's.
  EXPECT_EQ(first.Outcome, TCaptureOutcome::ClipboardBusy);
  EXPECT_EQ(first.Error, u"The clipboard changed while it was read.");
  EXPECT_EQ(Clips().Count(), 0u);
  // The retry finds the marked copy and reads nothing of it.
  const int readsBefore = source_.reads;
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  EXPECT_EQ(source_.reads, readsBefore);
  EXPECT_EQ(Clips().Count(), 0u);
  store_.Save();
  EXPECT_EQ(ClipFileCount(), 0u);
  EXPECT_EQ(AllClipFileBytes().find("hush"), std::string::npos);
  EXPECT_EQ(source_.callsWhileClosed, 0);
}

TEST_F(ClipboardCaptureTest, AnOrdinaryCopyArrivingWhileTheClipboardIsReadIsCapturedWhole) {
  // A category that takes only the vault's copies: its rule must see the stored copy's owner.
  auto vaultOnly = std::make_unique<TMultiClipboardCategory>();
  vaultOnly->SetCaption(u"Vault");
  vaultOnly->List().IncludedPrograms().Add(kVault);
  TMultiClipboardList& vault = static_cast<TMultiClipboardCategory&>(Clips().Add(std::move(vaultOnly))).List();

  source_.Put(TextCopy(kEditor, "first copy"));
  source_.arrivesDuringRead = TextCopy(kVault, "second copy");
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::ClipboardBusy);
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  // One clip, the second copy's content under the second copy's owner, in its category.
  ASSERT_EQ(vault.Count(), 1u);
  EXPECT_EQ(vault.Item(0).GetCaption(), u"Text: second copy");
  EXPECT_EQ(vault.Item(0).OwnerFile(), kVault);
  EXPECT_EQ(Clips().ClipCount(), 0u);
  EXPECT_EQ(AllClipFileBytes().find("first copy"), std::string::npos);
}

TEST_F(ClipboardCaptureTest, FormatsRenderedOnRequestAreNoNewCopy) {
  source_.Put(TextCopy(kEditor, "rendered late"));
  source_.renderingCountsAsChange = true;
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  ASSERT_EQ(Clips().Count(), 1u);
  EXPECT_EQ(Clips().Item(0).GetCaption(), u"Text: rendered late");
  EXPECT_EQ(source_.opens, 1);
  EXPECT_EQ(source_.callsWhileClosed, 0);
}

TEST_F(ClipboardCaptureTest, PrivateContentAndTheProgramsOwnWritesAreNotRead) {
  struct TCase {
    const char* What;
    TCopy Copy;
  };
  TCopy own = TextCopy(u"", "our own paste");
  own.ThisProgram = true;
  const TCase cases[] = {{"marked private", TextCopy(kVault, "hush", true)}, {"the program's own", own}};
  for (const TCase& testCase : cases) {
    source_.Put(testCase.Copy);
    EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done) << testCase.What;
  }
  EXPECT_EQ(source_.reads, 0);
  EXPECT_EQ(Clips().Count(), 0u);
  EXPECT_EQ(ClipFileCount(), 0u);
}

TEST_F(ClipboardCaptureTest, ABusyClipboardIsTriedAgainAndASwitchedOffManagerReadsNothing) {
  source_.Put(TextCopy(kEditor, "later"));
  source_.busy = true;
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::ClipboardBusy);
  source_.busy = false;
  manager_.SetEnabled(false);
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  EXPECT_EQ(source_.opens, 0);
  manager_.SetEnabled(true);
  EXPECT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  ASSERT_EQ(Clips().Count(), 1u);
  EXPECT_EQ(Clips().Item(0).GetCaption(), u"Text: later");
}

TEST_F(ClipboardCaptureTest, FormatsTheOwnersProfileSwitchedOffAreNotRead) {
  source_.Put(TextCopy(kEditor, "one"));
  ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  TAppClipboardFormatProfile& profile = profiles_.ProfileFor(kEditor);
  ASSERT_EQ(profile.FormatCount(), 3u);
  profile.SetFormatEnabled(2, false);  // the program's own format
  const int readsBefore = source_.reads;
  source_.Put(TextCopy(kEditor, "two"));
  ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  EXPECT_EQ(source_.reads - readsBefore, 2);
  EXPECT_EQ(StoredFormatIds(Clips().Item(0)), (std::vector<int32_t>{kFormatUnicodeText, kFormatText}));
}

// A copy with a big format of the program's own between its two texts.
TCopy CopyWithABigFormat(const WideString& owner, const std::string& text, size_t bigSize) {
  TCopy copy = TextCopy(owner, text);
  copy.Blocks[2].Bytes.assign(bigSize, 'x');
  std::swap(copy.Blocks[1], copy.Blocks[2]);
  return copy;
}

TEST_F(ClipboardCaptureTest, AFormatOverTheSizeLimitIsNeverCopiedAndTheClipNotesIt) {
  const int32_t own = RegisterFormatName("Quillora Capture Test");
  manager_.SetCaptureLimits({4096, TCaptureLimits::kDefaultReadTimeout});
  source_.Put(CopyWithABigFormat(kEditor, "small words", 4097));
  ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  // The texts around it are read; its bytes never are.
  EXPECT_EQ(source_.copied, (std::vector<int32_t>{kFormatUnicodeText, kFormatText}));
  ASSERT_EQ(Clips().Count(), 1u);
  TMultiClipboard& clip = Clips().Item(0);
  EXPECT_EQ(clip.GetCaption(), u"Text: small words");
  EXPECT_EQ(clip.LeftOutFormats(), (std::vector<TClipLeftOutFormat>{
                                       {"Quillora Capture Test", TLeftOutReason::OverSizeLimit, 4097}}));
  EXPECT_EQ(StoredFormatIds(clip), (std::vector<int32_t>{kFormatUnicodeText, kFormatText}));

  // The note is kept with the clip in the store: a store loaded from the folder has it.
  store_.Save();
  TMultiClipboardFilter reloaded;
  reloaded.SetStorePath(Utf8ToWide(folder_.string()) + u"/");
  reloaded.Load();
  ASSERT_EQ(reloaded.RootCategory().List().Count(), 1u);
  EXPECT_EQ(reloaded.RootCategory().List().Item(0).LeftOutFormats(), clip.LeftOutFormats());

  // At the limit exactly, the format is read.
  source_.copied.clear();
  source_.Put(CopyWithABigFormat(kEditor, "other words", 4096));
  ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  EXPECT_EQ(source_.copied, (std::vector<int32_t>{kFormatUnicodeText, own, kFormatText}));
  EXPECT_TRUE(Clips().Item(0).LeftOutFormats().empty());
}

TEST_F(ClipboardCaptureTest, WhenTheTimeIsUpTheFormatsReadAreKeptAndTheRestNoted) {
  manager_.SetCaptureLimits({TCaptureLimits::kDefaultMaxFormatSize, 1000});
  source_.readTakes = TMilliseconds(600);
  TCopy copy = TextCopy(kEditor, "slow owner");
  // A bitmap handle is never read as memory: leaving it is no loss to note.
  copy.Blocks.push_back({2, {1, 2, 3}});
  source_.Put(copy);
  ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
  // Two reads take 1200 ms: the third format is not asked for at all.
  EXPECT_EQ(source_.copied, (std::vector<int32_t>{kFormatUnicodeText, kFormatText}));
  ASSERT_EQ(Clips().Count(), 1u);
  TMultiClipboard& clip = Clips().Item(0);
  EXPECT_EQ(clip.GetCaption(), u"Text: slow owner");
  EXPECT_EQ(StoredFormatIds(clip), (std::vector<int32_t>{kFormatUnicodeText, kFormatText}));
  EXPECT_EQ(clip.LeftOutFormats(),
            (std::vector<TClipLeftOutFormat>{{"Quillora Capture Test", TLeftOutReason::ReadTimeout, 0}}));
  EXPECT_EQ(source_.callsWhileClosed, 0);
}

TEST_F(ClipboardCaptureTest, ACopyArrivingDuringABoundedReadIsARetryNotAMix) {
  struct TCase {
    const char* What;
    TCaptureLimits Limits;
    TMilliseconds ReadTakes;
    size_t LeftOutOnRetry;
  };
  const TCase cases[] = {
      {"cut short by the time limit", {TCaptureLimits::kDefaultMaxFormatSize, 1000}, TMilliseconds(800), 0},
      {"a format over the size limit", {4096, TCaptureLimits::kDefaultReadTimeout}, TMilliseconds(0), 1},
  };
  for (const TCase& testCase : cases) {
    Clips().DeleteAll();
    manager_.SetCaptureLimits(testCase.Limits);
    source_.readTakes = testCase.ReadTakes;
    source_.Put(CopyWithABigFormat(kEditor, "first copy", 5000));
    source_.arrivesDuringRead = CopyWithABigFormat(kVault, "second copy", 5000);
    const TCaptureAttempt first = capture_.CaptureNow();
    EXPECT_EQ(first.Outcome, TCaptureOutcome::ClipboardBusy) << testCase.What;
    EXPECT_EQ(Clips().Count(), 0u) << testCase.What;
    // The retry takes the second copy alone, under its own owner.
    source_.readTakes = TMilliseconds(0);
    ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done) << testCase.What;
    ASSERT_EQ(Clips().Count(), 1u) << testCase.What;
    TMultiClipboard& clip = Clips().Item(0);
    EXPECT_EQ(clip.OwnerFile(), kVault) << testCase.What;
    EXPECT_EQ(clip.GetCaption(), u"Text: second copy") << testCase.What;
    EXPECT_EQ(clip.LeftOutFormats().size(), testCase.LeftOutOnRetry) << testCase.What;
    EXPECT_EQ(StoredFormatIds(clip).size(), 3u - testCase.LeftOutOnRetry) << testCase.What;
    // Every format stored is the second copy's.
    const int ansi = clip.Formats().IndexOf(kFormatText);
    ASSERT_GE(ansi, 0) << testCase.What;
    EXPECT_EQ(static_cast<const TClipboardFormatText&>(clip.Formats().Item(ansi)).GetText(),
              std::string("second copy", 12))
        << testCase.What;
  }
}

// A picture's version 5 bitmap listed after its plain one is the system's rendering of it:
// reading it would hold the clipboard open as long again, and a paste gets it anyway. Listed
// first, it is the owner's own and is read.
TEST_F(ClipboardCaptureTest, AVersion5BitmapRenderedFromThePlainOneIsNotRead) {
  constexpr int32_t kFormatDibV5 = 17;
  const std::vector<uint8_t> plain(4000, 'p'), version5(4084, '5');
  struct TCase {
    const char* What;
    std::vector<TClipboardBlock> Blocks;
    std::vector<int32_t> Copied;
  };
  const TCase cases[] = {
      {"plain, bitmap handle, version 5", {{kFormatDib, plain}, {2, {1}}, {kFormatDibV5, version5}}, {kFormatDib}},
      {"version 5 first", {{kFormatDibV5, version5}, {kFormatDib, plain}}, {kFormatDibV5, kFormatDib}},
      {"version 5 alone", {{kFormatDibV5, version5}}, {kFormatDibV5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    Clips().DeleteAll();
    source_.copied.clear();
    source_.Put({kEditor, c.Blocks});
    ASSERT_EQ(capture_.CaptureNow().Outcome, TCaptureOutcome::Done);
    EXPECT_EQ(source_.copied, c.Copied);
    ASSERT_EQ(Clips().Count(), 1u);
    EXPECT_EQ(StoredFormatIds(Clips().Item(0)), c.Copied);
    EXPECT_TRUE(Clips().Item(0).LeftOutFormats().empty()) << "nothing of the picture is missed";
  }
}

TEST(CaptureLimits, AbsurdLimitsAreBroughtIntoRange) {
  struct TCase {
    TCaptureLimits Given;
    TCaptureLimits Kept;
  };
  const TCase cases[] = {
      {{0, 0}, {TCaptureLimits::kLowestMaxFormatSize, TCaptureLimits::kShortestReadTimeout}},
      {{-5, -5}, {TCaptureLimits::kLowestMaxFormatSize, TCaptureLimits::kShortestReadTimeout}},
      {{INT32_MAX, INT32_MAX}, {TCaptureLimits::kHighestMaxFormatSize, TCaptureLimits::kLongestReadTimeout}},
      {{8192, 1500}, {8192, 1500}},
  };
  TMultiClipboardManager manager;
  EXPECT_EQ(manager.CaptureLimits(), TCaptureLimits{});
  for (const TCase& testCase : cases) {
    manager.SetCaptureLimits(testCase.Given);
    EXPECT_EQ(manager.CaptureLimits(), testCase.Kept);
  }
}

}  // namespace
}  // namespace quillora
