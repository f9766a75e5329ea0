#pragma once
// Copying a tree into another format. Binary and single-zip hold the same bytes; the XML
// format holds texts, so values cross to and from XML in its raw-data form (hexadecimal),
// which converts back exactly. XML texts that are not raw data can't be converted.
#include <string>

#include "persistence/name_value_tree.h"

namespace quillora {

INameValueTreePtr ConvertTree(const INameValueTree& source, const std::string& sourceFormat,
                              const std::string& targetFormat);

}  // namespace quillora
