// The "xml" tree format on the system's XML document object model: nodes are elements,
// pairs are attributes, a node's own value is its attribute "_N_V". Every change goes
// into the DOM at once; saving serialises the DOM with four-space indentation.
#include <windows.h>
#include <msxml2.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <optional>

#include "framework/exception.h"
#include "framework/file_stream.h"
#include "framework/win/com.h"
#include "persistence/name_value_tree_base.h"
#include "persistence/tree_factory.h"
#include "persistence/value_encoding.h"
#include "persistence/xml_text_writer.h"
#include "persistence/xml_value_text.h"

namespace quillora {

namespace {

constexpr char16_t kNodeValueAttribute[] = u"_N_V";
constexpr char16_t kDocumentElement[] = u"xnv";

using TElement = TComPtr<IXMLDOMElement>;
using TDocument = TComPtr<IXMLDOMDocument>;

// Creates an MSXML 6.0 document after EnsureComInitialized; a missing engine or failed creation
// throws through CheckHResult.
TDocument CreateDomDocument() {
  EnsureComInitialized();
  CLSID clsid{};
  CheckHResult(CLSIDFromProgID(L"Msxml2.DOMDocument.6.0", &clsid), u"Finding the XML engine");
  TDocument document;
  CheckHResult(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(document.Put())),
               u"Starting the XML engine");
  // Loading runs synchronously, so load returns only after parsing ends. There is no DTD
  // validation and no fetching of external resources, and whitespace-only text is dropped, so the
  // indentation of a saved file does not come back as text nodes.
  document->put_async(VARIANT_FALSE);
  document->put_validateOnParse(VARIANT_FALSE);
  document->put_resolveExternals(VARIANT_FALSE);
  document->put_preserveWhiteSpace(VARIANT_FALSE);
  return document;
}

TElement AsElement(const TComPtr<IXMLDOMNode>& node) { return node.As<IXMLDOMElement>(IID_IXMLDOMElement); }

// Any failure to read the name throws through CheckHResult.
WideString NodeName(IXMLDOMNode* node) {
  TBstr name;
  CheckHResult(node->get_nodeName(name.Put()), u"Reading an XML name");
  return name.Text();
}

void CheckName(const WideString& name) {
  if (!xml_text::IsValidName(name)) throw Exception(u"'" + name + u"' is not a valid name in an XML document.");
}

// The element children of a node, in order (text, comments and the like are not part of a tree).
std::vector<TElement> ChildElements(IXMLDOMNode* parent) {
  // Walks the sibling chain from the first child and keeps only element nodes, so the indices of
  // GetNode and DeleteNodeAt count elements alone.
  std::vector<TElement> elements;
  TComPtr<IXMLDOMNode> child;
  parent->get_firstChild(child.Put());
  while (child) {
    DOMNodeType type{};
    child->get_nodeType(&type);
    if (type == NODE_ELEMENT) elements.push_back(AsElement(child));
    TComPtr<IXMLDOMNode> next;
    child->get_nextSibling(next.Put());
    child = next;
  }
  return elements;
}

// Gives the name and text of each attribute in the order of the element's attribute map; an
// element without a map gives an empty list.
std::vector<std::pair<WideString, WideString>> AttributesOf(IXMLDOMElement* element) {
  std::vector<std::pair<WideString, WideString>> attributes;
  TComPtr<IXMLDOMNamedNodeMap> map;
  element->get_attributes(map.Put());
  long count = 0;
  if (map) map->get_length(&count);
  for (long i = 0; i < count; ++i) {
    TComPtr<IXMLDOMNode> attribute;
    map->get_item(i, attribute.Put());
    TBstr value;
    attribute->get_text(value.Put());
    attributes.emplace_back(NodeName(attribute.Get()), value.Text());
  }
  return attributes;
}

std::optional<WideString> ReadAttribute(IXMLDOMElement* element, const WideString& name) {
  TVariant value;
  const HRESULT result = element->getAttribute(TBstr(name).Get(), value.Put());
  // A missing attribute, or a failing read, gives no text: the caller's default.
  if (result != S_OK || value.Get().vt != VT_BSTR) return std::nullopt;
  // A null BSTR stands for an empty string. The length comes from SysStringLen, so the text is not
  // cut at an embedded zero.
  return value.Get().bstrVal ? FromWin(value.Get().bstrVal, SysStringLen(value.Get().bstrVal)) : WideString();
}

void WriteAttribute(IXMLDOMElement* element, const WideString& name, const WideString& text) {
  // Both checks run before the DOM is touched, so a refused name or value leaves the element as it
  // was.
  CheckName(name);
  if (!xml_text::IsValidText(text))
    throw Exception(u"The value of '" + name + u"' holds characters an XML document can't store.");
  TVariant value(text);
  CheckHResult(element->setAttribute(TBstr(name).Get(), value.Get()), u"Writing an XML attribute");
}

class TXMLNameValueNode;
using TXmlNodePtr = std::shared_ptr<TXMLNameValueNode>;

// What pairs and nodes share: typed values kept as text in an attribute of an element.
template <class Interface>
class TXmlItem : public Interface {
 public:
  // A missing attribute reads as an empty text, which ToBool turns into the default.
  bool GetBool(bool defaultValue) const override { return xml_text::ToBool(ReadText().value_or(u""), defaultValue); }
  // Non-integer text throws rather than giving the default; only a missing or empty value gives
  // the default.
  int32_t GetInt(int32_t defaultValue) const override {
    return xml_text::ToInt32(ReadText().value_or(u""), defaultValue);
  }
  int64_t GetInt64(int64_t defaultValue) const override {
    return xml_text::ToInt64(ReadText().value_or(u""), defaultValue);
  }
  // Unlike the numeric getters, a present but empty attribute gives an empty string, not the
  // default.
  std::string GetString(const std::string& defaultValue) const override {
    const auto text = ReadText();
    return text ? WideToAnsi(*text) : defaultValue;
  }
  WideString GetWideString(const WideString& defaultValue) const override { return ReadText().value_or(defaultValue); }
  // Counts two hex digits a byte: a stored "0AFF" reports 2, and an odd trailing digit is not
  // counted, matching ToBytes.
  size_t GetSize() const override { return ReadText().value_or(u"").size() / 2; }
  // The buffer must hold GetSize() bytes; a missing or empty value writes nothing.
  void GetData(void* buffer) const override {
    const auto bytes = xml_text::ToBytes(ReadText().value_or(u""));
    if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  }

  void SetBool(bool value) override { WriteText(xml_text::FromBool(value)); }
  void SetInt(int32_t value) override { WriteText(xml_text::FromInt(value)); }
  // Both integer setters share FromInt. A value written here reads back through GetInt only when
  // it fits in 32 bits; otherwise GetInt throws.
  void SetInt64(int64_t value) override { WriteText(xml_text::FromInt(value)); }
  void SetString(const std::string& value) override { WriteText(AnsiToWide(value)); }
  void SetWideString(const WideString& value) override { WriteText(value); }
  void SetData(const void* bytes, size_t count) override {
    WriteText(xml_text::FromBytes(static_cast<const uint8_t*>(bytes), count));
  }
  // The XML format is read and written only as a whole document.
  void ReadFromStream(TStream&) override {}
  void WriteToStream(TStream&) const override {}
  // Rewrites the cached text, if any, to the element the item is bound to now. An item that has
  // never held a value writes nothing.
  void Commit() override {
    if (cached_) WriteText(*cached_);
  }

 protected:
  // The element and attribute holding the value, when the item is bound to one.
  virtual IXMLDOMElement* ValueElement() const = 0;
  virtual WideString ValueAttribute() const = 0;

  // When the item is bound, every read goes to the DOM and refreshes the cache, even from const
  // getters. An unbound item answers from the cache alone.
  std::optional<WideString> ReadText() const {
    if (IXMLDOMElement* element = ValueElement()) cached_ = ReadAttribute(element, ValueAttribute());
    return cached_;
  }
  // The DOM is written before the cache, so when WriteAttribute throws, the cache keeps the
  // previous value.
  void WriteText(const WideString& text) {
    if (IXMLDOMElement* element = ValueElement()) WriteAttribute(element, ValueAttribute(), text);
    cached_ = text;
  }

  // For an unbound pair this holds the value set before AddPair; BindTo later writes it to the
  // node.
  mutable std::optional<WideString> cached_;
};

// Node objects are light wrappers: FindNode, GetNode and Wrap make a new object on each call, so
// two objects can stand for one element. The node must be owned by a shared_ptr, since pairs made
// by FindPair, GetPair and AddPair keep a shared pointer to it.
class TXMLNameValueNode : public TXmlItem<INameValueNode>, public std::enable_shared_from_this<TXMLNameValueNode> {
 public:
  TXMLNameValueNode(std::shared_ptr<TDocument> document, TElement element)
      : document_(std::move(document)), element_(std::move(element)) {}

  IXMLDOMElement* Element() const { return element_.Get(); }
  // Used by Adopt to point root and meta at the elements of a newly loaded document.
  void Rebind(TElement element) { element_ = std::move(element); }

  std::string GetName() const override { return WideToAnsi(NodeName(element_.Get())); }
  // Replaces the element by one with the new tag, carrying attributes and children along.
  void SetName(const std::string& name) override;

  INameValueNodePtr FindNode(const std::string& name) const override;
  INameValueNodePtr GetNode(size_t index) const override;
  size_t NodeCount() const override { return ChildElements(element_.Get()).size(); }
  INameValuePairPtr FindPair(const std::string& name) const override;
  INameValuePairPtr GetPair(size_t index) const override;
  // Counts every attribute, including the node's own value attribute once a value has been set on
  // the node.
  size_t PairCount() const override { return AttributesOf(element_.Get()).size(); }
  size_t AddNode(const INameValueNodePtr& node) override;
  size_t AddPair(const INameValuePairPtr& pair) override;
  void DeleteNode(const std::string& name) override;
  void DeleteNodeAt(size_t index) override;
  void DeletePair(const std::string& name) override;
  void DeletePairAt(size_t index) override;

  TXmlNodePtr Wrap(TElement element) const { return std::make_shared<TXMLNameValueNode>(document_, std::move(element)); }

 protected:
  IXMLDOMElement* ValueElement() const override { return element_.Get(); }
  WideString ValueAttribute() const override { return kNodeValueAttribute; }

 private:
  void RemoveChild(IXMLDOMElement* child) {
    TComPtr<IXMLDOMNode> removed;
    CheckHResult(element_->removeChild(child, removed.Put()), u"Removing an XML element");
  }

  // Shared with the tree and with every node made from it, so Adopt's replacement of the document
  // is seen by SetName, which creates elements through it.
  std::shared_ptr<TDocument> document_;
  TElement element_;
};

class TXMLNameValuePair : public TXmlItem<INameValuePair> {
 public:
  // A null owner leaves the pair unbound: its values stay in the cache until BindTo.
  TXMLNameValuePair(TXmlNodePtr owner, WideString name) : owner_(std::move(owner)), name_(std::move(name)) {}

  std::string GetName() const override { return WideToAnsi(name_); }
  // Only changes which attribute later reads and writes use; an attribute already written under
  // the old name stays on the element.
  void SetName(const std::string& name) override { name_ = AnsiToWide(name); }

  // Binds the pair to the node it is added to and writes its value there.
  void BindTo(const TXmlNodePtr& owner) {
    owner_ = owner;
    // Writes the cached value, or an empty text, so the attribute exists on the node as soon as
    // the pair is added. An empty or invalid name throws here.
    WriteText(cached_.value_or(u""));
  }
  const WideString& Name() const { return name_; }

 protected:
  IXMLDOMElement* ValueElement() const override { return owner_ ? owner_->Element() : nullptr; }
  WideString ValueAttribute() const override { return name_; }

 private:
  TXmlNodePtr owner_;
  WideString name_;
};

// The rename builds a replacement element. Attributes are copied through WriteAttribute, so they
// are checked again, and element children are moved, appendChild taking each from the old element.
// Other child nodes, such as text, are not carried over.
void TXMLNameValueNode::SetName(const std::string& name) {
  const WideString tag = AnsiToWide(name);
  CheckName(tag);
  TElement renamed;
  CheckHResult((*document_)->createElement(TBstr(tag).Get(), renamed.Put()), u"Creating an XML element");
  for (const auto& [attribute, value] : AttributesOf(element_.Get())) WriteAttribute(renamed.Get(), attribute, value);
  for (const TElement& child : ChildElements(element_.Get())) {
    TComPtr<IXMLDOMNode> moved;
    CheckHResult(renamed->appendChild(child.Get(), moved.Put()), u"Moving an XML element");
  }
  TComPtr<IXMLDOMNode> parent;
  element_->get_parentNode(parent.Put());
  // An element created by CreateNode and not yet added has no parent; in that case only this
  // object is pointed at the new element.
  if (parent) {
    TComPtr<IXMLDOMNode> replaced;
    CheckHResult(parent->replaceChild(renamed.Get(), element_.Get(), replaced.Put()), u"Renaming an XML element");
  }
  element_ = renamed;
}

// Returns a wrapper for the first element child whose tag equals the name, or null when none does.
INameValueNodePtr TXMLNameValueNode::FindNode(const std::string& name) const {
  const WideString tag = AnsiToWide(name);
  for (const TElement& child : ChildElements(element_.Get()))
    if (NodeName(child.Get()) == tag) return Wrap(child);
  return nullptr;
}

INameValueNodePtr TXMLNameValueNode::GetNode(size_t index) const {
  std::vector<TElement> children = ChildElements(element_.Get());
  return index < children.size() ? Wrap(children[index]) : nullptr;
}

INameValuePairPtr TXMLNameValueNode::FindPair(const std::string& name) const {
  const WideString attribute = AnsiToWide(name);
  if (!ReadAttribute(element_.Get(), attribute)) return nullptr;
  // The const method casts away constness because the pair writes through its owner;
  // shared_from_this requires this node to be owned by a shared_ptr.
  return std::make_shared<TXMLNameValuePair>(std::const_pointer_cast<TXMLNameValueNode>(shared_from_this()), attribute);
}

// Indices follow AttributesOf, so the node's own value attribute takes a place among them.
INameValuePairPtr TXMLNameValueNode::GetPair(size_t index) const {
  const auto attributes = AttributesOf(element_.Get());
  if (index >= attributes.size()) return nullptr;
  return std::make_shared<TXMLNameValuePair>(std::const_pointer_cast<TXMLNameValueNode>(shared_from_this()),
                                             attributes[index].first);
}

// Appending through the DOM moves an element that already has a parent; a node of another tree
// type is refused.
size_t TXMLNameValueNode::AddNode(const INameValueNodePtr& node) {
  auto child = std::dynamic_pointer_cast<TXMLNameValueNode>(node);
  if (!child) throw Exception(u"Only nodes of the XML format can be added to an XML node.");
  TComPtr<IXMLDOMNode> added;
  CheckHResult(element_->appendChild(child->Element(), added.Put()), u"Adding an XML element");
  return 0;
}

// Binding writes the pair's cached value to this node as an attribute named after the pair.
size_t TXMLNameValueNode::AddPair(const INameValuePairPtr& pair) {
  auto attribute = std::dynamic_pointer_cast<TXMLNameValuePair>(pair);
  if (!attribute) throw Exception(u"Only pairs of the XML format can be added to an XML node.");
  attribute->BindTo(shared_from_this());
  return 0;
}

// Removes only the first element with that tag; when nothing matches, nothing changes.
void TXMLNameValueNode::DeleteNode(const std::string& name) {
  const WideString tag = AnsiToWide(name);
  for (const TElement& child : ChildElements(element_.Get()))
    if (NodeName(child.Get()) == tag) return RemoveChild(child.Get());
}

// An index out of range does nothing.
void TXMLNameValueNode::DeleteNodeAt(size_t index) {
  const std::vector<TElement> children = ChildElements(element_.Get());
  if (index < children.size()) RemoveChild(children[index].Get());
}

// A name that is not present changes nothing.
void TXMLNameValueNode::DeletePair(const std::string& name) {
  element_->removeAttribute(TBstr(AnsiToWide(name)).Get());
}

void TXMLNameValueNode::DeletePairAt(size_t index) {
  const auto attributes = AttributesOf(element_.Get());
  if (index < attributes.size()) element_->removeAttribute(TBstr(attributes[index].first).Get());
}

// Writes depth first through the text writer. An element with element children gets a start line
// and an end line around them, one without is written as a self-closing tag, and text nodes are
// not written.
void WriteElement(TXmlTextWriter& writer, IXMLDOMElement* element) {
  const WideString tag = NodeName(element);
  const std::vector<TElement> children = ChildElements(element);
  writer.StartElement(tag, AttributesOf(element), !children.empty());
  for (const TElement& child : children) WriteElement(writer, child.Get());
  if (!children.empty()) writer.EndElement(tag);
}

// Shared by every tree in the process; the atomic counter keeps tags distinct when nodes are
// created on several threads.
std::atomic<uint32_t> unnamedNodeCounter{0};

WideString UnnamedNodeTag() {
  const uint32_t number = unnamedNodeCounter.fetch_add(1);
  char tag[16];
  // Uses four hex digits while they suffice and eight after: 0 gives "_0000", 0x1A2B gives "_1A2B"
  // and 0x10000 gives "_00010000". The leading underscore keeps the tag a valid XML name.
  std::snprintf(tag, sizeof tag, number < 0x10000 ? "_%04X" : "_%08X", static_cast<unsigned>(number));
  return Utf8ToWide(tag);
}

class TXMLNameValueTree : public TNameValueTree {
 public:
  // A new document is empty, so PrepareStructure adds the top element with root and meta under it.
  TXMLNameValueTree() : document_(std::make_shared<TDocument>(CreateDomDocument())) {
    const auto [root, meta] = PrepareStructure(*document_);
    root_ = std::make_shared<TXMLNameValueNode>(document_, root);
    meta_ = std::make_shared<TXMLNameValueNode>(document_, meta);
  }

  INameValuePairPtr CreatePair(const INameValueNodePtr& owner) override {
    // An owner that is not an XML node gives a null owner and so an unbound pair. Its name stays
    // empty until SetName and must be set before AddPair.
    return std::make_shared<TXMLNameValuePair>(std::dynamic_pointer_cast<TXMLNameValueNode>(owner), WideString());
  }

  INameValueNodePtr CreateNode() override {
    TElement element;
    // The element belongs to the document but sits outside the tree until AddNode appends it.
    CheckHResult((*document_)->createElement(TBstr(UnnamedNodeTag()).Get(), element.Put()), u"Creating an XML element");
    return std::make_shared<TXMLNameValueNode>(document_, element);
  }

  void LoadFromFile(const WideString& fileName) override {
    std::vector<uint8_t> bytes;
    TDocument loaded;
    // Reading and parsing errors are reported as a failure to load, and structure errors from
    // Adopt as a bad document file. In both cases the tree keeps its previous content.
    try {
      bytes = TFileStream::OpenRead(fileName)->ReadRest(kMaxTreeFileBytes);
      loaded = Parse(bytes);
    } catch (const Exception& error) {
      throw Exception(u"Can't load file " + fileName + u": " + error.Message());
    }
    try {
      Adopt(loaded);
    } catch (const Exception& error) {
      throw Exception(u"Bad document file " + fileName + u": " + error.Message());
    }
  }

  // Takes the same steps as LoadFromFile, without the file name in the messages.
  void LoadFromStream(TStream& stream) override { Adopt(Parse(stream.ReadRest(kMaxTreeFileBytes))); }

  // Serialises through TXmlTextWriter from the document element down, so nodes before or after it,
  // such as comments, are not saved, and the writer's checks refuse any name or value it can't
  // write.
  void SaveToStream(TStream& stream) override {
    TElement documentElement;
    (*document_)->get_documentElement(documentElement.Put());
    if (!documentElement) throw Exception(u"Bad document (no root)");
    TXmlTextWriter writer;
    WriteElement(writer, documentElement.Get());
    stream.Write(writer.Text().data(), writer.Text().size());
  }

 private:
  static TDocument Parse(const std::vector<uint8_t>& bytes) {
    TDocument document = CreateDomDocument();
    TComPtr<IStream> input =
        TComPtr<IStream>::Attach(SHCreateMemStream(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!input) throw Exception(u"Out of memory for an XML document.");
    TVariant source(static_cast<IUnknown*>(input.Get()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT result = document->load(source.Get(), &loaded);
    // A failed parse can report S_FALSE with loaded false, so both results are tested.
    if (result != S_OK || loaded != VARIANT_TRUE) {
      TComPtr<IXMLDOMParseError> parseError;
      document->get_parseError(parseError.Put());
      TBstr reason;
      long line = 0;
      // Reason and line come from the parse error object when the engine provides one.
      if (parseError) parseError->get_reason(reason.Put()), parseError->get_line(&line);
      WideString message = u"the XML is not well-formed";
      if (!reason.Text().empty() && reason.Text() != u"error") message += u" (" + reason.Text() + u")";
      if (line > 0) message += u" at line " + Utf8ToWide(std::to_string(line));
      throw Exception(message + u".");
    }
    return document;
  }

  // The document's "xnv" element with "root" and "meta" under it, added where missing.
  static std::pair<TElement, TElement> PrepareStructure(const TDocument& document) {
    TComPtr<IXMLDOMNode> first;
    document->get_firstChild(first.Put());
    // Only an empty document gets a new top element. A loaded one is searched instead, and one
    // whose top element has another tag throws.
    if (!first) {
      TElement xnv;
      TComPtr<IXMLDOMNode> added;
      CheckHResult(document->createElement(TBstr(kDocumentElement).Get(), xnv.Put()), u"Creating an XML element");
      CheckHResult(document->appendChild(xnv.Get(), added.Put()), u"Adding an XML element");
    }
    TElement xnv;
    for (const TElement& element : ChildElements(document.Get()))
      if (NodeName(element.Get()) == kDocumentElement) xnv = element;
    if (!xnv) throw Exception(u"Bad document (no root)");
    // Returns the first child with the tag, or creates and appends one, so a loaded document
    // lacking root or meta gets them added.
    auto child = [&](const char16_t* tag) {
      for (const TElement& element : ChildElements(xnv.Get()))
        if (NodeName(element.Get()) == tag) return element;
      TElement element;
      TComPtr<IXMLDOMNode> added;
      CheckHResult(document->createElement(TBstr(tag).Get(), element.Put()), u"Creating an XML element");
      CheckHResult(xnv->appendChild(element.Get(), added.Put()), u"Adding an XML element");
      return element;
    };
    TElement root = child(u"root");
    TElement meta = child(u"meta");
    // An existing version attribute is kept as it is.
    if (!ReadAttribute(meta.Get(), u"version")) WriteAttribute(meta.Get(), u"version", u"256");
    return {root, meta};
  }

  // Only a document that parsed and has its structure replaces the tree's content;
  // the root and meta node objects stay and are bound to the new elements.
  void Adopt(const TDocument& loaded) {
    // PrepareStructure may add elements to the loaded document and may throw. It runs first, so a
    // failure leaves the current document in place.
    const auto [root, meta] = PrepareStructure(loaded);
    *document_ = loaded;
    // The casts hold because the constructor created both nodes as TXMLNameValueNode.
    std::static_pointer_cast<TXMLNameValueNode>(root_)->Rebind(root);
    std::static_pointer_cast<TXMLNameValueNode>(meta_)->Rebind(meta);
  }

  std::shared_ptr<TDocument> document_;
};

}  // namespace

INameValueTreePtr CreateXmlNameValueTree() { return std::make_shared<TXMLNameValueTree>(); }

}  // namespace quillora
