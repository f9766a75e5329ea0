#pragma once
// The dispatch view of one native instance through its description: names resolved to
// identifiers (given in the order names are first asked for), calls checked and run with
// their member's threading rules (the main thread, the process-wide call lock), errors
// turned into the text the script engine reports.
#include <functional>
#include <optional>
#include <mutex>
#include <vector>

#include "scripting/type_info.h"

namespace quillora {

// Hands a call from a script thread to the main thread while the script thread waits.
class IMainThreadHop {
 public:
  virtual bool OnMainThread() const = 0;
  // False when the calling thread can't hand calls over (it is no script thread); the
  // call's errors are raised again here.
  virtual bool RunOnMainThread(const std::function<void()>& call) = 0;

 protected:
  ~IMainThreadHop() = default;
};

// The process's hop; none means main-thread members can't be called from other threads.
void SetMainThreadHop(IMainThreadHop* hop);

class TTypeInfoDispInfoAllocator {
 public:
  explicit TTypeInfoDispInfoAllocator(int32_t base) : base_(base) { members_.reserve(10); }
  int32_t DispIDOf(const TTypeInfoMember& member);
  const TTypeInfoMember* MemberOf(int32_t id) const;

 private:
  int32_t base_;
  mutable std::mutex lock_;  // scripts on several threads resolve names at once
  std::vector<const TTypeInfoMember*> members_;
};

// What the engine reports for a failed call.
struct TExceptionText {
  std::string source;
  WideString description;
};

class TTypeInfoDispatch {
 public:
  TTypeInfoDispatch(void* instance, const TScriptClass* instanceClass, int32_t baseId, const TTypeInfoObject& description);

  // names[0] a member, further names its parameters; each name is a zero-ended UTF-16 text.
  THResult GetIDsOfNames(const char16_t* const* names, uint32_t count, int32_t* ids);
  // Errors of the member come back as DISP_E_EXCEPTION with the text in exception.
  THResult Invoke(int32_t id, uint16_t flags, const TDispParams* params, TScriptVariant* result, TExceptionText* exception,
                  uint32_t* argErr);

  const TTypeInfoObject& Description() const { return description_; }

 private:
  THResult Resolve(const TTypeInfoObject& description, const std::string& name, const char16_t* const* names,
                   uint32_t count, int32_t* ids);

  void* instance_;
  const TScriptClass* class_;
  const TTypeInfoObject& description_;
  TTypeInfoDispInfoAllocator allocator_;
};

// Runs a member with its threading rules.
THResult CallMember(const TTypeInfoMember& member, const TInvocation& call);

// A name as 8-bit text; none when a character is outside 8 bits or the name is too long.
std::optional<std::string> EightBitName(const char16_t* name);

}  // namespace quillora
