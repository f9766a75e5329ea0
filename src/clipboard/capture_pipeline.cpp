#include "clipboard/capture_pipeline.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>
#include <utility>

#include "framework/exception.h"

namespace quillora {

// One capture between its read and its place in a category. The worker touches only the
// clip (in no list meanwhile) and the fields below the line; the main thread reads them
// once the worker's done has run.
struct TCapturePipeline::TJob {
  TMultiClipboardInfo Info;
  TMultiClipboardFilter* Store = nullptr;
  IClipFiles* Files = nullptr;
  std::unique_ptr<TMultiClipboard> Clip;
  WideString FileName;
  WideString Path;
  // The digests of the category's clips when duplicates are not allowed there.
  std::optional<std::vector<TClipDigest>> Known;
  // ----
  bool Done = false;
  bool Duplicate = false;
  bool Written = false;
  WideString Error;
};

TCapturePipeline::TCapturePipeline(TMultiClipboardManager& manager, ICaptureWorker& worker, TDigestFunction digest,
                                   TEvents events)
    : manager_(manager), worker_(worker), digest_(std::move(digest)), events_(std::move(events)) {
  if (!digest_) throw Exception("A capture pipeline needs a digest.");
}

TCapturePipeline::~TCapturePipeline() {
  try {
    Shutdown();
  } catch (const std::exception&) {
    // What could not be completed is removed below.
  }
  // Work the worker never finished: nothing of it may stay on disk.
  for (const std::unique_ptr<TJob>& job : jobs_) Discard(*job);
}

bool TCapturePipeline::Submit(TClipboardSnapshot&& snapshot) {
  const TMultiClipboardInfo info{DetectContentTypeOfFormatIds(snapshot.FormatIds), snapshot.OwnerFile};
  const TMultiClipboardManager::TCaptureTarget target = manager_.FindCaptureTarget(info);
  if (!target.List) return false;
  if (events_.Begin) events_.Begin();

  auto job = std::make_unique<TJob>();
  job->Info = info;
  job->Store = target.Store;
  job->Files = &target.Store->Files();
  auto clip = std::make_unique<TMultiClipboard>(target.Store->DataCache());
  TMultiClipboard& made = *clip;
  made.SetFormatFilter(target.Store->FormatFilterFor(info.OwnerFile));
  made.SetCaptureTime(target.Store->Clock().NowUtc());
  made.SetOwnerFile(info.OwnerFile);
  AddBlockFormats(std::move(snapshot.Blocks), made);
  std::vector<TClipLeftOutFormat> leftOut;
  for (const TLeftOutBlock& block : snapshot.LeftOut)
    if (made.AcceptFormat(block.Format))
      leftOut.push_back({FormatDisplayName(block.Format).Name, block.Reason, block.Size});
  made.SetLeftOutFormats(std::move(leftOut));
  if (made.Formats().Count() == 0) {
    if (events_.End) events_.End(nullptr);
    return false;
  }
  made.SetContentType(made.DetectContentType());
  // The name is made while the clip looks into the category, then held until it is listed.
  made.SetOwnerList(target.List);
  job->Path = made.DataFilePath();
  job->FileName = made.StoredDataFileName();
  made.SetOwnerList(nullptr);
  if (job->Path.empty()) {
    if (events_.End) events_.End(nullptr);
    throw Exception(u"The clip store has no folder to keep clips in.");
  }
  target.Store->ReserveDataFileName(job->FileName);
  if (!target.List->AllowDuplicates()) {
    job->Known.emplace();
    for (size_t i = 0; i < target.List->Count(); ++i)
      if (!target.List->Item(i).IsCategory()) job->Known->push_back(target.List->Item(i).Digest());
  }
  job->Clip = std::move(clip);

  TJob& posted = *jobs_.emplace_back(std::move(job));
  worker_.Post([&posted, digest = digest_] { Work(posted, digest); }, [this, &posted] { Finished(posted); });
  return true;
}

void TCapturePipeline::Work(TJob& job, const TDigestFunction& digest) {
  TMultiClipboard& clip = *job.Clip;
  try {
    clip.SetDigest(digest(clip));
    job.Duplicate = job.Known && std::find(job.Known->begin(), job.Known->end(), clip.Digest()) != job.Known->end();
    if (!job.Duplicate) {
      clip.GetCaption();
      clip.SaveDataTo(*job.Files, job.Path);
      job.Written = true;
    }
  } catch (const Exception& error) {
    job.Error = error.Message();
  } catch (const std::exception& error) {
    job.Error = Utf8ToWide(error.what());
  }
  // The clip is listed unloaded, as a capture leaves it: its bytes are freed here.
  clip.Formats().Clear();
}

void TCapturePipeline::Finished(TJob& job) {
  job.Done = true;
  // In the order made: a capture that finished early waits for those before it.
  while (!jobs_.empty() && jobs_.front()->Done) {
    const std::unique_ptr<TJob> next = std::move(jobs_.front());
    jobs_.pop_front();
    Apply(*next);
  }
}

bool TCapturePipeline::StoreAlive(const TMultiClipboardFilter* store) const {
  for (size_t i = 0; i < manager_.StoreCount(); ++i)
    if (&manager_.Store(i) == store) return true;
  return false;
}

void TCapturePipeline::Apply(TJob& job) {
  const bool alive = StoreAlive(job.Store);
  if (alive) job.Store->ReleaseDataFileName(job.FileName);
  const TMultiClipboard* listed = nullptr;
  try {
    if (!job.Error.empty()) throw Exception(u"The clip could not be saved to " + job.Path + u": " + job.Error);
    // The rules may have changed meanwhile: the category is the one that takes it now.
    const TMultiClipboardManager::TCaptureTarget target =
        alive ? manager_.FindCaptureTarget(job.Info) : TMultiClipboardManager::TCaptureTarget{};
    bool keep = job.Written && target.Store == job.Store;
    if (keep && !target.List->AllowDuplicates()) {
      for (size_t i = 0; i < target.List->Count() && keep; ++i) {
        const TMultiClipboard& item = target.List->Item(i);
        keep = item.IsCategory() || item.Digest() != job.Clip->Digest();
      }
    }
    if (!keep) {
      Discard(job);
    } else {
      TMultiClipboard& clip = *job.Clip;
      target.List->AddCapturedClip(std::move(job.Clip));
      if (target.List->IndexOf(clip) >= 0) listed = &clip;
      target.Store->NoteCapture();
    }
  } catch (const Exception& error) {
    if (events_.Failed) events_.Failed(error.Message());
  } catch (const std::exception& error) {
    if (events_.Failed) events_.Failed(Utf8ToWide(error.what()));
  }
  if (events_.End) events_.End(listed);
}

void TCapturePipeline::Discard(TJob& job) {
  if (!job.Written || !StoreAlive(job.Store)) return;
  job.Written = false;
  job.Store->ReleaseDataFileName(job.FileName);
  job.Files->Delete(job.Path);
}

void TCapturePipeline::Shutdown() { worker_.Drain(); }

}  // namespace quillora
