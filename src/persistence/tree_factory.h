#pragma once
// Making trees by format name, and opening any tree file by its first bytes.
#include <string>

#include "persistence/name_value_tree.h"

namespace quillora {

// "binary", "xml" or "singlezip" (exact); none for any other name.
INameValueTreePtr CreateNameValueTree(const std::string& format);
// "binary" for the magic "BNV\x03", "singlezip" for a zip header "PK\x03\x04", else "xml".
std::string DetectNameValueTreeFormat(const WideString& fileName);
// Detects the format, makes a tree of it and loads the file.
INameValueTreePtr OpenNameValueTree(const WideString& fileName);

// The XML format lives in the Windows layer (it uses the system's XML engine).
INameValueTreePtr CreateXmlNameValueTree();

}  // namespace quillora
