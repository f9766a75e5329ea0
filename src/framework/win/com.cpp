/*
 * Starts COM or OLE on the calling thread and undoes it when the owner ends, and turns a failed
 * HRESULT into an exception that names the operation, gives the system's text and shows the code
 * in hex.
 */
#include "framework/win/com.h"

#include <cstdio>

namespace quillora {

TComApartment::TComApartment() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // RPC_E_CHANGED_MODE: the thread chose a multithreaded apartment itself.
  if (FAILED(result) && result != RPC_E_CHANGED_MODE) CheckHResult(result, u"Initialising COM");
  // S_FALSE (COM was already started on this thread) also succeeds and still needs its own
  // CoUninitialize, so it counts as owned; a multithreaded apartment that is kept does not.
  owned_ = SUCCEEDED(result);
}

TComApartment::~TComApartment() {
  if (owned_) CoUninitialize();
}

TOleApartment::TOleApartment() {
  const HRESULT result = OleInitialize(nullptr);
  CheckHResult(result, u"Initialising OLE");
  owned_ = SUCCEEDED(result);
}

TOleApartment::~TOleApartment() {
  if (owned_) OleUninitialize();
}

void EnsureComInitialized() { thread_local TComApartment apartment; }

void CheckHResult(HRESULT result, const char16_t* operation) {
  if (SUCCEEDED(result)) return;
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(result));
  throw Exception(WideString(operation) + u" failed: " + SystemErrorText(static_cast<unsigned long>(result)) + u" (" +
                  Utf8ToWide(code) + u").");
}

}  // namespace quillora
