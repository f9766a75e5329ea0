// The single-zip tree reader (a zip archive with one deflated binary tree): archive
// structure, inflating within the size limit, the CRC, then the binary tree inside.
#include "framework/stream.h"
#include "fuzz_support.h"
#include "persistence/single_zip_tree.h"
#include "persistence/zip_archive.h"

using namespace quillora;
using namespace quillora::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The archive layer alone, with a small limit so that size checks are reached too.
  try {
    const TBytes entry = ReadFirstZipEntry(data, size, 1 << 16);
    FUZZ_CHECK(entry.size() <= (1u << 16));
  } catch (const std::exception&) {
  }

  TSingleZipNameValueTree tree;
  const TBytes before = tree.SaveToBytes();
  TMemoryStream input(TBytes(data, data + size));
  try {
    tree.LoadFromStream(input);
  } catch (const std::exception&) {
    FUZZ_CHECK(tree.SaveToBytes() == before);
    return 0;
  }
  ReadEveryValue(tree.GetMeta());
  ReadEveryValue(tree.GetRoot());

  TMemoryStream written;
  tree.SaveToStream(written);
  TSingleZipNameValueTree again;
  TMemoryStream reread(written.Bytes());
  again.LoadFromStream(reread);
  FUZZ_CHECK(again.SaveToBytes() == tree.SaveToBytes());
  TMemoryStream writtenAgain;
  again.SaveToStream(writtenAgain);
  FUZZ_CHECK(writtenAgain.Bytes() == written.Bytes());
  return 0;
}
