// Files: a save is all or nothing, and errors name the file.
#include <gtest/gtest.h>

#include "../persistence/tree_test_support.h"
#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {
namespace {

using testing::ReadBytes;
using testing::ScratchFolder;
using testing::WriteBytes;

// The writer throws after writing 15 bytes. Afterwards the old three bytes must be unchanged and
// the folder must hold exactly one entry, so nothing the failed save wrote may remain beside the
// file.
TEST(SaveFileAtomically, AWriterThatFailsHalfwayLeavesTheFormerFileAndNoLeftovers) {
  ScratchFolder folder;
  const WideString file = folder.File("user.qdb");
  WriteBytes(folder.Path("user.qdb"), {'o', 'l', 'd'});
  EXPECT_THROW(SaveFileAtomically(file,
                                  [](TStream& out) {
                                    out.Write("half of the new", 15);
                                    throw Exception(u"disk full");
                                  }),
               Exception);
  EXPECT_EQ(ReadBytes(folder.Path("user.qdb")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(folder.EntryCount(), 1u);

  // A writer that returns normally replaces the contents, and the folder still holds one entry.
  SaveFileAtomically(file, [](TStream& out) { out.Write("new", 3); });
  EXPECT_EQ(ReadBytes(folder.Path("user.qdb")), (std::vector<uint8_t>{'n', 'e', 'w'}));
  EXPECT_EQ(folder.EntryCount(), 1u);
}

TEST(FileStream, ReadsWhatWasWrittenAndNamesMissingFiles) {
  ScratchFolder folder;
  // The name has accented letters and a character outside the Basic Multilingual Plane, which is a
  // surrogate pair in UTF-16. This checks that such paths work for saving and opening.
  const WideString file = folder.File("d\u00e9j\u00e0 \U0001F600.bin");
  SaveFileAtomically(file, [](TStream& out) { out.Write("0123456789", 10); });
  auto in = TFileStream::OpenRead(file);
  EXPECT_EQ(in->Size(), 10u);
  in->Seek(4);
  char buffer[8] = {};
  // Read returns what is left: from position 4 of 10, only 6 of the 8 bytes asked for.
  EXPECT_EQ(in->Read(buffer, sizeof buffer), 6u);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  in->Seek(8);
  // ReadExact throws EReadError when fewer bytes remain than requested, here 2 of 3.
  EXPECT_THROW(in->ReadExact(buffer, 3), EReadError);
  in->Seek(0);
  EXPECT_THROW(in->ReadRest(1), Exception);
  in.reset();

  EXPECT_TRUE(FileExists(file));
  DeleteFileIfPresent(file);
  // A second delete of a file that is already gone is expected not to throw.
  DeleteFileIfPresent(file);
  EXPECT_FALSE(FileExists(file));
  try {
    TFileStream::OpenRead(file);
    ADD_FAILURE();
  } catch (const EFileError& error) {
    // The error's message must contain the full path of the missing file.
    EXPECT_NE(error.Message().find(file), WideString::npos);
  }
}

}  // namespace
}  // namespace quillora
