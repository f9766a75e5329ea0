/*
 * Saves and loads an object's published properties as pairs of a node. Each stored property
 * becomes a pair named after it: scalar kinds set the pair's value, while an object reference
 * becomes a child node under a unique name that the pair holds as its string, filled by SaveObject
 * with list items or, recursively, with the referenced object's own properties. Loading walks the
 * same property table, finds pairs by name and skips missing ones. Floats are kept as text:
 * written with to_chars and parsed accepting a comma or a dot.
 */
#include "persistence/published_properties.h"

#include <algorithm>
#include <charconv>

#include "framework/exception.h"
#include "persistence/tree_access.h"

namespace quillora {

namespace {

// Merges several lambdas into one visitor so std::visit can pick the one matching the held
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Spelled out for compilers without deduction for aggregates (clang 14, the fuzz build).
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// Integer lists become one child node per item holding the value; string lists add an "object"
// pair per item; persistent objects recurse into SaveProperties; an empty reference writes
// nothing.
void SaveObject(const TObjectReference& reference, INameValueTree& tree, const INameValueNodePtr& child) {
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](TIntegerList* list) {
                   for (int32_t value : *list) {
                     INameValueNodePtr item = tree.CreateNode();
                     item->SetInt(value);
                     child->AddNode(item);
                   }
                 },
                 [&](TStringList* list) {
                   for (const TStringListItem& entry : *list) {
                     INameValueNodePtr item = tree.CreateNode();
                     item->SetString(entry.Text);
                     PutInt(tree, item, "object", entry.Object);
                     child->AddNode(item);
                   }
                 },
                 [&](TPersistent* object) { SaveProperties(*object, tree, child); },
             },
             reference);
}

// Lists are cleared first, so loaded items replace the former ones; a string item without an
// "object" pair loads 0.
void LoadObject(const TObjectReference& reference, INameValueTree& tree, const INameValueNodePtr& child) {
  std::visit(Overloaded{
                 [](std::monostate) {},
                 [&](TIntegerList* list) {
                   list->clear();
                   for (size_t i = 0; i < child->NodeCount(); ++i) list->push_back(child->GetNode(i)->GetInt(0));
                 },
                 [&](TStringList* list) {
                   list->clear();
                   for (size_t i = 0; i < child->NodeCount(); ++i) {
                     const INameValueNodePtr item = child->GetNode(i);
                     list->push_back({item->GetString({}), ReadInt(item->FindPair("object"), 0)});
                   }
                 },
                 [&](TPersistent* object) { LoadProperties(*object, tree, child); },
             },
             reference);
}

}  // namespace

const TPublishedProperty* TPropertyTable::Find(const std::string& name) const {
  // Linear search; the first property of that name wins.
  for (const auto& property : properties_)
    if (property.Name == name) return &property;
  return nullptr;
}

void SaveProperties(TPersistent& object, INameValueTree& tree, const INameValueNodePtr& node) {
  for (const TPublishedProperty& property : object.PublishedProperties().Properties()) {
    if (!property.IsStored(object)) continue;
    INameValuePairPtr pair = tree.CreatePair(node);
    pair->SetName(property.Name);
    std::visit(Overloaded{
                   [&](const TPublishedProperty::Accessors<int32_t>& a) { pair->SetInt(a.Get(object)); },
                   [&](const TPublishedProperty::Accessors<char16_t>& a) { pair->SetInt(a.Get(object)); },
                   [&](const TPublishedProperty::Accessors<double>& a) { pair->SetString(FormatStoredFloat(a.Get(object))); },
                   [&](const TPublishedProperty::Accessors<std::string>& a) { pair->SetString(a.Get(object)); },
                   [&](const TPublishedProperty::Accessors<WideString>& a) { pair->SetWideString(a.Get(object)); },
                   [&](const TPublishedProperty::Accessors<int64_t>& a) { pair->SetInt64(a.Get(object)); },
                   [&](const std::function<TObjectReference(TPersistent&)>& reference) {
                     const TObjectReference target = reference(object);
                     // An empty reference creates no child node; the pair is still added below,
                     // without a value.
                     if (std::holds_alternative<std::monostate>(target)) return;
                     INameValueNodePtr child = tree.CreateNode();
                     const std::string childName = UniqueChildName(node, "_obj_");
                     child->SetName(childName);
                     // The pair records the child's name so LoadProperties can find the child
                     // again with FindNode.
                     pair->SetString(childName);
                     SaveObject(target, tree, child);
                     node->AddNode(child);
                   },
               },
               property.Access);
    node->AddPair(pair);
  }
}

void LoadProperties(TPersistent& object, INameValueTree& tree, const INameValueNodePtr& node) {
  for (const TPublishedProperty& property : object.PublishedProperties().Properties()) {
    if (!property.IsStored(object)) continue;
    const INameValuePairPtr pair = node->FindPair(property.Name);
    if (!pair) continue;
    std::visit(Overloaded{
                   [&](const TPublishedProperty::Accessors<int32_t>& a) { a.Set(object, pair->GetInt(0)); },
                   [&](const TPublishedProperty::Accessors<char16_t>& a) {
                     // Stored as an int and narrowed back to char16_t on load.
                     a.Set(object, static_cast<char16_t>(pair->GetInt(0)));
                   },
                   [&](const TPublishedProperty::Accessors<double>& a) {
                     try {
                       a.Set(object, ParseStoredFloat(pair->GetString("0.0")));
                     } catch (const Exception& error) {
                       // The property's name is put in front of the parse error, as in "Width:
                       // '1x' is not a valid floating point value.".
                       throw Exception(Utf8ToWide(property.Name) + u": " + error.Message());
                     }
                   },
                   [&](const TPublishedProperty::Accessors<std::string>& a) { a.Set(object, pair->GetString({})); },
                   [&](const TPublishedProperty::Accessors<WideString>& a) { a.Set(object, pair->GetWideString({})); },
                   [&](const TPublishedProperty::Accessors<int64_t>& a) { a.Set(object, pair->GetInt64(0)); },
                   [&](const std::function<TObjectReference(TPersistent&)>& reference) {
                     const INameValueNodePtr child = node->FindNode(pair->GetString({}));
                     // A missing child leaves the referenced object or list unchanged.
                     if (child) LoadObject(reference(object), tree, child);
                   },
               },
               property.Access);
  }
}

std::string FormatStoredFloat(double value) {
  char buffer[64];
  // to_chars gives the shortest text that reads back to the same double, always with a dot, so 0.1
  // is written "0.1"; 64 characters hold any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

double ParseStoredFloat(const std::string& text) {
  std::string normalized = text;
  // Commas become dots and leading spaces are skipped; a leading '+' is stepped over because
  // from_chars does not accept it. " +2,25" parses to 2.25.
  std::replace(normalized.begin(), normalized.end(), ',', '.');
  const size_t start = normalized.find_first_not_of(' ');
  const char* first = normalized.data() + (start == std::string::npos ? normalized.size() : start);
  const char* last = normalized.data() + normalized.size();
  if (first != last && *first == '+') ++first;
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  // Empty or all-space text and any trailing characters, a trailing space included, throw rather
  // than yielding a partial value.
  if (result.ec != std::errc() || result.ptr != last || first == last)
    throw Exception("'" + text + "' is not a valid floating point value.");
  return value;
}

}  // namespace quillora
