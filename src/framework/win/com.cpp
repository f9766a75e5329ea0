#include "framework/win/com.h"

#include <cstdio>

namespace quillora {

namespace {

class TThreadComInitializer {
 public:
  TThreadComInitializer() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE: the thread chose a multithreaded apartment itself; COM works there too.
    if (FAILED(result) && result != RPC_E_CHANGED_MODE) CheckHResult(result, u"Initialising COM");
    owned_ = SUCCEEDED(result);
  }
  ~TThreadComInitializer() {
    if (owned_) CoUninitialize();
  }

 private:
  bool owned_ = false;
};

}  // namespace

void EnsureComInitialized() { thread_local TThreadComInitializer initializer; }

void CheckHResult(HRESULT result, const char16_t* operation) {
  if (SUCCEEDED(result)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  throw Exception(WideString(operation) + u" failed: " + SystemErrorText(static_cast<unsigned long>(result)) + u" (" +
                  Utf8ToWide(code) + u").");
}

}  // namespace quillora
