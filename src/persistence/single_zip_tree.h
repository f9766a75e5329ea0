#pragma once
// The "singlezip" tree format: a zip archive whose one entry "data" holds the binary form.
#include "persistence/binary_tree.h"
#include "persistence/zip_archive.h"

namespace quillora {

class TSingleZipNameValueTree : public TBinaryNameValueTree {
 public:
  // Reads the archive from the stream's position to its end.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // How hard saving deflates; the file reads back the same either way.
  void SetCompression(TZipCompression compression) { compression_ = compression; }

 private:
  TZipCompression compression_ = TZipCompression::Normal;
};

}  // namespace quillora
