#pragma once
// Files as streams, named by UTF-16 paths on every platform.
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/stream.h"

namespace quillora {

class TFileStream : public TStream {
 public:
  // Opens an existing file for reading; others may read it too but not write it meanwhile.
  static std::unique_ptr<TFileStream> OpenRead(const WideString& path);
  // Creates a new file for writing; fails when it exists already.
  static std::unique_ptr<TFileStream> CreateNew(const WideString& path);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  void Write(const void* data, size_t count) override;
  uint64_t Position() const override;
  void Seek(uint64_t position) override;
  uint64_t Size() const override;
  // Forces the written bytes to the disk.
  void FlushToDisk();
  const WideString& Path() const { return path_; }

 private:
  TFileStream(intptr_t handle, WideString path) : handle_(handle), path_(std::move(path)) {}
  intptr_t handle_;
  WideString path_;
};

// Writes a file so that it is either wholly old or wholly new: the writer fills a temporary
// file beside the target, which then replaces the target. A failure leaves the target as it was.
void SaveFileAtomically(const WideString& path, const std::function<void(TStream&)>& writer);

// A file that could not be read is renamed to its name + this + n (n = 1, 2, ...) before
// anything is saved in its place, so the user can still recover what it held.
inline constexpr char16_t kUnreadableSuffix[] = u".unreadable-";
// Copies the file to the first free kept name (created exclusively, so an earlier kept copy is
// never replaced) and then deletes it. The kept name, or empty when no copy could be made
// (the file then stays where it was).
WideString KeepFileAside(const WideString& fileName);

// Renames from to to in one step, replacing to when it exists (both in one folder).
void MoveFileReplacing(const WideString& from, const WideString& to);
bool FileExists(const WideString& path);
void DeleteFileIfPresent(const WideString& path);

}  // namespace quillora
