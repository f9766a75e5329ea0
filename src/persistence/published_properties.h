#pragma once
// Objects persist their settings as "published properties": each class declares a table
// of named properties, its ancestors' first. The names, their order and their kinds are
// the stored format: SaveProperties writes one pair per property, LoadProperties reads
// them back onto the object's current values (a property without a pair keeps its value).
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "persistence/name_value_tree.h"

namespace quillora {

// A list of plain 32-bit values, stored as unnamed child nodes.
using TIntegerList = std::vector<int32_t>;

// Strings with an associated 32-bit value each.
struct TStringListItem {
  std::string Text;
  int32_t Object = 0;
  bool operator==(const TStringListItem&) const = default;
};
using TStringList = std::vector<TStringListItem>;

class TPersistent;
class TPropertyTable;

// What an object-valued property refers to; monostate when it refers to nothing.
using TObjectReference = std::variant<std::monostate, TIntegerList*, TStringList*, TPersistent*>;

// An object whose settings are its published properties.
class TPersistent {
 public:
  virtual ~TPersistent() = default;
  virtual const TPropertyTable& PublishedProperties() const = 0;
};

enum class TPropertyKind { Ordinal, WideChar, Float, String, WideString, Int64, Object };

struct TPublishedProperty {
  template <class V>
  struct Accessors {
    std::function<V(const TPersistent&)> Get;
    std::function<void(TPersistent&, const V&)> Set;
  };

  std::string Name;
  TPropertyKind Kind = TPropertyKind::Ordinal;
  // When set and false for an object, the property is neither written nor read.
  std::function<bool(const TPersistent&)> Stored;
  std::variant<Accessors<int32_t>, Accessors<char16_t>, Accessors<double>, Accessors<std::string>,
               Accessors<WideString>, Accessors<int64_t>, std::function<TObjectReference(TPersistent&)>>
      Access;

  bool IsStored(const TPersistent& object) const { return !Stored || Stored(object); }
};

class TPropertyTable {
 public:
  TPropertyTable() = default;
  const std::vector<TPublishedProperty>& Properties() const { return properties_; }
  const TPublishedProperty* Find(const std::string& name) const;

  // Declares the properties of class T after those of its ancestor's table.
  template <class T>
  class Builder;
  template <class T>
  static Builder<T> Of(const TPropertyTable* ancestor = nullptr);

 private:
  std::vector<TPublishedProperty> properties_;
};

template <class T>
class TPropertyTable::Builder {
 public:
  explicit Builder(const TPropertyTable* ancestor) {
    if (ancestor) table_ = *ancestor;
  }

  // Integers, characters, enumerations, Booleans and sets (as bit masks): stored as int32.
  template <class M>
    requires(std::is_integral_v<M> || std::is_enum_v<M>) && (!std::is_same_v<M, char16_t>) &&
            (!std::is_same_v<M, int64_t>)
  Builder& Ordinal(std::string name, M T::*member) {
    return Add<int32_t>(std::move(name), TPropertyKind::Ordinal,
                        [member](const T& o) { return static_cast<int32_t>(o.*member); },
                        [member](T& o, const int32_t& v) { o.*member = static_cast<M>(v); });
  }
  Builder& WideChar(std::string name, char16_t T::*member) { return Member(std::move(name), TPropertyKind::WideChar, member); }
  Builder& Float(std::string name, double T::*member) { return Member(std::move(name), TPropertyKind::Float, member); }
  Builder& String(std::string name, std::string T::*member) { return Member(std::move(name), TPropertyKind::String, member); }
  Builder& Wide(std::string name, WideString T::*member) { return Member(std::move(name), TPropertyKind::WideString, member); }
  Builder& Int64(std::string name, int64_t T::*member) { return Member(std::move(name), TPropertyKind::Int64, member); }
  template <class M>
    requires std::is_same_v<M, TIntegerList> || std::is_same_v<M, TStringList> || std::is_base_of_v<TPersistent, M>
  Builder& Object(std::string name, M T::*member) {
    return ObjectReference(std::move(name), [member](T& o) -> TObjectReference { return &(o.*member); });
  }
  // An object property that may refer to nothing (the reader returns monostate then).
  Builder& ObjectReference(std::string name, std::function<TObjectReference(T&)> reference) {
    TPublishedProperty property;
    property.Name = std::move(name);
    property.Kind = TPropertyKind::Object;
    property.Access = std::function<TObjectReference(TPersistent&)>(
        [reference = std::move(reference)](TPersistent& o) { return reference(static_cast<T&>(o)); });
    table_.properties_.push_back(std::move(property));
    return *this;
  }
  // Any kind through a getter and a setter.
  template <class V>
  Builder& Add(std::string name, TPropertyKind kind, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
    TPublishedProperty property;
    property.Name = std::move(name);
    property.Kind = kind;
    property.Access = TPublishedProperty::Accessors<V>{
        [get = std::move(get)](const TPersistent& o) { return get(static_cast<const T&>(o)); },
        [set = std::move(set)](TPersistent& o, const V& v) { set(static_cast<T&>(o), v); }};
    table_.properties_.push_back(std::move(property));
    return *this;
  }
  // Makes the last declared property conditional.
  Builder& StoredIf(std::function<bool(const T&)> stored) {
    table_.properties_.back().Stored = [stored = std::move(stored)](const TPersistent& o) {
      return stored(static_cast<const T&>(o));
    };
    return *this;
  }

  TPropertyTable Build() { return std::move(table_); }
  operator TPropertyTable() { return Build(); }

 private:
  template <class V>
  Builder& Member(std::string name, TPropertyKind kind, V T::*member) {
    return Add<V>(std::move(name), kind, [member](const T& o) { return o.*member; },
                  [member](T& o, const V& v) { o.*member = v; });
  }

  TPropertyTable table_;
};

template <class T>
TPropertyTable::Builder<T> TPropertyTable::Of(const TPropertyTable* ancestor) {
  return Builder<T>(ancestor);
}

void SaveProperties(TPersistent& object, INameValueTree& tree, const INameValueNodePtr& node);
void LoadProperties(TPersistent& object, INameValueTree& tree, const INameValueNodePtr& node);

// Numbers stored as text are written with a "." whatever the user's locale; reading
// takes "." or "," so that files written under either separator load.
std::string FormatStoredFloat(double value);
double ParseStoredFloat(const std::string& text);

}  // namespace quillora
