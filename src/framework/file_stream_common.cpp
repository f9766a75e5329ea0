#include <atomic>
#include <string>
#include <vector>

#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {

namespace {

// Left over by an earlier crash, a name may be taken: the next number is tried then.
constexpr int kTemporaryNameAttempts = 100;
// Kept copies are numbered; past this many something else is wrong and the file stays.
constexpr int kMaxKeptCopies = 1000;

WideString TemporaryNameBeside(const WideString& path) {
  static std::atomic<unsigned> counter{0};
  return path + u".~" + Utf8ToWide(std::to_string(++counter)) + u".tmp";
}

}  // namespace

void SaveFileAtomically(const WideString& path, const std::function<void(TStream&)>& writer) {
  std::unique_ptr<TFileStream> file;
  WideString temporary;
  for (int attempt = 1; !file; ++attempt) {
    temporary = TemporaryNameBeside(path);
    try {
      file = TFileStream::CreateNew(temporary);
    } catch (const EFileError&) {
      if (!FileExists(temporary) || attempt == kTemporaryNameAttempts) throw;  // a real failure, not a name clash
    }
  }
  try {
    writer(*file);
    file->FlushToDisk();
    file.reset();
    MoveFileReplacing(temporary, path);
  } catch (...) {
    file.reset();
    try {
      DeleteFileIfPresent(temporary);
    } catch (const Exception&) {
      // the original failure is the one to report
    }
    throw;
  }
}

WideString KeepFileAside(const WideString& fileName) {
  // A fresh name is created exclusively, so an earlier kept copy is never replaced, even by
  // another process keeping one at the same moment.
  for (int n = 1; n <= kMaxKeptCopies; ++n) {
    const WideString kept = fileName + kUnreadableSuffix + Utf8ToWide(std::to_string(n));
    std::unique_ptr<TFileStream> target;
    try {
      target = TFileStream::CreateNew(kept);
    } catch (const EFileError&) {
      if (FileExists(kept)) continue;
      return {};
    }
    try {
      const std::unique_ptr<TFileStream> source = TFileStream::OpenRead(fileName);
      std::vector<uint8_t> buffer(64 * 1024);
      while (const size_t count = source->Read(buffer.data(), buffer.size())) target->Write(buffer.data(), count);
      target->FlushToDisk();
    } catch (const std::exception&) {
      // Half a copy is no copy: the original stays where it was.
      target.reset();
      DeleteFileIfPresent(kept);
      return {};
    }
    target.reset();
    try {
      DeleteFileIfPresent(fileName);
    } catch (const std::exception&) {
      // The copy is safe; the original staying only means it is overwritten by the next save.
    }
    return kept;
  }
  return {};
}

}  // namespace quillora
