/*
 * Maps format names to tree objects and picks a file's format from its first four bytes, so a file
 * can be opened without being told its format.
 */
#include "persistence/tree_factory.h"

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "persistence/single_zip_tree.h"
#include "persistence/value_encoding.h"

namespace quillora {

namespace {
constexpr int32_t kZipLocalHeaderMagic = 0x04034B50;
}

INameValueTreePtr CreateNameValueTree(const std::string& format) {
  if (format == "binary") return std::make_shared<TBinaryNameValueTree>();
  if (format == "singlezip") return std::make_shared<TSingleZipNameValueTree>();
  if (format == "xml") return CreateXmlNameValueTree();
  return nullptr;
}

std::string DetectNameValueTreeFormat(const WideString& fileName) {
  uint8_t head[4] = {};
  if (TFileStream::OpenRead(fileName)->Read(head, sizeof head) < sizeof head)
    throw Exception(u"Invalid file format " + fileName + u".");
  // The head is read as a little-endian 32-bit value, which is how it is compared with both magic
  // numbers.
  const int32_t magic = value_encoding::ToInt32(head, sizeof head, 0);
  if (magic == kBinaryTreeMagic) return "binary";
  if (magic == kZipLocalHeaderMagic) return "singlezip";
  return "xml";
}

INameValueTreePtr OpenNameValueTree(const WideString& fileName) {
  try {
    // Detection only returns names that CreateNameValueTree knows, so the tree is never null here.
    // Errors from detecting or loading go to RethrowNamingFile with the file name.
    INameValueTreePtr tree = CreateNameValueTree(DetectNameValueTreeFormat(fileName));
    tree->LoadFromFile(fileName);
    return tree;
  } catch (const Exception& error) {
    RethrowNamingFile(error, fileName);
  }
}

}  // namespace quillora
