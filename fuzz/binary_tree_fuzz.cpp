// The binary tree reader ("BNV\x03" files, index streams, clip data inside zips), from
// bytes and from a stream; what it read is written and read again to the same bytes.
#include <memory>

#include "framework/stream.h"
#include "fuzz_support.h"
#include "persistence/binary_tree.h"

using namespace quillora;
using namespace quillora::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBinaryNameValueTree tree;
  size_t taken = 0;
  try {
    taken = tree.LoadFromBytes(std::make_shared<const TBytes>(data, data + size));
  } catch (const std::exception&) {
    // Refused: the stream reader must refuse it too, and keep its former content.
    TBinaryNameValueTree viaStream;
    const TBytes before = viaStream.SaveToBytes();
    TMemoryStream stream(TBytes(data, data + size));
    try {
      viaStream.LoadFromStream(stream);
    } catch (const std::exception&) {
      FUZZ_CHECK(viaStream.SaveToBytes() == before);
      return 0;
    }
    FUZZ_CHECK(!"the stream reader took what the byte reader refused");
  }
  FUZZ_CHECK(taken <= size);
  ReadEveryValue(tree.GetMeta());
  ReadEveryValue(tree.GetRoot());
  (void)tree.GetVersion();

  const TBytes first = tree.SaveToBytes();
  TBinaryNameValueTree viaStream;
  TMemoryStream stream(TBytes(data, data + size));
  viaStream.LoadFromStream(stream);
  FUZZ_CHECK(stream.Position() == taken);
  FUZZ_CHECK(viaStream.SaveToBytes() == first);

  TBinaryNameValueTree again;
  FUZZ_CHECK(again.LoadFromBytes(std::make_shared<const TBytes>(first)) == first.size());
  FUZZ_CHECK(again.SaveToBytes() == first);
  return 0;
}
