#pragma once
// How one call of a machine-code function is laid out. Each argument is checked against the
// declared type of its parameter (converted where the declared type asks for it), then placed
// in registers and stack words by the 32-bit x86 conventions or in the slots of the x64
// convention; after the call the returned registers become the result value. A plan only
// computes: the thunks that execute it live on the Windows side.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "scripting/variant_value.h"

namespace quillora {

// The conventions callers name by number. 1: the register convention (EAX, EDX, ECX, then the
// stack left to right). 2 and 4: everything on the stack right to left; they are handled
// alike because the stack pointer is restored after every call (cdecl and stdcall both
// work). 8: like 4, with the result written through a trailing pointer parameter.
enum TCallConvention : int { kCallRegister = 1, kCallCdecl = 2, kCallStdcall = 4, kCallResultPointer = 8 };

// The machine a plan lays the call out for. On x64 there is one convention: four register
// slots (integer and floating-point registers by position), then the stack.
enum class TNativeAbi { X86, X64 };
#if defined(__x86_64__) || defined(_M_X64)
inline constexpr TNativeAbi kHostAbi = TNativeAbi::X64;
#else
inline constexpr TNativeAbi kHostAbi = TNativeAbi::X86;
#endif

// A script can't ask for more arguments than this: the argument area lives on the stack.
inline constexpr size_t kMostNativeArguments = 1024;

// What a passed value of one base type does where another is declared: '=' used unchanged,
// 'c' converted to the declared type, 'x' refused.
char VariantCompatibility(TVarType passedBase, TVarType declaredBase);

// An argument that doesn't fit its declared type; nothing has been called.
class EParameterMismatch : public Exception {
 public:
  EParameterMismatch(size_t index, uint32_t declared, TVarType passed);
};

// What a function handed back: EDX:EAX (x86) or RAX (x64); XMM0's bits (x64); the value taken
// off the x87 stack when the call left one there (both thunks look after every call).
struct TNativeReturn {
  uint64_t integer = 0;
  uint64_t xmm0 = 0;
  double x87 = 0;
  bool x87Popped = false;
};

class TNativeCallPlan {
 public:
  // Checks and places every argument; raises EParameterMismatch (or, past the argument limit,
  // Exception) before anything is touched. The result, when given and a result type is set,
  // is emptied so that the callee may write into it.
  TNativeCallPlan(TNativeAbi abi, std::span<const TVariantData* const> arguments, std::span<const uint32_t> declaredTypes,
                  int convention, TVarType resultType, TScriptVariant* result);
  // The hidden and trailing result parameters point into the plan.
  TNativeCallPlan(const TNativeCallPlan&) = delete;
  TNativeCallPlan& operator=(const TNativeCallPlan&) = delete;
  ~TNativeCallPlan();

  TNativeAbi Abi() const { return abi_; }
  // x86: the values for EAX, EDX, ECX (the first RegisterCount() are set) and the stack words,
  // lowest address first.
  const std::array<uint32_t, 3>& Registers() const { return registers_; }
  size_t RegisterCount() const { return registerCount_; }
  std::span<const uint32_t> StackWords() const { return stackWords_; }
  // x64: RCX/XMM0, RDX/XMM1, R8/XMM2, R9/XMM3, then the stack slots upwards; at least four.
  std::span<const uint64_t> Slots() const { return slots_; }

  // Turns what the function returned into the result variant (when there is one).
  void StoreResult(const TNativeReturn& returned);

 private:
  struct TPlaced {
    enum class TKind { Word, TwoWords, Single, VariantCopy } kind;
    uint64_t value;             // the data (or address) to place
    const TVariantData* copy;   // VariantCopy: the 16 bytes to lay on the x86 stack
  };
  TPlaced PlaceArgument(size_t index, const TVariantData& passed, uint32_t declared);
  void Add(const TPlaced& placed);
  uint64_t AddressOf(const void* p) const;
  void Finish();

  TNativeAbi abi_;
  int convention_;
  TVarType resultType_;
  TScriptVariant* result_;
  std::array<uint32_t, 3> registers_{};
  size_t registerCount_ = 0;
  std::vector<uint32_t> pushed_;      // x86, in push order (reversed into stackWords_)
  std::vector<uint32_t> stackWords_;
  std::vector<uint64_t> slots_;
  // Converted arguments and plain copies of variants, alive until the call returns; room for
  // one per argument is made on first use, so their addresses never move.
  TScriptVariant& KeepTemporary(TScriptVariant value);
  TVariantData& KeepCopy(const TVariantData& value);
  size_t count_ = 0;
  std::vector<TScriptVariant> temporaries_;
  std::vector<TVariantData> copies_;
  TVariantData scratch_{};                  // receives a variant result nobody asked for
  char16_t* hiddenString_ = nullptr;        // the register convention's hidden string result
  char* hiddenAnsi_ = nullptr;
};

}  // namespace quillora
