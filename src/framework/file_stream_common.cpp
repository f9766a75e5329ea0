#include <atomic>

#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {

namespace {

WideString TemporaryNameBeside(const WideString& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  return path + u".~" + Utf8ToWide(std::to_string(++counter + attempt)) + u".tmp";
}

}  // namespace

void SaveFileAtomically(const WideString& path, const std::function<void(TStream&)>& writer) {
  std::unique_ptr<TFileStream> file;
  WideString temporary;
  for (unsigned attempt = 0; !file; attempt += 7) {
    temporary = TemporaryNameBeside(path, attempt);
    try {
      file = TFileStream::CreateNew(temporary);
    } catch (const EFileError&) {
      if (!FileExists(temporary) || attempt > 700) throw;  // a real failure, not a name clash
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
