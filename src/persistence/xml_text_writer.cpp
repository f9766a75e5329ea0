/*
 * Accumulates the document as UTF-8 text in one string: the constructor writes the declaration,
 * and each StartElement or EndElement call appends one indented line. A depth counter, raised by
 * StartElement with children and lowered by EndElement, sets the indentation, so the calls must
 * nest like the elements.
 */
#include "persistence/xml_text_writer.h"

#include "framework/exception.h"
#include "persistence/xml_value_text.h"

namespace quillora {

TXmlTextWriter::TXmlTextWriter() { text_ = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"; }

// Four spaces a level: at depth 2 this appends 8 spaces.
void TXmlTextWriter::Indent() { text_.append(static_cast<size_t>(depth_) * 4, ' '); }

void TXmlTextWriter::AppendName(const WideString& name) {
  if (!xml_text::IsValidName(name)) throw Exception(u"'" + name + u"' is not a valid name in an XML document.");
  text_ += WideToUtf8(name);
}

// Attribute texts keep tabs and line breaks as character references: a reader would
// otherwise turn them into spaces.
void TXmlTextWriter::AppendEscaped(const WideString& text, const WideString& owner) {
  if (!xml_text::IsValidText(text))
    throw Exception(u"The value of '" + owner + u"' holds characters an XML document can't store.");
  WideString escaped;
  escaped.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': escaped += u"&amp;"; break;
      case u'<': escaped += u"&lt;"; break;
      case u'>': escaped += u"&gt;"; break;
      // Values are enclosed in double quotes, so the double quote is the only quote that needs a
      // reference.
      case u'"': escaped += u"&quot;"; break;
      case u'\t': escaped += u"&#9;"; break;
      case u'\n': escaped += u"&#10;"; break;
      case u'\r': escaped += u"&#13;"; break;
      default: escaped.push_back(c);
    }
  }
  text_ += WideToUtf8(escaped);
}

void TXmlTextWriter::StartElement(const WideString& tag, const Attributes& attributes, bool hasChildren) {
  Indent();
  text_ += '<';
  AppendName(tag);
  for (const auto& [name, value] : attributes) {
    text_ += ' ';
    AppendName(name);
    text_ += "=\"";
    AppendEscaped(value, name);
    text_ += '"';
  }
  text_ += hasChildren ? ">\r\n" : "/>\r\n";
  if (hasChildren) ++depth_;
}

void TXmlTextWriter::EndElement(const WideString& tag) {
  // Lowered before indenting, so the closing tag lines up with its start tag.
  --depth_;
  Indent();
  text_ += "</";
  AppendName(tag);
  text_ += ">\r\n";
}

}  // namespace quillora
