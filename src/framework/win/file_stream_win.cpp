/*
 * Implements the file stream over a Win32 handle kept as an integer, plus file moves, existence
 * checks and deletion. Every failure throws EFileError with the action, the path and the system's
 * text for the last error.
 */
#include <windows.h>

#include <algorithm>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/win/wide_view.h"

namespace quillora {

namespace {

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

[[noreturn]] void ThrowFileError(const char16_t* what, const WideString& path) {
  // Read first, because building the message allocates and could change the last error.
  const DWORD code = GetLastError();
  throw EFileError(WideString(what) + u" " + path + u": " + SystemErrorText(code) + u".");
}

}  // namespace

std::unique_ptr<TFileStream> TFileStream::OpenRead(const WideString& path) {
  // Others may still read the file but may not write or delete it while this handle is open.
  HANDLE handle = CreateFileW(AsWin(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowFileError(u"Can't open file", path);
  return std::unique_ptr<TFileStream>(new TFileStream(reinterpret_cast<intptr_t>(handle), path));
}

std::unique_ptr<TFileStream> TFileStream::CreateNew(const WideString& path) {
  // CREATE_NEW fails when the file exists, and share mode 0 keeps every other opener out until the
  // stream closes.
  HANDLE handle = CreateFileW(AsWin(path), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) ThrowFileError(u"Can't create file", path);
  return std::unique_ptr<TFileStream>(new TFileStream(reinterpret_cast<intptr_t>(handle), path));
}

TFileStream::~TFileStream() { CloseHandle(AsHandle(handle_)); }

size_t TFileStream::Read(void* buffer, size_t count) {
  size_t total = 0;
  while (total < count) {
    // Each call is capped at 1 GiB so the count fits a DWORD; a 3 GiB request takes three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - total, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(AsHandle(handle_), static_cast<char*>(buffer) + total, chunk, &read, nullptr))
      ThrowFileError(u"Can't read file", path_);
    // Zero bytes means end of file, so the total can fall short of count.
    if (read == 0) break;
    total += read;
  }
  return total;
}

void TFileStream::Write(const void* data, size_t count) {
  size_t total = 0;
  while (total < count) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - total, 1u << 30));
    DWORD written = 0;
    // A call that writes nothing also throws, since the loop would otherwise never finish.
    if (!WriteFile(AsHandle(handle_), static_cast<const char*>(data) + total, chunk, &written, nullptr) || !written)
      ThrowFileError(u"Can't write file", path_);
    total += written;
  }
}

uint64_t TFileStream::Position() const {
  LARGE_INTEGER zero{}, position{};
  // Moving by zero from the current place reports the place without changing it.
  if (!SetFilePointerEx(AsHandle(handle_), zero, &position, FILE_CURRENT)) ThrowFileError(u"Can't seek in file", path_);
  return static_cast<uint64_t>(position.QuadPart);
}

void TFileStream::Seek(uint64_t position) {
  LARGE_INTEGER target{};
  target.QuadPart = static_cast<LONGLONG>(position);
  if (!SetFilePointerEx(AsHandle(handle_), target, nullptr, FILE_BEGIN)) ThrowFileError(u"Can't seek in file", path_);
}

uint64_t TFileStream::Size() const {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(AsHandle(handle_), &size)) ThrowFileError(u"Can't get the size of file", path_);
  return static_cast<uint64_t>(size.QuadPart);
}

void TFileStream::FlushToDisk() {
  if (!FlushFileBuffers(AsHandle(handle_))) ThrowFileError(u"Can't write file", path_);
}

void MoveFileReplacing(const WideString& from, const WideString& to) {
  // With write-through the call returns only after the move has been flushed to disk, and an
  // existing target is replaced.
  if (!MoveFileExW(AsWin(from), AsWin(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    ThrowFileError(u"Can't replace file", to);
}

bool FileExists(const WideString& path) {
  const DWORD attributes = GetFileAttributesW(AsWin(path));
  // Directories and paths whose attributes can't be read both count as absent.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DeleteFileIfPresent(const WideString& path) {
  // Only a file-not-found error is ignored; any other failure throws.
  if (!DeleteFileW(AsWin(path)) && GetLastError() != ERROR_FILE_NOT_FOUND) ThrowFileError(u"Can't delete file", path);
}

}  // namespace quillora
