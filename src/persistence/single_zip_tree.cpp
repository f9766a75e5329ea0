#include "persistence/single_zip_tree.h"

#include "persistence/zip_archive.h"

namespace quillora {

void TSingleZipNameValueTree::LoadFromStream(TStream& stream) {
  const std::vector<uint8_t> archive = stream.ReadRest(kMaxTreeFileBytes);
  const std::vector<uint8_t> document = ReadFirstZipEntry(archive.data(), archive.size());
  LoadFromBytes(document.data(), document.size());
}

void TSingleZipNameValueTree::SaveToStream(TStream& stream) {
  const std::vector<uint8_t> document = SaveToBytes();
  const std::vector<uint8_t> archive = WriteSingleEntryZip("data", document.data(), document.size());
  stream.Write(archive.data(), archive.size());
}

}  // namespace quillora
