#pragma once
// The common vocabulary of persistence code: typed reads with defaults (a missing pair
// reads as the default), typed adds, wide texts, string lists and tree copies.
#include <string>
#include <vector>

#include "persistence/name_value_tree.h"

namespace quillora {

bool ReadBool(const INameValuePairPtr& pair, bool defaultValue);
int32_t ReadInt(const INameValuePairPtr& pair, int32_t defaultValue);
int64_t ReadInt64(const INameValuePairPtr& pair, int64_t defaultValue);
std::string ReadString(const INameValuePairPtr& pair, const std::string& defaultValue);
WideString ReadWideString(const INameValuePairPtr& pair, const WideString& defaultValue);
size_t ReadSize(const INameValuePairPtr& pair);
// The value's raw bytes (GetSize bytes through GetData).
std::vector<uint8_t> DataOf(const INameValuePair& pair);
void ReadData(const INameValuePairPtr& pair, void* buffer);

// Each adds a new pair to the node (named unless the name is empty) and sets its value.
// When the node holds that name already, the first value written stays.
void PutBool(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, bool value);
void PutInt(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, int32_t value);
void PutInt64(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, int64_t value);
void PutString(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, const std::string& value);
void PutWideString(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name,
                   const WideString& value);
void PutData(INameValueTree& tree, const INameValueNodePtr& node, const std::string& name, const void* bytes,
             size_t count);

// UTF-16 text as raw data (2 bytes a code unit); a missing pair or an odd size reads as empty.
void WriteWideText(const WideString& text, const std::string& name, INameValueTree& tree,
                   const INameValueNodePtr& node);
WideString ReadWideText(const std::string& name, INameValueTree& tree, const INameValueNodePtr& node);
std::string ReadAnsiText(const std::string& name, INameValueTree& tree, const INameValueNodePtr& node);
// The UTF-16 form under name + "W" when it is not empty, else the 8-bit form widened.
WideString ReadWideOrAnsi(const INameValueNodePtr& node, const std::string& name);

// A string list as unnamed child nodes whose own values are the strings.
void SaveWideStrings(const std::vector<WideString>& strings, INameValueTree& tree, const INameValueNodePtr& node);
// Appends (does not clear first) the strings of the node's children.
void LoadWideStrings(std::vector<WideString>& strings, INameValueTree& tree, const INameValueNodePtr& node);

// Copies a node's value, pairs and child nodes (recursively) into a node of another tree,
// whose format may differ.
void CopyNodeContent(const INameValueNode& source, INameValueTree& tree, const INameValueNodePtr& target);

// prefix + "_" + n for the smallest n >= 1 that no child node of the node is named.
std::string UniqueChildName(const INameValueNodePtr& node, const std::string& prefix);

}  // namespace quillora
