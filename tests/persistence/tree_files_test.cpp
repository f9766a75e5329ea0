// Tree files: format detection, round trips through every format, and safe replacement.
#include <gtest/gtest.h>

#include "framework/exception.h"
#include "persistence/binary_tree.h"
#include "persistence/tree_factory.h"
#include "tree_test_support.h"

namespace quillora {
namespace {

using testing::FillSampleTree;
using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// Runs once per format name that AvailableFormats returns.
class TreeFileRoundTrip : public ::testing::TestWithParam<std::string> {};

// The file name has non-ASCII characters. The tree is saved and dropped inside its own scope, and
// the file is then reopened through format detection alone.
TEST_P(TreeFileRoundTrip, NestedTreeSurvivesAndIsReopenedByDetection) {
  ScratchFolder folder;
  const WideString file = folder.File("tree \u00e9\u4e2d.dat");
  {
    INameValueTreePtr tree = CreateNameValueTree(GetParam());
    ASSERT_TRUE(tree);
    FillSampleTree(*tree);
    tree->SaveToFile(file);
  }
  // Detection must yield the same name that was given to the factory.
  EXPECT_EQ(DetectNameValueTreeFormat(file), GetParam());
  INameValueTreePtr tree = OpenNameValueTree(file);
  // 256 is the version a new tree reports.
  EXPECT_EQ(tree->GetVersion(), 256);
  const auto root = tree->GetRoot();
  EXPECT_EQ(ReadInt(root->FindPair("Count"), 0), -42);
  EXPECT_EQ(ReadInt64(root->FindPair("Big"), 0), 0x123456789ABCDEF0);
  EXPECT_TRUE(ReadBool(root->FindPair("Enabled"), false));
  EXPECT_EQ(ReadString(root->FindPair("Command"), ""), "sig");
  EXPECT_EQ(ReadWideString(root->FindPair("CaptionW"), u""), u"Gr\u00fc\u00dfe \U0001F600 \u20ac");
  const auto blob = root->FindPair("Blob");
  ASSERT_TRUE(blob);
  // The blob holds zero bytes and 0xFF, so a format that stopped at a zero or changed bytes would
  // fail here.
  std::vector<uint8_t> bytes(blob->GetSize());
  blob->GetData(bytes.data());
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 0, 0x0A, 0xFF, 0}));

  // Only category and empty are expected as children of the root.
  ASSERT_EQ(root->NodeCount(), 2u);
  const auto category = root->FindNode("category");
  ASSERT_TRUE(category);
  EXPECT_EQ(ReadWideString(category->FindPair("NameW"), u""), u"\U00010348 Gothic");
  ASSERT_EQ(category->NodeCount(), 1u);
  const auto unnamed = category->GetNode(0);
  // An unnamed node stays unnamed, except in XML, where every element needs a tag.
  if (GetParam() == "xml")
    EXPECT_EQ(unnamed->GetName().substr(0, 1), "_");
  else
    EXPECT_EQ(unnamed->GetName(), "");
  // A node carries its own data alongside its pairs and children.
  std::vector<uint8_t> nodeValue(unnamed->GetSize());
  unnamed->GetData(nodeValue.data());
  EXPECT_EQ(nodeValue, (std::vector<uint8_t>{0, 0, 0x0A, 0xFF, 0}));
  EXPECT_EQ(ReadInt(unnamed->FindPair("Depth"), 0), 2);
  EXPECT_EQ(unnamed->FindNode("leaf")->GetWideString(u""), u"\U0001F4CB clip");
  EXPECT_EQ(root->FindNode("empty")->NodeCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllFormats, TreeFileRoundTrip, ::testing::ValuesIn(testing::AvailableFormats()));

// Names are matched exactly: case matters and zip is not an alias.
TEST(TreeFiles, FactoryKnowsExactlyTheThreeFormatNames) {
  EXPECT_TRUE(CreateNameValueTree("binary"));
  EXPECT_TRUE(CreateNameValueTree("singlezip"));
  EXPECT_EQ(CreateNameValueTree("Binary"), nullptr);
  EXPECT_EQ(CreateNameValueTree("zip"), nullptr);
}

// Only the first four bytes decide, never the extension: BNV with 3 means binary, PK 3 4 means
// singlezip, and anything else, even BNV with another version byte, means xml.
TEST(TreeFiles, DetectionLooksOnlyAtTheFirstFourBytes) {
  ScratchFolder folder;
  const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
      {{'B', 'N', 'V', 3, 0xFF}, "binary"},
      {{'P', 'K', 3, 4}, "singlezip"},
      {{'<', '?', 'x', 'm', 'l'}, "xml"},
      {{'B', 'N', 'V', 2}, "xml"},
  };
  for (const auto& [bytes, format] : cases) {
    WriteBytes(folder.Path("file.txt"), bytes);
    EXPECT_EQ(DetectNameValueTreeFormat(folder.File("file.txt")), format);
  }
  // Three bytes cannot be judged, so detection throws, naming the file.
  WriteBytes(folder.Path("short.dat"), {'B', 'N', 'V'});
  try {
    DetectNameValueTreeFormat(folder.File("short.dat"));
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), u"Invalid file format " + folder.File("short.dat") + u".");
  }
  // A missing file raises EFileError naming the file.
  try {
    OpenNameValueTree(folder.File("missing.dat"));
    ADD_FAILURE();
  } catch (const EFileError& error) {
    EXPECT_NE(error.Message().find(folder.File("missing.dat")), WideString::npos);
  }
}

// The signature is right but the body is not, so the message carries both the format error and the
// file name.
TEST(TreeFiles, LoadErrorsNameTheFile) {
  ScratchFolder folder;
  WriteBytes(folder.Path("broken.qdb"), {'B', 'N', 'V', 3, 0, 0, 0, 0, 9});
  try {
    OpenNameValueTree(folder.File("broken.qdb"));
    ADD_FAILURE();
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find(u"Bad binary tree format"), WideString::npos);
    EXPECT_NE(error.Message().find(folder.File("broken.qdb")), WideString::npos);
  }
}

TEST(TreeFiles, SavingIntoAMissingFolderFailsNamingTheFile) {
  ScratchFolder folder;
  TBinaryNameValueTree tree;
  try {
    tree.SaveToFile(folder.File("no such folder/user.dat"));
    ADD_FAILURE();
  } catch (const EFileError& error) {
    EXPECT_NE(error.Message().find(folder.File("no such folder/user.dat")), WideString::npos);
  }
  // A failed save leaves nothing behind in the folder.
  EXPECT_EQ(folder.EntryCount(), 0u);
}

// The new content fully replaces the 10000-byte file: an empty tree saves as 67 bytes, and one
// folder entry means no temporary or backup file remains.
TEST(TreeFiles, SavingReplacesAnExistingFileWhole) {
  ScratchFolder folder;
  const WideString file = folder.File("prefs.dat");
  WriteBytes(folder.Path("prefs.dat"), std::vector<uint8_t>(10000, 'x'));
  TBinaryNameValueTree tree;
  tree.SaveToFile(file);
  EXPECT_EQ(ReadBytes(folder.Path("prefs.dat")).size(), 67u);
  EXPECT_EQ(folder.EntryCount(), 1u);
}

}  // namespace
}  // namespace quillora
