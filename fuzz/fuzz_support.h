#pragma once
// What every fuzz target shares: failing loudly (libFuzzer keeps the input), a private
// folder for the file readers, and a walk that reads every value of a tree in every type.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"

namespace quillora::fuzzing {

using TBytes = std::vector<uint8_t>;

// A broken promise of the reader: abort, so that libFuzzer reports and keeps the input.
[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what, file, line);
  std::fflush(stderr);
  std::abort();
}

#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::quillora::fuzzing::Fail(#condition, __FILE__, __LINE__))

// A folder of this process's own, emptied for every input. In /dev/shm when there is one:
// the file readers then cost no disk writes.
inline const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::filesystem::path made = base / ("quillora-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(made);
    // Removed at exit, also after a finding (abort skips it: the folder then stays for a look).
    static struct TCleanup {
      std::filesystem::path path;
      ~TCleanup() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
      }
    } cleanup{made};
    return made;
  }();
  return folder;
}

// The work folder emptied.
inline const std::filesystem::path& FreshWorkFolder() {
  const std::filesystem::path& folder = WorkFolder();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
  return folder;
}

inline void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) Fail("can't write the work file", __FILE__, __LINE__);
}

inline TBytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline WideString Wide(const std::filesystem::path& path) { return Utf8ToWide(path.string()); }

// Every pair and node value read in every type, every child visited: the typed reads of
// the program's loaders do the same on values of any size.
inline void ReadEveryValue(const INameValueNodePtr& node, int depth = 0) {
  if (!node || depth > 1000) return;
  auto readAll = [](const INameValuePair& pair) {
    (void)pair.GetName();
    (void)pair.GetBool(false);
    (void)pair.GetInt(0);
    (void)pair.GetInt64(0);
    (void)pair.GetString({});
    (void)pair.GetWideString({});
    std::vector<uint8_t> data(pair.GetSize());
    if (!data.empty()) pair.GetData(data.data());
  };
  readAll(*node);
  for (size_t i = 0; i < node->PairCount(); ++i) {
    const INameValuePairPtr pair = node->GetPair(i);
    readAll(*pair);
    FUZZ_CHECK(node->FindPair(pair->GetName()) != nullptr);
  }
  for (size_t i = 0; i < node->NodeCount(); ++i) ReadEveryValue(node->GetNode(i), depth + 1);
}

}  // namespace quillora::fuzzing
