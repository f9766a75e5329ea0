/*
 * Serves the Windows side of the script system object: debugger output, reading script files, and
 * calling an exported function of a library with script values. A library call loads the library
 * by absolute path or by bare name, looks up the function, and hands pointers to the arguments to
 * the native invoker with the cdecl convention. When a script context is current, the library
 * stays loaded until that script ends; otherwise it is freed when the call returns.
 */
#include "scripting/win/system_services_win.h"

#include "framework/win/wide_view.h"
#include "scripting/script_context.h"
#include "scripting/win/native_invoker_win.h"
#include "scripting/win/script_runner_win.h"

namespace quillora {

void TSystemServicesWin::DebugOutput(const WideString& text) { OutputDebugStringW(AsWin(text)); }

WideString TSystemServicesWin::ReadScriptFile(const WideString& path) { return ReadScriptText(path); }

HMODULE LoadScriptLibrary(const std::string& name) {
  const WideString wide = AnsiToWide(name);
  // The size above two makes indexing [1] valid; "C:\x.dll" counts as absolute by its colon and
  // "\\host\x.dll" by its two leading backslashes.
  const bool absolute = wide.size() > 2 && (wide[1] == u':' || (wide[0] == u'\\' && wide[1] == u'\\'));
  HMODULE module = nullptr;
  if (absolute) {
    module = LoadLibraryExW(AsWin(wide), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  } else if (wide.find_first_of(u"\\/") == WideString::npos) {
    // The system folder and the program's own folder; never the current folder.
    module = LoadLibraryExW(AsWin(wide), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  }
  // A relative name with a separator, such as "sub\x.dll", reaches here with no module and raises
  // the same error as a failed load.
  if (!module) throw EScriptService("Dll " + name + " can't be found.");
  return module;
}

TScriptVariant TSystemServicesWin::CallLibrary(const std::string& library, const std::string& function,
                                               const std::vector<TScriptVariant>& arguments,
                                               const std::vector<uint32_t>& declaredTypes, TVarType resultType) {
  HMODULE module = LoadScriptLibrary(library);
  // The library stays loaded until the script ends: what it returned may point into it.
  TScriptContext* script = TScriptContext::Current();
  if (script) {
    // Freeing is queued on the script's end actions, so it happens once per call when the script
    // ends.
    script->atEnd.push_back([module] { FreeLibrary(module); });
  }
  struct TUnload {
    HMODULE module;
    ~TUnload() {
      if (module) FreeLibrary(module);
    }
  } unload{script ? nullptr : module};
  const FARPROC address = GetProcAddress(module, function.c_str());
  if (!address) throw EScriptService("Can't find function " + function);
  std::vector<const TVariantData*> pointers;
  pointers.reserve(arguments.size());
  // The pointers refer to the caller's arguments, which outlive the native call.
  for (const TScriptVariant& argument : arguments) pointers.push_back(&argument);
  TScriptVariant result;
  try {
    InvokeNative(pointers, declaredTypes, kCallCdecl, reinterpret_cast<const void*>(address), resultType, &result);
  } catch (const EParameterMismatch& error) {
    throw EScriptService(error.Message());
  }
  return result;
}

}  // namespace quillora
