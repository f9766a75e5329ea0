// Arrays are the system's own, so values hand them to script engines and take theirs as they are.
#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <new>

#include "scripting/variant_value.h"

namespace quillora {

static_assert(sizeof(TSafeArrayBound) == sizeof(SAFEARRAYBOUND));
static_assert(offsetof(TSafeArray, pvData) == offsetof(SAFEARRAY, pvData));
static_assert(offsetof(TSafeArray, rgsabound) == offsetof(SAFEARRAY, rgsabound));

TSafeArray* CreateSafeArray(TVarType elementType, const std::vector<TArrayDimension>& dimensions) {
  if (!IsArrayElementType(elementType)) throw ETypeMismatch("Arrays of " + VariantTypeName(elementType) + " are not supported");
  if (dimensions.empty() || dimensions.size() > 0xFFFF) throw Exception("An array needs 1 to 65535 dimensions.");
  std::vector<SAFEARRAYBOUND> bounds;
  for (const TArrayDimension& dimension : dimensions) {
    const int64_t length = static_cast<int64_t>(dimension.high) - dimension.low + 1;
    if (length < 0) throw Exception("An array dimension ends before it starts.");
    bounds.push_back({static_cast<ULONG>(length), dimension.low});
  }
  // The system keeps the bounds last dimension first, as TSafeArray reads them.
  SAFEARRAY* array = SafeArrayCreate(elementType, static_cast<UINT>(bounds.size()), bounds.data());
  if (!array) throw std::bad_alloc();
  return reinterpret_cast<TSafeArray*>(array);
}

void DestroySafeArray(TSafeArray* array) {
  if (array) SafeArrayDestroy(reinterpret_cast<SAFEARRAY*>(array));
}

}  // namespace quillora
