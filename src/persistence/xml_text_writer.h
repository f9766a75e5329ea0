#pragma once
// Writes an element tree as an XML document in UTF-8: the declaration version "1.0"
// standalone "yes", each level indented by four spaces, lines ending in CR LF.
// Names and texts an XML document can't hold are refused, so a saved file always loads.
#include <string>
#include <utility>
#include <vector>

#include "framework/wide_string.h"

namespace quillora {

class TXmlTextWriter {
 public:
  using Attributes = std::vector<std::pair<WideString, WideString>>;

  TXmlTextWriter();
  // An element whose children follow until EndElement; hasChildren false writes "<a/>".
  void StartElement(const WideString& tag, const Attributes& attributes, bool hasChildren);
  void EndElement(const WideString& tag);
  const std::string& Text() const { return text_; }

 private:
  void Indent();
  void AppendName(const WideString& name);
  void AppendEscaped(const WideString& text, const WideString& owner);

  std::string text_;
  int depth_ = 0;
};

}  // namespace quillora
