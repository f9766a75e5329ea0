#include "scripting/win/system_services_win.h"

#include <array>
#include <cstring>
#include <utility>

#include "framework/win/wide_view.h"
#include "scripting/script_context.h"
#include "scripting/win/script_runner_win.h"

namespace quillora {

namespace {

using TWord = uintptr_t;
constexpr size_t kMostArguments = 12;

// A library function of n word-sized arguments, in the system's calling convention for
// library exports (stdcall on 32-bit, the one convention on 64-bit).
template <size_t... I>
TWord CallWords(FARPROC function, const TWord* words, std::index_sequence<I...>) {
  using TFunction = TWord(WINAPI*)(decltype((void)I, TWord())...);
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(function))(words[I]...);
}

template <size_t... N>
constexpr auto MakeCallers(std::index_sequence<N...>) {
  return std::array<TWord (*)(FARPROC, const TWord*), sizeof...(N)>{
      [](FARPROC f, const TWord* w) { return CallWords(f, w, std::make_index_sequence<N>()); }...};
}

TWord CallNative(FARPROC function, const std::vector<TWord>& words) {
  static constexpr auto kCallers = MakeCallers(std::make_index_sequence<kMostArguments + 1>());
  return kCallers[words.size()](function, words.data());
}

[[noreturn]] void NotYet(const std::string& what) {
  // Floating-point and by-value variant arguments need the native call invoker.
  throw EScriptService(what + " is not supported by DllCall yet.");
}

TWord WordOf(const TScriptVariant& value, size_t index) {
  switch (value.vt) {
    case kVtAnsiString: return reinterpret_cast<TWord>(value.ansiVal);
    case kVtBStr: return reinterpret_cast<TWord>(value.bstrVal);
    case kVtI8:
      if (sizeof(TWord) < 8) NotYet("A 64-bit integer argument on 32-bit Windows");
      return static_cast<TWord>(value.llVal);
    case kVtI2: case kVtI4: case kVtI1: case kVtBool: return static_cast<TWord>(static_cast<intptr_t>(value.AsInt64()));
    case kVtUI1: case kVtUI2: case kVtUI4: return static_cast<TWord>(value.AsInt64());
    default: NotYet("Parameter " + std::to_string(index) + " of type " + VariantTypeName(value.vt));
  }
}

TScriptVariant ResultOf(TWord word, TVarType type) {
  switch (type) {
    case kVtEmpty: return {};
    case kVtAnsiString: return TScriptVariant::Ansi(word ? reinterpret_cast<const char*>(word) : "");
    case kVtBStr: return TScriptVariant::Text(word ? FromWin(reinterpret_cast<const wchar_t*>(word)) : WideString());
    case kVtBool: return TScriptVariant::Bool((word & 0xFF) != 0);
    case kVtI8: return TScriptVariant::Int64(static_cast<int64_t>(static_cast<intptr_t>(word)));
    case kVtI2: case kVtI4: case kVtI1: case kVtUI1: case kVtUI2: case kVtUI4: {
      TScriptVariant value = TScriptVariant::OfType(type);
      std::memcpy(&value.llVal, &word, VariantValueSize(type));
      return value;
    }
    default: NotYet("The result type " + VariantTypeName(type));
  }
}

}  // namespace

void TSystemServicesWin::DebugOutput(const WideString& text) { OutputDebugStringW(AsWin(text)); }

WideString TSystemServicesWin::ReadScriptFile(const WideString& path) { return ReadScriptText(path); }

HMODULE LoadScriptLibrary(const std::string& name) {
  const WideString wide = AnsiToWide(name);
  const bool absolute = wide.size() > 2 && (wide[1] == u':' || (wide[0] == u'\\' && wide[1] == u'\\'));
  HMODULE module = nullptr;
  if (absolute) {
    module = LoadLibraryExW(AsWin(wide), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  } else if (wide.find_first_of(u"\\/") == WideString::npos) {
    // The system folder and the program's own folder; never the current folder.
    module = LoadLibraryExW(AsWin(wide), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  }
  if (!module) throw EScriptService("Dll " + name + " can't be found.");
  return module;
}

TScriptVariant TSystemServicesWin::CallLibrary(const std::string& library, const std::string& function,
                                               const std::vector<TScriptVariant>& arguments, TVarType resultType) {
  if (arguments.size() > kMostArguments) NotYet("A call with more than 12 arguments");
  std::vector<TWord> words;
  for (size_t i = 0; i < arguments.size(); ++i) words.push_back(WordOf(arguments[i], i));
  if (resultType != kVtEmpty) ResultOf(0, resultType);  // refuses a result type it can't give before calling
  HMODULE module = LoadScriptLibrary(library);
  // The library stays loaded until the script ends: what it returned may point into it.
  TScriptContext* script = TScriptContext::Current();
  if (script) {
    script->atEnd.push_back([module] { FreeLibrary(module); });
  }
  const FARPROC address = GetProcAddress(module, function.c_str());
  if (!address) {
    if (!script) FreeLibrary(module);
    throw EScriptService("Can't find function " + function);
  }
  const TWord word = CallNative(address, words);
  TScriptVariant result = ResultOf(word, resultType);
  if (!script) FreeLibrary(module);
  return result;
}

}  // namespace quillora
