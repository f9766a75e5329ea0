#pragma once
// A small reader of a compound file's directory, apart from the program's own code: it reads
// the header, the allocation table sectors the header lists and the directory chain, and gives
// every used entry with its name exactly as its recorded length says (a name whose recorded
// length runs past its end reads with zero characters at its end, as a reader that compares
// names with their recorded length sees it).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/wide_string.h"

namespace quillora::testing {

struct TRawEntry {
  WideString name;  // recordedLength / 2 - 1 characters
  uint16_t recordedLength = 0;
  uint8_t type = 0;  // 1 storage, 2 stream, 5 root
  size_t offset = 0;  // of the entry in the file
};

inline std::vector<TRawEntry> ReadRawDirectory(const std::vector<uint8_t>& file) {
  auto word = [&](size_t at) { return static_cast<uint16_t>(file.at(at) | file.at(at + 1) << 8); };
  auto dword = [&](size_t at) { return static_cast<uint32_t>(word(at) | static_cast<uint32_t>(word(at + 2)) << 16); };
  std::vector<TRawEntry> entries;
  EXPECT_GE(file.size(), 512u);
  if (file.size() < 512) return entries;
  const size_t sectorSize = size_t{1} << word(0x1E);
  auto offsetOf = [&](uint32_t sector) { return (size_t{sector} + 1) * sectorSize; };
  auto next = [&](uint32_t sector) {
    const uint32_t fatSector = dword(0x4C + 4 * (sector / (sectorSize / 4)));
    return dword(offsetOf(fatSector) + 4 * (sector % (sectorSize / 4)));
  };
  uint32_t sector = dword(0x30);
  for (int guard = 0; sector < 0xFFFFFFFA && guard < 10000; ++guard, sector = next(sector)) {
    for (size_t at = offsetOf(sector); at < offsetOf(sector) + sectorSize; at += 128) {
      TRawEntry entry;
      entry.type = file.at(at + 0x42);
      entry.recordedLength = word(at + 0x40);
      entry.offset = at;
      if (entry.type == 0 || entry.recordedLength < 2 || entry.recordedLength > 64) continue;
      for (size_t i = 0; i + 1 < entry.recordedLength / 2u; ++i) entry.name.push_back(static_cast<char16_t>(word(at + 2 * i)));
      entries.push_back(entry);
    }
  }
  return entries;
}

// The entries named exactly so.
inline size_t CountNamed(const std::vector<TRawEntry>& entries, const WideString& name) {
  size_t count = 0;
  for (const TRawEntry& entry : entries) count += entry.name == name;
  return count;
}

// The names that hold a zero character: recorded longer than they are.
inline std::vector<std::string> MisrecordedNames(const std::vector<TRawEntry>& entries) {
  std::vector<std::string> names;
  for (const TRawEntry& entry : entries)
    if (entry.name.find(u'\0') != WideString::npos)
      names.push_back(WideToUtf8(entry.name.substr(0, entry.name.find(u'\0'))) + " (" +
                      std::to_string(entry.recordedLength) + " bytes)");
  return names;
}

}  // namespace quillora::testing
