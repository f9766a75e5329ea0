#pragma once
// What the system object does on Windows: typing as the program's own input, the debugger
// output, script files and library calls.
#include "input/keystrokes_win.h"
#include "scripting/system_object.h"

namespace quillora {

class TSystemServicesWin final : public TSystemServices {
 public:
  void SendText(const WideString& text) override { sender_.SendText(text, true); }
  IKeySender& Keys() override { return sender_; }
  void DebugOutput(const WideString& text) override;
  uint32_t TickCount() override { return GetTickCount(); }
  WideString ReadScriptFile(const WideString& path) override;
  TScriptVariant CallLibrary(const std::string& library, const std::string& function,
                             const std::vector<TScriptVariant>& arguments, const std::vector<uint32_t>& declaredTypes,
                             TVarType resultType) override;

 private:
  TKeystrokeSender sender_;
};

// Loads a library from the system's safe places only (never the current folder); raises
// "Dll %s can't be found." otherwise.
HMODULE LoadScriptLibrary(const std::string& name);

}  // namespace quillora
