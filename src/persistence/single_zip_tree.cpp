/*
 * Wraps the binary tree format in a one-entry zip: saving deflates the binary bytes, and loading
 * unpacks them for the binary loader.
 */
#include "persistence/single_zip_tree.h"


namespace quillora {

void TSingleZipNameValueTree::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> archive = stream.ReadRest(kMaxTreeFileBytes);
  // The first entry is read whatever its name, not looked up as "data".
  LoadFromBytes(std::make_shared<const std::vector<uint8_t>>(ReadFirstZipEntry(archive.data(), archive.size())));
}

void TSingleZipNameValueTree::SaveToStream(TStream& stream) {
  const std::vector<uint8_t> document = SaveToBytes();
  const std::vector<uint8_t> archive = WriteSingleEntryZip("data", document.data(), document.size(), compression_);
  stream.Write(archive.data(), archive.size());
}

}  // namespace quillora
