#include <atomic>

#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {

namespace {

// Left over by an earlier crash, a name may be taken: the next number is tried then.
constexpr int kTemporaryNameAttempts = 100;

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

}  // namespace quillora
