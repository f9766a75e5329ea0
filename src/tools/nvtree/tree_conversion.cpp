/*
 * Copies a name-value tree into a newly created tree of another format. ConvertTree creates the
 * target, empties the pairs of its meta node, then has one TTreeCopier walk the source's meta node
 * and root recursively into the target's, in source order. When the source is XML, each value is
 * read as text and turned into bytes with xml_text::ToBytes, and the "_N_V" pair only marks that a
 * node has a value of its own; it is not copied as a pair. A text that is not raw data stops the
 * conversion with an exception.
 */
#include "tools/nvtree/tree_conversion.h"

#include "framework/exception.h"
#include "persistence/tree_access.h"
#include "persistence/tree_factory.h"
#include "persistence/xml_value_text.h"

namespace quillora {

namespace {

// The XML format shows a node's own value as its attribute "_N_V" too.
constexpr char kXmlNodeValueName[] = "_N_V";

class TTreeCopier {
 public:
  // fromXml decides how values are read; every new node is created by target, so copies belong to
  // that tree.
  TTreeCopier(bool fromXml, INameValueTree& target) : fromXml_(fromXml), target_(target) {}

  // The target node's name is set by the caller, not here; its value, pairs and children are
  // filled in that order.
  void CopyContent(const INameValueNode& source, const INameValueNodePtr& target) {
    if (HasValue(source)) {
      const auto value = ValueOf(source, source.GetName());
      target->SetData(value.data(), value.size());
    }
    for (size_t i = 0; i < source.PairCount(); ++i) {
      const INameValuePairPtr pair = source.GetPair(i);
      const std::string name = pair->GetName();
      // Already taken as the node's own value by HasValue and ValueOf above.
      if (fromXml_ && name == kXmlNodeValueName) continue;
      const auto value = ValueOf(*pair, name);
      PutData(target_, target, name, value.data(), value.size());
    }
    for (size_t i = 0; i < source.NodeCount(); ++i) {
      const INameValueNodePtr child = source.GetNode(i);
      INameValueNodePtr copy = target_.CreateNode();
      // An unnamed child keeps whatever name CreateNode gives the copy.
      if (!child->GetName().empty()) copy->SetName(child->GetName());
      CopyContent(*child, copy);
      // The copy is filled completely before it is attached.
      target->AddNode(copy);
    }
  }

 private:
  bool HasValue(const INameValueNode& node) const {
    // Outside XML, a zero-length node value counts as no value and is not copied.
    return fromXml_ ? static_cast<bool>(node.FindPair(kXmlNodeValueName)) : node.GetSize() > 0;
  }

  std::vector<uint8_t> ValueOf(const INameValuePair& item, const std::string& name) const {
    if (fromXml_) {
      const WideString text = item.GetWideString(u"");
      // Hexadecimal takes two units per byte, so an odd length such as "ABC" cannot be raw data.
      if (text.size() % 2 != 0) NotRawData(name);
      try {
        return xml_text::ToBytes(text);
      } catch (const Exception&) {
        // NotRawData never returns, so a failed decode never falls through to DataOf.
        NotRawData(name);
      }
    }
    return DataOf(item);
  }

  [[noreturn]] static void NotRawData(const std::string& name) {
    throw Exception(u"The value of '" + AnsiToWide(name) +
                    u"' is a text, not hexadecimal raw data: only XML trees holding raw data (as nvtree "
                    u"writes them) convert to other formats.");
  }

  bool fromXml_;
  INameValueTree& target_;
};

}  // namespace

INameValueTreePtr ConvertTree(const INameValueTree& source, const std::string& sourceFormat,
                              const std::string& targetFormat) {
  INameValueTreePtr target = CreateNameValueTree(targetFormat);
  if (!target) throw Exception(u"Unknown tree format '" + AnsiToWide(targetFormat) + u"'.");
  const INameValueNodePtr meta = target->GetMeta();
  while (meta->PairCount() > 0) meta->DeletePairAt(0);
  // Only the format name "xml" switches to reading values as text.
  TTreeCopier copier(sourceFormat == "xml", *target);
  copier.CopyContent(*source.GetMeta(), meta);
  copier.CopyContent(*source.GetRoot(), target->GetRoot());
  return target;
}

}  // namespace quillora
