/*
 * Helpers shared by the tree tests. ScratchFolder gives each test its own temporary folder, named
 * after the running test. ReadBytes and WriteBytes move raw file contents in and out.
 * AvailableFormats lists the tree formats that parameterized suites run over, and FillSampleTree
 * builds one tree covering nested and unnamed nodes, zero bytes and surrogate pairs. A test
 * typically fills a tree, saves it into a scratch folder, alters or reloads the bytes, and leaves
 * cleanup to the folder's destructor.
 */
#pragma once
// Shared fixtures of the tree tests: scratch folders, file bytes, sample documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"
#include "persistence/tree_access.h"

namespace quillora::testing {

// A fresh folder per test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    // current_test_info is null outside a running test, so a ScratchFolder may only be built
    // inside a test body or fixture.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("qvtest-") + info->test_suite_name() + "-" + info->name();
    // Parameterized names contain '/', which would make nested folders. For example, suite
    // AllFormats/TreeRobustness with test EveryTruncationFailsCleanly/0 becomes the single folder
    // qvtest-AllFormats_TreeRobustness-EveryTruncationFailsCleanly_0.
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / name;
    // Removing first clears anything an earlier run of the same test left behind, so every test
    // starts from an empty folder.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    // The error_code overload is used so that the destructor never throws, even if the folder is
    // locked or already gone.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::filesystem::path Path(const std::string& file) const { return path_ / file; }
  WideString File(const std::string& file) const { return Path(file).u16string(); }
  size_t EntryCount() const {
    // Only direct entries are counted; files inside subfolders are not.
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty vector rather than an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // trunc makes sure no bytes from a longer earlier write survive past the new end.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The formats this build can make: XML needs the Windows build.
inline std::vector<std::string> AvailableFormats() {
#ifdef _WIN32
  return {"binary", "singlezip", "xml"};
#else
  return {"binary", "singlezip"};
#endif
}

// Fills a tree with nested nodes, empty names, zero bytes and text outside the BMP.
inline void FillSampleTree(INameValueTree& tree) {
  const INameValueNodePtr root = tree.GetRoot();
  PutInt(tree, root, "Count", -42);
  PutInt64(tree, root, "Big", 0x123456789ABCDEF0);
  PutBool(tree, root, "Enabled", true);
  PutString(tree, root, "Command", "sig");
  PutWideString(tree, root, "CaptionW", u"Gr\u00fc\u00dfe \U0001F600 \u20ac");
  const uint8_t zeros[] = {0, 0, 0x0A, 0xFF, 0};
  PutData(tree, root, "Blob", zeros, sizeof zeros);

  // Child nodes are created by the tree and then attached bottom-up: leaf into the unnamed node,
  // that into category, and category into root.
  INameValueNodePtr category = tree.CreateNode();
  category->SetName("category");
  PutWideString(tree, category, "NameW", u"\U00010348 Gothic");
  INameValueNodePtr unnamed = tree.CreateNode();
  unnamed->SetData(zeros, sizeof zeros);
  PutInt(tree, unnamed, "Depth", 2);
  INameValueNodePtr deeper = tree.CreateNode();
  deeper->SetName("leaf");
  deeper->SetWideString(u"\U0001F4CB clip");
  unnamed->AddNode(deeper);
  category->AddNode(unnamed);
  root->AddNode(category);
  INameValueNodePtr emptyNode = tree.CreateNode();
  emptyNode->SetName("empty");
  root->AddNode(emptyNode);
}

}  // namespace quillora::testing
