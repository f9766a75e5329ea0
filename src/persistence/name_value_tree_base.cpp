/*
 * Implements what every tree format shares: the version lookup with its default, the empty
 * two-node document, and file loading and saving through in-memory streams, with errors rethrown
 * naming the file.
 */
#include "persistence/name_value_tree_base.h"

#include "framework/exception.h"
#include "framework/file_stream.h"

namespace quillora {

int32_t TNameValueTree::GetVersion() const {
  if (!meta_) return kNameValueTreeVersion;
  const INameValuePairPtr version = meta_->FindPair("version");
  return version ? version->GetInt(kNameValueTreeVersion) : kNameValueTreeVersion;
}

void TNameValueTree::CreateEmptyDocument() {
  root_ = CreateNode();
  root_->SetName("root");
  meta_ = CreateNode();
  if (!meta_->FindPair("version")) {
    INameValuePairPtr version = CreatePair(meta_);
    version->SetName("version");
    meta_->AddPair(version);
    version->SetInt(kNameValueTreeVersion);
  }
  meta_->SetName("meta");
}

void TNameValueTree::LoadFromFile(const WideString& fileName) {
  try {
    // The whole file, up to kMaxTreeFileBytes, is read into memory first and the format's
    // LoadFromStream parses that copy.
    TMemoryStream contents(TFileStream::OpenRead(fileName)->ReadRest(kMaxTreeFileBytes));
    LoadFromStream(contents);
  } catch (const Exception& error) {
    RethrowNamingFile(error, fileName);
  }
}

void TNameValueTree::SaveToFile(const WideString& fileName) {
  try {
    SaveFileAtomically(fileName, [this](TStream& file) {
      // The document is built in memory first, so a throwing SaveToStream fails before any byte is
      // written to the file.
      TMemoryStream document;
      SaveToStream(document);
      file.Write(document.Bytes().data(), document.Bytes().size());
    });
  } catch (const Exception& error) {
    RethrowNamingFile(error, fileName);
  }
}

}  // namespace quillora
