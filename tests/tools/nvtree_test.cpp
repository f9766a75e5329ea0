// nvtree as a user runs it: dumps of every format, conversions, and errors naming the file.
#include <gtest/gtest.h>

#include <sstream>

#include "../persistence/tree_test_support.h"
#include "framework/file_stream.h"
#include "persistence/tree_factory.h"
#include "tools/nvtree/nvtree_command.h"

namespace quillora {
namespace {

using testing::ScratchFolder;

// What one run of the tool left: its return status and everything it wrote to each stream.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the command in-process, capturing standard output and error in string streams instead of
// the console.
ToolRun NvTree(std::vector<WideString> arguments) {
  std::ostringstream out, err;
  const int status = RunNvTree(arguments, out, err);
  return {status, out.str(), err.str()};
}

// Saves one tree holding every value kind the dump prints: an int, a string with a tab, a wide
// string with a character outside the BMP, binary bytes including 0 and 0xFF, a named child with
// an int64 and an unnamed child with a bool.
void WriteSmallTree(const std::string& format, const WideString& file) {
  INameValueTreePtr tree = CreateNameValueTree(format);
  const auto root = tree->GetRoot();
  PutInt(*tree, root, "Count", 256);
  PutString(*tree, root, "Command", "sig\t1");
  PutWideString(*tree, root, "CaptionW", u"Gr\u00fc\u00dfe \U0001F600");
  const uint8_t blob[] = {0, 0x0A, 0xFF};
  PutData(*tree, root, "Blob", blob, 3);
  auto child = tree->CreateNode();
  child->SetName("category");
  PutInt64(*tree, child, "Stamp", -2);
  root->AddNode(child);
  auto unnamed = tree->CreateNode();
  PutBool(*tree, unnamed, "On", true);
  root->AddNode(unnamed);
  tree->SaveToFile(file);
}

TEST(NvTree, DumpsBinaryTreesWithNamesAndReadableValues) {
  ScratchFolder folder;
  WriteSmallTree("singlezip", folder.File("clip.clipdata"));
  const ToolRun run = NvTree({u"dump", folder.File("clip.clipdata")});
  EXPECT_EQ(run.status, 0) << run.err;
  // The wide string is dumped as UTF-8; the literal is split after \x9F because a hex escape would
  // otherwise swallow the e that follows.
  EXPECT_EQ(run.out,
            "format singlezip\n"
            "meta\n"
            "    version = int32 256\n"
            "root\n"
            "    Count = int32 256\n"
            "    Command = \"sig\\t1\"\n"
            "    CaptionW = u\"Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x98\x80\"\n"
            "    Blob = hex 00 0A FF\n"
            "    category\n"
            "        Stamp = int64 -2\n"
            "    (unnamed)\n"
            "        On = byte 1\n");
}

TEST(NvTree, ConvertsBetweenFormatsWithoutChangingTheContent) {
  ScratchFolder folder;
  WriteSmallTree("binary", folder.File("a.dat"));
  // The dump's first line names the format; the chain ends in binary, so cutting that prefix from
  // both dumps leaves only the content to compare.
  const std::string original = NvTree({u"dump", folder.File("a.dat")}).out.substr(std::string("format binary").size());
  std::vector<std::pair<std::string, WideString>> chain = {{"singlezip", folder.File("b.dat")}};
#ifdef _WIN32
  // XML takes part only in Windows builds.
  chain.push_back({"xml", folder.File("c.dat")});
#endif
  chain.push_back({"binary", folder.File("d.dat")});
  WideString previous = folder.File("a.dat");
  // Each step converts the previous step's output, so content lost at any step shows in the final
  // dump.
  for (const auto& [format, file] : chain) {
    const ToolRun run = NvTree({u"convert", u"--to", Utf8ToWide(format), previous, file});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(DetectNameValueTreeFormat(file), format);
    previous = file;
  }
  std::string converted = NvTree({u"dump", previous}).out.substr(std::string("format binary").size());
#ifdef _WIN32
  // XML has no unnamed elements: the unnamed node came back with a generated tag.
  const size_t unnamed = converted.find("    _");
  ASSERT_NE(unnamed, std::string::npos) << converted;
  // The generated tag starts after the 4-space indent; it is replaced, up to the end of its line,
  // by the text the first dump printed.
  converted.replace(unnamed + 4, converted.find('\n', unnamed) - unnamed - 4, "(unnamed)");
#endif
  EXPECT_EQ(converted, original);
}

TEST(NvTree, ErrorsGoToStandardErrorAndNameTheFile) {
  ScratchFolder folder;
  // Five bytes the binary reader rejects as a bad tree.
  testing::WriteBytes(folder.Path("bad.dat"), {'B', 'N', 'V', 3, 1});
  const ToolRun damaged = NvTree({u"dump", folder.File("bad.dat")});
  // File errors end with status 1 and print nothing on standard output; usage errors, such as an
  // unknown format or a missing file, end with 2 further down.
  EXPECT_EQ(damaged.status, 1);
  EXPECT_TRUE(damaged.out.empty());
  EXPECT_NE(damaged.err.find("Bad binary tree format"), std::string::npos) << damaged.err;
  EXPECT_NE(damaged.err.find(WideToUtf8(folder.File("bad.dat"))), std::string::npos) << damaged.err;

  const ToolRun missing = NvTree({u"convert", u"--to", u"binary", folder.File("none.dat"), folder.File("out.dat")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(WideToUtf8(folder.File("none.dat"))), std::string::npos) << missing.err;
  // A failed conversion leaves no output file behind.
  EXPECT_FALSE(FileExists(folder.File("out.dat")));

  EXPECT_EQ(NvTree({u"convert", u"--to", u"json", folder.File("bad.dat"), folder.File("out.dat")}).status, 2);
  EXPECT_EQ(NvTree({u"dump"}).status, 2);
}

#ifdef _WIN32
TEST(NvTree, XmlTextsThatAreNotRawDataAreNotConvertedSilently) {
  ScratchFolder folder;
  WriteSmallTree("xml", folder.File("prefs.xml"));
  const ToolRun dump = NvTree({u"dump", folder.File("prefs.xml")});
  // XML keeps values as text, so the integer dumps as a quoted string, and converting that to
  // binary is refused rather than guessed.
  EXPECT_NE(dump.out.find("Count = \"256\""), std::string::npos) << dump.out;
  const ToolRun run = NvTree({u"convert", u"--to", u"binary", folder.File("prefs.xml"), folder.File("out.dat")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is a text, not hexadecimal raw data"), std::string::npos) << run.err;
  EXPECT_FALSE(FileExists(folder.File("out.dat")));
}
#endif

}  // namespace
}  // namespace quillora
