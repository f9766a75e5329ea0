#include "scripting/native_call_plan.h"

#include <cmath>
#include <cstring>

namespace quillora {

namespace {

// Rows: the passed value's base type; columns: the declared base type; both 0..20.
constexpr const char* kCompatibility[21] = {
    // declared: 0..20 left to right
    "=xxxxxxxxxxxcxxxxxxxx",  // 0
    "x=xxxxxxxxxxcxxxxxxxx",  // 1
    "xx=ccccccxxccxcxccccc",  // 2
    "xx==cccccxxccxcxccccc",  // 3
    "xxcc=ccccxxccxcxccccc",  // 4
    "xxccc=c=cxxccxcxccccc",  // 5
    "xxcccc=ccxxccxcxccccc",  // 6
    "xxccc=c=cxxccxcxccccc",  // 7
    "xxcccccc=xxccxcxccccc",  // 8
    "xxxxxxxxx=xxc=xxxxxxx",  // 9
    "xxxxxxxxxx=xcxxxxxxxx",  // 10
    "xxccxxxxcxx=cxcxccccc",  // 11
    "cccccccccccc=cccccccc",  // 12
    "xxxxxxxxxxxxc=xxxxxxx",  // 13
    "xxcccccccxxccx=xccccc",  // 14
    "xxxxxxxxxxxxcxx=xxxxx",  // 15
    "xxcccccccxxccxcx==ccc",  // 16
    "xxcccccccxxccxcx==ccc",  // 17
    "xx=ccccccxxccxcx===cc",  // 18
    "xx==cccccxxccxcx====c",  // 19
    "xx==cccccxxccxcx=====",  // 20
};

bool TwoWordType(TVarType base) {
  // A date is a double: it travels like one.
  return base == kVtR8 || base == kVtCurrency || base == kVtI8 || base == kVtDate || base == kVtUI8;
}

// The low `size` bytes of a value's data, the rest zero.
uint64_t DataOf(const void* data, size_t size) {
  uint64_t value = 0;
  std::memcpy(&value, data, size > 8 ? 8 : size);
  return value;
}

}  // namespace

char VariantCompatibility(TVarType passedBase, TVarType declaredBase) {
  if (passedBase == declaredBase) return '=';
  if (passedBase > kVtI8 || declaredBase > kVtI8) return 'c';
  return kCompatibility[passedBase][declaredBase];
}

EParameterMismatch::EParameterMismatch(size_t index, uint32_t declared, TVarType passed)
    : Exception("Parameter Mismatch of " + std::to_string(index) + "\r\nRequire " +
                VariantTypeName(static_cast<TVarType>(declared & 0xFFFF)) + " but found " + VariantTypeName(passed)) {}

TNativeCallPlan::TNativeCallPlan(TNativeAbi abi, std::span<const TVariantData* const> arguments,
                                 std::span<const uint32_t> declaredTypes, int convention, TVarType resultType,
                                 TScriptVariant* result)
    : abi_(abi), convention_(convention), resultType_(resultType), result_(result) {
  if (arguments.size() > kMostNativeArguments)
    throw Exception("A native call takes at most " + std::to_string(kMostNativeArguments) + " arguments, not " +
                    std::to_string(arguments.size()) + ".");
  if (declaredTypes.size() != arguments.size()) throw Exception("A native call needs one declared type per argument.");
  if (convention != kCallRegister && convention != kCallCdecl && convention != kCallStdcall && convention != kCallResultPointer)
    throw Exception("Unknown calling convention " + std::to_string(convention) + ".");
  const size_t count = arguments.size();
  count_ = count;
  const TVarType resultBase = resultType & kVtTypeMask;
  const bool wantsResult = resultType != kVtEmpty && resultType != kVtNull;

  if (abi_ == TNativeAbi::X86) {
    pushed_.reserve(count * 2 + 4);
  } else {
    slots_.reserve(count + 6);
  }
  TVariantData* resultData = result_ ? static_cast<TVariantData*>(result_) : &scratch_;
  const void* trailing = nullptr;  // the result pointer of convention 8
  if (convention_ == kCallResultPointer)
    trailing = resultBase == kVtVariant ? static_cast<const void*>(resultData) : static_cast<const void*>(&resultData->llVal);
  const void* hidden = nullptr;  // a hidden result parameter after the declared ones
  if (convention_ != kCallResultPointer && wantsResult) {
    if (resultBase == kVtVariant) hidden = resultData;
    // Functions of the C conventions return strings in the result register; only the
    // register convention hands a string reference over.
    if (convention_ == kCallRegister && resultBase == kVtBStr) hidden = &hiddenString_;
    if (convention_ == kCallRegister && resultBase == kVtAnsiString) hidden = &hiddenAnsi_;
  }

  // A mismatch raised on the way leaves nothing behind: the plan is only laid out, never run.
  if (abi_ == TNativeAbi::X64) {
    for (size_t i = 0; i < count; ++i) Add(PlaceArgument(i, *arguments[i], declaredTypes[i]));
    if (hidden) Add({TPlaced::TKind::Word, AddressOf(hidden), nullptr});
    if (trailing) Add({TPlaced::TKind::Word, AddressOf(trailing), nullptr});
  } else if (convention_ == kCallRegister) {
    for (size_t i = 0; i < count; ++i) Add(PlaceArgument(i, *arguments[i], declaredTypes[i]));
    if (hidden) Add({TPlaced::TKind::Word, AddressOf(hidden), nullptr});
  } else {
    // Right to left: a parameter after the declared ones is pushed first.
    if (trailing) Add({TPlaced::TKind::Word, AddressOf(trailing), nullptr});
    if (hidden) Add({TPlaced::TKind::Word, AddressOf(hidden), nullptr});
    for (size_t i = count; i-- > 0;) Add(PlaceArgument(i, *arguments[i], declaredTypes[i]));
  }
  Finish();
  if (result_ && resultType_ != kVtEmpty) result_->Clear();
}

TNativeCallPlan::~TNativeCallPlan() {
  // A string the register convention handed over and that StoreResult did not take.
  if (hiddenString_) FreeBStr(hiddenString_);
}

TScriptVariant& TNativeCallPlan::KeepTemporary(TScriptVariant value) {
  if (temporaries_.empty()) temporaries_.reserve(count_);
  temporaries_.push_back(std::move(value));
  return temporaries_.back();
}

TVariantData& TNativeCallPlan::KeepCopy(const TVariantData& value) {
  if (copies_.empty()) copies_.reserve(count_);
  copies_.push_back(value);
  return copies_.back();
}

uint64_t TNativeCallPlan::AddressOf(const void* p) const {
  const uint64_t address = reinterpret_cast<uintptr_t>(p);
  return abi_ == TNativeAbi::X86 ? static_cast<uint32_t>(address) : address;
}

TNativeCallPlan::TPlaced TNativeCallPlan::PlaceArgument(size_t index, const TVariantData& passed, uint32_t declaredWord) {
  const TVarType declared = static_cast<TVarType>(declaredWord & 0xFFFF);
  const TVarType declaredBase = declared & kVtTypeMask;
  const TVarType passedBase = passed.vt & kVtTypeMask;
  using TKind = TPlaced::TKind;

  if (declared & kVtByRef) {
    if (passed.vt == declared || (declaredBase == kVtVariant && passed.vt == (kVtByRef | kVtVariant)))
      return {TKind::Word, AddressOf(passed.byref), nullptr};
    if (declaredBase == kVtVariant) {
      // A value given for a variant by reference: the callee gets a variant of its own.
      try {
        KeepTemporary(TScriptVariant::CopyOf(passed));
      } catch (...) {
        throw EParameterMismatch(index, declared, passed.vt);
      }
      return {TKind::Word, AddressOf(static_cast<TVariantData*>(&temporaries_.back())), nullptr};
    }
    // A plain value given for a reference: the address of a converted temporary, never the
    // value itself taken as a pointer.
    if ((passed.vt & (kVtByRef | kVtArray)) || (declared & kVtArray) ||
        VariantCompatibility(passedBase, declaredBase) == 'x')
      throw EParameterMismatch(index, declared, passed.vt);
    try {
      KeepTemporary(TScriptVariant::CopyOf(passed).ConvertedTo(declaredBase));
    } catch (...) {
      throw EParameterMismatch(index, declared, passed.vt);
    }
    return {TKind::Word, AddressOf(&temporaries_.back().llVal), nullptr};
  }

  const TVariantData* value = &passed;
  switch (VariantCompatibility(passedBase, declaredBase)) {
    case 'x':
      throw EParameterMismatch(index, declared, passed.vt);
    case 'c':
      if (declaredBase == kVtVariant) {
        value = &KeepCopy(passed);  // unchanged
        break;
      }
      try {
        KeepTemporary(TScriptVariant::CopyOf(passed).ConvertedTo(declaredBase));
      } catch (...) {
        throw EParameterMismatch(index, declared, passed.vt);
      }
      {
        TScriptVariant& converted = temporaries_.back();
        // A 1- or 2-byte value travels zero-extended in its word.
        const size_t size = VariantValueSize(declaredBase);
        if (size == 1 || size == 2) converted.ullVal = DataOf(&converted.llVal, size);
        value = &converted;
      }
      break;
    default:
      break;
  }

  if (declaredBase == kVtVariant) {
    if (convention_ == kCallRegister) return {TKind::Word, AddressOf(value), nullptr};
    if (abi_ == TNativeAbi::X64) {
      // The x64 convention passes anything wider than 8 bytes as the address of a copy.
      if (value == &passed) value = &KeepCopy(passed);
      return {TKind::Word, AddressOf(value), nullptr};
    }
    return {TKind::VariantCopy, 0, value};
  }

  // A value passed by reference where a plain one is declared: the value it points to.
  uint64_t data;
  if ((value->vt & kVtByRef) && value->byref) {
    size_t size = VariantValueSize(value->vt & kVtTypeMask);
    if (size == 0) size = 4;
    data = DataOf(value->byref, size);
  } else {
    data = value->ullVal;
  }
  if (TwoWordType(declaredBase)) return {TKind::TwoWords, data, nullptr};
  if (declaredBase == kVtR4) return {TKind::Single, data & 0xFFFFFFFFu, nullptr};
  const bool pointerSized = declaredBase == kVtBStr || declaredBase == kVtDispatch || declaredBase == kVtUnknown ||
                            declaredBase == kVtAnsiString;
  if (abi_ == TNativeAbi::X64 && pointerSized) return {TKind::Word, data, nullptr};
  return {TKind::Word, data & 0xFFFFFFFFu, nullptr};
}

void TNativeCallPlan::Add(const TPlaced& p) {
  using TKind = TPlaced::TKind;
  if (abi_ == TNativeAbi::X64) {
    slots_.push_back(p.value);
    return;
  }
  switch (p.kind) {
    case TKind::Word:
      if (convention_ == kCallRegister && registerCount_ < registers_.size()) {
        registers_[registerCount_++] = static_cast<uint32_t>(p.value);
        return;
      }
      pushed_.push_back(static_cast<uint32_t>(p.value));
      return;
    case TKind::Single:
      pushed_.push_back(static_cast<uint32_t>(p.value));
      return;
    case TKind::TwoWords:
      pushed_.push_back(static_cast<uint32_t>(p.value >> 32));  // the low word ends below
      pushed_.push_back(static_cast<uint32_t>(p.value));
      return;
    case TKind::VariantCopy: {
      // The 16 bytes of a 32-bit variant: its header and its 8 data bytes.
      uint32_t words[4];
      std::memcpy(words, p.copy, 8);
      std::memcpy(words + 2, &p.copy->llVal, 8);
      for (int w = 3; w >= 0; --w) pushed_.push_back(words[w]);
      return;
    }
  }
}

void TNativeCallPlan::Finish() {
  if (abi_ == TNativeAbi::X64) {
    while (slots_.size() < 4) slots_.push_back(0);
    return;
  }
  // The last word pushed lies at the lowest address.
  stackWords_.assign(pushed_.rbegin(), pushed_.rend());
}

void TNativeCallPlan::StoreResult(const TNativeReturn& returned) {
  if (!result_ || resultType_ == kVtEmpty) return;
  const TVarType base = resultType_ & kVtTypeMask;
  TScriptVariant& result = *result_;
  const bool x86 = abi_ == TNativeAbi::X86;
  const auto floating = [&]() -> double {
    // A value the call left on the x87 stack is what the function returned.
    if (!x86 && !returned.x87Popped) {
      double value;
      std::memcpy(&value, &returned.xmm0, sizeof value);
      return value;
    }
    return returned.x87Popped ? returned.x87 : 0.0;
  };

  if (convention_ == kCallResultPointer) {
    if (base != kVtVariant) result.vt = base;  // the callee wrote the data
    return;
  }
  switch (base) {
    case kVtVariant:
      return;  // the callee wrote the variant
    case kVtBStr:
    case kVtAnsiString: {
      if (convention_ == kCallRegister) {
        if (base == kVtBStr) {
          result = TScriptVariant::Text(hiddenString_ ? WideStringView(hiddenString_, BStrLength(hiddenString_)) : WideStringView());
          FreeBStr(hiddenString_);
          hiddenString_ = nullptr;
        } else {
          // The callee's own string type: its memory is not ours to free.
          result = TScriptVariant::Ansi(hiddenAnsi_ ? hiddenAnsi_ : "");
        }
        return;
      }
      // The function returned a pointer to its text: copy it.
      const uint64_t address = x86 ? static_cast<uint32_t>(returned.integer) : returned.integer;
      if (base == kVtBStr) {
        const auto* text = reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(address));
        result = TScriptVariant::Text(text ? WideStringView(text) : WideStringView());
      } else {
        const auto* text = reinterpret_cast<const char*>(static_cast<uintptr_t>(address));
        result = TScriptVariant::Ansi(text ? text : "");
      }
      return;
    }
    case kVtR4:
      result.vt = resultType_;
      result.ullVal = 0;
      if (x86 || returned.x87Popped) {
        result.fltVal = static_cast<float>(floating());
      } else {
        uint32_t bits = static_cast<uint32_t>(returned.xmm0);
        std::memcpy(&result.fltVal, &bits, sizeof bits);
      }
      return;
    case kVtR8:
    case kVtDate:
      result.vt = resultType_;
      result.dblVal = floating();
      return;
    case kVtCurrency:
      result.vt = resultType_;
      // On x86 the scaled value comes back on the floating-point stack; on x64 it is the
      // 64-bit integer in RAX.
      result.llVal = x86 ? std::llround(floating()) : static_cast<int64_t>(returned.integer);
      return;
    case kVtBool:
      result.vt = resultType_;
      result.ullVal = 0;
      result.boolVal = (returned.integer & 0xFF) != 0 ? -1 : 0;
      return;
    default: {
      result.vt = resultType_;
      const size_t size = (resultType_ & kVtByRef) ? sizeof(void*) : VariantValueSize(base);
      result.ullVal = (size == 0 || size >= 8) ? returned.integer : DataOf(&returned.integer, size);
      return;
    }
  }
}

}  // namespace quillora
