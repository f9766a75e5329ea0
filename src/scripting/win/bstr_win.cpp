// Counted strings are the system's own, so values go to and come from script engines as they are.
#include <windows.h>
#include <oleauto.h>

#include <new>

#include "scripting/variant_value.h"

namespace quillora {

static_assert(sizeof(TVariantData) == sizeof(VARIANT));

char16_t* AllocBStr(const char16_t* text, size_t length) {
  BSTR result = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text), static_cast<UINT>(length));
  if (!result) throw std::bad_alloc();
  return reinterpret_cast<char16_t*>(result);
}

void FreeBStr(char16_t* text) { SysFreeString(reinterpret_cast<BSTR>(text)); }

size_t BStrLength(const char16_t* text) { return SysStringLen(reinterpret_cast<BSTR>(const_cast<char16_t*>(text))); }

}  // namespace quillora
