#pragma once
// A tree as indented text for people: one line per node or pair, with its value.
#include <string>

#include "persistence/name_value_tree.h"

namespace quillora {

// Values of XML trees are texts; values of the other formats are bytes, shown as what they
// most likely are (8-bit text, UTF-16 text, a 32- or 64-bit integer, or hexadecimal).
std::string DumpTreeAsText(const INameValueTree& tree, bool valuesAreTexts);

// One value as the dump shows it, e.g. int32 256, "sig", u"Grüße", hex 00 0A FF.
std::string DescribeBytes(const std::vector<uint8_t>& bytes);

}  // namespace quillora
