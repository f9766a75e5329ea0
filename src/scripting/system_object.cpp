/*
 * Registers the scripting system object's members in a type library. Each member routine is
 * wrapped so that it first raises when its script was asked to stop, and it carries its parameters
 * and help text. Members reach the host through the object's Services(), and the running script
 * through the thread's current context: its errors, parameters, folder, evaluator and stop
 * request. DllCall parses a "function@library" spec and a ';'-separated list of type names,
 * converts each value to its declared type, and hands them to Services().CallLibrary.
 */
#include "scripting/system_object.h"

#include <cctype>

#include "input/key_sequence.h"
#include "scripting/call_frame.h"
#include "scripting/call_lock.h"
#include "scripting/native_call_plan.h"
#include "scripting/script_context.h"

namespace quillora {

const TScriptClass TScriptingObjectSystem::kClass{"TScriptingObjectSystem", nullptr};

namespace {

constexpr uint32_t kParamFlag8 = 8;  // carried by the description, no effect

// Member routines receive the instance as an untyped pointer; a null pointer raises instead of
// being dereferenced.
TScriptingObjectSystem& Self(void* instance) {
  if (!instance) throw Exception("The system object is missing.");
  return *static_cast<TScriptingObjectSystem*>(instance);
}

// Every member first looks whether the script it works for was asked to stop.
void CheckStopped() {
  if (TScriptContext* context = TScriptContext::Current()) context->Cancel().Check();
}

// Values are separated by single spaces; with includeType, each value reads as its type name, a
// colon and its text.
WideString JoinValues(const std::vector<TScriptVariant>& values, bool includeType) {
  WideString joined;
  for (const TScriptVariant& value : values) {
    if (!joined.empty()) joined += u' ';
    joined += VariantToString(value, includeType);
  }
  return joined;
}

// Wraps the routine so that a stop request is honoured before any member body runs, then adds the
// parameters in order. When params is given, it collects pointers to them so the caller can set
// their help text afterwards.
void AddMember(TTypeInfoObject& object, const char* name, uint32_t flags, uint32_t type,
               std::vector<TTypeInfoParam*>* params, TMemberRoutine routine,
               std::initializer_list<std::tuple<const char*, uint32_t, uint32_t>> paramList) {
  auto& function = object.AddFunction(name, type, flags, [routine = std::move(routine)](void* self, const TCallFrame& frame, TScriptVariant& result) {
    CheckStopped();
    routine(self, frame, result);
  });
  for (const auto& [paramName, paramType, paramFlags] : paramList) {
    TTypeInfoParam& param = function.AddParam(paramName, paramType, paramFlags);
    if (params) params->push_back(&param);
  }
}

// Argument 0 is the spec, 1 the result type name and 2 the parameter type names; the remaining
// arguments are the values. Too few values raise, and values beyond the declared types are
// ignored. Each value is converted to its declared type, except that a variant passes unchanged.
TScriptVariant DllCall(TScriptingObjectSystem& system, const TCallFrame& frame) {
  const std::string functionSpec = WideToAnsi(frame.Arg(0).AsText());
  const std::vector<std::string> parts = SplitDelimited(functionSpec, '@');
  if (parts.size() != 2) throw EScriptService("DllFunction must be function@dllname.");
  const std::vector<std::string> typeNames = SplitDelimited(WideToAnsi(frame.Arg(2).AsText()), ';');
  const std::vector<TScriptVariant>& given = frame.Rest();
  if (given.size() < typeNames.size()) throw EScriptService("Parameter count mismatch.");
  // The arguments are laid out on the script thread's stack: their number is bounded.
  if (typeNames.size() > kMostNativeArguments)
    throw EScriptService("DllCall takes at most " + std::to_string(kMostNativeArguments) + " parameters, not " +
                         std::to_string(typeNames.size()) + ".");
  std::vector<TScriptVariant> arguments;
  std::vector<uint32_t> declared;
  for (size_t i = 0; i < typeNames.size(); ++i) {
    const TVarType type = DllCallTypeOf(typeNames[i]);
    if (type == 0xFFFF) throw EScriptService("Parameter " + std::to_string(i) + " type mismatch.");
    declared.push_back(type);
    try {
      arguments.push_back(type == kVtVariant ? given[i] : given[i].ConvertedTo(type));
    } catch (const ETypeMismatch& error) {
      throw EScriptService("Parameter " + std::to_string(i) + " type mismatch.");
    }
  }
  const std::string resultName = WideToAnsi(frame.Arg(1).AsText());
  TVarType resultType = kVtEmpty;
  // A result name that is empty or only spaces and tabs means there is no result, so the type
  // stays empty.
  if (resultName.find_first_not_of(" \t") != std::string::npos) {
    resultType = DllCallTypeOf(resultName);
    if (resultType == 0xFFFF) throw EScriptService("Result type mismatch.");
  }
  return system.Services().CallLibrary(parts[1], parts[0], arguments, declared, resultType);
}

}  // namespace

// Works on a copy of the source. Integer and boolean kinds print as 64-bit integers, single,
// double and date as general numbers, and strings as they are. Any other kind gives empty text,
// which is still prefixed with its type name when includeType is set.
WideString VariantToString(const TVariantData& source, bool includeType) {
  const TScriptVariant value = TScriptVariant::CopyOf(source);
  WideString text;
  switch (value.vt) {
    case kVtI2: case kVtI4: case kVtBool: case kVtI1: case kVtUI1: case kVtUI2: case kVtUI4: case kVtI8:
      text = Utf8ToWide(std::to_string(value.AsInt64()));
      break;
    case kVtR4: text = FormatGeneralNumber(value.fltVal); break;
    case kVtR8: case kVtDate: text = FormatGeneralNumber(value.dblVal); break;
    case kVtBStr: text = value.AsText(); break;
    default: break;
  }
  if (includeType) return Utf8ToWide(VariantTypeName(value.vt)) + u":" + text;
  return text;
}

// Skips blanks (any char up to space) around items. A quoted item runs to its closing quote, with
// a doubled quote kept as one, and then takes any unquoted chars up to a blank or the delimiter.
// Two delimiters in a row give an empty item; blank text gives no items. Example: a; "b""c" ;
// gives a, b"c and an empty item.
std::vector<std::string> SplitDelimited(const std::string& text, char delimiter) {
  std::vector<std::string> items;
  size_t i = 0;
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i >= text.size()) break;
    std::string item;
    if (text[i] == '"') {
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            item += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
      while (i < text.size() && !blank(text[i]) && text[i] != delimiter) item += text[i++];
    } else {
      while (i < text.size() && !blank(text[i]) && text[i] != delimiter) item += text[i++];
    }
    items.push_back(item);
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && text[i] == delimiter) {
      ++i;
      // A delimiter at the very end leaves an empty last item.
      size_t j = i;
      while (j < text.size() && blank(text[j])) ++j;
      if (j >= text.size()) items.emplace_back();
    }
  }
  return items;
}

// Trims spaces and tabs, lower-cases the name and looks it up in the table, so "  Int64 " gives
// kVtI8. A blank or unknown name gives 0xFFFF, which the callers test for.
TVarType DllCallTypeOf(const std::string& name) {
  static const std::pair<const char*, TVarType> kTypes[] = {
      {"short", kVtI2},   {"int", kVtI4},        {"single", kVtR4},     {"double", kVtR8},  {"currency", kVtCurrency},
      {"date", kVtDate},  {"string", kVtAnsiString}, {"widestring", kVtBStr}, {"boolean", kVtBool},
      {"variant", kVtVariant}, {"char", kVtI1}, {"byte", kVtUI1},      {"word", kVtUI2},   {"longword", kVtUI4},
      {"int64", kVtI8}};
  const size_t begin = name.find_first_not_of(" \t");
  if (begin == std::string::npos) return 0xFFFF;
  std::string trimmed = name.substr(begin, name.find_last_not_of(" \t") - begin + 1);
  for (char& c : trimmed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [typeName, type] : kTypes)
    if (trimmed == typeName) return type;
  return 0xFFFF;
}

// A name that starts with a slash or backslash, or has a colon at index 1, is used as it is.
// Otherwise it is joined to the folder with one backslash: folder "lib" with "a.js" gives
// "lib\a.js", and folder "lib\" gives the same.
WideString IncludePath(const WideString& folder, const WideString& fileName) {
  const bool absolute = (!fileName.empty() && (fileName[0] == u'\\' || fileName[0] == u'/')) ||
                        (fileName.size() >= 2 && fileName[1] == u':');
  if (absolute || folder.empty()) return fileName;
  const char16_t last = folder.back();
  return (last == u'\\' || last == u'/') ? folder + fileName : folder + u"\\" + fileName;
}

const TTypeInfoObject& TScriptingObjectSystem::RegisterTypeInfo(TTypeInfoLib& lib) {
  auto object = std::make_unique<TTypeInfoObject>(kClass.name, 0, 0);
  object->InstanceClassName = kClass.name;
  TTypeInfoObject& o = *object;

  AddMember(o, "Test", kTiMainThread, kVtI4, nullptr, [](void* self, const TCallFrame&, TScriptVariant& result) {
    // The host's tick count is truncated to a signed 32-bit value.
    result = TScriptVariant::Int(static_cast<int32_t>(Self(self).Services().TickCount()));
  }, {});
  std::vector<TTypeInfoParam*> sendParams;
  AddMember(o, "SendText", kTiCallLock, 0, &sendParams, [](void* self, const TCallFrame& frame, TScriptVariant&) {
    Self(self).Services().SendText(frame.Arg(0).AsText());
  }, {{"Text", kVtBStr, kParamFlag8}});
  // Functions.back() is the member just added, and sendParams holds its Text parameter, collected
  // so that it can get help text here.
  o.Functions.back()->Help = u"Send text string by simulate keyboard pressing.";
  sendParams[0]->Help = u"The text string is to be sent.";
  AddMember(o, "SendKey", kTiCallLock, 0, nullptr, [](void* self, const TCallFrame& frame, TScriptVariant&) {
    TSendKeyParser parser;
    // A key sequence that doesn't parse raises the parser's message before any key is sent.
    if (!parser.Parse(frame.Arg(0).AsText())) throw Exception(parser.ErrorMessage());
    parser.SendAll(Self(self).Services().Keys());
  }, {{"Keys", kVtBStr, kParamFlag8}});
  AddMember(o, "DebugPrint", kTiCallLock, 0, nullptr, [](void* self, const TCallFrame& frame, TScriptVariant&) {
    Self(self).Services().DebugOutput(JoinValues(frame.Rest(), true));
  }, {{"Msgs", kVtVariant, kTiRest}});
  AddMember(o, "Println", kTiCallLock, 0, nullptr, [](void*, const TCallFrame& frame, TScriptVariant&) {
    // Printed lines become Message entries of the running script, which HasErrors doesn't count as
    // errors.
    CurrentScript().Errors().Add(JoinValues(frame.Rest(), false), -1, -1, TScriptErrorKind::Message);
  }, {{"Msgs", kVtVariant, kTiRest}});
  AddMember(o, "VariantToString", 0, kVtBStr, nullptr, [](void*, const TCallFrame& frame, TScriptVariant& result) {
    result = TScriptVariant::Text(VariantToString(frame.Arg(0), frame.Arg(1).AsBool()));
  }, {{"V", kVtVariant, 0}, {"IncludeType", kVtBool, kTiOptional}});
  // Params[1] is IncludeType, so a call with one argument gets false.
  o.Functions.back()->Params[1]->DefaultValue = TScriptVariant::Bool(false);
  AddMember(o, "Include", kTiCallLock, 0, nullptr, [](void* self, const TCallFrame& frame, TScriptVariant&) {
    TScriptContext& script = CurrentScript();
    if (!script.evaluate) return;  // an engine that can't run more text ignores it
    // A relative name resolves against the folder of the script that includes it.
    const WideString path = IncludePath(script.folder, frame.Arg(0).AsText());
    script.evaluate(Self(self).Services().ReadScriptFile(path));
  }, {{"AFileName", kVtBStr, kParamFlag8}});
  AddMember(o, "Sleep", kTiCallLock, 0, nullptr, [](void*, const TCallFrame& frame, TScriptVariant&) {
    TScriptCancel& cancel = CurrentScript().Cancel();
    // Other scripts go on while this one sleeps; a stop request ends the sleep at once.
    TCallLockReleased released;
    cancel.Sleep(frame.Arg(0).AsInt());
  }, {{"Milliseconds", kVtI4, 0}});
  AddMember(o, "DllCall", kTiCallLock, kVtVariant, nullptr, [](void* self, const TCallFrame& frame, TScriptVariant& result) {
    result = DllCall(Self(self), frame);
  }, {{"AFunction", kVtBStr, 0}, {"AReturnType", kVtBStr, 0}, {"ATypes", kVtBStr, 0}, {"AParams", kVtVariant, kTiRest}});

  auto params = std::make_unique<TTypeInfoProperty>("Params", kVtBStr, kTiMainThread);
  // The default Index is -1, held as a one-byte signed value; Param treats any negative index as
  // the whole trimmed text.
  TScriptVariant minusOne;
  minusOne.vt = kVtI1;
  minusOne.cVal = -1;
  params->AddParam("Index", kVtI4, kTiOptional, std::move(minusOne));
  params->ReadKind = TTypeInfoProperty::TAccess::Routine;
  params->Getter = [](void*, const TCallFrame& frame, TScriptVariant& result) {
    // This getter isn't built by AddMember, so it tests the stop request itself.
    CheckStopped();
    TScriptContext* script = TScriptContext::Current();
    if (!script) throw Exception("Params works only for a running script.");
    result = TScriptVariant::Text(script->Param(frame.Arg(0).AsInt()));
  };
  o.AddProperty(std::move(params));
  return lib.AddObject(std::move(object));
}

}  // namespace quillora
