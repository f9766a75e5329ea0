// The native build's files: UTF-16 paths become UTF-8.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {

namespace {

// errno is read when the call is made, before the message is built; a caller that needs another
// code passes it, as OpenRead does for a directory.
[[noreturn]] void ThrowFileError(const char16_t* what, const WideString& path, int code = errno) {
  throw EFileError(WideString(what) + u" " + path + u": " + Utf8ToWide(std::strerror(code)) + u".");
}

int Fd(intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::unique_ptr<TFileStream> TFileStream::OpenRead(const WideString& path) {
  const int fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowFileError(u"Can't open file", path);
  struct stat info {};
  // A directory opens for reading on POSIX, so fstat catches it and the error is reported with
  // EISDIR.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    ThrowFileError(u"Can't open file", path, EISDIR);
  }
  return std::unique_ptr<TFileStream>(new TFileStream(fd, path));
}

std::unique_ptr<TFileStream> TFileStream::CreateNew(const WideString& path) {
  // O_EXCL makes the open fail when the path exists; SaveFileAtomically and KeepFileAside use
  // FileExists to tell that clash apart from other failures.
  const int fd = ::open(WideToUtf8(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) ThrowFileError(u"Can't create file", path);
  return std::unique_ptr<TFileStream>(new TFileStream(fd, path));
}

TFileStream::~TFileStream() { ::close(Fd(handle_)); }

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t total = 0;
  while (total < count) {
    // read may return fewer bytes than asked, so the loop continues until count is reached or the
    // file ends, and it retries when a signal interrupts.
    const ssize_t n = ::read(Fd(handle_), static_cast<char*>(buffer) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ThrowFileError(u"Can't read file", path_);
    if (n == 0) break;
    total += static_cast<size_t>(n);
  }
  return total;
}

void TFileStream::Write(const void* data, size_t count) {
  size_t total = 0;
  while (total < count) {
    const ssize_t n = ::write(Fd(handle_), static_cast<const char*>(data) + total, count - total);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves zero bytes would loop forever, so it is reported as a full disk.
    if (n <= 0) ThrowFileError(u"Can't write file", path_, n < 0 ? errno : ENOSPC);
    total += static_cast<size_t>(n);
  }
}

uint64_t TFileStream::Position() const {
  const off_t position = ::lseek(Fd(handle_), 0, SEEK_CUR);
  if (position < 0) ThrowFileError(u"Can't seek in file", path_);
  return static_cast<uint64_t>(position);
}

void TFileStream::Seek(uint64_t position) {
  if (::lseek(Fd(handle_), static_cast<off_t>(position), SEEK_SET) < 0) ThrowFileError(u"Can't seek in file", path_);
}

uint64_t TFileStream::Size() const {
  struct stat info {};
  if (::fstat(Fd(handle_), &info) != 0) ThrowFileError(u"Can't get the size of file", path_);
  return static_cast<uint64_t>(info.st_size);
}

void TFileStream::FlushToDisk() {
  if (::fsync(Fd(handle_)) != 0) ThrowFileError(u"Can't write file", path_);
}

void MoveFileReplacing(const WideString& from, const WideString& to) {
  // rename replaces an existing to in one step, and the error names to, the file being replaced.
  if (::rename(WideToUtf8(from).c_str(), WideToUtf8(to).c_str()) != 0) ThrowFileError(u"Can't replace file", to);
}

bool FileExists(const WideString& path) {
  struct stat info {};
  // A directory counts as absent, so the callers that retry treat a clash with a directory as a
  // real failure.
  return ::stat(WideToUtf8(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void DeleteFileIfPresent(const WideString& path) {
  // A file that is already gone is not an error, so cleanup after a failed save works whether or
  // not the temporary was ever created.
  if (::unlink(WideToUtf8(path).c_str()) != 0 && errno != ENOENT) ThrowFileError(u"Can't delete file", path);
}

}  // namespace quillora
