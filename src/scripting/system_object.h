#pragma once
// The system object scripts see as "objSys" (its members also as globals): typing text and
// keys, printing, including script files, sleeping, library calls and the run's parameters.
// Its members are C++ routines reached through the checked call frame; what they need of
// the system comes through TSystemServices.
#include <string>
#include <vector>

#include "input/key_sender.h"
#include "scripting/type_info.h"

namespace quillora {

class TSystemServices {
 public:
  virtual ~TSystemServices() = default;
  // Types the text into the focused window as the program's own input; a CR LF is one line break.
  virtual void SendText(const WideString& text) = 0;
  virtual IKeySender& Keys() = 0;
  virtual void DebugOutput(const WideString& text) = 0;
  virtual uint32_t TickCount() = 0;
  // A script file's text (UTF-16 string-list text: with or without a byte order mark).
  virtual WideString ReadScriptFile(const WideString& path) = 0;
  // Calls function of library with the arguments already of their declared types (a
  // declared variant takes any value); the library stays loaded until the current script ends.
  virtual TScriptVariant CallLibrary(const std::string& library, const std::string& function,
                                     const std::vector<TScriptVariant>& arguments,
                                     const std::vector<uint32_t>& declaredTypes, TVarType resultType) = 0;
};

// Raised by DllCall for the script.
class EScriptService : public Exception {
 public:
  using Exception::Exception;
};

class TScriptingObjectSystem {
 public:
  explicit TScriptingObjectSystem(TSystemServices& services) : services_(services) {}
  TSystemServices& Services() { return services_; }

  static const TScriptClass kClass;
  static constexpr char kItemName[] = "objSys";
  // Adds the object's description, with its members' routines, to the library.
  static const TTypeInfoObject& RegisterTypeInfo(TTypeInfoLib& lib);

 private:
  TSystemServices& services_;
};

// The value as text by its base type (references followed); with includeType the type's
// name and ":" come first ("Integer:5").
WideString VariantToString(const TVariantData& value, bool includeType);
// Items separated by the delimiter or by blanks; an item in double quotes may hold both.
std::vector<std::string> SplitDelimited(const std::string& text, char delimiter);
// DllCall's type names ("int", "string"...): the variant type, or 0xFFFF when unknown.
TVarType DllCallTypeOf(const std::string& name);
// A path relative to the including script's folder, unless it is absolute.
WideString IncludePath(const WideString& folder, const WideString& fileName);

}  // namespace quillora
