// Captures after their read, with a worker the test runs by hand: the main thread's part does
// no digest and no file work, clips are listed in the order they were made whatever order
// their work ends in, a clip whose file failed is never listed, duplicates write nothing,
// and shutdown completes a capture in flight or leaves nothing of it on disk.
#include "clipboard/capture_pipeline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "clip_test_support.h"

namespace quillora {
namespace {

using namespace testing_clips;
namespace fs = std::filesystem;

// Runs posted work only when the test says so, in any order.
class TManualWorker final : public ICaptureWorker {
 public:
  // One posted capture: Work is the worker's half and Done the main thread's half; the flags let
  // Drain skip halves a test already ran.
  struct TPosted {
    std::function<void()> Work;
    std::function<void()> Done;
    bool Worked = false;
    bool Finished = false;
  };
  // Kept in post order, so index i is the i-th Submit since the vector was last cleared.
  std::vector<TPosted> posted;
  // A stopped worker: Drain runs nothing more.
  bool stopped = false;

  // Only stores the two halves; nothing runs until the test calls RunWork, RunDone, Run or Drain.
  void Post(std::function<void()> work, std::function<void()> done) override {
    posted.push_back({std::move(work), std::move(done)});
  }
  void RunWork(size_t index) {
    posted.at(index).Work();
    posted.at(index).Worked = true;
  }
  // Does not check Worked, so a test must run the work half first itself.
  void RunDone(size_t index) {
    posted.at(index).Finished = true;
    posted.at(index).Done();
  }
  void Run(size_t index) {
    RunWork(index);
    RunDone(index);
  }
  // Runs every outstanding half in post order, each capture's work before its done.
  void Drain() override {
    if (stopped) return;
    for (size_t i = 0; i < posted.size(); ++i) {
      if (!posted[i].Worked) RunWork(i);
      if (!posted[i].Finished) RunDone(i);
    }
  }
};

// Widens each char to a low byte and a zero high byte, then adds a two-byte terminator: "one"
// gives 8 bytes, o 0 n 0 e 0 0 0. Only ASCII text comes out as the right UTF-16.
std::vector<uint8_t> Utf16Bytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (const char c : text) bytes.push_back(static_cast<uint8_t>(c)), bytes.push_back(0);
  bytes.push_back(0), bytes.push_back(0);
  return bytes;
}

// One Unicode text block, also listed in FormatIds, with a fixed owner file that the first test
// reads back from the clip.
TClipboardSnapshot TextSnapshot(const std::string& text) {
  TClipboardSnapshot snapshot;
  snapshot.OwnerFile = u"C:\\Tools\\editor.exe";
  snapshot.FormatIds = {kFormatUnicodeText};
  snapshot.Blocks.push_back({kFormatUnicodeText, Utf16Bytes(text)});
  return snapshot;
}

class CapturePipelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::path(::testing::TempDir()) /
              (std::string("qv_capture_pipeline_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    // The store owns the fake files; the fixture keeps a borrowed pointer to count files and make
    // saves fail, valid while store_ lives.
    auto files = std::make_unique<TFakeClipFiles>();
    files_ = files.get();
    store_ = std::make_unique<TMultiClipboardFilter>(nullptr, std::move(files), clock_);
    store_->SetStorePath(Utf8ToWide(folder_.string()) + u"/");
    store_->Load();
    // Purging is off so no clip drops out of the list during a test.
    List().SetPurgeType(TClipPurgeType::None);
    manager_.AddStore(*store_);
  }
  void TearDown() override {
    // The pipeline goes first, while the store and folder it works with still exist, because
    // destroying it can remove files of unfinished captures.
    pipeline_.reset();
    fs::remove_all(folder_);
  }

  TMultiClipboardList& List() { return store_->RootCategory().List(); }
  // Built on first use, so a test can set list options beforehand, and resetting pipeline_ gives a
  // fresh pipeline on the next call.
  TCapturePipeline& Pipeline() {
    if (!pipeline_) {
      TCapturePipeline::TEvents events;
      // Records only whether End got a clip or null, in the order End is called.
      events.End = [this](const TMultiClipboard* clip) { ended_.push_back(clip != nullptr); };
      events.Failed = [this](const WideString& error) { failures_.push_back(error); };
      pipeline_ = std::make_unique<TCapturePipeline>(
          manager_, worker_,
          [this](const TSystemClipboard& formats) {
            // Counts digests so tests can show the digest is made in the worker's half, not in
            // Submit.
            ++digests_;
            TFoldDigest digest;
            formats.UpdateDigest(digest);
            return digest.Finish();
          },
          std::move(events));
    }
    return *pipeline_;
  }
  // The captions of the listed clips, newest first.
  std::vector<WideString> Listed() {
    std::vector<WideString> captions;
    for (size_t i = 0; i < List().Count(); ++i) captions.push_back(List().Item(i).GetCaption());
    return captions;
  }
  size_t FileCount() const { return files_->files.size(); }

  fs::path folder_;
  TFakeClipClock clock_;
  TFakeClipFiles* files_ = nullptr;
  std::unique_ptr<TMultiClipboardFilter> store_;
  TMultiClipboardManager manager_;
  TManualWorker worker_;
  std::unique_ptr<TCapturePipeline> pipeline_;
  int digests_ = 0;
  std::vector<bool> ended_;
  std::vector<WideString> failures_;
};

TEST_F(CapturePipelineTest, TheMainThreadsPartTakesTheBytesOverAndLeavesDigestAndFileToTheWorker) {
  // Submit makes no digest, writes no file and lists nothing; it only posts the capture and counts
  // it in flight.
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("one")));
  EXPECT_EQ(digests_, 0);
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(List().Count(), 0u);
  EXPECT_EQ(Pipeline().InFlight(), 1u);
  ASSERT_EQ(worker_.posted.size(), 1u);

  worker_.RunWork(0);
  EXPECT_EQ(digests_, 1);
  EXPECT_EQ(FileCount(), 1u);
  // Listed only once back on the main thread.
  EXPECT_EQ(List().Count(), 0u);
  worker_.RunDone(0);
  ASSERT_EQ(Listed(), std::vector<WideString>{u"Text: one"});
  TMultiClipboard& clip = List().Item(0);
  // The listed clip's data sits in its file, not in memory, until EnsureDataLoaded reads it back
  // as the bytes submitted.
  EXPECT_FALSE(clip.IsLoaded());
  EXPECT_FALSE(clip.IsModified());
  EXPECT_EQ(clip.OwnerFile(), u"C:\\Tools\\editor.exe");
  EXPECT_GT(clip.DataFileSize(), 0u);
  EXPECT_TRUE(files_->Exists(clip.DataFilePath()));
  EXPECT_EQ(ended_, std::vector<bool>{true});
  clip.EnsureDataLoaded();
  const auto& format = dynamic_cast<const TClipboardFormatBinary&>(clip.Formats().Item(0));
  EXPECT_EQ(format.Data(), Utf16Bytes("one"));
}

TEST(CaptureBlocks, TheSnapshotsBytesBecomeTheFormatsWithoutACopy) {
  TClipboardSnapshot snapshot = TextSnapshot("moved");
  const uint8_t* bytes = snapshot.Blocks[0].Bytes.data();
  TSystemClipboard formats;
  AddBlockFormats(std::move(snapshot.Blocks), formats);
  ASSERT_EQ(formats.Formats().Count(), 1u);
  const auto& format = dynamic_cast<const TClipboardFormatBinary&>(formats.Formats().Item(0));
  // Equal data pointers show the block's buffer was moved into the format, not copied.
  EXPECT_EQ(format.Data().data(), bytes);
  EXPECT_EQ(format.Data(), Utf16Bytes("moved"));
}

TEST_F(CapturePipelineTest, CapturesFinishingOutOfOrderAreListedInTheOrderMade) {
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("first")));
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("second")));
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("third")));
  // Made within one second: each still gets a file of its own.
  worker_.Run(2);
  worker_.Run(1);
  EXPECT_EQ(FileCount(), 2u);
  EXPECT_TRUE(Listed().empty()) << "the later captures wait for the first";
  worker_.Run(0);
  EXPECT_EQ(Listed(), (std::vector<WideString>{u"Text: third", u"Text: second", u"Text: first"}));
  EXPECT_EQ(FileCount(), 3u);
  EXPECT_EQ(Pipeline().InFlight(), 0u);
  std::set<WideString> names;
  for (size_t i = 0; i < List().Count(); ++i) names.insert(List().Item(i).StoredDataFileName());
  EXPECT_EQ(names.size(), 3u);
}

TEST_F(CapturePipelineTest, AClipWhoseFileFailedIsNeverListed) {
  // Only capture 0's save fails; capture 1 is done first but waits, and on capture 0's done the
  // failure is reported with the file's path, End gets null for 0 and the clip for 1.
  files_->failSaves = true;
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("lost")));
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("kept")));
  worker_.RunWork(0);
  files_->failSaves = false;
  worker_.RunWork(1);
  worker_.RunDone(1);
  EXPECT_TRUE(Listed().empty()) << "the later capture waits for the failed one";
  worker_.RunDone(0);
  EXPECT_EQ(Listed(), std::vector<WideString>{u"Text: kept"});
  EXPECT_EQ(FileCount(), 1u);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find(u"Disk full"), WideString::npos);
  EXPECT_NE(failures_[0].find(Utf8ToWide(folder_.string())), WideString::npos) << "the message names the file";
  EXPECT_EQ(ended_, (std::vector<bool>{false, true}));
}

TEST_F(CapturePipelineTest, DuplicatesWriteNothingOrAreRemovedWhenTheyMeetInFlight) {
  List().SetOptions(kListAutoCapture);  // no duplicates
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("same")));
  worker_.Run(0);
  ASSERT_EQ(FileCount(), 1u);
  // Against a listed clip: the worker writes no file.
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("same")));
  worker_.Run(1);
  EXPECT_EQ(FileCount(), 1u);
  // Two equal copies in flight at once: the later one's file goes again.
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("twin")));
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("twin")));
  // Both twins write a file; when they are listed in the order made, capture 3 meets the listed
  // capture 2, so its file is removed and End gets null, leaving files only for "same" and one
  // "twin".
  worker_.Run(3);
  worker_.Run(2);
  EXPECT_EQ(Listed(), (std::vector<WideString>{u"Text: twin", u"Text: same"}));
  EXPECT_EQ(FileCount(), 2u);
  EXPECT_EQ(ended_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(CapturePipelineTest, ShutdownCompletesACaptureInFlight) {
  ASSERT_TRUE(Pipeline().Submit(TextSnapshot("late")));
  // With the worker not stopped, Shutdown gets the capture written and listed, leaving nothing in
  // flight.
  Pipeline().Shutdown();
  EXPECT_EQ(Listed(), std::vector<WideString>{u"Text: late"});
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_EQ(Pipeline().InFlight(), 0u);
}

TEST_F(CapturePipelineTest, ACaptureTheWorkerNeverFinishedLeavesNothing) {
  struct TCase {
    const char* name;
    bool workRan;  // its file was written, but it never came back
  };
  // Each case clears the posted list and starts from a stopped worker; resetting pipeline_
  // destroys the pipeline with the capture unfinished, removing any file it wrote, and the next
  // Pipeline() call makes a new one.
  for (const TCase& c : {TCase{"never started", false}, TCase{"written, not listed", true}}) {
    SCOPED_TRACE(c.name);
    worker_.posted.clear();
    worker_.stopped = true;
    ASSERT_TRUE(Pipeline().Submit(TextSnapshot("gone")));
    if (c.workRan) {
      worker_.RunWork(0);
      ASSERT_EQ(FileCount(), 1u);
    }
    pipeline_.reset();
    EXPECT_EQ(FileCount(), 0u);
    EXPECT_TRUE(Listed().empty());
  }
}

TEST_F(CapturePipelineTest, ACopyNoCategoryTakesOrWithoutFormatsStartsNothing) {
  // With only images accepted, a text copy is refused without posting; a snapshot with no blocks
  // is refused too, so no work is posted and no file written.
  List().SetContentTypes(1u << kContentImage);
  EXPECT_FALSE(Pipeline().Submit(TextSnapshot("text")));
  List().SetContentTypes(kAllContentTypes);
  TClipboardSnapshot empty = TextSnapshot("x");
  empty.Blocks.clear();
  EXPECT_FALSE(Pipeline().Submit(std::move(empty)));
  EXPECT_TRUE(worker_.posted.empty());
  EXPECT_EQ(FileCount(), 0u);
}

}  // namespace
}  // namespace quillora
