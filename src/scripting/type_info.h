#pragma once
// Descriptions of objects that scripts may call: their functions and properties, the
// parameters with types, defaults and flags, and the threading rules of each member. A
// member's routine is a C++ function that receives the checked argument frame. Descriptions
// can be stored in a node of a name-value tree.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/wide_string.h"
#include "persistence/name_value_tree.h"
#include "scripting/dispatch_codes.h"
#include "scripting/variant_value.h"

namespace quillora {

enum : uint32_t {
  kTiOptional = 0x0001,
  kTiByRef = 0x0002,
  kTiByRefAlso = 0x0004,
  kTiRest = 0x0010,
  kTiVirtual = 0x0020,
  kTiMainThread = 0x0040,
  kTiNotMainThread = 0x0080,
  kTiCallLock = 0x0100,
  kTiConvention2 = 0x0200,
  kTiConvention4 = 0x0400,
  kTiConvention8 = 0x0800,
  kTiObjectMainThread = 0x1000,
};

class TTypeInfoObject;
class TTypeInfoLib;
class TCallFrame;

// Names are 8-bit texts compared without regard to ASCII case.
bool SameName(std::string_view a, std::string_view b);

class TTypeInfo {
 public:
  TTypeInfo() = default;
  TTypeInfo(std::string name, uint32_t type, uint32_t flags) : Name(std::move(name)), Type(type), Flags(flags) {}
  virtual ~TTypeInfo() = default;
  TTypeInfo(const TTypeInfo&) = delete;
  TTypeInfo& operator=(const TTypeInfo&) = delete;

  bool HasFlag(uint32_t mask) const { return (Flags & mask) != 0; }
  // 0 for descriptions that are no member, 1 a function, 2 a property.
  virtual int MemberKind() const { return 0; }
  virtual void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const;
  virtual void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node);

  std::string Name;
  WideString Help;
  uint32_t Type = 0;  // a variant type word; 0 none
  uint32_t Flags = 0;
  TTypeInfoObject* Owner = nullptr;
};

class TTypeInfoParam : public TTypeInfo {
 public:
  using TTypeInfo::TTypeInfo;
  // A default that has no stored form is left out of the node.
  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const override;
  // A damaged "defvalue" leaves DefaultValue as it was.
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) override;

  TScriptVariant DefaultValue;
};

class TTypeInfoParameted : public TTypeInfo {
 public:
  using TTypeInfo::TTypeInfo;
  TTypeInfoParam& AddParam(std::string name, uint32_t type, uint32_t flags = 0, TScriptVariant defaultValue = {});
  // The zero-based index of the last parameter of that name, or -1.
  int FindParam(std::string_view name) const;
  size_t ParamCount() const { return Params.size(); }
  const TTypeInfoParam& Param(size_t index) const { return *Params[index]; }
  // The last parameter gathers all further positional arguments.
  bool HasRest() const { return !Params.empty() && Params.back()->HasFlag(kTiRest); }
  size_t FixedCount() const { return HasRest() ? Params.size() - 1 : Params.size(); }

  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const override;
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) override;

  std::vector<std::unique_ptr<TTypeInfoParam>> Params;
};

// A property a native class publishes by name: its value type and its accessors. Without
// a setter it is read only.
struct TScriptPublishedProperty {
  const char* name;
  TVarType type;
  TScriptVariant (*get)(const void* instance);
  void (*set)(void* instance, const TScriptVariant& value);
};

// A native class as descriptions see it: its name, its parent and the properties it publishes.
struct TScriptClass {
  const char* name;
  const TScriptClass* parent;
  std::span<const TScriptPublishedProperty> published = {};
};

// The property of that name the class or its nearest ancestor publishes, or none.
const TScriptPublishedProperty* FindPublishedProperty(const TScriptClass* cls, std::string_view name);

// What one call of a member gets: the instance, the dispatch flags and arguments, where the
// result goes. The frame is built for this call alone.
struct TInvocation {
  void* instance = nullptr;
  const TScriptClass* instanceClass = nullptr;  // where published properties are looked up
  uint16_t flags = kDispatchMethod;
  const TDispParams* params = nullptr;
  TScriptVariant* result = nullptr;
  uint32_t* argErr = nullptr;
};

class TTypeInfoMember : public TTypeInfoParameted {
 public:
  using TTypeInfoParameted::TTypeInfoParameted;
  // Raises for errors meant for the script (they become its exception text).
  virtual THResult Invoke(const TInvocation& call) const = 0;
  // Whether the member must run on the main thread.
  bool NeedsMainThread() const;
};

// The C++ routine behind a function: the instance, the checked frame, the result to set.
using TMemberRoutine = std::function<void(void* instance, const TCallFrame& frame, TScriptVariant& result)>;

class TTypeInfoFunction : public TTypeInfoMember {
 public:
  using TTypeInfoMember::TTypeInfoMember;
  int MemberKind() const override { return 1; }
  THResult Invoke(const TInvocation& call) const override;

  TMemberRoutine Routine;
};

class TTypeInfoProperty : public TTypeInfoMember {
 public:
  // None: the access is refused; Published: the instance's published property of the same
  // name; Routine: the getter or setter.
  enum class TAccess : uint8_t { None = 0, Published = 1, Routine = 2 };
  using TTypeInfoMember::TTypeInfoMember;
  int MemberKind() const override { return 2; }
  THResult Invoke(const TInvocation& call) const override;

  TAccess ReadKind = TAccess::None;
  TAccess WriteKind = TAccess::None;
  // The getter gets the property's parameters; the setter those and then the value.
  TMemberRoutine Getter;
  TMemberRoutine Setter;
};

class TTypeInfoObject : public TTypeInfo {
 public:
  using TTypeInfo::TTypeInfo;
  TTypeInfoFunction& AddFunction(std::unique_ptr<TTypeInfoFunction> function);
  TTypeInfoProperty& AddProperty(std::unique_ptr<TTypeInfoProperty> property);
  TTypeInfoFunction& AddFunction(std::string name, uint32_t type, uint32_t flags, TMemberRoutine routine);
  // The last added member of that name, or none.
  const TTypeInfoMember* FindMember(std::string_view name) const;

  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const override;
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) override;

  std::vector<std::unique_ptr<TTypeInfoFunction>> Functions;
  std::vector<std::unique_ptr<TTypeInfoProperty>> Properties;
  std::vector<TTypeInfoMember*> Members;  // in order of addition
  std::string InstanceClassName;
  WideString Uses;
  WideString UnitName;
  std::string ParentName;
  const TTypeInfoObject* Parent = nullptr;
  TTypeInfoLib* Lib = nullptr;
};


class TTypeInfoLib {
 public:
  TTypeInfoObject& AddObject(std::unique_ptr<TTypeInfoObject> object);
  // The object whose InstanceClassName is the class or its nearest ancestor; none else.
  const TTypeInfoObject* FindForClass(const TScriptClass& cls) const;
  const TTypeInfoObject* FindObject(std::string_view name) const;
  void SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const;
  // Appends the node's objects, then resolves every object's parent by name.
  void LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node);

  std::vector<std::unique_ptr<TTypeInfoObject>> Objects;
};

}  // namespace quillora
