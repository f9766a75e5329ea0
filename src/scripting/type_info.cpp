/*
 * Implements the member descriptions. It stores and loads them in name-value tree nodes, finds
 * members, parameters and objects by case-insensitive name, and invokes functions and properties.
 * An Invoke builds a TCallFrame from the dispatch arguments, calls the routine or published
 * accessor, and converts the result to the declared type. Each object owns its functions and
 * properties and keeps Members in order of addition, so lookups scanning backwards find the last
 * one added. A library load appends objects first and only then resolves parents by name, so a
 * parent may come after its child in the node.
 */
#include "scripting/type_info.h"

#include "persistence/tree_access.h"
#include "scripting/call_frame.h"
#include "scripting/variant_stream.h"

namespace quillora {

namespace {

// Only ASCII letters fold; bytes above 127 compare exactly, so no locale's case rules take part.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The child is named only when a name is given; member and parameter children are left unnamed.
INameValueNodePtr NewChild(INameValueTree& tree, const INameValueNodePtr& parent, const std::string& name = {}) {
  INameValueNodePtr child = tree.CreateNode();
  if (!name.empty()) child->SetName(name);
  parent->AddNode(child);
  return child;
}

}  // namespace

// Names of different lengths never match; "SendText" and "sendtext" match, "Send" and "SendText"
// don't.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// "type" is written only when nonzero; LoadFromNode reads a missing "type" as 0, so the value
// survives a round trip.
void TTypeInfo::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  PutString(tree, node, "name", Name);
  PutWideString(tree, node, "help", Help);
  if (Type != 0) PutInt(tree, node, "type", static_cast<int32_t>(Type));
  PutInt(tree, node, "flags", static_cast<int32_t>(Flags));
}

// Missing pairs read as defaults: empty name and help, type and flags 0.
void TTypeInfo::LoadFromNode(INameValueTree&, const INameValueNodePtr& node) {
  Name = ReadString(node->FindPair("name"), "");
  Help = ReadWideString(node->FindPair("help"), u"");
  Type = static_cast<uint32_t>(ReadInt(node->FindPair("type"), 0));
  Flags = static_cast<uint32_t>(ReadInt(node->FindPair("flags"), 0));
}

void TTypeInfoParam::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  TTypeInfo::SaveToNode(tree, node);
  // A dispatch-typed default is not stored at all.
  if (DefaultValue.vt == kVtDispatch) return;
  std::vector<uint8_t> bytes;
  try {
    WriteVariantRecord(DefaultValue, bytes);
  } catch (const Exception&) {
    // A default without a stored form can't be kept; the parameter itself is.
    return;
  }
  // The encoded default goes in as the raw data of a child named "defvalue".
  INameValueNodePtr child = NewChild(tree, node, "defvalue");
  child->SetData(bytes.data(), bytes.size());
}

// Without a "defvalue" child, DefaultValue keeps what it had.
void TTypeInfoParam::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  TTypeInfo::LoadFromNode(tree, node);
  const INameValueNodePtr stored = node->FindNode("defvalue");
  if (!stored) return;
  const std::vector<uint8_t> bytes = DataOf(*stored);
  try {
    DefaultValue = ReadVariantRecord(bytes.data(), bytes.size());
  } catch (const Exception&) {
    // A damaged default leaves the one the parameter had.
  }
}

// The parameter takes the member's owner at this moment; AddFunction and AddProperty set it again
// once the member joins an object.
TTypeInfoParam& TTypeInfoParameted::AddParam(std::string name, uint32_t type, uint32_t flags, TScriptVariant defaultValue) {
  auto param = std::make_unique<TTypeInfoParam>(std::move(name), type, flags);
  param->DefaultValue = std::move(defaultValue);
  param->Owner = Owner;
  Params.push_back(std::move(param));
  return *Params.back();
}

// Scanning from the end makes a duplicate name resolve to the later parameter: with parameters a,
// b, A, FindParam("a") gives 2.
int TTypeInfoParameted::FindParam(std::string_view name) const {
  for (size_t i = Params.size(); i-- > 0;)
    if (SameName(Params[i]->Name, name)) return static_cast<int>(i);
  return -1;
}

// Each parameter gets its own unnamed child in order, so positions survive a round trip.
void TTypeInfoParameted::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  TTypeInfo::SaveToNode(tree, node);
  for (const auto& param : Params) param->SaveToNode(tree, NewChild(tree, node));
}

// Replaces the parameters; every child not named "defvalue" becomes a parameter, in node order.
void TTypeInfoParameted::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  TTypeInfo::LoadFromNode(tree, node);
  Params.clear();
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    const INameValueNodePtr child = node->GetNode(i);
    if (child->GetName() == "defvalue") continue;
    auto param = std::make_unique<TTypeInfoParam>();
    param->LoadFromNode(tree, child);
    param->Owner = Owner;
    Params.push_back(std::move(param));
  }
}

// The member's own kTiMainThread always wins; the object's kTiObjectMainThread applies unless the
// member sets kTiNotMainThread. For example, object flag set and member flags kTiNotMainThread
// gives false.
bool TTypeInfoMember::NeedsMainThread() const {
  return HasFlag(kTiMainThread) || (Owner && Owner->HasFlag(kTiObjectMainThread) && !HasFlag(kTiNotMainThread));
}

THResult TTypeInfoFunction::Invoke(const TInvocation& call) const {
  // A function is no property: assigning to it (objSys.SendText = 5) is refused.
  if (call.flags & (kDispatchPropertyPut | kDispatchPropertyPutRef)) return kDispEMemberNotFound;
  // Used when call.params is null, so Build always gets a list, here with zero arguments.
  static const TDispParams kNoArguments{nullptr, nullptr, 0, 0};
  TCallFrame frame;
  // When the arguments don't fit the parameters, Build's code goes back unchanged and the routine
  // never runs.
  const THResult built = TCallFrame::Build(*this, call.params ? *call.params : kNoArguments, true, frame, call.argErr);
  if (built != kSOk) return built;
  // Checked after the frame is built, so bad arguments are reported before a missing routine.
  if (!Routine) throw Exception("The function " + Name + " has no routine.");
  TScriptVariant result;
  // Anything the routine raises passes straight to the caller.
  Routine(call.instance, frame, result);
  if (call.result) {
    // Empty or variant declarations and empty results pass through as returned; otherwise the
    // result is converted to the declared base type, e.g. an Integer function's result becomes an
    // Integer.
    const auto base = static_cast<TVarType>(Type & kVtTypeMask);
    *call.result = (base == kVtEmpty || base == kVtVariant || result.IsEmpty()) ? std::move(result) : result.ConvertedTo(base);
  }
  return kSOk;
}

namespace {

// Unlike a function result, this conversion keeps the declared array flag, so an array declaration
// converts to an array of its base type.
TScriptVariant AsResultType(TScriptVariant value, uint32_t type) {
  const auto base = static_cast<TVarType>(type & kVtTypeMask);
  if (base == kVtEmpty || base == kVtVariant || value.IsEmpty()) return value;
  return value.ConvertedTo(static_cast<TVarType>(type & (kVtTypeMask | kVtArray)));
}

// Raises when there is no instance or no class in the instance's chain publishes the name; the
// message names the class when one is known.
const TScriptPublishedProperty& Published(const TTypeInfoProperty& property, const TInvocation& call) {
  const TScriptPublishedProperty* published = FindPublishedProperty(call.instanceClass, property.Name);
  if (!call.instance || !published) {
    throw Exception("Property " + property.Name + " is not published by " +
                    (call.instanceClass ? std::string(call.instanceClass->name) : std::string("the object")) + ".");
  }
  return *published;
}

}  // namespace

// Walks from the class up through its parents, so a subclass's property hides an ancestor's of the
// same name.
const TScriptPublishedProperty* FindPublishedProperty(const TScriptClass* cls, std::string_view name) {
  for (; cls; cls = cls->parent)
    for (const TScriptPublishedProperty& property : cls->published)
      if (SameName(property.name, name)) return &property;
  return nullptr;
}

THResult TTypeInfoProperty::Invoke(const TInvocation& call) const {
  static const TDispParams kNoArguments{nullptr, nullptr, 0, 0};
  // Named arguments count as positional: the assigned value (named DISPID_PROPERTYPUT by
  // the engines) comes first in the list, after the index arguments in call order.
  const TDispParams& params = call.params ? *call.params : kNoArguments;
  // A nonzero count with no array is refused before anything reads the array.
  if (params.cArgs > 0 && params.rgvarg == nullptr) return kDispEBadParamCount;
  TCallFrame frame;
  TScriptVariant result;
  if (call.flags & (kDispatchPropertyPut | kDispatchPropertyPutRef)) {
    // A routine write without a setter counts as read only, the same as None.
    if (WriteKind == TAccess::None || (WriteKind == TAccess::Routine && !Setter))
      throw Exception("Propery " + Name + " is read only.");
    if (WriteKind == TAccess::Published) {
      // A published property takes no index, so exactly one argument, the value, is allowed.
      if (params.cArgs != 1) return kDispEBadParamCount;
      const TScriptPublishedProperty& published = Published(*this, call);
      if (!published.set) throw Exception("Propery " + Name + " is read only.");
      TScriptVariant value = TScriptVariant::CopyOf(params.rgvarg[0]);
      const auto base = static_cast<TVarType>(published.type & kVtTypeMask);
      // Unless the published type is empty or variant, the value is converted to the full
      // published type, flags included.
      published.set(call.instance, base == kVtEmpty || base == kVtVariant ? std::move(value) : value.ConvertedTo(published.type));
      return kSOk;
    }
    // A routine write needs at least the value.
    if (params.cArgs == 0) return kDispEBadParamCount;
    // The indexes are everything after the value: with 3 arguments, the value is at 0 and the two
    // indexes are at 1 and 2.
    const TDispParams indexes{params.rgvarg + 1, nullptr, params.cArgs - 1, 0};
    const THResult built = TCallFrame::Build(*this, indexes, false, frame, call.argErr);
    if (built != kSOk) return built;
    const auto base = static_cast<TVarType>(Type & kVtTypeMask);
    TScriptVariant value = TScriptVariant::CopyOf(params.rgvarg[0]);
    // The value goes after the indexes, in the setter's parameter order.
    frame.AppendValue(base == kVtEmpty || base == kVtVariant ? std::move(value) : value.ConvertedTo(base));
    // Anything the setter puts in result is dropped.
    Setter(call.instance, frame, result);
    return kSOk;
  }
  // A call without a put flag is a read.
  if (ReadKind == TAccess::None || (ReadKind == TAccess::Routine && !Getter))
    throw Exception("Propery " + Name + " is write only.");
  if (ReadKind == TAccess::Published) {
    // A published read takes no arguments.
    if (params.cArgs != 0) return kDispEBadParamCount;
    const TScriptPublishedProperty& published = Published(*this, call);
    if (call.result) *call.result = AsResultType(published.get(call.instance), Type);
    return kSOk;
  }
  // For a routine read, all arguments are index parameters.
  const THResult built = TCallFrame::Build(*this, params, false, frame, call.argErr);
  if (built != kSOk) return built;
  Getter(call.instance, frame, result);
  if (call.result) *call.result = AsResultType(std::move(result), Type);
  return kSOk;
}

// Makes this object the owner of the function and its parameters. Functions owns the function, and
// Members gets a pointer to it.
TTypeInfoFunction& TTypeInfoObject::AddFunction(std::unique_ptr<TTypeInfoFunction> function) {
  function->Owner = this;
  for (auto& param : function->Params) param->Owner = this;
  Members.push_back(function.get());
  Functions.push_back(std::move(function));
  return *Functions.back();
}

// Builds a function from the name, type, flags and routine, then adds it like any other function.
TTypeInfoFunction& TTypeInfoObject::AddFunction(std::string name, uint32_t type, uint32_t flags, TMemberRoutine routine) {
  auto function = std::make_unique<TTypeInfoFunction>(std::move(name), type, flags);
  function->Routine = std::move(routine);
  return AddFunction(std::move(function));
}

// Same ownership steps as AddFunction, with Properties owning the property.
TTypeInfoProperty& TTypeInfoObject::AddProperty(std::unique_ptr<TTypeInfoProperty> property) {
  property->Owner = this;
  for (auto& param : property->Params) param->Owner = this;
  Members.push_back(property.get());
  Properties.push_back(std::move(property));
  return *Properties.back();
}

// Scans from the end, so a later member of the same name hides an earlier one, whether function or
// property.
const TTypeInfoMember* TTypeInfoObject::FindMember(std::string_view name) const {
  for (size_t i = Members.size(); i-- > 0;)
    if (SameName(Members[i]->Name, name)) return Members[i];
  return nullptr;
}

void TTypeInfoObject::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  TTypeInfo::SaveToNode(tree, node);
  // Each member child carries "memtype" (1 function, 2 property) before its own fields.
  auto saveMember = [&](const TTypeInfoMember& member) {
    INameValueNodePtr child = NewChild(tree, node);
    PutInt(tree, child, "memtype", member.MemberKind());
    member.SaveToNode(tree, child);
  };
  // All functions are written before all properties, whatever order Members had.
  for (const auto& function : Functions) saveMember(*function);
  for (const auto& property : Properties) saveMember(*property);
  PutString(tree, node, "instclsname", InstanceClassName);
  PutWideString(tree, node, "uses", Uses);
  PutWideString(tree, node, "unitname", UnitName);
  PutString(tree, node, "parent", ParentName);
}

// Appends to the existing members without clearing them; children with a missing or other
// "memtype" are skipped, and absent object pairs keep their current values.
void TTypeInfoObject::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  TTypeInfo::LoadFromNode(tree, node);
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    const INameValueNodePtr child = node->GetNode(i);
    const int32_t kind = ReadInt(child->FindPair("memtype"), 0);
    if (kind == 1) {
      auto function = std::make_unique<TTypeInfoFunction>();
      // The owner is set before loading so the loaded parameters get it too.
      function->Owner = this;
      function->LoadFromNode(tree, child);
      AddFunction(std::move(function));
    } else if (kind == 2) {
      auto property = std::make_unique<TTypeInfoProperty>();
      property->Owner = this;
      property->LoadFromNode(tree, child);
      AddProperty(std::move(property));
    }
  }
  InstanceClassName = ReadString(node->FindPair("instclsname"), InstanceClassName);
  Uses = ReadWideString(node->FindPair("uses"), Uses);
  UnitName = ReadWideString(node->FindPair("unitname"), UnitName);
  ParentName = ReadString(node->FindPair("parent"), ParentName);
}

// The back-link lets dispatchers reach the library's other objects.
TTypeInfoObject& TTypeInfoLib::AddObject(std::unique_ptr<TTypeInfoObject> object) {
  object->Lib = this;
  Objects.push_back(std::move(object));
  return *Objects.back();
}

// Distance counts the steps from cls up to the match, and the smallest wins. For C→B→A with
// objects for A and B, B at distance 1 beats A at 2. On a tie the earlier object stays.
const TTypeInfoObject* TTypeInfoLib::FindForClass(const TScriptClass& cls) const {
  const TTypeInfoObject* best = nullptr;
  int bestDistance = 0;
  for (const auto& object : Objects) {
    int distance = 0;
    for (const TScriptClass* c = &cls; c; c = c->parent, ++distance) {
      if (SameName(c->name, object->InstanceClassName)) {
        if (!best || distance < bestDistance) best = object.get(), bestDistance = distance;
        // Only the nearest match in the chain counts for each object.
        break;
      }
    }
  }
  return best;
}

// On a duplicate name, the last added object wins.
const TTypeInfoObject* TTypeInfoLib::FindObject(std::string_view name) const {
  for (size_t i = Objects.size(); i-- > 0;)
    if (SameName(Objects[i]->Name, name)) return Objects[i].get();
  return nullptr;
}

void TTypeInfoLib::SaveToNode(INameValueTree& tree, const INameValueNodePtr& node) const {
  for (const auto& object : Objects) object->SaveToNode(tree, NewChild(tree, node));
}

void TTypeInfoLib::LoadFromNode(INameValueTree& tree, const INameValueNodePtr& node) {
  for (size_t i = 0; i < node->NodeCount(); ++i) {
    auto object = std::make_unique<TTypeInfoObject>();
    object->LoadFromNode(tree, node->GetNode(i));
    AddObject(std::move(object));
  }
  // A ParentName with no matching object leaves Parent null; objects added before this load are
  // resolved again too.
  for (const auto& object : Objects) object->Parent = object->ParentName.empty() ? nullptr : FindObject(object->ParentName);
}

}  // namespace quillora
