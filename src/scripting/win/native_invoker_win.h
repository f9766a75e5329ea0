#pragma once
// Calls a machine-code function with script values as its arguments: the plan checks and
// lays them out, a small thunk of this machine's convention makes the call.
#include <span>

#include "scripting/native_call_plan.h"

namespace quillora {

// Raises EParameterMismatch (nothing is called) when an argument does not fit its declared
// type; the function's own exceptions pass through. The caller vouches for the address and
// for the argument list matching the function.
void InvokeNative(std::span<const TVariantData* const> arguments, std::span<const uint32_t> declaredTypes,
                  int convention, const void* code, TVarType resultType, TScriptVariant* result);

// Runs a laid-out plan (of this machine's kind) and gives back the registers.
TNativeReturn RunNativeCall(const TNativeCallPlan& plan, const void* code);

}  // namespace quillora
