/*
 * Opens or creates the named memory block and mutex shared with the hook library, both restricted
 * to the current user. It reads and writes 32-bit values at fixed offsets. The creating process
 * zero-fills the block and sets its defaults while holding the mutex. Every public access takes
 * the mutex through TBlockLock, which throws when the mutex can't be had within
 * kBlockProgramWaitMs. Read and Write take no lock themselves, so only code that already holds one
 * calls them.
 */
#include "triggering/win/shared_block_win.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/exception.h"
#include "framework/win/wide_view.h"
#include "hook/hook_protocol.h"
#include "hook/user_only_security.h"

namespace quillora {
namespace {

[[noreturn]] void ThrowSystemError(const char* operation, DWORD code) {
  throw Exception(Utf8ToWide(operation) + u": " + SystemErrorText(code));
}

// Holds the mutex until the end of its scope; when the constructor throws, nothing is held.
class TBlockLock {
 public:
  TBlockLock(HANDLE mutex, const char* operation) : lock_(mutex, kBlockProgramWaitMs) {
    if (!lock_.Held())
      throw Exception(std::string(operation) + ": the hook library's shared block stayed locked");
  }

 private:
  TMutexLock lock_;
};

}  // namespace

TSharedBlock::TSharedBlock() {
  TUserOnlySecurity security;
  if (!security.Valid()) ThrowSystemError("Opening the hook library's shared block", GetLastError());
  // The mutex is made before the mapping so that the creator can lock it to prepare the block;
  // FALSE means it starts unowned.
  mutex_.Reset(CreateMutexW(security.Attributes(), FALSE, kSharedBlockMutexName));
  if (!mutex_) ThrowSystemError("Opening the hook library's mutex", GetLastError());
  mapping_.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, security.Attributes(), PAGE_READWRITE, 0,
                                    static_cast<DWORD>(kSharedBlockSize), kSharedBlockName));
  if (!mapping_) ThrowSystemError("Opening the hook library's shared block", GetLastError());
  // Must be read right after CreateFileMappingW, before another call changes the last error;
  // ERROR_ALREADY_EXISTS means another process made the block.
  created_ = GetLastError() != ERROR_ALREADY_EXISTS;
  view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_ALL_ACCESS, 0, 0, kSharedBlockSize));
  if (!view_) ThrowSystemError("Mapping the hook library's shared block", GetLastError());
  if (created_) {
    TBlockLock lock(mutex_.Get(), "Preparing the hook library's shared block");
    std::memset(view_.Bytes(), 0, kSharedBlockSize);
    Write(kBlockCreatorProcess, GetCurrentProcessId());
    Write(kBlockKeyboardReporting, 1);
    Write(kBlockMouseReporting, 1);
  }
}

// memcpy reads at any offset without alignment or aliasing concerns; the caller holds the lock.
uint32_t TSharedBlock::Read(size_t offset) const {
  uint32_t value = 0;
  std::memcpy(&value, view_.Bytes() + offset, sizeof(value));
  return value;
}

void TSharedBlock::Write(size_t offset, uint32_t value) { std::memcpy(view_.Bytes() + offset, &value, sizeof(value)); }

void TSharedBlock::SetNoticeWindow(HWND window) {
  TBlockLock lock(mutex_.Get(), "Setting the hook library's notice window");
  // The handle is stored as a 32-bit value.
  Write(kBlockNoticeWindow, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
}

HWND TSharedBlock::NoticeWindow() const {
  TBlockLock lock(mutex_.Get(), "Reading the hook library's notice window");
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(Read(kBlockNoticeWindow)));
}

// Reading and writing under one lock keeps the returned previous value consistent with the write.
bool TSharedBlock::Exchange(size_t offset, bool on, const char* operation) {
  TBlockLock lock(mutex_.Get(), operation);
  const bool previous = Read(offset) != 0;
  Write(offset, on ? 1 : 0);
  return previous;
}

bool TSharedBlock::SetKeyboardReporting(bool on) {
  return Exchange(kBlockKeyboardReporting, on, "Switching the hook library's keyboard reporting");
}

bool TSharedBlock::SetMouseReporting(bool on) {
  return Exchange(kBlockMouseReporting, on, "Switching the hook library's mouse reporting");
}

void TSharedBlock::SetHoldAfterWordEnd(bool on) {
  Exchange(kBlockHoldAfterWordEnd, on, "Switching the hook library's hold after word ends");
}

bool TSharedBlock::KeyboardReporting() const {
  TBlockLock lock(mutex_.Get(), "Reading the hook library's keyboard reporting");
  return Read(kBlockKeyboardReporting) != 0;
}

bool TSharedBlock::MouseReporting() const {
  TBlockLock lock(mutex_.Get(), "Reading the hook library's mouse reporting");
  return Read(kBlockMouseReporting) != 0;
}

uint32_t TSharedBlock::CreatorProcessId() const {
  TBlockLock lock(mutex_.Get(), "Reading the hook library's shared block");
  return Read(kBlockCreatorProcess);
}

void TSharedBlock::WriteShortcuts(const TWatchedShortcuts& shortcuts) {
  TBlockLock lock(mutex_.Get(), "Writing the watched shortcuts");
  // Each code takes 4 bytes and a list is cut to its maximum, so 40 codes with a maximum of 32
  // write 32. The whole area is zeroed first to drop old entries, and the count is written after
  // the codes.
  const auto writeList = [&](size_t countOffset, size_t codesOffset, uint32_t maximum, const auto& codes) {
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(codes.size(), maximum));
    std::memset(view_.Bytes() + codesOffset, 0, maximum * 4);
    for (uint32_t i = 0; i < count; ++i) Write(codesOffset + i * 4, static_cast<uint32_t>(codes[i]));
    Write(countOffset, count);
  };
  writeList(kBlockMouseCount, kBlockMouseCodes, kBlockMaxMouseCodes, shortcuts.MouseClicks);
  writeList(kBlockDoublePressCount, kBlockDoublePressKeys, kBlockMaxDoublePressKeys, shortcuts.DoublePresses);
  writeList(kBlockKeyCount, kBlockKeyCodes, kBlockMaxKeyCodes, shortcuts.Keys);
  // The generation is bumped last, inside the same lock, after all three lists are complete.
  Write(kBlockListGeneration, Read(kBlockListGeneration) + 1);
}

}  // namespace quillora
