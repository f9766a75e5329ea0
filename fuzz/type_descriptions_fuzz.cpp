// Stored type descriptions of the scripting objects: a binary tree whose root holds the
// objects, their members and parameters with stored default values. What is read is
// written out and read again; the second reading must write the same tree.
#include <memory>

#include "fuzz_support.h"
#include "persistence/binary_tree.h"
#include "scripting/type_info.h"

using namespace quillora;
using namespace quillora::fuzzing;

namespace {

TBytes Saved(const TTypeInfoLib& lib) {
  TBinaryNameValueTree tree;
  lib.SaveToNode(tree, tree.GetRoot());
  return tree.SaveToBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBinaryNameValueTree tree;
  try {
    tree.LoadFromBytes(std::make_shared<const TBytes>(data, data + size));
  } catch (const std::exception&) {
    return 0;  // not a tree: the tree reader's own target covers it
  }
  TTypeInfoLib lib;
  try {
    lib.LoadFromNode(tree, tree.GetRoot());
  } catch (const std::exception&) {
    return 0;  // refused with an error: nothing more to check
  }
  const TBytes first = Saved(lib);
  TBinaryNameValueTree written;
  FUZZ_CHECK(written.LoadFromBytes(std::make_shared<const TBytes>(first)) == first.size());
  TTypeInfoLib again;
  again.LoadFromNode(written, written.GetRoot());
  FUZZ_CHECK(again.Objects.size() == lib.Objects.size());
  FUZZ_CHECK(Saved(again) == first);
  return 0;
}
