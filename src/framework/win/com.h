#pragma once
// RAII for COM: interface references, BSTRs, VARIANTs and per-thread initialisation.
#include <objbase.h>
#include <ole2.h>
#include <oleauto.h>

#include <utility>

#include "framework/exception.h"
#include "framework/win/wide_view.h"

namespace quillora {

template <class T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(std::nullptr_t) {}
  // Takes over a reference the caller already owns (an out-parameter's result).
  static TComPtr Attach(T* raw) {
    TComPtr p;
    p.raw_ = raw;
    return p;
  }
  TComPtr(const TComPtr& other) : raw_(other.raw_) {
    if (raw_) raw_->AddRef();
  }
  TComPtr(TComPtr&& other) noexcept : raw_(std::exchange(other.raw_, nullptr)) {}
  TComPtr& operator=(TComPtr other) noexcept {
    std::swap(raw_, other.raw_);
    return *this;
  }
  ~TComPtr() {
    if (raw_) raw_->Release();
  }

  T* Get() const { return raw_; }
  T* operator->() const { return raw_; }
  T& operator*() const { return *raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  // For out-parameters: releases what is held and hands out the slot.
  T** Put() {
    *this = nullptr;
    return &raw_;
  }
  template <class U>
  TComPtr<U> As(REFIID iid) const {
    TComPtr<U> other;
    if (raw_) raw_->QueryInterface(iid, reinterpret_cast<void**>(other.Put()));
    return other;
  }

 private:
  T* raw_ = nullptr;
};

class TBstr {
 public:
  TBstr() = default;
  explicit TBstr(const WideString& text) : raw_(SysAllocStringLen(AsWin(text), static_cast<UINT>(text.size()))) {
    if (!raw_ && !text.empty()) throw Exception(u"Out of memory for a text.");
  }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;
  ~TBstr() { SysFreeString(raw_); }
  BSTR Get() const { return raw_; }
  BSTR* Put() {
    SysFreeString(raw_);
    raw_ = nullptr;
    return &raw_;
  }
  WideString Text() const { return raw_ ? FromWin(raw_, SysStringLen(raw_)) : WideString(); }

 private:
  BSTR raw_ = nullptr;
};

class TVariant {
 public:
  TVariant() { VariantInit(&value_); }
  explicit TVariant(const WideString& text) : TVariant() {
    value_.vt = VT_BSTR;
    value_.bstrVal = SysAllocStringLen(AsWin(text), static_cast<UINT>(text.size()));
  }
  explicit TVariant(bool flag) : TVariant() {
    value_.vt = VT_BOOL;
    value_.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
  }
  explicit TVariant(IUnknown* object) : TVariant() {
    value_.vt = VT_UNKNOWN;
    value_.punkVal = object;
    if (object) object->AddRef();
  }
  TVariant(const TVariant&) = delete;
  TVariant& operator=(const TVariant&) = delete;
  ~TVariant() { VariantClear(&value_); }
  VARIANT& Get() { return value_; }
  VARIANT* Put() {
    VariantClear(&value_);
    return &value_;
  }

 private:
  VARIANT value_;
};

// COM on this thread (a single-threaded apartment) for the owner's life. A thread that
// chose a multithreaded apartment itself keeps it: COM works there too.
class TComApartment {
 public:
  TComApartment();
  ~TComApartment();
  TComApartment(const TComApartment&) = delete;
  TComApartment& operator=(const TComApartment&) = delete;

 private:
  bool owned_ = false;
};

// OLE on this thread (the clipboard, drag and drop) for the owner's life.
class TOleApartment {
 public:
  TOleApartment();
  ~TOleApartment();
  TOleApartment(const TOleApartment&) = delete;
  TOleApartment& operator=(const TOleApartment&) = delete;

 private:
  bool owned_ = false;
};

// COM is initialised once per thread that uses it (single-threaded apartment) and
// stays so until the thread ends.
void EnsureComInitialized();

// Throws an error naming the operation when a COM call failed.
void CheckHResult(HRESULT result, const char16_t* operation);

}  // namespace quillora
