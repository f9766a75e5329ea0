#pragma once
// The result codes and flags of the system's dispatch protocol, for code that includes no
// Windows header.
#include <cstdint>

namespace quillora {

using THResult = int32_t;

inline constexpr THResult kSOk = 0;
inline constexpr THResult kEFail = static_cast<THResult>(0x80004005u);
inline constexpr THResult kENotImpl = static_cast<THResult>(0x80004001u);
inline constexpr THResult kDispEMemberNotFound = static_cast<THResult>(0x80020003u);
inline constexpr THResult kDispEParamNotFound = static_cast<THResult>(0x80020004u);
inline constexpr THResult kDispETypeMismatch = static_cast<THResult>(0x80020005u);
inline constexpr THResult kDispEUnknownName = static_cast<THResult>(0x80020006u);
inline constexpr THResult kDispEException = static_cast<THResult>(0x80020009u);
inline constexpr THResult kDispEBadParamCount = static_cast<THResult>(0x8002000Eu);
inline constexpr THResult kTypeEElementNotFound = static_cast<THResult>(0x8002802Bu);

inline constexpr uint16_t kDispatchMethod = 1;
inline constexpr uint16_t kDispatchPropertyGet = 2;
inline constexpr uint16_t kDispatchPropertyPut = 4;
inline constexpr uint16_t kDispatchPropertyPutRef = 8;
inline constexpr int32_t kDispIdPropertyPut = -3;

// The argument list of a dispatch call, laid out as the system's DISPPARAMS: the arguments
// in reverse order, the named ones first.
struct TDispParams {
  struct TVariantData* rgvarg;
  int32_t* rgdispidNamedArgs;
  uint32_t cArgs;
  uint32_t cNamedArgs;
};

}  // namespace quillora
